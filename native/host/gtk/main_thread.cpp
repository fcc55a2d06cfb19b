#include "host/gtk/main_thread.hpp"

#include <glib.h>

namespace qv::host::gtk {

void run_on_main_thread(std::function<void()> task) {
    GMainContext* main_context = g_main_context_default();
    if (g_main_context_is_owner(main_context)) {
        task();
        return;
    }
    // Not g_main_context_invoke: it runs the task on the calling thread when
    // that thread can acquire the context, e.g. before the loop has started.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, main_context);
    g_source_unref(source);
}

}  // namespace qv::host::gtk

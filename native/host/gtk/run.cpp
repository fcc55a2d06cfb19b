#include "host/gtk/run.hpp"

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "bridge/dispatcher.hpp"
#include "common/fatal.hpp"
#include "host/core/app_context.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/builtin_plugins.hpp"
#include "host/gtk/context_thread.hpp"
#include "host/gtk/gtk_save_dialog.hpp"
#include "store/app_state.hpp"
#include "store/data_folder.hpp"
#include "store/setup.hpp"

#ifndef QUORVANE_CLOUD_URL
#define QUORVANE_CLOUD_URL ""
#endif

namespace qv::host::gtk {

namespace {

// Main thread, once, after the window exists and before any command.
void setup_store(App& app) {
    auto state = std::make_unique<store::AppState>();
    state->data_dir = store::resolve_data_folder_from_env();
    state->db = store::open_or_exit(state->data_dir);
    app.manage(std::move(state));
}

// Once the loop has nothing more urgent to do (delivering the answer among
// it), the store copies its write-ahead log back into the file on a thread
// of its own if a commit left that due. Main thread only.
void checkpoint_when_idle(store::AppState& state) {
    static bool scheduled = false;
    if (scheduled || !state.db->checkpoint_due()) return;
    scheduled = true;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            scheduled = false;
            static_cast<store::AppState*>(data)->db->checkpoint_in_background();
            return G_SOURCE_REMOVE;
        },
        &state, nullptr);
}

bool handle_command(App& app, bridge::Call call) {
    // Made at the first command, when the window exists.
    static GtkSaveDialog save_dialog(app.window());
    bridge::HostServices services{
        .state = app.try_state<store::AppState>(),
        .save_dialog = &save_dialog,
        // export_json waits for its dialog there; the loop stays free.
        .spawn =
            [](std::function<void()> task) {
                try {
                    std::thread([task = std::move(task)]() mutable {
                        // The export's text is often large: once the task and
                        // its copies are gone, the heap gives the memory back.
                        std::exchange(task, nullptr)();
                        malloc_trim(0);
                    }).detach();
                } catch (const std::system_error&) {
                    // No thread: the dropped call is answered as never answered.
                }
            },
    };
    const bool known = bridge::dispatch_command(services, std::move(call));
    if (services.state) checkpoint_when_idle(*services.state);
    return known;
}

}  // namespace

void run() {
    AppBuilder builder;
    builder.plugin(make_fs_plugin()).plugin(make_dialog_plugin()).plugin(make_shell_plugin());
    builder.setup(setup_store).invoke_handler(handle_command);

    std::optional<AppContext> context;
    const ContextThreadOutcome outcome = run_on_context_thread(
        [&context] { context.emplace(build_app_context(ASSET_TABLE, CSP_HASHES, QUORVANE_CLOUD_URL)); });
    switch (outcome.kind) {
        case ContextThreadOutcome::Kind::not_started:
            fatal_exit("main", report_location(), "unable to create thread with 8MiB stack: " + outcome.error);
        case ContextThreadOutcome::Kind::task_failed:
            fatal_exit("main", report_location(), "failed to create the generated application context");
        case ContextThreadOutcome::Kind::finished:
            break;
    }
    std::exit(builder.run(std::move(*context)));
}

}  // namespace qv::host::gtk

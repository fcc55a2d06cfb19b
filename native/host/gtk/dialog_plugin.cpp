#include <string>

#include <gtk/gtk.h>

#include "bridge/args.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/builtin_plugins.hpp"

namespace qv::host::gtk {

namespace {

// Runs inside the framework's closure, which provides send(command, args).
constexpr std::string_view DIALOG_SCRIPT = R"js(
window.alert = function alert(message) {
  // Converted by its own toString, so alert() without a value throws here.
  const text = message.toString();
  send('plugin:dialog|message', { message: text }).catch(() => {});
};
window.confirm = function confirm(message) {
  return send('plugin:dialog|confirm', { message: message.toString() });
};
)js";

void show_message_box(GtkWindow* owner, const std::string& message, const std::string& title) {
    // Belongs to the main window (above it, centred over it, closed with it)
    // but is not modal: the page and the window go on while the box is open.
    GtkWidget* box = gtk_message_dialog_new(owner, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_window_set_modal(GTK_WINDOW(box), FALSE);
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
}

class DialogPlugin final : public Plugin {
public:
    std::string_view name() const override { return "dialog"; }
    std::string_view init_script() const override { return DIALOG_SCRIPT; }

    bool handle(App& app, PluginCall& call) override {
        if (call.command != "message") return false;
        bridge::ArgReader args(call.command, call.payload);
        Result<std::string> message = args.text("message");
        if (!message) {
            call.reply(bridge::Answer{.ok = false, .json = bridge::refusal_json(message.error())});
            return true;
        }
        show_message_box(app.window(), *message, app.context().config.product_name);
        call.reply(bridge::Answer{.ok = true, .json = "null"});
        return true;
    }
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace qv::host::gtk

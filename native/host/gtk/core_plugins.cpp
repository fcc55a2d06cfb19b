/*
 * Defines the "app" and "window" plug-ins, which App places ahead of any plug-ins the builder
 * adds. "app" answers the package name, version and identifier from the app context as JSON text.
 * "window" answers the main window's title and inner size. Each handle answers at once through the
 * call's reply. For an unknown command it returns false, which App turns into a not-found answer.
 */
#include "host/gtk/core_plugins.hpp"

#include <string>

#include "bridge/args.hpp"
#include "host/core/semver.hpp"
#include "host/gtk/app.hpp"

namespace qv::host::gtk {

namespace {

// Every reply from these plug-ins is a success; refusals arise only by returning false.
void answer(PluginCall& call, std::string json) { call.reply(bridge::Answer{.ok = true, .json = std::move(json)}); }

class AppPlugin final : public Plugin {
public:
    std::string_view name() const override { return "app"; }

    bool handle(App& app, PluginCall& call) override {
        const AppContext& context = app.context();
        if (call.command == "name") {
            answer(call, bridge::text_json(context.package_info.name));
        } else if (call.command == "version") {
            // Printed through to_string, so pre-release and build parts appear when the package
            // version has them.
            answer(call, bridge::text_json(to_string(context.package_info.version)));
        } else if (call.command == "identifier") {
            answer(call, bridge::text_json(context.config.identifier));
        } else {
            return false;
        }
        return true;
    }
};

class WindowPlugin final : public Plugin {
public:
    std::string_view name() const override { return "window"; }

    bool handle(App& app, PluginCall& call) override {
        // The window is null until activation creates it; until then title answers "" and
        // inner_size answers 0 by 0.
        GtkWindow* window = app.window();
        if (call.command == "title") {
            const char* title = window ? gtk_window_get_title(window) : nullptr;
            answer(call, bridge::text_json(title ? title : ""));
        } else if (call.command == "inner_size") {
            // Physical pixels, as the window system counts them.
            int width = 0;
            int height = 0;
            int scale = 1;
            if (window) {
                gtk_window_get_size(window, &width, &height);
                scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
            }
            // Logical size times the scale factor: a 800 by 600 window at scale 2 answers 1600 by
            // 1200.
            answer(call, "{\"width\":" + std::to_string(width * scale) +
                             ",\"height\":" + std::to_string(height * scale) + "}");
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<AppPlugin>());
    plugins.push_back(std::make_unique<WindowPlugin>());
    return plugins;
}

}  // namespace qv::host::gtk

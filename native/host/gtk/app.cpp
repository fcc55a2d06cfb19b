#include "host/gtk/app.hpp"

#include <string>
#include <utility>

#include "common/fatal.hpp"
#include "host/core/local_origin.hpp"
#include "host/core/permissions.hpp"
#include "host/gtk/core_plugins.hpp"
#include "host/gtk/main_window.hpp"

namespace qv::host::gtk {

namespace {

// The plug-ins' scripts share one closure: send() reaches the command channel
// through the fetch captured before any page script runs, and nothing of it
// is left on the page's global object.
constexpr std::string_view SCRIPT_PRELUDE = R"js((() => {
'use strict';
const fetchFromHost = window.fetch.bind(window);
const send = (command, args) =>
  fetchFromHost('quorvane://localhost/ipc/' + encodeURIComponent(command), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Quorvane-IPC': '1' },
    body: JSON.stringify(args === undefined ? {} : args),
  }).then(async (response) => {
    const text = await response.text();
    const value = text === '' ? null : JSON.parse(text);
    if (response.ok) return value;
    throw value;
  });
)js";
constexpr std::string_view SCRIPT_END = "})();\n";

bridge::Reply reply_through(Respond respond) {
    return [respond = std::move(respond)](bridge::Answer answer) {
        respond(answer.ok ? STATUS_ANSWERED : STATUS_REFUSED, std::move(answer.json));
    };
}

std::string not_found(std::string_view name) {
    return bridge::refusal_json("Command " + std::string(name) + " not found");
}

}  // namespace

App::App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup,
         CommandHandler handler)
    : context_(std::move(context)),
      plugins_(make_core_plugins()),
      setup_(std::move(setup)),
      handler_(std::move(handler)) {
    for (auto& plugin : plugins) plugins_.push_back(std::move(plugin));
}

std::string App::init_scripts() const {
    std::string scripts(SCRIPT_PRELUDE);
    for (const auto& plugin : plugins_) {
        const std::string_view script = plugin->init_script();
        if (script.empty()) continue;
        scripts.append("{\n").append(script).append("}\n");
    }
    scripts.append(SCRIPT_END);
    return scripts;
}

void App::invoke(IncomingCall call) {
    if (is_plugin_command(call.name)) {
        invoke_plugin(call);
        return;
    }
    const Respond respond = call.respond;
    bridge::Call command{
        .name = call.name,
        .payload = std::move(call.payload),
        .reply = reply_through(call.respond),
    };
    if (!handler_ || !handler_(*this, std::move(command))) respond(STATUS_NOT_FOUND, not_found(call.name));
}

void App::invoke_plugin(IncomingCall& call) {
    // The plug-in never sees a call that its grants do not cover.
    const Status allowed = check_plugin_command(context_.permissions, call.name, MAIN_WINDOW_LABEL,
                                                call.origin == LOCAL_ORIGIN);
    if (!allowed) {
        call.respond(STATUS_NOT_ALLOWED, bridge::refusal_json(allowed.error()));
        return;
    }
    const std::string_view key = std::string_view(call.name).substr(PLUGIN_COMMAND_PREFIX.size());
    const auto bar = key.find('|');
    const std::string_view plugin_name = key.substr(0, bar);
    const std::string_view command = bar == std::string_view::npos ? std::string_view() : key.substr(bar + 1);

    for (const auto& plugin : plugins_) {
        if (plugin->name() != plugin_name) continue;
        PluginCall plugin_call{
            .key = call.name,
            .command = std::string(command),
            .payload = std::move(call.payload),
            .reply = reply_through(call.respond),
        };
        if (plugin->handle(*this, plugin_call)) return;
        break;
    }
    call.respond(STATUS_NOT_FOUND, not_found(call.name));
}

void App::on_activate(GtkApplication*, gpointer self) { static_cast<App*>(self)->activate(); }

void App::activate() {
    // A second activation (another launch) must not make a second window.
    if (activated_) return;
    activated_ = true;
    Result<MainWindow> created = create_main_window(*this, application_.get());
    if (!created) fatal_exit("main", report_location(), "Failed to setup app: " + created.error());
    window_ = created->window;
    web_view_ = created->web_view;
    if (setup_) setup_(*this);
}

int App::run_event_loop() {
    // GTK would end the process with status 1 on a missing display; start-up
    // failures end with 101 and say why.
    g_set_prgname(std::string(APP_IDENTIFIER).c_str());  // the window class names the desktop entry
    g_set_application_name(context_.config.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* x11 = g_getenv("DISPLAY");
        const char* wayland = g_getenv("WAYLAND_DISPLAY");
        fatal_exit("main", report_location(),
                   std::string("error while running the application: no display could be opened (DISPLAY=") +
                       (x11 ? x11 : "") + ", WAYLAND_DISPLAY=" + (wayland ? wayland : "") +
                       "); Quorvane needs a graphical session");
    }
    application_ = adopt(gtk_application_new(std::string(APP_IDENTIFIER).c_str(), G_APPLICATION_NON_UNIQUE));
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
    // No arguments reach GTK: the program reads none.
    return g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

int AppBuilder::run(AppContext context) {
    // The App lives until the process ends: commands on worker threads may
    // still reach it while the loop winds down.
    auto* app = new App(std::move(context), std::move(plugins_), std::move(setup_), std::move(handler_));
    return app->run_event_loop();
}

}  // namespace qv::host::gtk

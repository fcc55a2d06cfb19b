// The host's small application framework over GTK: a builder that collects
// plug-ins, the setup hook and the command handler, and the running App that
// owns the window, the managed state and the command routing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bridge/dispatcher.hpp"
#include "host/core/app_context.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/plugin.hpp"

namespace qv::host::gtk {

class App;

using SetupHook = std::function<void(App&)>;
// Application commands (no "plugin:" prefix). False: no such command.
using CommandHandler = std::function<bool(App&, bridge::Call)>;

// Answers one transported call with an HTTP status and JSON text. Callable from
// any thread; only the first call counts.
using Respond = std::function<void(int status, std::string json)>;

// A call that the transport admitted from the window's own page.
struct IncomingCall {
    std::string name;  // decoded command text as the page wrote it
    bridge::Payload payload;
    std::string origin;  // the calling page's origin
    Respond respond;
};

inline constexpr int STATUS_ANSWERED = 200;
inline constexpr int STATUS_REFUSED = 400;
inline constexpr int STATUS_NOT_ALLOWED = 403;
inline constexpr int STATUS_NOT_FOUND = 404;

class App {
public:
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App() = default;

    const AppContext& context() const { return context_; }
    GtkWindow* window() const { return window_; }
    WebKitWebView* web_view() const { return web_view_; }

    // Registers the one value of its type; a second registration is dropped and
    // the first stays in place.
    template <class T>
    void manage(std::unique_ptr<T> value) {
        const std::type_index type(typeid(T));
        if (state_.contains(type)) return;
        state_.emplace(type, std::shared_ptr<void>(std::move(value)));
    }

    // The managed value of this type, or null before it is registered.
    template <class T>
    T* try_state() const {
        const auto found = state_.find(std::type_index(typeid(T)));
        return found == state_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    // Routes one admitted call: plug-in commands through the permission check
    // to their plug-in, everything else to the command handler.
    void invoke(IncomingCall call);

    // The scripts of all plug-ins, in registration order.
    std::string init_scripts() const;

private:
    friend class AppBuilder;
    App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup,
        CommandHandler handler);

    int run_event_loop();
    static void on_activate(GtkApplication* application, gpointer self);
    void activate();
    void invoke_plugin(IncomingCall& call);

    AppContext context_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_;
    CommandHandler handler_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
    GObjectPtr<GtkApplication> application_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    bool activated_ = false;
};

class AppBuilder {
public:
    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& setup(SetupHook hook);
    AppBuilder& invoke_handler(CommandHandler handler);

    // Runs the event loop until the window closes; answers the exit status.
    // Start-up failures end the process with the fatal report.
    int run(AppContext context);

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_;
    CommandHandler handler_;
};

}  // namespace qv::host::gtk

/*
 * Builds the single main window from the first window entry of the configuration. It uses a web
 * context with persistent data folders and the custom scheme, and a content manager carrying every
 * plug-in's init script. create_main_window joins these in a web view, applies the window's size,
 * icon and policy settings, then starts loading the start page and shows the window.
 */
#include "host/gtk/main_window.hpp"

#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/local_origin.hpp"
#include "host/core/window_icon.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/automation.hpp"
#include "host/gtk/context_menu.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/local_scheme.hpp"
#include "host/gtk/navigation_lock.hpp"
#include "host/gtk/render_policy.hpp"
#include "host/gtk/web_view_folders.hpp"

namespace qv::host::gtk {

namespace {

GObjectPtr<WebKitWebContext> make_web_context(App& app) {
    const WebViewFolders folders = web_view_folders();
    // Persistent storage: the page's local storage outlives the process.
    auto data_manager = adopt(webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr));
    auto context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // The scheme is registered before any view uses the context, so the first load already finds
    // it.
    register_local_scheme(context.get(), app);
    return context;
}

GObjectPtr<WebKitUserContentManager> make_content_manager(const App& app) {
    auto manager = adopt(webkit_user_content_manager_new());
    // All init scripts are joined into one string and injected once, into the top frame only, at
    // document start.
    const std::string scripts = app.init_scripts();
    WebKitUserScript* script = webkit_user_script_new(scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager.get(), script);
    webkit_user_script_unref(script);
    return manager;
}

void set_window_icon(GtkWindow* window, std::span<const unsigned char> rgba, int size) {
    // For example, with a size of 32 the span must hold exactly 32*32*4 = 4096 bytes; any other
    // length leaves the window without this icon.
    if (rgba.size() != static_cast<std::size_t>(size) * size * 4) return;
    // Borrows the constant bytes; nothing is copied or freed.
    auto icon = adopt(gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4,
                                               nullptr, nullptr));
    // Because the pixbuf borrows rgba, those bytes must stay valid for as long as the window keeps
    // the icon.
    gtk_window_set_icon(window, icon.get());
}

// For example, a url of "index.html" gives LOCAL_ORIGIN followed by "/index.html".
std::string start_address(const WindowConfig& config) {
    std::string address(LOCAL_ORIGIN);
    address.push_back('/');
    address.append(config.url);
    return address;
}

}  // namespace

Result<MainWindow> create_main_window(App& app, GtkApplication* application) {
    const AppContext& context = app.context();
    // Only the first window entry is used; any further entries are ignored.
    if (context.config.windows.empty()) return fail("the configuration names no window");
    const WindowConfig& config = context.config.windows.front();

    auto web_context = make_web_context(app);
    auto content_manager = make_content_manager(app);
    // The new view is a floating widget reference, which gtk_container_add below sinks into the
    // window.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                    //
                                              "web-context", web_context.get(),                       //
                                              "user-content-manager", content_manager.get(),          //
                                              "is-controlled-by-automation", automation_build(),      //
                                              nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, config.devtools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Compositing, navigation and the context menu are all set before any URI is loaded, so the
    // first page already runs under them.
    choose_compositing(settings);
    lock_navigation(view);
    limit_context_menu(view);

    GtkWidget* window_widget = gtk_application_window_new(application);
    GtkWindow* window = GTK_WINDOW(window_widget);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
    // Hints are set only when a minimum is configured, and a missing side counts as 0.
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(config.min_width.value_or(0));
        hints.min_height = static_cast<int>(config.min_height.value_or(0));
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    set_window_icon(window, context.default_window_icon, WINDOW_ICON_SIZE);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    allow_automation(web_context.get(), view, window);
    // Loading starts before the window is shown, from the local scheme registered on this view's
    // context.
    webkit_web_view_load_uri(view, start_address(config).c_str());
    gtk_widget_show_all(window_widget);
    // Focus goes to the view, so keyboard input reaches the page at once.
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return MainWindow{.window = window, .web_view = view};
}

}  // namespace qv::host::gtk

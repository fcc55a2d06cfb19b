/*
 * Lets a test build hand its existing web view to a WebDriver session. The build flag selects
 * either the real hooks or empty functions. In the test build, the session is told a fixed
 * application name and version, and any view request gets the one view given when the signal was
 * connected.
 */
#include "host/gtk/automation.hpp"

namespace qv::host::gtk {

#ifdef QUORVANE_AUTOMATION

namespace {

// Returns the same view for every request, so the session never opens a second one.
WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quorvane");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

// Destroys the window so the driver sees it gone once the view closes.
void destroy_window(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

bool automation_build() { return true; }

void allow_automation(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    // Deleting the session closes the view; without a window gone the driver waits.
    g_signal_connect(view, "close", G_CALLBACK(destroy_window), window);
}

#else

bool automation_build() { return false; }

void allow_automation(WebKitWebContext*, WebKitWebView*, GtkWindow*) {}

#endif

}  // namespace qv::host::gtk

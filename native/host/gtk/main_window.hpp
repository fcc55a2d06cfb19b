// The one window "main": a GTK window holding the web view that shows the
// embedded page from the custom scheme.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/result.hpp"

namespace qv::host::gtk {

class App;

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* web_view = nullptr;
};

// Creates, shows and starts loading the window. The App must outlive it.
Result<MainWindow> create_main_window(App& app, GtkApplication* application);

}  // namespace qv::host::gtk

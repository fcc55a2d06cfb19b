// What differs between the shipped program and its test variant: only the test
// variant lets a WebDriver session drive the window's web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qv::host::gtk {

// True in the test variant.
bool automation_build();

// Test variant: allows automation on the context, hands a starting session the
// window's existing view and destroys the window when the session closes the
// view. Shipped program: does nothing.
void allow_automation(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window);

}  // namespace qv::host::gtk

// The web view's own right-click menu, trimmed to what a desktop program offers.
#pragma once

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

// A right-click in a text field shows only its editing actions; anywhere
// else no menu shows. The page's own menus (the relation map's) are
// untouched: a page that handles the click itself gets no menu from here.
void limit_context_menu(WebKitWebView* view);

}  // namespace qv::host::gtk

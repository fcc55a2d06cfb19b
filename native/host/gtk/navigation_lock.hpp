// Keeps the window on the embedded page.
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

// True for addresses of the local origin quorvane://localhost.
bool is_local_address(std::string_view address);

// Refuses every navigation away from the local origin (a dropped file
// included) and every new window.
void lock_navigation(WebKitWebView* view);

}  // namespace qv::host::gtk

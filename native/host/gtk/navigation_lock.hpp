// Keeps the window on the embedded page.
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

// True for addresses of the local origin quorvane://localhost.
bool is_local_address(std::string_view address);

// Whether a frame may go to the address: only to the local origin (or a
// srcdoc frame), never to the command channel, and never by submitting a form,
// whose answer would take the place of the application's page.
bool navigation_allowed(std::string_view address, bool form_submission);

// Refuses every navigation that navigation_allowed refuses (a dropped file
// included) and every new window.
void lock_navigation(WebKitWebView* view);

}  // namespace qv::host::gtk

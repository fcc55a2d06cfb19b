// The web view's compositing choice for this machine.
#pragma once

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

// Without a hardware GL renderer (Mesa's llvmpipe), accelerated compositing
// costs most of the start-up in shader compilation and paints slower than
// drawing without it; there it is turned off. With a GPU the web view keeps
// its default, as it does when WEBKIT_FORCE_COMPOSITING_MODE asks for
// compositing.
void choose_compositing(WebKitSettings* settings);

}  // namespace qv::host::gtk

// The custom scheme that serves the embedded page and carries the page's
// command calls.
#pragma once

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

class App;

// Registers "quorvane" on the context: secure and CORS-enabled (never local,
// or module scripts stop loading). The App must outlive the context.
void register_local_scheme(WebKitWebContext* context, App& app);

}  // namespace qv::host::gtk

// The page's command channel: POST quorvane://localhost/ipc/<command> with the
// arguments as the body and the header X-Quorvane-IPC: 1.
#pragma once

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

class App;

// True when the request addresses the command channel rather than a file.
bool is_ipc_request(WebKitURISchemeRequest* request);

// Admits the request by the channel's rule, reads its body without blocking
// (refusing it past the command's body limit), routes the call through the
// App once every call that arrived before it has been routed, and finishes
// the request with the answer (200), a refusal (400), "not allowed by ACL"
// (403) or "not found" (404).
void handle_ipc_request(App& app, WebKitURISchemeRequest* request);

}  // namespace qv::host::gtk

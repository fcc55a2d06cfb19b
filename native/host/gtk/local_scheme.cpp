/*
 * Registers the custom scheme on a WebKit context and routes each of its requests. Command-channel
 * paths go to handle_ipc_request, and every other path is answered from the embedded asset table.
 * The App given at registration is the callback data for every request.
 */
#include "host/gtk/local_scheme.hpp"

#include <string>

#include "host/core/local_origin.hpp"
#include "host/core/serve_asset.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/ipc_transport.hpp"
#include "host/gtk/scheme_response.hpp"

namespace qv::host::gtk {

namespace {

void serve_embedded_file(App& app, WebKitURISchemeRequest* request) {
    const AppContext& context = app.context();
    // serve_asset works out the status, content type, body and any CSP header from the full
    // request URI.
    ServedAsset served = serve_asset(context.assets.table, context.assets.hashes, context.config.security.csp,
                                     webkit_uri_scheme_request_get_uri(request));
    HeaderList headers;
    if (served.csp) headers.emplace_back("Content-Security-Policy", *served.csp);
    finish_request(request, served.status, served.content_type, headers,
                   std::string(served.bytes.begin(), served.bytes.end()));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer app_pointer) {
    App& app = *static_cast<App*>(app_pointer);
    if (is_ipc_request(request)) {
        handle_ipc_request(app, request);
    } else {
        serve_embedded_file(app, request);
    }
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, App& app) {
    const std::string scheme(LOCAL_SCHEME);
    // No destroy notify is passed, so the App is only borrowed and must outlive the context.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, &app, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qv::host::gtk

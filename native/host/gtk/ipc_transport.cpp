#include "host/gtk/ipc_transport.hpp"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <libsoup/soup.h>

#include "bridge/dispatcher.hpp"
#include "host/core/arrival_order.hpp"
#include "host/core/ipc_admission.hpp"
#include "host/core/permissions.hpp"
#include "host/core/local_origin.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/main_thread.hpp"
#include "host/gtk/request_body.hpp"
#include "host/gtk/scheme_response.hpp"

namespace qv::host::gtk {

namespace {

constexpr std::string_view JSON_TYPE = "application/json";

// One request of the channel until it is finished. The answer may come from a
// worker thread; WebKit objects are touched on the main thread only.
class PendingRequest {
public:
    explicit PendingRequest(WebKitURISchemeRequest* request) : request_(request) { g_object_ref(request_); }
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;

    ~PendingRequest() {
        // A handler that dropped its call without answering must not leave
        // the page's promise pending for ever.
        if (!answered_.exchange(true)) {
            finish_on_main_thread(request_, 500, bridge::refusal_json("the call was never answered"));
        }
    }

    void respond(int status, std::string json) {
        if (answered_.exchange(true)) return;
        finish_on_main_thread(request_, status, std::move(json));
    }

private:
    static void finish_on_main_thread(WebKitURISchemeRequest* request, int status, std::string json) {
        run_on_main_thread([request, status, json = std::move(json)]() mutable {
            finish_request(request, status, JSON_TYPE, {{"Cache-Control", "no-store"}}, std::move(json));
            g_object_unref(request);
        });
    }

    WebKitURISchemeRequest* request_;
    std::atomic<bool> answered_{false};
};

std::optional<std::string> header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers) return std::nullopt;
    const char* value = soup_message_headers_get_one(headers, name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool is_bytes_payload(const std::optional<std::string>& content_type) {
    if (!content_type) return false;
    const std::string_view type(*content_type);
    return type.substr(0, type.find(';')) == "application/octet-stream";
}

// After a call this large the heap's free memory goes back to the system.
constexpr std::size_t TRIM_AFTER_BYTES = std::size_t{1} << 20;

// Calls run in the order in which they arrived (main thread only).
ArrivalOrder& arrival_order() {
    static ArrivalOrder order;
    return order;
}

// What travels from the request to the end of its body.
struct CallInReading {
    App* app;
    std::string name;
    std::string origin;
    bool is_bytes;
    ArrivalOrder::Ticket ticket;
    std::shared_ptr<PendingRequest> pending;
};

// The call runs when every call that arrived before it has run.
void call_in_turn(CallInReading& reading, std::string body) {
    const std::size_t size = body.size();
    App* app = reading.app;
    auto call = std::make_shared<IncomingCall>(IncomingCall{
        .name = std::move(reading.name),
        .payload = bridge::Payload{.is_bytes = reading.is_bytes, .body = std::move(body)},
        .origin = std::move(reading.origin),
        .respond = [pending = reading.pending](int status, std::string json) { pending->respond(status, std::move(json)); },
    });
    arrival_order().ready(reading.ticket, [app, call, size] {
        app->invoke(std::move(*call));
        // The call's copies of a large body are gone by now (export_json's
        // task gives its own back when it ends).
        if (size > TRIM_AFTER_BYTES) malloc_trim(0);
    });
}

// A call refused while its body was read keeps its place too, so the page
// hears every answer in the order of its calls.
void refuse_in_turn(const CallInReading& reading, std::string text) {
    arrival_order().ready(reading.ticket, [pending = reading.pending, json = bridge::refusal_json(text)]() mutable {
        pending->respond(STATUS_REFUSED, std::move(json));
    });
}

void on_body(CallInReading& reading, RequestBody body) {
    switch (body.status) {
        case RequestBody::Status::complete:
            call_in_turn(reading, std::move(body.bytes));
            return;
        case RequestBody::Status::over_limit:
            refuse_in_turn(reading, oversize_refusal(reading.name));
            return;
        case RequestBody::Status::failed:
            refuse_in_turn(reading, "could not read the call: " + body.error);
            return;
    }
}

}  // namespace

bool is_ipc_request(WebKitURISchemeRequest* request) {
    return std::string_view(webkit_uri_scheme_request_get_path(request)).starts_with(IPC_PATH_PREFIX);
}

void handle_ipc_request(App& app, WebKitURISchemeRequest* request) {
    auto pending = std::make_shared<PendingRequest>(request);
    std::optional<std::string> name = ipc_command_from_path(webkit_uri_scheme_request_get_path(request));
    const std::optional<std::string> origin = header(request, "Origin");
    const char* method = webkit_uri_scheme_request_get_http_method(request);

    const IpcRequest facts{
        .method = method ? method : "",
        .from_own_web_view = webkit_uri_scheme_request_get_web_view(request) == app.web_view(),
        .has_ipc_header = header(request, std::string(IPC_HEADER).c_str()).has_value(),
        .origin = origin ? std::optional<std::string_view>(*origin) : std::nullopt,
    };
    if (!admit_ipc_request(facts)) {
        pending->respond(STATUS_NOT_ALLOWED, bridge::refusal_json(acl_refusal(name.value_or(""))));
        return;
    }
    if (!name) {
        pending->respond(STATUS_NOT_FOUND, bridge::refusal_json("Command  not found"));
        return;
    }

    // A request without a body reads as an empty one.
    GObjectPtr<GInputStream> body = adopt(webkit_uri_scheme_request_get_http_body(request));
    const std::size_t limit = call_body_limit(*name);
    auto reading = std::make_shared<CallInReading>(CallInReading{
        .app = &app,
        .name = std::move(*name),
        .origin = origin.value_or(std::string(LOCAL_ORIGIN)),
        .is_bytes = is_bytes_payload(header(request, "Content-Type")),
        .ticket = arrival_order().arrive(),
        .pending = std::move(pending),
    });
    // Usually done before this returns: WebKit's body stream holds the whole
    // body in memory.
    read_request_body(std::move(body), limit, [reading](RequestBody read) { on_body(*reading, std::move(read)); });
}

}  // namespace qv::host::gtk

#include "host/gtk/ipc_transport.hpp"

#include <malloc.h>

#include <algorithm>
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

// Bodies are read in steps of this size, so reading stops soon after a
// body passes its limit.
constexpr gsize READ_STEP = 64 * 1024;
// After a call this large the heap's free memory goes back to the system.
constexpr std::size_t TRIM_AFTER_BYTES = std::size_t{1} << 20;

// Calls run in the order in which they arrived (main thread only).
ArrivalOrder& arrival_order() {
    static ArrivalOrder order;
    return order;
}

// What travels from the request to the end of the body read.
struct BodyRead {
    App* app;
    std::string name;
    std::string origin;
    bool is_bytes;
    std::size_t limit;
    ArrivalOrder::Ticket ticket;
    std::shared_ptr<PendingRequest> pending;
    GObjectPtr<GInputStream> stream;
    std::string body;
    std::size_t filled = 0;  // bytes of body that were read; the rest is room for the next step
};

// The call runs when every call that arrived before it has run.
void call_in_turn(std::unique_ptr<BodyRead> read) {
    auto pending = read->pending;
    const std::size_t size = read->body.size();
    const ArrivalOrder::Ticket ticket = read->ticket;
    App* app = read->app;
    auto call = std::make_shared<IncomingCall>(IncomingCall{
        .name = std::move(read->name),
        .payload = bridge::Payload{.is_bytes = read->is_bytes, .body = std::move(read->body)},
        .origin = std::move(read->origin),
        .respond = [pending](int status, std::string json) { pending->respond(status, std::move(json)); },
    });
    read.reset();
    arrival_order().ready(ticket, [app, call, size] {
        app->invoke(std::move(*call));
        // The call's copies of a large body are gone by now (export_json's
        // task gives its own back when it ends).
        if (size > TRIM_AFTER_BYTES) malloc_trim(0);
    });
}

// A call refused while its body was read keeps its place too, so the page
// hears every answer in the order of its calls.
void refuse_in_turn(const BodyRead& read, std::string text) {
    arrival_order().ready(read.ticket, [pending = read.pending, json = bridge::refusal_json(text)]() mutable {
        pending->respond(STATUS_REFUSED, std::move(json));
    });
}

void read_step(std::unique_ptr<BodyRead> read);

void on_step_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GErrorOut error;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (count < 0) {
        refuse_in_turn(*read, std::string("could not read the call: ") + error.message());
        return;
    }
    read->filled += static_cast<std::size_t>(count);
    if (count == 0) {
        read->body.resize(read->filled);
        call_in_turn(std::move(read));
        return;
    }
    if (read->filled > read->limit) {
        // Nothing more is read; the stream is dropped with the rest of it.
        refuse_in_turn(*read, oversize_refusal(read->name));
        return;
    }
    read_step(std::move(read));
}

void read_step(std::unique_ptr<BodyRead> read) {
    // One byte past the limit is enough to know that the body exceeds it.
    const std::size_t step = std::min<std::size_t>(READ_STEP, read->limit + 1 - read->filled);
    if (read->body.size() < read->filled + step) {
        read->body.resize(std::max(read->filled + step, std::min(read->body.size() * 2, read->limit + 1)));
    }
    GInputStream* stream = read->stream.get();
    char* into = read->body.data() + read->filled;
    g_input_stream_read_async(stream, into, step, G_PRIORITY_DEFAULT, nullptr, on_step_read, read.release());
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

    GObjectPtr<GInputStream> body = adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!body) body = adopt(g_memory_input_stream_new());
    const std::size_t limit = call_body_limit(*name);
    read_step(std::make_unique<BodyRead>(BodyRead{
        .app = &app,
        .name = std::move(*name),
        .origin = origin.value_or(std::string(LOCAL_ORIGIN)),
        .is_bytes = is_bytes_payload(header(request, "Content-Type")),
        .limit = limit,
        .ticket = arrival_order().arrive(),
        .pending = std::move(pending),
        .stream = std::move(body),
        .body = {},
    }));
}

}  // namespace qv::host::gtk

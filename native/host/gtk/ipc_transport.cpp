#include "host/gtk/ipc_transport.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <libsoup/soup.h>

#include "bridge/dispatcher.hpp"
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

// What travels from the request to the end of the body read.
struct BodyRead {
    App* app;
    std::string name;
    std::string origin;
    bool is_bytes;
    std::shared_ptr<PendingRequest> pending;
    GObjectPtr<GOutputStream> sink;
};

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GErrorOut error;
    g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, error.out());
    if (error) {
        read->pending->respond(STATUS_REFUSED, bridge::refusal_json(std::string("could not read the call: ") +
                                                                    error.message()));
        return;
    }
    auto* memory = G_MEMORY_OUTPUT_STREAM(read->sink.get());
    std::string body(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                     g_memory_output_stream_get_data_size(memory));

    auto pending = read->pending;
    IncomingCall call{
        .name = std::move(read->name),
        .payload = bridge::Payload{.is_bytes = read->is_bytes, .body = std::move(body)},
        .origin = std::move(read->origin),
        .respond = [pending](int status, std::string json) { pending->respond(status, std::move(json)); },
    };
    read->app->invoke(std::move(call));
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

    auto* read = new BodyRead{
        .app = &app,
        .name = std::move(*name),
        .origin = origin.value_or(std::string(LOCAL_ORIGIN)),
        .is_bytes = is_bytes_payload(header(request, "Content-Type")),
        .pending = std::move(pending),
        .sink = adopt(g_memory_output_stream_new_resizable()),
    };
    GObjectPtr<GInputStream> body = adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!body) body = adopt(g_memory_input_stream_new());
    g_output_stream_splice_async(
        read->sink.get(), body.get(),
        static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                              G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, nullptr, on_body_read, read);
}

}  // namespace qv::host::gtk

/*
 * Builds a WebKit URI-scheme response from a status, a content type, extra headers and a body
 * string, then finishes the request with it. The body is moved to the heap and wrapped in GBytes
 * whose free function deletes it. The memory input stream therefore reads the body in place, and
 * the string is freed once the last reference to the bytes goes.
 */
#include "host/gtk/scheme_response.hpp"

#include <libsoup/soup.h>

#include "host/gtk/gobject_ptr.hpp"

namespace qv::host::gtk {

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    const HeaderList& extra_headers, std::string body) {
    const std::string type(content_type);
    // Taken before the move below empties `body`.
    const auto size = static_cast<gint64>(body.size());
    auto* heap_body = new std::string(std::move(body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        heap_body->data(), heap_body->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        heap_body));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    for (const auto& [name, value] : extra_headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace qv::host::gtk

// Finishing a custom-scheme request with a status, headers and a body.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace qv::host::gtk {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Main thread only. Content-Type goes both into the headers and through
// set_content_type: WebKit drops the type or the document otherwise.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    const HeaderList& extra_headers, std::string body);

}  // namespace qv::host::gtk

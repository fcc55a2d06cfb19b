// The answer to one request of the window's web view for an embedded file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/asset_table.hpp"

namespace qv::host {

struct ServedAsset {
    int status = 200;
    std::string content_type;
    std::optional<std::string> csp;  // Content-Security-Policy, on HTML pages only
    std::vector<unsigned char> bytes;
};

// Resolves the request address to a file of the table (with the ".html",
// "/index.html" and "/index.html" fallbacks), unpacks it afresh and types it.
// When not even "/index.html" can be served: 500, "text/plain",
// "asset not found: <path>".
ServedAsset serve_asset(const AssetTable& table, const CspHashes& hashes, std::string_view policy,
                        std::string_view request_uri);

}  // namespace qv::host

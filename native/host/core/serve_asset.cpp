/*
 * Answers one web-view request. The address is reduced to a path and looked up in the asset table,
 * and the result is typed from its path and bytes. Files whose table key ends in ".html" also get
 * a Content-Security-Policy built from the policy text and the hashes for that key.
 */
#include "host/core/serve_asset.hpp"

#include "host/core/asset_lookup.hpp"
#include "host/core/content_security_policy.hpp"
#include "host/core/content_type.hpp"
#include "host/core/request_path.hpp"

namespace qv::host {

ServedAsset serve_asset(const AssetTable& table, const CspHashes& hashes, std::string_view policy,
                        std::string_view request_uri) {
    const std::string path = request_path(request_uri);
    std::optional<FoundAsset> found = lookup_asset(table, path);
    if (!found) {
        // Status 500 with the path as plain text, so the page shows which file was missing.
        const std::string text = "asset not found: " + path;
        return ServedAsset{500, "text/plain", std::nullopt, std::vector<unsigned char>(text.begin(), text.end())};
    }

    ServedAsset answer;
    answer.content_type = std::string(content_type_for(path, found->bytes));
    if (found->key.ends_with(".html")) answer.csp = page_content_security_policy(policy, hashes, found->key);
    answer.bytes = std::move(found->bytes);
    return answer;
}

}  // namespace qv::host

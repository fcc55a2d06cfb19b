// The embedded front end: one Brotli stream per built file, fixed at build
// time, and the script hashes that the page's content security policy lists.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qv::host {

struct EmbeddedAsset {
    std::string_view key;  // "/" + path inside dist, "/" separated
    std::span<const unsigned char> brotli;
};

struct PageHashes {
    std::string_view page_key;
    std::span<const std::string_view> sources;
};

struct CspHashes {
    std::span<const std::string_view> global;  // main bundle, local-persist, backend client
    std::span<const PageHashes> per_page;
};

struct AssetTable {
    std::span<const EmbeddedAsset> assets;  // sorted by key, byte order
};

// Generated at build time from the built front end.
extern const AssetTable ASSET_TABLE;
extern const CspHashes CSP_HASHES;

}  // namespace qv::host

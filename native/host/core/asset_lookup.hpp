// Finding a request's file in the embedded table and unpacking it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/asset_table.hpp"

namespace qv::host {

// Exact, byte-wise match in a table sorted by key; null when absent.
const EmbeddedAsset* find_asset(const AssetTable& table, std::string_view key);

// The whole Brotli stream unpacked into a fresh buffer that starts with the
// stream's length as capacity; nothing when the stream is damaged, cut short
// or followed by stray bytes.
std::optional<std::vector<unsigned char>> decompress_brotli(std::span<const unsigned char> stream);

struct FoundAsset {
    std::string key;
    std::vector<unsigned char> bytes;
};

// The key of the path, then of path + ".html", of path + "/index.html", and
// "/index.html": the first present entry that unpacks. Unpacks afresh on
// every call.
std::optional<FoundAsset> lookup_asset(const AssetTable& table, std::string_view path);

}  // namespace qv::host

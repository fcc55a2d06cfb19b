// Small embedded-file tables for tests, packed with Brotli here.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/asset_table.hpp"

namespace qv::host::testing {

std::vector<unsigned char> brotli_compress(std::string_view bytes);

std::span<const unsigned char> as_bytes(std::string_view text);

class FixtureTable {
public:
    FixtureTable& add(std::string_view key, std::string_view content);
    // A stored stream as it stands, for damaged entries.
    FixtureTable& add_stream(std::string_view key, std::vector<unsigned char> stream);

    // Sorted by key; valid while this fixture lives and is not changed.
    AssetTable table();

private:
    std::deque<std::string> keys_;
    std::deque<std::vector<unsigned char>> streams_;
    std::vector<EmbeddedAsset> assets_;
};

}  // namespace qv::host::testing

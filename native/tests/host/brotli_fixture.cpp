/*
 * Builds test asset tables from text packed with Brotli, or from raw stored streams. Keys and
 * streams sit in deques, so the views each entry holds stay put as more are added.
 */
#include "host/brotli_fixture.hpp"

#include <algorithm>
#include <stdexcept>

#include <brotli/encode.h>

namespace qv::host::testing {

std::vector<unsigned char> brotli_compress(std::string_view bytes) {
    // Sized to the encoder's worst case plus slack. On success, size is cut to the bytes actually
    // written.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size, out.data()))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

std::span<const unsigned char> as_bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

FixtureTable& FixtureTable::add(std::string_view key, std::string_view content) {
    return add_stream(key, brotli_compress(content));
}

FixtureTable& FixtureTable::add_stream(std::string_view key, std::vector<unsigned char> stream) {
    keys_.emplace_back(key);
    streams_.push_back(std::move(stream));
    assets_.push_back(EmbeddedAsset{keys_.back(), streams_.back()});
    return *this;
}

AssetTable FixtureTable::table() {
    // Sorting reorders only the entries; their views still point into the deques.
    std::sort(assets_.begin(), assets_.end(), [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.key < b.key; });
    return AssetTable{assets_};
}

}  // namespace qv::host::testing

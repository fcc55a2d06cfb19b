/*
 * Finds embedded front-end files by key and unpacks their Brotli streams. lookup_asset turns a
 * path into four candidate keys through path_to_key, binary-searches each in the sorted table with
 * find_asset, and returns the first entry that is present and decompresses without error. Each
 * decompression creates its own decoder, which the unique_ptr deleter destroys on every return.
 * Nothing is cached; the only shared state is the read-only table.
 */
#include "host/core/asset_lookup.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <brotli/decode.h>

#include "host/core/request_path.hpp"

namespace qv::host {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

// lower_bound only works if the table is sorted with the same `a.key < k` comparison used here, or
// present keys can be missed; the equality check then rejects the nearest larger key.
const EmbeddedAsset* find_asset(const AssetTable& table, std::string_view key) {
    const auto it = std::lower_bound(table.assets.begin(), table.assets.end(), key,
                                     [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
    if (it == table.assets.end() || it->key != key) return nullptr;
    return &*it;
}

std::optional<std::vector<unsigned char>> decompress_brotli(std::span<const unsigned char> stream) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<unsigned char> out;
    // The compressed size is only a starting capacity; `out` grows as chunks are taken.
    out.reserve(stream.size());
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    while (true) {
        // No output buffer of our own: the decoder keeps what it made and we
        // take it out, so `out` grows only by what the stream really holds.
        std::size_t available_out = 0;
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
        while (BrotliDecoderHasMoreOutput(decoder.get())) {
            std::size_t size = 0;
            const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size);
            out.insert(out.end(), chunk, chunk + size);
        }
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // The decoder finished a complete stream, but bytes after it mean the input was
                // more than one stream, so it is refused.
                if (available_in != 0) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The output was already drained above, so calling again lets the decoder
                // continue.
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // input used up: cut short
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
        return std::nullopt;
    }
}

// Example: "docs" gives "/docs", "/docs.html", "/docs/index.html" and "/index.html". Any path that
// matches nothing falls back to the index page, provided it exists and unpacks. An entry whose
// stream fails to unpack is skipped, and the next key is tried.
std::optional<FoundAsset> lookup_asset(const AssetTable& table, std::string_view path) {
    const std::string p(path);
    const std::array<std::string, 4> keys = {
        path_to_key(p),
        path_to_key(p + ".html"),
        path_to_key(p + "/index.html"),
        "/index.html",
    };
    for (const std::string& key : keys) {
        const EmbeddedAsset* asset = find_asset(table, key);
        if (!asset) continue;
        if (auto bytes = decompress_brotli(asset->brotli)) return FoundAsset{key, std::move(*bytes)};
    }
    return std::nullopt;
}

}  // namespace qv::host

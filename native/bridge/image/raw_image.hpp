// Plain interleaved pixels for the codecs libvips lacks (farbfeld, QOI).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::bridge::image {

// Decoders refuse images whose pixels would take more memory than this.
inline constexpr uint64_t MAX_DECODED_BYTES = uint64_t{512} << 20;

// Rows top to bottom, channels interleaved; 2-byte samples in host order.
struct RawImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    uint32_t bytes_per_sample = 1;
    std::vector<uint8_t> data;
};

// The same layout over memory owned elsewhere.
struct RawImageView {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    uint32_t bytes_per_sample = 1;
    const uint8_t* data = nullptr;
};

}  // namespace qv::bridge::image

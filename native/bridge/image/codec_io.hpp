// Small helpers shared by the hand-written codecs and the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "common/result.hpp"

namespace qv::bridge::image {

// Refuses images whose pixels would exceed MAX_DECODED_BYTES.
Result<void> check_decoded_size(uint32_t width, uint32_t height, uint64_t bytes_per_pixel);

// Reads exactly size bytes; a short read names the format ("farbfeld data ends early").
Result<void> read_exact(std::FILE* in, void* buffer, size_t size, std::string_view format);

// Flushes and reports any write error the stream saw.
Result<void> finish_writing(std::FILE* out);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stream over a duplicate of fd (mode as for fdopen), so closing the stream
// leaves fd open.
Result<FilePtr> stream_over_copy(int fd, const char* mode);

inline uint32_t load_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void store_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace qv::bridge::image

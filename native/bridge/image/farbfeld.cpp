/*
 * Reads and writes farbfeld streams between a stdio FILE and a RawImage whose 16-bit samples are
 * kept in host byte order. The reader checks the 16-byte header, has check_decoded_size vet the
 * dimensions, reads every pixel byte at once and then swaps each sample in place. The writer emits
 * the header and then swaps samples through a fixed stack chunk instead of copying the whole
 * image.
 */
#include "bridge/image/farbfeld.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "bridge/image/codec_io.hpp"

namespace qv::bridge::image {
namespace {

constexpr char kMagic[8] = {'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd'};
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kBytesPerPixel = 8;
// 64 KiB per pass, or 8192 pixels; the count is even, so no 2-byte sample is split across two
// chunks.
constexpr size_t kRowChunk = 1 << 16;

}  // namespace

Result<RawImage> read_farbfeld(std::FILE* in) {
    uint8_t header[kHeaderSize];
    if (auto read = read_exact(in, header, sizeof header, "farbfeld"); !read) return std::move(read).take_error();
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return fail("not a farbfeld file");

    RawImage image;
    image.width = load_be32(header + 8);
    image.height = load_be32(header + 12);
    image.channels = 4;
    image.bytes_per_sample = 2;
    if (image.width == 0 || image.height == 0) return fail("farbfeld image has no pixels");
    if (auto size = check_decoded_size(image.width, image.height, kBytesPerPixel); !size) {
        return std::move(size).take_error();
    }

    try {
        // The width is widened to size_t before multiplying, so the product cannot wrap in 32
        // bits.
        image.data.resize(size_t{image.width} * image.height * kBytesPerPixel);
    } catch (const std::bad_alloc&) {
        return fail(std::strerror(ENOMEM));
    }
    if (auto read = read_exact(in, image.data.data(), image.data.size(), "farbfeld"); !read) {
        return std::move(read).take_error();
    }
    // Each big-endian byte pair becomes a host-order value in place: bytes 0x12 0x34 turn into the
    // value 0x1234.
    for (size_t i = 0; i < image.data.size(); i += 2) {
        const uint16_t sample = static_cast<uint16_t>((image.data[i] << 8) | image.data[i + 1]);
        std::memcpy(&image.data[i], &sample, 2);
    }
    return image;
}

Result<void> write_farbfeld(const RawImageView& image, std::FILE* out) {
    if (image.channels != 4 || image.bytes_per_sample != 2) return fail("farbfeld needs 16-bit RGBA pixels");

    // Cleared so that any errno seen after the writes was set by them.
    errno = 0;
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    store_be32(header + 8, image.width);
    store_be32(header + 12, image.height);
    std::fwrite(header, 1, sizeof header, out);

    // Byte-swap through a small buffer rather than a copy of the whole image.
    const size_t total = size_t{image.width} * image.height * kBytesPerPixel;
    uint8_t chunk[kRowChunk];
    // Once the stream reports an error, the remaining bytes are skipped.
    for (size_t done = 0; done < total && !std::ferror(out);) {
        const size_t n = std::min(kRowChunk, total - done);
        for (size_t i = 0; i < n; i += 2) {
            uint16_t sample;
            std::memcpy(&sample, image.data + done + i, 2);
            chunk[i] = static_cast<uint8_t>(sample >> 8);
            chunk[i + 1] = static_cast<uint8_t>(sample);
        }
        std::fwrite(chunk, 1, n, out);
        done += n;
    }
    return finish_writing(out);
}

}  // namespace qv::bridge::image

// farbfeld and QOI codecs against hand-assembled files, so a fault shared by
// encoder and decoder cannot hide behind a round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bridge/image/farbfeld.hpp"
#include "bridge/image/qoi.hpp"

namespace qv::bridge::image {
namespace {

// A read-only stream over bytes.
struct MemoryFile {
    // fmemopen may refuse a zero-length buffer, so empty input uses an empty temporary file
    // instead. bytes_ is set before fmemopen runs, and file is closed in the destructor body
    // before bytes_ is destroyed.
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {
        file = bytes_.empty() ? std::tmpfile() : fmemopen(bytes_.data(), bytes_.size(), "rb");
    }
    ~MemoryFile() {
        if (file) std::fclose(file);
    }
    std::string bytes_;
    std::FILE* file = nullptr;
};

// Runs write against an in-memory stream and returns what it wrote; the buffer and size are only
// final after fclose. A failed write returns a marker text, so the comparison fails visibly
// instead of matching empty output.
template <class Writer>
std::string written_by(Writer write) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    const bool ok = static_cast<bool>(write(out));
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    return ok ? bytes : "write failed";
}

// Four bytes, most significant first; be32(8) gives 00 00 00 08.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A 14-byte QOI header: magic, width, height, channel count, then a zero colour-space byte.
std::string qoi_header(uint32_t width, uint32_t height, char channels) {
    return "qoif" + be32(width) + be32(height) + std::string{channels, 0};
}

// The eight-byte marker a QOI stream must end with.
const std::string kQoiEnd("\0\0\0\0\0\0\0\1", 8);

// One chunk of every kind, and a difference that wraps below zero.
const std::string kQoiChunks = std::string("\xFF\x0A\x14\x1E\x28", 5)  // RGBA 10 20 30 40
                               + "\x76"                                   // DIFF +1 -1 0
                               + "\xAA\x5D"                               // LUMA dg +10, dr-dg -3, db-dg +5
                               + "\xC1"                                   // RUN of 2
                               + "\x0C"                                   // INDEX of the first pixel
                               + std::string("\xFE\x01\x02\x03", 4)      // RGB 1 2 3
                               + "\x43";                                  // DIFF -2 -2 +1
// The eight RGBA pixels that kQoiChunks encodes, written out by hand. The encoder test expects
// exactly kQoiChunks back from them, so the encoder must pick the same chunk for each pixel.
const std::vector<uint8_t> kQoiPixels = {10, 20, 30, 40, 11, 19, 30, 40, 18, 29, 45, 40, 18, 29, 45, 40,
                                         18, 29, 45, 40, 10, 20, 30, 40, 1,  2,  3,  40, 255, 0, 4, 40};

TEST(QoiCodec, DecodesEveryChunkKind) {
    MemoryFile in(qoi_header(8, 1, 4) + kQoiChunks + kQoiEnd);
    auto image = read_qoi(in.file);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 8u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->channels, 4u);
    EXPECT_EQ(image->data, kQoiPixels);
}

TEST(QoiCodec, EncodesTheSameChunks) {
    const RawImageView view{8, 1, 4, 1, kQoiPixels.data()};
    EXPECT_EQ(written_by([&](std::FILE* out) { return write_qoi(view, out); }),
              qoi_header(8, 1, 4) + kQoiChunks + kQoiEnd);
}

TEST(QoiCodec, RoundTripsNoisyAndFlatPixels) {
    for (uint32_t channels : {3u, 4u}) {
        SCOPED_TRACE(channels);
        const uint32_t width = 97, height = 31;
        std::vector<uint8_t> pixels(width * height * channels);
        std::mt19937 random(channels);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Long flat stretches (runs over 62), small steps and noise.
            const size_t pixel = i / channels;
            // The first 200 pixels all hold 7. After that, every fifth pixel is random and the
            // others step each sample up by one from the previous pixel, wrapping at 255 in
            // uint8_t. Seeding with the channel count keeps each pass repeatable.
            pixels[i] = pixel < 200 ? 7 : pixel % 5 == 0 ? static_cast<uint8_t>(random()) : pixels[i - channels] + 1;
        }
        const RawImageView view{width, height, channels, 1, pixels.data()};
        MemoryFile in(written_by([&](std::FILE* out) { return write_qoi(view, out); }));
        auto image = read_qoi(in.file);
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->channels, channels);
        EXPECT_EQ(image->data, pixels);
    }
}

TEST(QoiCodec, RefusesDamagedFiles) {
    const std::string good = qoi_header(8, 1, 4) + kQoiChunks + kQoiEnd;
    // Each damaged file is paired with a fragment its error must contain. good.substr(0, 20) keeps
    // the 14-byte header and cuts the chunks after six bytes. Dropping the last 3 bytes cuts into
    // the end marker.
    const std::pair<std::string, std::string> cases[] = {
        {"qoiX" + good.substr(4), "not a QOI file"},
        {qoi_header(8, 1, 5) + kQoiChunks + kQoiEnd, "channel"},
        {qoi_header(0, 1, 4) + kQoiEnd, "no pixels"},
        {good.substr(0, 20), "ends early"},
        {good.substr(0, good.size() - 3), "ends early"},
        {qoi_header(8, 1, 4) + kQoiChunks + std::string(8, '\x07'), "end marker"},
        {qoi_header(100000, 100000, 4) + kQoiEnd, "too large"},
        {"", "ends early"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        MemoryFile in(bytes);
        auto image = read_qoi(in.file);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(reason), std::string::npos) << image.error();
    }
}

// Farbfeld is an 8-byte magic, a big-endian width and height, then four 16-bit big-endian samples
// per pixel, so a 2x1 image needs 16 sample bytes.
TEST(FarbfeldCodec, ReadsAndWritesBigEndianRgba16) {
    const std::string file = "farbfeld" + be32(2) + be32(1) +
                             std::string("\x12\x34\x00\x00\xFF\xFF\x80\x01" "\x00\x01\x02\x03\x04\x05\x06\x07", 16);
    const std::vector<uint16_t> samples = {0x1234, 0x0000, 0xFFFF, 0x8001, 0x0001, 0x0203, 0x0405, 0x0607};

    MemoryFile in(file);
    auto image = read_farbfeld(in.file);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    ASSERT_EQ(image->data.size(), samples.size() * 2);
    // samples is in host byte order, so a passing memcmp shows the reader converts the big-endian
    // file samples.
    EXPECT_EQ(std::memcmp(image->data.data(), samples.data(), image->data.size()), 0);

    // Writing the same host-order samples must give back the exact file; the fourth view field is
    // 2 here, against 1 for the 8-bit QOI views.
    const RawImageView view{2, 1, 4, 2, reinterpret_cast<const uint8_t*>(samples.data())};
    EXPECT_EQ(written_by([&](std::FILE* out) { return write_farbfeld(view, out); }), file);
}

TEST(FarbfeldCodec, RefusesDamagedFiles) {
    // A 2x2 image needs 32 sample bytes and gets 31. A header holding only the width ends early,
    // and 20000x20000 is refused as too large.
    const std::pair<std::string, std::string> cases[] = {
        {"farbfelt" + be32(1) + be32(1) + std::string(8, '\0'), "not a farbfeld file"},
        {"farbfeld" + be32(2) + be32(2) + std::string(31, '\0'), "ends early"},
        {"farbfeld" + be32(1), "ends early"},
        {"farbfeld" + be32(0) + be32(5), "no pixels"},
        {"farbfeld" + be32(20000) + be32(20000), "too large"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        MemoryFile in(bytes);
        auto image = read_farbfeld(in.file);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(reason), std::string::npos) << image.error();
    }
}

}  // namespace
}  // namespace qv::bridge::image

/*
 * Converts QOI streams to and from 8-bit RGB or RGBA pixel buffers. Reader and writer walk the
 * pixels in order and keep the same state: the previous pixel, which starts as opaque black, and a
 * 64-entry table of seen pixels indexed by slot_of. Each op repeats, looks up, adjusts or spells
 * out a pixel against that state. The reader validates the 14-byte header, sizes the buffer
 * through check_decoded_size and requires the 8-byte end marker.
 */
#include "bridge/image/qoi.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "bridge/image/codec_io.hpp"

namespace qv::bridge::image {
namespace {

constexpr char kMagic[4] = {'q', 'o', 'i', 'f'};
constexpr size_t kHeaderSize = 14;
constexpr uint8_t kEndMarker[8] = {0, 0, 0, 0, 0, 0, 0, 1};

constexpr uint8_t kOpIndex = 0x00;  // 00xxxxxx
constexpr uint8_t kOpDiff = 0x40;   // 01xxxxxx
constexpr uint8_t kOpLuma = 0x80;   // 10xxxxxx
constexpr uint8_t kOpRun = 0xc0;    // 11xxxxxx
constexpr uint8_t kOpRgb = 0xfe;
constexpr uint8_t kOpRgba = 0xff;
constexpr uint8_t kTagMask = 0xc0;
// A run is stored as its length minus 1 in 6 bits. Values 62 and 63 would produce bytes 0xfe and
// 0xff, which are the RGB and RGBA ops, so a run holds at most 62 pixels.
constexpr int kMaxRun = 62;

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// Opaque black (0,0,0,255) gives 255*11 = 2805, and 2805 mod 64 = 53.
size_t slot_of(const Pixel& p) { return (p.r * 3 + p.g * 5 + p.b * 7 + p.a * 11) % 64; }

}  // namespace

Result<RawImage> read_qoi(std::FILE* in) {
    uint8_t header[kHeaderSize];
    if (auto read = read_exact(in, header, sizeof header, "QOI"); !read) return std::move(read).take_error();
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return fail("not a QOI file");

    RawImage image;
    image.width = load_be32(header + 4);
    image.height = load_be32(header + 8);
    image.channels = header[12];
    image.bytes_per_sample = 1;
    const uint8_t colour_space = header[13];
    if (image.channels != 3 && image.channels != 4) return fail("QOI header names an invalid channel count");
    if (colour_space > 1) return fail("QOI header names an invalid colour space");
    if (image.width == 0 || image.height == 0) return fail("QOI image has no pixels");
    if (auto size = check_decoded_size(image.width, image.height, image.channels); !size) {
        return std::move(size).take_error();
    }
    try {
        image.data.resize(size_t{image.width} * image.height * image.channels);
    } catch (const std::bad_alloc&) {
        return fail(std::strerror(ENOMEM));
    }

    std::array<Pixel, 64> seen{};
    Pixel px{0, 0, 0, 255};
    int run = 0;
    bool truncated = false;
    const size_t pixels = size_t{image.width} * image.height;
    uint8_t* outp = image.data.data();
    // At end of data or on a stream error this sets truncated and yields 0. Decoding carries on
    // until the check that follows the op.
    auto next = [&]() -> uint8_t {
        const int c = getc_unlocked(in);
        if (c == EOF) {
            truncated = true;
            return 0;
        }
        return static_cast<uint8_t>(c);
    };

    for (size_t i = 0; i < pixels; ++i) {
        // A pending run repeats px without reading input or touching the table.
        if (run > 0) {
            --run;
        } else {
            const uint8_t op = next();
            // RGB and RGBA are tested before the two-bit tags because both bytes also carry the
            // run tag 11.
            if (op == kOpRgb) {
                px.r = next();
                px.g = next();
                px.b = next();
            } else if (op == kOpRgba) {
                px.r = next();
                px.g = next();
                px.b = next();
                px.a = next();
            } else if ((op & kTagMask) == kOpIndex) {
                px = seen[op];
            } else if ((op & kTagMask) == kOpDiff) {
                // Each 2-bit field is a difference in -2..1 biased by 2, applied with 8-bit wrap.
                // For example, op 0x6a has fields 2,2,2 and leaves the pixel unchanged.
                px.r = static_cast<uint8_t>(px.r + ((op >> 4) & 3) - 2);
                px.g = static_cast<uint8_t>(px.g + ((op >> 2) & 3) - 2);
                px.b = static_cast<uint8_t>(px.b + (op & 3) - 2);
            } else if ((op & kTagMask) == kOpLuma) {
                const uint8_t second = next();
                // Green's difference lies in -32..31, biased by 32. Red and blue are given
                // relative to green as 4-bit values biased by 8.
                const int dg = (op & 0x3f) - 32;
                px.r = static_cast<uint8_t>(px.r + dg - 8 + ((second >> 4) & 0x0f));
                px.g = static_cast<uint8_t>(px.g + dg);
                px.b = static_cast<uint8_t>(px.b + dg - 8 + (second & 0x0f));
            } else {
                // This pixel repeats px, and op & 0x3f further pixels follow it.
                run = op & 0x3f;
            }
            // Stops before a partly read pixel reaches the table or the output.
            if (truncated) break;
            seen[slot_of(px)] = px;
        }
        outp[0] = px.r;
        outp[1] = px.g;
        outp[2] = px.b;
        if (image.channels == 4) outp[3] = px.a;
        outp += image.channels;
    }
    if (truncated) {
        if (std::ferror(in)) return fail(std::strerror(errno));
        return fail("QOI data ends early");
    }

    uint8_t end[sizeof kEndMarker];
    if (auto read = read_exact(in, end, sizeof end, "QOI"); !read) return std::move(read).take_error();
    if (std::memcmp(end, kEndMarker, sizeof end) != 0) return fail("QOI data lacks its end marker");
    return image;
}

Result<void> write_qoi(const RawImageView& image, std::FILE* out) {
    if ((image.channels != 3 && image.channels != 4) || image.bytes_per_sample != 1) {
        return fail("QOI needs 8-bit RGB or RGBA pixels");
    }

    errno = 0;
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    store_be32(header + 4, image.width);
    store_be32(header + 8, image.height);
    header[12] = static_cast<uint8_t>(image.channels);
    header[13] = 0;  // sRGB with linear alpha
    std::fwrite(header, 1, sizeof header, out);

    auto put = [out](uint8_t byte) { putc_unlocked(byte, out); };
    std::array<Pixel, 64> seen{};
    Pixel prev{0, 0, 0, 255};
    int run = 0;
    const size_t pixels = size_t{image.width} * image.height;
    const uint8_t* inp = image.data;

    // Three-channel input counts as fully opaque, matching the starting alpha of prev.
    for (size_t i = 0; i < pixels; ++i, inp += image.channels) {
        const Pixel px{inp[0], inp[1], inp[2], image.channels == 4 ? inp[3] : uint8_t{255}};
        if (px == prev) {
            // A run is flushed when it reaches 62 pixels or at the last pixel, so none is left
            // pending.
            if (++run == kMaxRun || i + 1 == pixels) {
                put(static_cast<uint8_t>(kOpRun | (run - 1)));
                run = 0;
            }
            continue;
        }
        if (run > 0) {
            put(static_cast<uint8_t>(kOpRun | (run - 1)));
            run = 0;
        }

        const size_t slot = slot_of(px);
        // A table hit emits only the slot. A miss stores px in the table before an encoding is
        // chosen.
        if (seen[slot] == px) {
            put(static_cast<uint8_t>(kOpIndex | slot));
        } else {
            seen[slot] = px;
            // The difference ops carry no alpha, so any alpha change costs a full RGBA op.
            if (px.a == prev.a) {
                const auto dr = static_cast<int8_t>(px.r - prev.r);
                const auto dg = static_cast<int8_t>(px.g - prev.g);
                const auto db = static_cast<int8_t>(px.b - prev.b);
                // Wrapping to 8 bits, as the format's reference encoder does.
                const auto dr_dg = static_cast<int8_t>(dr - dg);
                const auto db_dg = static_cast<int8_t>(db - dg);
                // For example, previous (10,10,10) and pixel (11,9,10) give differences 1,-1,0,
                // which encode as 0x40|0x30|0x04|0x02 = 0x76.
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    put(static_cast<uint8_t>(kOpDiff | ((dr + 2) << 4) | ((dg + 2) << 2) | (db + 2)));
                } else if (dg >= -32 && dg <= 31 && dr_dg >= -8 && dr_dg <= 7 && db_dg >= -8 && db_dg <= 7) {
                    put(static_cast<uint8_t>(kOpLuma | (dg + 32)));
                    put(static_cast<uint8_t>(((dr_dg + 8) << 4) | (db_dg + 8)));
                } else {
                    put(kOpRgb);
                    put(px.r);
                    put(px.g);
                    put(px.b);
                }
            } else {
                put(kOpRgba);
                put(px.r);
                put(px.g);
                put(px.b);
                put(px.a);
            }
        }
        prev = px;
    }
    // The end marker follows the last op, and the result comes from finish_writing.
    std::fwrite(kEndMarker, 1, sizeof kEndMarker, out);
    return finish_writing(out);
}

}  // namespace qv::bridge::image

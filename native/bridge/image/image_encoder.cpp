/*
 * Encodes a VipsImage in one format and writes it to the caller's descriptor. encode_image repeats
 * check_encoder and then lets prepare_for turn float linear-light pixels into values the writer
 * expects. One of three paths then writes the result. Farbfeld and QOI go through the program's
 * own codecs on a stdio stream. TGA, BMP, ICO and OpenEXR are encoded by ImageMagick into a buffer
 * that write_all copies out. The remaining formats go through a libvips target over the
 * descriptor.
 */
#include "bridge/image/image_encoder.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/image/codec_io.hpp"
#include "bridge/image/farbfeld.hpp"
#include "bridge/image/qoi.hpp"
#include "bridge/image/rgb_samples.hpp"

namespace qv::bridge::image {
namespace {

// The libvips operation that writes each format; null for our own codecs.
const char* vips_operation_for(ImageFormat format) {
    // check_encoder looks each name up as a registered libvips operation. A null result skips that
    // lookup, so farbfeld and QOI always count as available, and DDS has already been refused by
    // is_writable.
    switch (format) {
        case ImageFormat::Png: return "pngsave_target";
        case ImageFormat::Jpeg: return "jpegsave_target";
        case ImageFormat::Gif: return "gifsave_target";
        case ImageFormat::WebP: return "webpsave_target";
        case ImageFormat::Pnm:
        case ImageFormat::Pam: return "ppmsave_target";
        case ImageFormat::Tiff: return "tiffsave_target";
        case ImageFormat::Hdr: return "radsave_target";
        case ImageFormat::Avif: return "heifsave_target";
        case ImageFormat::Tga:
        case ImageFormat::Bmp:
        case ImageFormat::Ico:
        case ImageFormat::Exr: return "magicksave_buffer";
        case ImageFormat::Dds:
        case ImageFormat::Farbfeld:
        case ImageFormat::Qoi: return nullptr;
    }
    return nullptr;
}

// A non-null coder both routes encode_image to save_with_magick and becomes that saver's "format"
// option.
const char* magick_coder_for(ImageFormat format) {
    switch (format) {
        case ImageFormat::Tga: return "TGA";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Ico: return "ICO";
        case ImageFormat::Exr: return "EXR";
        default: return nullptr;
    }
}

// OpenEXR holds linear light; ImageMagick takes floats in 0..1, alpha too.
Result<VipsImagePtr> to_linear_light(VipsImage* image) {
    // An image already in scRGB is shared unchanged. Any other image is converted to scRGB, whose
    // colour bands are floats in 0..1.
    auto linear = image->Type == VIPS_INTERPRETATION_scRGB
                      ? Result<VipsImagePtr>(share(image))
                      : vips_output([&](VipsImage** out) {
                            return vips_colourspace(image, out, VIPS_INTERPRETATION_scRGB, nullptr);
                        });
    if (!linear || !vips_image_hasalpha(linear->get())) return linear;
    const int bands = (*linear)->Bands;
    std::vector<double> scale(bands, 1.0);
    const std::vector<double> offset(bands, 0.0);
    // Only the last band, alpha, is scaled, so 255 becomes 1.0 and 128 about 0.502. The colour
    // bands get factor 1 and offset 0.
    scale.back() = 1.0 / 255.0;
    return vips_output([&](VipsImage** out) {
        return vips_linear(linear->get(), out, scale.data(), offset.data(), bands, nullptr);
    });
}

// The library's savers cast float samples straight to integers, which turns
// linear light (Radiance, OpenEXR input) nearly black: convert to display
// values first. Formats that hold floats take them as they are.
Result<VipsImagePtr> prepare_for(VipsImage* image, ImageFormat format) {
    // These formats store floats as they are, and farbfeld and QOI convert their samples later
    // through to_rgb_samples.
    switch (format) {
        case ImageFormat::Exr: return to_linear_light(image);
        case ImageFormat::Hdr:
        case ImageFormat::Tiff:
        case ImageFormat::Pnm:
        case ImageFormat::Pam:
        case ImageFormat::Farbfeld:
        case ImageFormat::Qoi: return share(image);
        default: break;
    }
    // Only float images in a convertible colour space other than sRGB or B_W are converted. For
    // example, an scRGB float image bound for PNG becomes sRGB, while 8-bit sRGB input is shared
    // untouched.
    const bool linear_float = vips_band_format_isfloat(image->BandFmt) && image->Type != VIPS_INTERPRETATION_sRGB &&
                              image->Type != VIPS_INTERPRETATION_B_W && vips_colourspace_issupported(image);
    if (!linear_float) return share(image);
    return vips_output([&](VipsImage** out) {
        return vips_colourspace(image, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
}

Result<void> write_all(int fd, const uint8_t* data, size_t size) {
    // write may accept fewer bytes than asked. The loop advances by the count written and retries
    // calls interrupted by a signal.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

Result<void> save_to_target(VipsImage* image, ImageFormat format, int fd) {
    GObjectPtr<VipsTarget> target(vips_target_new_to_descriptor(fd));
    if (!target) return fail(take_vips_error());
    int status = 0;
    switch (format) {
        case ImageFormat::Png: status = vips_pngsave_target(image, target.get(), nullptr); break;
        case ImageFormat::Jpeg: status = vips_jpegsave_target(image, target.get(), nullptr); break;
        case ImageFormat::Gif: status = vips_gifsave_target(image, target.get(), nullptr); break;
        case ImageFormat::WebP: status = vips_webpsave_target(image, target.get(), "lossless", TRUE, nullptr); break;
        case ImageFormat::Pnm:
        case ImageFormat::Pam: status = vips_ppmsave_target(image, target.get(), nullptr); break;
        case ImageFormat::Tiff: status = vips_tiffsave_target(image, target.get(), nullptr); break;
        case ImageFormat::Hdr: status = vips_radsave_target(image, target.get(), nullptr); break;
        case ImageFormat::Avif:
            // The HEIF saver's container is chosen by compression; AV1 makes it AVIF.
            status = vips_heifsave_target(image, target.get(), "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1,
                                          nullptr);
            break;
        // encode_image routes the formats that reach this case elsewhere, so it only guards the
        // switch.
        default: return fail("no image library encoder for this format");
    }
    if (status != 0) return fail(take_vips_error());
    return {};
}

Result<void> save_with_magick(VipsImage* image, ImageFormat format, int fd) {
    void* buffer = nullptr;
    size_t length = 0;
    // On success libvips hands over a buffer of length bytes. From here on it is released with
    // g_free, even when writing it out fails.
    if (vips_magicksave_buffer(image, &buffer, &length, "format", magick_coder_for(format), nullptr) != 0) {
        return fail(take_vips_error());
    }
    std::unique_ptr<void, decltype(&g_free)> owned(buffer, &g_free);
    return write_all(fd, static_cast<const uint8_t*>(buffer), length);
}

Result<void> save_with_own_codec(VipsImage* image, ImageFormat format, int fd) {
    const bool farbfeld = format == ImageFormat::Farbfeld;
    // Farbfeld always gets 16-bit samples with an alpha band. QOI gets 8-bit samples, with alpha
    // only when the image has one.
    auto samples = farbfeld ? to_rgb_samples(image, SampleDepth::Sixteen, AlphaChannel::Always)
                            : to_rgb_samples(image, SampleDepth::Eight, AlphaChannel::WhenPresent);
    if (!samples) return std::move(samples).take_error();

    auto file = stream_over_copy(fd, "wb");
    if (!file) return std::move(file).take_error();
    const RawImageView view = samples->view();
    auto written = farbfeld ? write_farbfeld(view, file->get()) : write_qoi(view, file->get());
    // Closing flushes: its failure is a write failure.
    const int close_status = std::fclose(file->release());
    // An encoding error takes precedence over a close error. errno is read right after fclose, so
    // it still describes the close.
    if (!written) return written;
    if (close_status != 0) return fail(std::strerror(errno));
    return {};
}

}  // namespace

Result<void> check_encoder(ImageFormat format) {
    if (!is_writable(format)) return fail(std::string(format_name(format)) + " images cannot be written");
    const char* operation = vips_operation_for(format);
    // vips_type_find returns 0 when this libvips build has no operation of that name.
    if (operation && vips_type_find("VipsOperation", operation) == 0) {
        return fail("no " + std::string(format_name(format)) + " encoder is available");
    }
    return {};
}

Result<void> encode_image(VipsImage* image, ImageFormat format, int fd) {
    // The check is repeated here so that a direct caller is refused in the same way.
    if (auto usable = check_encoder(format); !usable) return usable;
    auto prepared = prepare_for(image, format);
    if (!prepared) return std::move(prepared).take_error();
    // Formats are tried in order: the program's own codecs first, then formats with an ImageMagick
    // coder, then libvips targets.
    if (format == ImageFormat::Farbfeld || format == ImageFormat::Qoi) {
        return save_with_own_codec(prepared->get(), format, fd);
    }
    if (magick_coder_for(format)) return save_with_magick(prepared->get(), format, fd);
    return save_to_target(prepared->get(), format, fd);
}

}  // namespace qv::bridge::image

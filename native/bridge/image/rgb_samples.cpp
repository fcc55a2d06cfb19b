/*
 * Turns any libvips image into interleaved 8- or 16-bit RGB or RGBA samples in memory. Images that
 * are not already integer sRGB, RGB16, black-and-white or grey16 go through the library's
 * colourspace conversion, and to_depth then brings the samples to the requested depth. The colour
 * bands are extracted and grey is tripled. An existing alpha band is appended, or an opaque one
 * when AlphaChannel::Always asks. The result is pinned to the exact format and copied out, with
 * RgbSamples owning the copy.
 */
#include "bridge/image/rgb_samples.hpp"

#include <utility>

namespace qv::bridge::image {
namespace {

// Up to four bands covers grey, grey with alpha, RGB and RGBA; float or signed formats are refused
// even under an RGB interpretation.
bool is_plain_rgb_or_grey(VipsImage* image) {
    const bool integer = image->BandFmt == VIPS_FORMAT_UCHAR || image->BandFmt == VIPS_FORMAT_USHORT;
    switch (vips_image_guess_interpretation(image)) {
        case VIPS_INTERPRETATION_sRGB:
        case VIPS_INTERPRETATION_RGB16:
        case VIPS_INTERPRETATION_B_W:
        case VIPS_INTERPRETATION_GREY16: return integer && image->Bands <= 4;
        default: return false;
    }
}

// Scales samples between 8 and 16 bits per sample.
Result<VipsImagePtr> to_depth(VipsImagePtr image, SampleDepth depth) {
    const bool sixteen = depth == SampleDepth::Sixteen;
    const VipsBandFormat wanted = sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    if (image->BandFmt == wanted) return image;
    // Formats other than uchar and ushort are cast straight to the wanted format, with no 257
    // scaling.
    if (image->BandFmt != VIPS_FORMAT_UCHAR && image->BandFmt != VIPS_FORMAT_USHORT) {
        return vips_output([&](VipsImage** out) { return vips_cast(image.get(), out, wanted, nullptr); });
    }
    // Multiplying by 257 maps 255 to 65535 exactly. Dividing maps 65535 back to 255, and maps
    // 32768 to 127.5, which RINT rounds to 128.
    const double factor = sixteen ? 257.0 : 1.0 / 257.0;
    auto scaled = vips_output([&](VipsImage** out) { return vips_linear1(image.get(), out, factor, 0.0, nullptr); });
    if (!scaled) return scaled;
    auto rounded = vips_output([&](VipsImage** out) {
        return vips_round(scaled->get(), out, VIPS_OPERATION_ROUND_RINT, nullptr);
    });
    if (!rounded) return rounded;
    return vips_output([&](VipsImage** out) { return vips_cast(rounded->get(), out, wanted, nullptr); });
}

}  // namespace

Result<RgbSamples> to_rgb_samples(VipsImage* image, SampleDepth depth, AlphaChannel alpha) {
    const bool sixteen = depth == SampleDepth::Sixteen;
    VipsImagePtr current = share(image);

    if (!is_plain_rgb_or_grey(image)) {
        const auto space = sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
        auto converted = vips_output([&](VipsImage** out) {
            return vips_colourspace(current.get(), out, space, nullptr);
        });
        if (!converted) return std::move(converted).take_error();
        current = std::move(*converted);
    }
    auto scaled = to_depth(std::move(current), depth);
    if (!scaled) return std::move(scaled).take_error();
    current = std::move(*scaled);

    const int bands = current->Bands;
    // Two bands are grey plus alpha, and four or more are RGB plus alpha; a fifth or later band is
    // dropped.
    const bool has_alpha = bands == 2 || bands >= 4;
    const int colour_bands = bands >= 3 ? 3 : 1;

    auto colour = vips_output([&](VipsImage** out) {
        return vips_extract_band(current.get(), out, 0, "n", colour_bands, nullptr);
    });
    if (!colour) return std::move(colour).take_error();
    if (colour_bands == 1) {
        // Joining the single grey band with itself three times makes R, G and B equal.
        VipsImage* grey[3] = {colour->get(), colour->get(), colour->get()};
        colour = vips_output([&](VipsImage** out) { return vips_bandjoin(grey, out, 3, nullptr); });
        if (!colour) return std::move(colour).take_error();
    }

    VipsImagePtr joined;
    if (has_alpha) {
        auto alpha_band = vips_output([&](VipsImage** out) {
            // Alpha is the band right after the colour: band 1 for grey, band 3 for RGB.
            return vips_extract_band(current.get(), out, colour_bands == 3 ? 3 : 1, nullptr);
        });
        if (!alpha_band) return std::move(alpha_band).take_error();
        VipsImage* parts[2] = {colour->get(), alpha_band->get()};
        auto both = vips_output([&](VipsImage** out) { return vips_bandjoin(parts, out, 2, nullptr); });
        if (!both) return std::move(both).take_error();
        joined = std::move(*both);
    } else if (alpha == AlphaChannel::Always) {
        // Opaque is the largest sample value at the chosen depth.
        const double opaque = sixteen ? 65535.0 : 255.0;
        auto both = vips_output([&](VipsImage** out) {
            return vips_bandjoin_const1(colour->get(), out, opaque, nullptr);
        });
        if (!both) return std::move(both).take_error();
        joined = std::move(*both);
    } else {
        joined = std::move(*colour);
    }

    // bandjoin_const may widen the format; pin it.
    const VipsBandFormat wanted = sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    if (joined->BandFmt != wanted) {
        auto cast = vips_output([&](VipsImage** out) { return vips_cast(joined.get(), out, wanted, nullptr); });
        if (!cast) return std::move(cast).take_error();
        joined = std::move(*cast);
    }

    size_t size = 0;
    // The library renders the whole image into one new buffer; RgbSamples releases it with g_free.
    void* pixels = vips_image_write_to_memory(joined.get(), &size);
    if (!pixels) return fail(take_vips_error());
    // The data pointer is left null here; the RgbSamples constructor points it at pixels.
    RawImageView layout{static_cast<uint32_t>(joined->Xsize), static_cast<uint32_t>(joined->Ysize),
                        static_cast<uint32_t>(joined->Bands), sixteen ? 2u : 1u, nullptr};
    return RgbSamples(layout, pixels);
}

}  // namespace qv::bridge::image

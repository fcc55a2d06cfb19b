#include "bridge/image/compress_image.hpp"

#include <string>

#include "bridge/image/image_decoder.hpp"
#include "bridge/image/image_encoder.hpp"
#include "bridge/image/image_format.hpp"
#include "bridge/image/replacement_file.hpp"
#include "bridge/image/target_size.hpp"
#include "bridge/image/vips_runtime.hpp"

namespace qv::bridge {
namespace {

using namespace image;

constexpr std::string_view kOpenFailed = IMAGE_OPEN_FAILED;
constexpr std::string_view kSaveFailed = IMAGE_SAVE_FAILED;

Error prefixed(std::string_view prefix, const std::string& description) {
    return fail(std::string(prefix) + description);
}

// Lanczos3 to exactly the target size; separate factors per axis keep the
// truncated height instead of refitting the aspect ratio.
Result<VipsImagePtr> resize_to(VipsImage* image, PixelSize target) {
    const PixelSize source{static_cast<uint32_t>(image->Xsize), static_cast<uint32_t>(image->Ysize)};
    if (target == source) return share(image);
    const double hshrink = static_cast<double>(source.width) / target.width;
    const double vshrink = static_cast<double>(source.height) / target.height;
    return vips_output([&](VipsImage** out) {
        return vips_reduce(image, out, hshrink, vshrink, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    });
}

}  // namespace

Result<void> compress_image_file(std::string_view input_path, std::string_view output_path, uint32_t max_width) {
    if (auto started = ensure_vips_started(); !started) return prefixed(kOpenFailed, started.error());

    // The input is decoded while it is scaled, row by row into the filter, so
    // only the scaled result is ever held whole; failures of that step are
    // decoding failures. The input is closed at the end of this block, before
    // the output exists: the two paths may name one file.
    VipsImagePtr pixels;
    {
        auto opened = open_image_file(std::string(input_path));
        if (!opened) return prefixed(kOpenFailed, opened.error());

        const PixelSize source{static_cast<uint32_t>((*opened)->Xsize), static_cast<uint32_t>((*opened)->Ysize)};
        auto resized = resize_to(opened->get(), target_size(source, max_width));
        if (!resized) return prefixed(kSaveFailed, resized.error());

        pixels.reset(vips_image_copy_memory(resized->get()));
        if (!pixels) return prefixed(kOpenFailed, take_vips_error());
    }

    // Everything that can refuse the output is settled before a file exists.
    const auto format = format_for_path(output_path);
    if (!format) return prefixed(kSaveFailed, unknown_format_reason(output_path));
    if (auto usable = check_encoder(*format); !usable) return prefixed(kSaveFailed, usable.error());

    auto output = ReplacementFile::create_for(std::string(output_path));
    if (!output) return prefixed(kSaveFailed, output.error());
    if (auto written = encode_image(pixels.get(), *format, output->fd()); !written) {
        return prefixed(kSaveFailed, written.error());
    }
    if (auto committed = output->commit(); !committed) return prefixed(kSaveFailed, committed.error());
    return {};
}

}  // namespace qv::bridge

// Converts a decoded image to interleaved RGB(A) samples for the encoders
// written here (farbfeld and QOI), which take no other layout.
#pragma once

#include <memory>

#include "bridge/image/raw_image.hpp"
#include "bridge/image/vips_runtime.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

enum class SampleDepth { Eight, Sixteen };
enum class AlphaChannel { Always, WhenPresent };

class RgbSamples {
public:
    RgbSamples(RawImageView layout, void* pixels) : layout_(layout), pixels_(pixels) {
        layout_.data = static_cast<const uint8_t*>(pixels);
    }
    RawImageView view() const { return layout_; }

private:
    struct GFree {
        void operator()(void* p) const { g_free(p); }
    };
    RawImageView layout_;
    std::unique_ptr<void, GFree> pixels_;
};

// Grey becomes RGB; other colour spaces go through the library's conversion to
// sRGB. 8-bit samples widen by 257 and 16-bit ones narrow by the same factor,
// rounded, so full intensity stays full. A missing alpha is opaque.
Result<RgbSamples> to_rgb_samples(VipsImage* image, SampleDepth depth, AlphaChannel alpha);

}  // namespace qv::bridge::image

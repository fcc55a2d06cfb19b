// The size an image is scaled to: bounded width, proportional height.
#pragma once

#include <cstdint>

namespace qv::bridge::image {

struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Images at most max_width wide keep their size. Wider ones become max_width
// wide; the height is height * (max_width / width) in double precision, the
// quotient taken first (so 2148x2148 gives 1920x1919), truncated, at least 1.
PixelSize target_size(PixelSize source, uint32_t max_width);

}  // namespace qv::bridge::image

/*
 * Fits a width to max_width and scales the height by the same ratio.
 */
#include "bridge/image/target_size.hpp"

#include <cmath>
#include <limits>

namespace qv::bridge::image {

PixelSize target_size(PixelSize source, uint32_t max_width) {
    if (source.width <= max_width) return source;

    const double ratio = static_cast<double>(max_width) / static_cast<double>(source.width);
    const double height = static_cast<double>(source.height) * ratio;
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    // Clamping keeps the cast defined. A thin image whose height truncates to 0 gets 1: 4000x1 at
    // 1920 gives 0.48, so 1.
    const double clamped = height > kLargest ? kLargest : (height > 0.0 ? height : 0.0);
    auto new_height = static_cast<uint32_t>(std::trunc(clamped));
    if (new_height == 0) new_height = 1;
    return {max_width, new_height};
}

}  // namespace qv::bridge::image

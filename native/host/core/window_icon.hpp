// The window's icon: the application icon at 16 by 16 pixels.
#pragma once

#include <array>
#include <cstddef>

namespace qv::host {

inline constexpr int WINDOW_ICON_SIZE = 16;
inline constexpr std::size_t WINDOW_ICON_BYTES = WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4;

// Red, green, blue, alpha per pixel, rows from top to bottom, not premultiplied.
extern const std::array<unsigned char, WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON;

}  // namespace qv::host

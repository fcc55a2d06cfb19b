/*
 * Paints the 16 by 16 window icon at compile time. For each pixel, pixel_colour picks a colour
 * with pins first, then the card's rims, then its face, then the tile. The tile shades from its
 * top colour to its bottom colour by row. tile_alpha sets the alpha separately and rounds the
 * tile's four corners. paint_icon writes four bytes per pixel, row by row.
 */
#include "host/core/window_icon.hpp"

namespace qv::host {

namespace {

struct Rgb {
    int r, g, b;
};

constexpr Rgb TILE_TOP = {244, 236, 217};
constexpr Rgb TILE_BOTTOM = {217, 205, 176};
constexpr Rgb CARD = {30, 28, 23};
constexpr Rgb CARD_RIM_LIT = {70, 65, 55};     // top and left edge
constexpr Rgb CARD_RIM_SHADE = {48, 45, 38};   // bottom and right edge
constexpr Rgb PIN = {122, 46, 34};

constexpr int CARD_LEFT = 4, CARD_RIGHT = 11, CARD_TOP = 3, CARD_BOTTOM = 12;
constexpr int LAST = WINDOW_ICON_SIZE - 1;

// Linear blend by row with rounding. LAST is 15, so row 0 gives the top value and row 15 the
// bottom. Row 7 of red gives (244*8 + 217*7 + 7) / 15 = 231.
constexpr int mix(int top, int bottom, int row) { return (top * (LAST - row) + bottom * row + LAST / 2) / LAST; }

// Distance to the nearer border: 0 and 15 give 0, 1 and 14 give 1.
constexpr int edge_distance(int v) { return v < LAST - v ? v : LAST - v; }

// Corners fully clear, the pixels beside them half clear: a rounded tile.
constexpr int tile_alpha(int x, int y) {
    const int dx = edge_distance(x), dy = edge_distance(y);
    if (dx == 0 && dy == 0) return 0;
    if (dx + dy == 1) return 128;
    return 255;
}

constexpr Rgb pixel_colour(int x, int y) {
    // Both pins lie inside the card's bounds, so testing them first lets them cover card pixels.
    const bool pin = (x == 5 && y == 4) || (x == 10 && y == 11);
    if (pin) return PIN;
    if (x >= CARD_LEFT && x <= CARD_RIGHT && y >= CARD_TOP && y <= CARD_BOTTOM) {
        // Where the two rims meet, at the card's top-right and bottom-left corners, the lit rim
        // wins because it is tested first.
        if (x == CARD_LEFT || y == CARD_TOP) return CARD_RIM_LIT;
        if (x == CARD_RIGHT || y == CARD_BOTTOM) return CARD_RIM_SHADE;
        return CARD;
    }
    return {mix(TILE_TOP.r, TILE_BOTTOM.r, y), mix(TILE_TOP.g, TILE_BOTTOM.g, y), mix(TILE_TOP.b, TILE_BOTTOM.b, y)};
}

constexpr std::array<unsigned char, WINDOW_ICON_BYTES> paint_icon() {
    std::array<unsigned char, WINDOW_ICON_BYTES> pixels{};
    for (int y = 0; y < WINDOW_ICON_SIZE; ++y) {
        for (int x = 0; x < WINDOW_ICON_SIZE; ++x) {
            const Rgb c = pixel_colour(x, y);
            const std::size_t at = static_cast<std::size_t>((y * WINDOW_ICON_SIZE + x) * 4);
            pixels[at] = static_cast<unsigned char>(c.r);
            pixels[at + 1] = static_cast<unsigned char>(c.g);
            pixels[at + 2] = static_cast<unsigned char>(c.b);
            pixels[at + 3] = static_cast<unsigned char>(tile_alpha(x, y));
        }
    }
    return pixels;
}

}  // namespace

// Painted while compiling: the bytes sit in the executable's constant data.
constinit const std::array<unsigned char, WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON = paint_icon();

}  // namespace qv::host

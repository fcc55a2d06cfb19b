/*
 * Copies each text to the free end of the newest block and returns a view of the copy; a text that
 * does not fit opens a new block, leaving the old block's rest unused.
 */
#include "store/text_arena.hpp"

#include <algorithm>
#include <cstring>

#include "common/huge_pages.hpp"

namespace qv::store {
namespace {

constexpr std::size_t SMALLEST_BLOCK = 4 * 1024;
constexpr std::size_t LARGEST_GROWTH = std::size_t{16} << 20;

}  // namespace

TextArena::TextArena(std::size_t expected_bytes) : next_block_(std::max(expected_bytes, SMALLEST_BLOCK)) {}

std::string_view TextArena::keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) {
        const std::size_t size = std::max(text.size(), next_block_);
        // Left uninitialised: every byte handed out is written first.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = blocks_.back().get();
        room_ = size;
        advise_huge_pages(free_, size);
        // Sizes double from 4096 up to 16 MiB; a larger text sets its own size, which then holds.
        next_block_ = std::min(size * 2, std::max(size, LARGEST_GROWTH));
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view kept(free_, text.size());
    free_ += text.size();
    room_ -= text.size();
    return kept;
}

}  // namespace qv::store

// Texts kept in a few large blocks for writes to borrow. A list of writes of
// megabytes then costs a handful of allocations instead of one per text, and
// its memory is taken in huge pages.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace qv::store {

class TextArena {
public:
    // expected_bytes: what the texts will take about (the first block's size).
    explicit TextArena(std::size_t expected_bytes = 0);

    // A copy of text that stays where it is as long as the arena lives.
    std::string_view keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t room_ = 0;
    std::size_t next_block_;
};

}  // namespace qv::store

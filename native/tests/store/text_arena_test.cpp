// The arena's texts stay where they are while it grows block by block.
#include "store/text_arena.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qv::store {
namespace {

TEST(TextArena, EveryKeptTextStaysAsItWasWhileMoreBlocksAreTaken) {
    for (const std::size_t expected : {std::size_t{0}, std::size_t{100}, std::size_t{1} << 20}) {
        TextArena arena(expected);
        std::vector<std::pair<std::string, std::string_view>> kept;
        // Small texts, one larger than any block so far, and empty ones.
        for (int n = 0; n < 3000; ++n) {
            std::string text = n % 500 == 7 ? std::string(std::size_t{3} << 20, static_cast<char>('a' + n % 26))
                               : n % 11 == 0 ? std::string()
                                             : "text " + std::to_string(n) + std::string(n % 97, 'x');
            const std::string_view view = arena.keep(text);
            kept.emplace_back(std::move(text), view);
        }
        for (const auto& [text, view] : kept) ASSERT_EQ(view, text) << expected;
    }
}

}  // namespace
}  // namespace qv::store

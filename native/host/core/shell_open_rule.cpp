#include "host/core/shell_open_rule.hpp"

#include <regex>
#include <string>

namespace qv::host {

namespace {

// The rule decides on its first few characters: the scheme, one word
// character, then any one character that does not end a line. The library's
// matcher recurses per character and overflows the stack on long addresses,
// so it only ever sees this much of the address; the answer is the same.
constexpr std::size_t DECIDING_PREFIX = 64;

}  // namespace

bool shell_open_allowed(std::string_view address) {
    static const std::regex rule{std::string(SHELL_OPEN_RULE)};
    const std::string_view prefix = address.substr(0, DECIDING_PREFIX);
    return std::regex_search(prefix.begin(), prefix.end(), rule);
}

}  // namespace qv::host

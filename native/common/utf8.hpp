// UTF-8 checks shared by every module that takes text from outside: SQLite
// columns, request addresses, command names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The well-formed sequence at the start of non-empty text (ok), or the
// maximal ill-formed subpart to replace (at least one byte).
struct Utf8Sequence {
    std::size_t length;
    bool ok;
};
Utf8Sequence next_utf8_sequence(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per
// maximal ill-formed subpart).
std::string to_valid_utf8(std::string_view text);
// The same, appended to out.
void append_valid_utf8(std::string& out, std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace qv

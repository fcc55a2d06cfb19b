// UTF-8 checks shared by every module that takes text from outside: SQLite
// columns, request addresses, command names.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per
// maximal ill-formed subpart).
std::string to_valid_utf8(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace qv

// Answers written straight from stored text: the bytes that dump_compact would
// give for the parsed value, without building a tree. Listings of thousands of
// rows spend most of their time in tree building otherwise.
#pragma once

#include <string>
#include <string_view>

#include "common/json_text.hpp"

namespace qv {

// Appends text as a JSON string exactly as dump_compact writes it after
// to_valid_utf8: ill-formed UTF-8 becomes U+FFFD, only the quotation mark, the
// backslash and control characters are escaped.
void append_json_string(std::string& out, std::string_view text);

enum class CompactJson {
    not_compact,  // anything else: invalid, too deep, blanks, unsorted keys, ...
    string_list,  // compact, and a list whose elements are all strings
    other,        // compact, any other value
};

// Whether text is already what dump_compact(parse_json(text, max_depth))
// answers, byte for byte: valid UTF-8, no blanks, object keys in strictly
// rising byte order, numbers and escapes in the form dump_compact writes, no
// deeper than max_depth. Such text can be answered as it is stored.
CompactJson scan_compact_json(std::string_view text, int max_depth = DEFAULT_MAX_JSON_DEPTH);

}  // namespace qv

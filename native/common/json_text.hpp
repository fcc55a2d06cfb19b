// JSON text in and out at the edges: parsing that refuses pathological nesting
// instead of recursing into it, and compact output that never throws on text
// that is not valid UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "common/result.hpp"

namespace qv {

inline constexpr int DEFAULT_MAX_JSON_DEPTH = 128;
inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Parses one JSON value; blanks may surround it, nothing else may follow.
// Text nested deeper than max_depth arrays/objects is refused before parsing.
Result<nlohmann::json> parse_json(std::string_view text, int max_depth = DEFAULT_MAX_JSON_DEPTH);

// Compact JSON: no blanks, object keys in byte order, non-ASCII kept as is,
// invalid UTF-8 replaced by U+FFFD.
std::string dump_compact(const nlohmann::json& value);

}  // namespace qv

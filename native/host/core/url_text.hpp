// Percent-decoding and UTF-8 checks for request addresses.
#pragma once

#include <string>
#include <string_view>

namespace qv::host {

// Decodes every "%XX" with two hex digits into its byte; a "%" not followed by
// two hex digits stays as it is. The result is raw bytes, not checked as UTF-8.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8, each invalid sequence (maximal subpart) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace qv::host

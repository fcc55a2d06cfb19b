// Percent-decoding of request addresses.
#pragma once

#include <string>
#include <string_view>

namespace qv::host {

// Decodes every "%XX" with two hex digits into its byte; a "%" not followed by
// two hex digits stays as it is. The result is raw bytes, not checked as UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace qv::host

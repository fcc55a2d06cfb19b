// Values the store makes itself: random identifiers and UTC timestamps.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "common/result.hpp"

namespace qv::store {

// n bytes from the operating system's random source.
Status fill_random(unsigned char* out, std::size_t n);

// A random version-4 UUID, lower-case hexadecimal 8-4-4-4-12.
Result<std::string> new_identifier();

// RFC 3339 with offset "+00:00"; the fraction is left out for a whole second,
// else has 3, 6 or 9 digits, the fewest that hold the time exactly.
std::string format_timestamp(std::chrono::sys_time<std::chrono::nanoseconds> time);

// The current time in that form.
std::string now_timestamp();

}  // namespace qv::store

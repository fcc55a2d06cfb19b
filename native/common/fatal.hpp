// The one way start-up gives up: a report on standard error, then exit 101.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int FATAL_EXIT_STATUS = 101;

// Writes "thread '<thread>' panicked at <location>:\n<message>\n" to standard
// error and ends the process with status 101 without running destructors.
[[noreturn]] void fatal_exit(std::string_view thread, std::string_view location, std::string_view message);

// The text in double quotes, with backslashes and double quotes escaped.
std::string quote_for_report(std::string_view text);

// "<file below native/>:<line>:<column>" of the caller, for fatal reports.
std::string report_location(const std::source_location& where = std::source_location::current());

}  // namespace qv

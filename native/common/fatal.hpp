// The one way start-up gives up: a report on standard error, then exit 101.
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr int FATAL_EXIT_STATUS = 101;

// Writes "thread '<thread>' panicked at <location>:\n<message>\n" to standard
// error.
void write_panic_report(std::string_view thread, std::string_view location, std::string_view message);

// Writes that report and ends the process with status 101 without running
// destructors.
[[noreturn]] void fatal_exit(std::string_view thread, std::string_view location, std::string_view message);

// The text in double quotes, with backslashes and double quotes escaped.
std::string quote_for_report(std::string_view text);

// "<file below native/>:<line>" of the caller, for fatal reports. The
// builtins stand in for std::source_location, which clang 14 lacks over
// libstdc++ 12 (the fuzz build uses clang).
std::string report_location(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

}  // namespace qv

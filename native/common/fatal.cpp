/*
 * Formats panic reports, writes them to standard error and ends the process with a fixed status.
 */
#include "common/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace qv {

void write_panic_report(std::string_view thread, std::string_view location, std::string_view message) {
    std::string report = "thread '";
    report.append(thread).append("' panicked at ").append(location).append(":\n");
    report.append(message).append("\n");
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

void fatal_exit(std::string_view thread, std::string_view location, std::string_view message) {
    // _Exit skips the stream flushing that exit does, so buffered standard output is flushed here
    // first.
    std::fflush(stdout);
    write_panic_report(thread, location, message);
    std::_Exit(FATAL_EXIT_STATUS);
}

std::string quote_for_report(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Only backslash and double quote are escaped; newlines and control bytes pass through
        // unchanged.
        if (c == '\\' || c == '"') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string report_location(const char* file_name, unsigned line) {
    // Keep build machines' absolute paths out of the report.
    std::string_view file = file_name;
    // The last "native/" counts, so "/b/x/native/common/a.cpp" becomes "native/common/a.cpp"; a
    // path without it stays whole.
    if (const auto at = file.rfind("native/"); at != std::string_view::npos) file.remove_prefix(at);
    return std::string(file) + ":" + std::to_string(line);
}

}  // namespace qv

/*
 * Parses and prints semantic versions. parse_semver cuts the build part off at the first "+" and
 * then the pre-release part at the first "-" of what remains. It checks each part as dot-separated
 * identifiers and then requires exactly three dot-separated numbers in the core. Pre-release
 * identifiers made only of digits may not start with a zero, but build identifiers may. to_string
 * writes the three numbers and appends each non-empty part after its sign.
 */
#include "host/core/semver.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qv::host {

namespace {

bool is_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Always yields at least one part: an empty text gives one empty part, and "1..2" gives an empty
// middle part, which both callers reject.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find('.');
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Numbers carry no leading zero.
bool parse_number(std::string_view s, std::uint64_t& out) {
    if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return false;
    // from_chars fails on values beyond 64 bits, so a number such as twenty nines is refused
    // rather than wrapped.
    return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc{};
}

bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    for (std::string_view id : split_dots(text)) {
        if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return false;
        if (numeric_without_leading_zero && is_digits(id) && id.size() > 1 && id.front() == '0') return false;
    }
    return true;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    const Error invalid = fail("invalid semantic version: " + std::string(text));
    SemVer version;
    std::string_view rest = text;
    // The build part is split off first because it may itself contain "-": in "1.0.0+a-b" the dash
    // belongs to the build, not to a pre-release.
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return invalid;
        rest = rest.substr(0, plus);
    }
    // Searched only before any "+", so "1.0.0-rc.1+x" gives pre-release "rc.1". A dash inside the
    // core, as in "1-0.0", leaves the core "1" with too few parts.
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) return invalid;
        rest = rest.substr(0, dash);
    }
    const auto core = split_dots(rest);
    if (core.size() != 3 || !parse_number(core[0], version.major) || !parse_number(core[1], version.minor) ||
        !parse_number(core[2], version.patch))
        return invalid;
    return version;
}

std::string to_string(const SemVer& version) {
    std::string text =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    if (!version.pre_release.empty()) text += "-" + version.pre_release;
    if (!version.build.empty()) text += "+" + version.build;
    return text;
}

}  // namespace qv::host

// Semantic versions: MAJOR.MINOR.PATCH with optional pre-release and build parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace qv::host {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // without the "-"
    std::string build;        // without the "+"
    bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);
std::string to_string(const SemVer& version);

}  // namespace qv::host

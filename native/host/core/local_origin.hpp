// The origin under which the window's page and the command channel live.
#pragma once

#include <string_view>

namespace qv::host {

inline constexpr std::string_view LOCAL_SCHEME = "quorvane";
inline constexpr std::string_view LOCAL_ORIGIN = "quorvane://localhost";

}  // namespace qv::host

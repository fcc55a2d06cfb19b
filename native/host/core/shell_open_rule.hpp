// Which addresses the shell plug-in's open command hands to the system.
#pragma once

#include <string_view>

namespace qv::host {

inline constexpr std::string_view SHELL_OPEN_RULE = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

bool shell_open_allowed(std::string_view address);

}  // namespace qv::host

// Which plug-in commands the window's page may call. Application commands
// (no "plugin:" prefix) are not governed by this table.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace qv::host {

inline constexpr std::string_view PLUGIN_COMMAND_PREFIX = "plugin:";

// "plugin:<plug-in>|<command>", in byte order.
extern const std::array<std::string_view, 106> ALLOWED_PLUGIN_COMMANDS;

// The resolved tables: every allowed key has one grant, for one window label,
// for pages of our own origin only. Nothing is denied and no key has a scope.
struct ResolvedPermissions {
    std::span<const std::string_view> allowed_commands;  // sorted, byte order
    std::string_view window_label;
};

ResolvedPermissions resolved_permissions();

bool is_plugin_command(std::string_view command);

// "Command " + the command as written + " not allowed by ACL".
std::string acl_refusal(std::string_view command);

// Allowed only when the key is in the table byte for byte, the window label is
// the granted one and the page is of our own origin; otherwise the refusal.
Status check_plugin_command(const ResolvedPermissions& permissions, std::string_view command,
                            std::string_view window_label, bool from_local_origin);

}  // namespace qv::host

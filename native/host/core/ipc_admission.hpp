// The command channel: the page POSTs to quorvane://localhost/ipc/<command>.
// Which requests are admitted, and which command they name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::host {

inline constexpr std::string_view IPC_HEADER = "X-Quorvane-IPC";
inline constexpr std::string_view IPC_PATH_PREFIX = "/ipc/";
inline constexpr std::string_view IPC_METHOD = "POST";

struct IpcRequest {
    std::string_view method;
    bool from_own_web_view = false;  // the request's web view is the window's own
    bool has_ipc_header = false;     // forms and no-cors requests cannot set it
    std::optional<std::string_view> origin;  // the Origin header, when sent
};

// POST, from our web view, with the IPC header, and Origin absent or exactly
// our own. Checked before any command work.
bool admit_ipc_request(const IpcRequest& request);

// "/ipc/<percent-encoded command>" (a query or fragment is cut) -> the command
// name; nothing for another path, an empty name or a name that is not UTF-8.
std::optional<std::string> ipc_command_from_path(std::string_view path);

}  // namespace qv::host

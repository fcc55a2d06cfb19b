// The command channel: the page POSTs to quorvane://localhost/ipc/<command>.
// Which requests are admitted, and which command they name.
#pragma once

#include <cstddef>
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

// The most a call's body (its JSON arguments) may hold; the channel stops
// reading and refuses the call past it. A record's text is written by hand (a
// whole novel is a few MiB), so 16 MiB holds every real record, universe name
// and link list with room to spare. export_json carries the whole universe's
// export as one text, and apply_writes a whole import as one list (10,000
// records with 20,000 links are some 18 MB): they may bring 256 MiB.
inline constexpr std::size_t MAX_CALL_BODY = std::size_t{16} << 20;
inline constexpr std::size_t MAX_LARGE_BODY = std::size_t{256} << 20;

std::size_t call_body_limit(std::string_view command);

// "the arguments of <command> exceed the limit of <n> MiB"
std::string oversize_refusal(std::string_view command);

// POST, from our web view, with the IPC header, and Origin absent or exactly
// our own. Checked before any command work.
bool admit_ipc_request(const IpcRequest& request);

// "/ipc/<percent-encoded command>" (a query or fragment is cut) -> the command
// name; nothing for another path, an empty name or a name that is not UTF-8.
std::optional<std::string> ipc_command_from_path(std::string_view path);

}  // namespace qv::host

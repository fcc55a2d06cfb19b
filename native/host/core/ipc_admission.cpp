/*
 * Guards the command channel. The first check is whether a request may reach any command at all.
 * The path is then turned into a command name, and each command gets its body-size limit and
 * refusal text.
 */
#include "host/core/ipc_admission.hpp"

#include "common/utf8.hpp"
#include "host/core/local_origin.hpp"
#include "host/core/url_text.hpp"

namespace qv::host {

bool admit_ipc_request(const IpcRequest& request) {
    // The Origin must match exactly, byte for byte, when it is sent; if it is absent, the other
    // three checks decide alone.
    return request.method == IPC_METHOD && request.from_own_web_view && request.has_ipc_header &&
           (!request.origin || *request.origin == LOCAL_ORIGIN);
}

std::size_t call_body_limit(std::string_view command) {
    return command == "export_json" || command == "apply_writes" ? MAX_LARGE_BODY : MAX_CALL_BODY;
}

std::string oversize_refusal(std::string_view command) {
    // Shifting right by 20 turns bytes into MiB: 16 << 20 prints as 16, and 256 << 20 as 256.
    return "the arguments of " + std::string(command) + " exceed the limit of " +
           std::to_string(call_body_limit(command) >> 20) + " MiB";
}

std::optional<std::string> ipc_command_from_path(std::string_view path) {
    // The query and fragment are cut before the prefix test, so "/ipc/x?y" names "x". Percent
    // escapes are decoded after that: "/ipc/apply%5Fwrites" names "apply_writes".
    path = path.substr(0, path.find_first_of("?#"));
    if (!path.starts_with(IPC_PATH_PREFIX)) return std::nullopt;
    std::string command = percent_decode(path.substr(IPC_PATH_PREFIX.size()));
    if (command.empty() || !is_valid_utf8(command)) return std::nullopt;
    return command;
}

}  // namespace qv::host

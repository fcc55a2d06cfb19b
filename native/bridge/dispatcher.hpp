// The command dispatcher: matches one of the fifteen application commands by
// exact name, takes its arguments in table order and answers the call once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/save_dialog.hpp"

namespace qv::store {
struct AppState;
}

namespace qv::bridge {

// What one call answers: compact JSON text of the answer, or of the refusal
// text (a JSON string) when ok is false.
struct Answer {
    bool ok = false;
    std::string json;
};

using Reply = std::function<void(Answer)>;

// The arguments as the transport received them: JSON text, or raw bytes.
struct Payload {
    bool is_bytes = false;
    std::string body;  // JSON text, or the raw bytes
};

struct Call {
    std::string name;
    Payload payload;
    Reply reply;  // called exactly once; may be called from a worker thread
};

// What the dispatcher borrows from the host.
struct HostServices {
    store::AppState* state = nullptr;  // null until the setup hook registered it
    SaveDialog* save_dialog = nullptr;
    // Runs a task off the main thread (export_json). Tests may run it inline.
    std::function<void(std::function<void()>)> spawn;
};

// True when the name is one of the fifteen commands; the call has then been
// answered, or handed to a task that will answer it. False: the caller refuses
// with "Command <name> not found".
bool dispatch_command(HostServices& host, Call call);

// The refusal text as the JSON string the page receives.
std::string refusal_json(const std::string& text);

}  // namespace qv::bridge

// Building the application context on a named thread with a large stack,
// away from the main thread's smaller one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qv::host::gtk {

inline constexpr std::size_t CONTEXT_THREAD_STACK = 8u * 1024u * 1024u;
inline constexpr const char* CONTEXT_THREAD_NAME = "app-context";

struct ContextThreadOutcome {
    enum class Kind { finished, not_started, task_failed } kind = Kind::finished;
    std::string error;  // the system's text when the thread could not start
};

// Starts the task on a thread of that name and stack size and joins it. A task
// that throws has its report written by that thread before the join returns.
ContextThreadOutcome run_on_context_thread(const std::function<void()>& task);

}  // namespace qv::host::gtk

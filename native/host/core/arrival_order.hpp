// Runs the command channel's calls in the order in which they arrived, whatever
// order their bodies finish arriving in: the page sends some calls without
// waiting for the one before (set_links), and the last one sent must decide.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace qv::host {

// Used from one thread only (the main loop's).
class ArrivalOrder {
public:
    using Ticket = std::uint64_t;

    // Takes the next place in line for a call that has just arrived.
    Ticket arrive();

    // The call holding the ticket is ready: `run` (not empty) runs as soon as
    // every earlier call has run, at once when none waits. A run must return
    // promptly: whatever outlasts it (export_json's dialog) belongs on its
    // own task, or it holds up every later call.
    void ready(Ticket ticket, std::function<void()> run);

    // Calls that arrived and have not run yet.
    std::size_t waiting() const { return line_.size(); }

private:
    std::deque<std::function<void()>> line_;  // line_[i] holds ticket first_ + i; empty: not ready
    Ticket first_ = 0;
    bool running_ = false;
};

}  // namespace qv::host

#include "host/core/arrival_order.hpp"

#include <utility>

namespace qv::host {

ArrivalOrder::Ticket ArrivalOrder::arrive() {
    line_.emplace_back();
    return first_ + line_.size() - 1;
}

void ArrivalOrder::ready(Ticket ticket, std::function<void()> run) {
    if (ticket < first_ || ticket - first_ >= line_.size() || !run) return;
    line_[ticket - first_] = std::move(run);
    // A call that becomes ready while another runs (a nested main loop) is
    // left to the loop below, so the order holds there too.
    if (running_) return;
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};
    while (!line_.empty() && line_.front()) {
        std::function<void()> next = std::move(line_.front());
        line_.pop_front();
        ++first_;
        next();
    }
}

}  // namespace qv::host

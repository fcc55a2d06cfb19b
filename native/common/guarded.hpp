// A value behind a mutex that carries a poisoned mark: when a holder leaves
// by an escaping exception the mark is set for good, and every later lock()
// answers LOCK_POISONED instead of handing out a value that may be half-changed.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace qv {

inline constexpr std::string_view LOCK_POISONED = "poisoned lock: another task failed inside";

template <class T>
class Guarded {
public:
    class Access {
    public:
        Access(Access&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_at_entry_(other.exceptions_at_entry_) {}
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        Access& operator=(Access&&) = delete;
        ~Access() {
            if (owner_ && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
        }

        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }

    private:
        friend class Guarded;
        explicit Access(Guarded* owner)
            : owner_(owner), lock_(owner->mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}

        Guarded* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    template <class... A>
    explicit Guarded(A&&... args) : value_(std::forward<A>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Result<Access> lock() {
        Access access(this);
        if (poisoned_) return fail(std::string(LOCK_POISONED));
        return Result<Access>(std::move(access));
    }

    // Test hook: behaves as if a holder had failed inside.
    void poison_for_test() {
        std::lock_guard<std::mutex> hold(mutex_);
        poisoned_ = true;
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_;
};

}  // namespace qv

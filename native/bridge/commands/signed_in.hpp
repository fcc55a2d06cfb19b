// The gate of every command that works on an account's data, and how store
// results become answers.
#pragma once

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/commands/commands.hpp"
#include "common/json_text.hpp"
#include "store/app_state.hpp"

namespace qv::bridge::commands {

// Runs work(user_id) while holding the session lock, so the user cannot change
// in between (any store lock is taken second); refuses when nobody is signed in.
template <class Work>
Answered as_signed_in(store::AppState& state, Work&& work) {
    auto session = state.current_user.lock();
    if (!session) return std::move(session).take_error();
    const auto& user = **session;
    if (!user) return fail(std::string(store::NOT_LOGGED_IN));
    const std::string user_id = user->id;
    return work(user_id);
}

inline Answered encoded(Result<nlohmann::json> result) {
    if (!result) return std::move(result).take_error();
    return dump_compact(*result);
}

// Listings come as JSON text already.
inline Answered encoded(Result<std::string> result) { return result; }

inline Answered encoded(Result<void> result) {
    if (!result) return std::move(result).take_error();
    return std::string("null");
}

}  // namespace qv::bridge::commands

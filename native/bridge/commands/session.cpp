// login, register, logout and get_session. The session lives only in memory;
// the store is always called before the session lock is taken, never inside it.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/commands/commands.hpp"
#include "bridge/commands/user_json.hpp"
#include "store/app_state.hpp"

namespace qv::bridge::commands {
namespace {

using Account = Result<nlohmann::json> (store::Database::*)(const std::string&, const std::string&);

// login and register differ only in the store method reached through account. The store's JSON
// answer must pass read_user before it becomes the session.
Answered sign_in(const HostServices& host, ArgReader& args, Account account) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto email = args.text("email");
    if (!email) return std::move(email).take_error();
    auto password = args.text("password");
    if (!password) return std::move(password).take_error();

    auto answer = ((*state)->db.get()->*account)(*email, *password);
    if (!answer) return std::move(answer).take_error();
    auto user = read_user(*answer);
    if (!user) return std::move(user).take_error();

    // lock() can refuse, for instance after a body threw while holding it, and that refusal
    // becomes the answer.
    auto session = (*state)->current_user.lock();
    if (!session) return std::move(session).take_error();
    **session = *user;
    // The answer is rebuilt from the checked record, so only id and email reach the page, whatever
    // else the store answered.
    return user_json(*user);
}

}  // namespace

Answered login(const HostServices& host, ArgReader& args) { return sign_in(host, args, &store::Database::login); }

Answered register_user(const HostServices& host, ArgReader& args) {
    return sign_in(host, args, &store::Database::register_user);
}

Answered logout(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto session = (*state)->current_user.lock();
    if (!session) return std::move(session).take_error();
    (*session)->reset();
    return std::string("null");
}

Answered get_session(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    std::optional<store::User> user;
    {
        auto session = (*state)->current_user.lock();
        if (!session) return std::move(session).take_error();
        user = **session;
    }
    return user ? user_json(*user) : std::string("null");
}

}  // namespace qv::bridge::commands

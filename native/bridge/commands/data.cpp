// The data commands. Every one that reaches records needs a signed-in user:
// the session lock is taken first and held across the store call (the store's
// connection lock comes second), so the user cannot change in between; the
// store then limits the work to what that user owns.
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "bridge/commands/commands.hpp"
#include "common/json_text.hpp"
#include "store/app_state.hpp"

namespace qv::bridge::commands {
namespace {

const std::string NULL_ANSWER = "null";

Answered encoded(Result<nlohmann::json> result) {
    if (!result) return std::move(result).take_error();
    return dump_compact(*result);
}

// Listings come as JSON text already.
Answered encoded(Result<std::string> result) { return result; }

Answered encoded(Result<void> result) {
    if (!result) return std::move(result).take_error();
    return NULL_ANSWER;
}

// Runs work(user_id) while holding the session lock; refuses when nobody is
// signed in.
template <class Work>
Answered as_signed_in(store::AppState& state, Work&& work) {
    auto session = state.current_user.lock();
    if (!session) return std::move(session).take_error();
    const auto& user = **session;
    if (!user) return fail(std::string(store::NOT_LOGGED_IN));
    const std::string user_id = user->id;
    return work(user_id);
}

}  // namespace

Answered get_universes(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state, [&](const std::string& user_id) { return encoded(db.get_universes(user_id)); });
}

Answered create_universe(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto name = args.text("name");
    if (!name) return std::move(name).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state,
                        [&](const std::string& user_id) { return encoded(db.create_universe(*name, user_id)); });
}

Answered get_entities(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto universe_id = args.text("universeId");
    if (!universe_id) return std::move(universe_id).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state,
                        [&](const std::string& user_id) { return encoded(db.get_entities(user_id, *universe_id)); });
}

Answered upsert_entity(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto entity = args.value("entity");
    if (!entity) return std::move(entity).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state,
                        [&](const std::string& user_id) { return encoded(db.upsert_entity(user_id, *entity)); });
}

Answered delete_entity(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto id = args.text("id");
    if (!id) return std::move(id).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state, [&](const std::string& user_id) { return encoded(db.delete_entity(user_id, *id)); });
}

Answered get_links(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state, [&](const std::string& user_id) { return encoded(db.get_links(user_id)); });
}

Answered set_links(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto source_id = args.text("sourceId");
    if (!source_id) return std::move(source_id).take_error();
    auto targets = args.list("targets");
    if (!targets) return std::move(targets).take_error();
    store::Database& db = *(*state)->db;
    return as_signed_in(**state, [&](const std::string& user_id) {
        return encoded(db.set_links(user_id, *source_id, *targets));
    });
}

Answered get_cache_dir(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    const std::filesystem::path folder = (*state)->data_dir / "image-cache";
    std::error_code ignored;  // the path is answered even when it cannot be made
    std::filesystem::create_directories(folder, ignored);
    return text_json(folder.string());
}

}  // namespace qv::bridge::commands

// The data commands that read, create universes or delete; the writes of
// records and links are in writes.cpp. Every one that reaches records needs a
// signed-in user, and the store limits the work to what that user owns.
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "bridge/commands/cache_folder.hpp"
#include "bridge/commands/signed_in.hpp"

namespace qv::bridge::commands {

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

Answered get_cache_dir(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    const std::filesystem::path folder = image_cache_folder(**state);
    std::error_code ignored;  // the path is answered even when it cannot be made
    std::filesystem::create_directories(folder, ignored);
    return text_json(folder.string());
}

}  // namespace qv::bridge::commands

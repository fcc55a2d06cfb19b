/*
 * Converts the User record to and from JSON. user_json writes id, then email, each escaped by
 * text_json. read_user checks the store's object member by member.
 */
#include "bridge/commands/user_json.hpp"

#include <nlohmann/json.hpp>

#include "bridge/args.hpp"

namespace qv::bridge::commands {

std::string user_json(const store::User& user) {
    return "{\"id\":" + text_json(user.id) + ",\"email\":" + text_json(user.email) + "}";
}

Result<store::User> read_user(const nlohmann::json& value) {
    if (!value.is_object()) return fail("invalid type: " + describe_value(value) + ", expected struct User");
    const nlohmann::json* id = nullptr;
    const nlohmann::json* email = nullptr;
    // Members are checked in the order they come, as a streaming decoder would.
    for (const auto& [key, member] : value.items()) {
        // Other members are ignored.
        if (key != "id" && key != "email") continue;
        // A wrong type is refused as soon as it is met, before any missing field is reported.
        if (!member.is_string()) return fail("invalid type: " + describe_value(member) + ", expected a string");
        (key == "id" ? id : email) = &member;
    }
    // When both fields are missing, id is the one named.
    if (id == nullptr) return fail("missing field `id`");
    if (email == nullptr) return fail("missing field `email`");
    return store::User{id->get<std::string>(), email->get<std::string>()};
}

}  // namespace qv::bridge::commands

// The User record's JSON form: written as {"id","email"} in that order, read
// from the store's account answers.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "common/result.hpp"
#include "store/app_state.hpp"

namespace qv::bridge::commands {

std::string user_json(const store::User& user);

// Refusal texts name what is wrong: "missing field `id`", "invalid type:
// integer `5`, expected a string", "invalid type: sequence, expected struct User".
Result<store::User> read_user(const nlohmann::json& value);

}  // namespace qv::bridge::commands

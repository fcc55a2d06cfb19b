// The record and link writes, each run inside a transaction that its caller
// holds on the connection it has locked; a refusal leaves the caller to roll
// back.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>
#include <sqlite3.h>

#include "common/result.hpp"

namespace qv::store {

// Inserts the record, or updates it in place: an existing record stays in its
// universe, so that universe must be the user's; a new one must go into one.
Status write_entity(sqlite3* db, const std::string& user_id, const nlohmann::json& entity);

// Replaces every link leaving the user's record source_id. A target that is a
// record of another account is refused; an id that is no record is kept.
Status write_links(sqlite3* db, const std::string& user_id, const std::string& source_id,
                   const nlohmann::json& targets);

}  // namespace qv::store

// Who owns what: an account owns its universes, a record belongs to the
// universe holding it, a link belongs to its source record.
#pragma once

#include <string>
#include <string_view>

#include <sqlite3.h>

#include "common/result.hpp"

namespace qv::store {

Result<bool> owns_universe(sqlite3* db, const std::string& user_id, std::string_view universe_id);
Result<bool> record_exists(sqlite3* db, std::string_view record_id);
Result<bool> owns_record(sqlite3* db, const std::string& user_id, std::string_view record_id);
// A record under the id lies in a universe of another account.
Result<bool> others_record(sqlite3* db, const std::string& user_id, std::string_view record_id);

}  // namespace qv::store

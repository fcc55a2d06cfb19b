/*
 * Answers ownership questions with one existence query each, binding the ids as ?1 and ?2 and
 * passing exists' Result through. A query failure is therefore an error, never a false.
 */
#include "store/access.hpp"

#include "store/statement.hpp"

namespace qv::store {

Result<bool> owns_universe(sqlite3* db, const std::string& user_id, std::string_view universe_id) {
    return exists(db, "SELECT 1 FROM universes WHERE id = ?1 AND user_id = ?2", universe_id, user_id);
}

Result<bool> record_exists(sqlite3* db, std::string_view record_id) {
    return exists(db, "SELECT 1 FROM entities WHERE id = ?1", record_id);
}

Result<bool> owns_record(sqlite3* db, const std::string& user_id, std::string_view record_id) {
    return exists(db,
                  "SELECT 1 FROM entities e JOIN universes u ON u.id = e.universe_id "
                  "WHERE e.id = ?1 AND u.user_id = ?2",
                  record_id, user_id);
}

// Differs from owns_record only by <>. A missing record gives false for both.
Result<bool> others_record(sqlite3* db, const std::string& user_id, std::string_view record_id) {
    return exists(db,
                  "SELECT 1 FROM entities e JOIN universes u ON u.id = e.universe_id "
                  "WHERE e.id = ?1 AND u.user_id <> ?2",
                  record_id, user_id);
}

}  // namespace qv::store

// The record and link writes, each run inside a transaction that its caller
// holds on the connection it has locked; a refusal leaves the caller to roll
// back.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "common/result.hpp"
#include "store/database.hpp"

namespace qv::store {

// What the writes of one transaction have learnt about ownership, so that
// SQLite is asked once per id or universe instead of once per write. None of
// it can change before the transaction ends: no write moves a record to
// another universe, a write into another account's universe or over its
// record is refused (and the transaction rolled back), and no other
// connection writes meanwhile. The ids are borrowed from the writes.
struct KnownOwnership {
    std::unordered_set<std::string_view> universes;   // the user's
    std::unordered_set<std::string_view> records;     // records in the user's universes
    std::unordered_set<std::string_view> not_others;  // ids that are no record of another account
};

// Inserts the record, or updates it in place: an existing record stays in its
// universe, so that universe must be the user's; a new one must go into one.
Status write_entity(sqlite3* db, const std::string& user_id, const EntityWrite& entity, KnownOwnership& known);

// Replaces every link leaving the user's record. A target that is a record of
// another account is refused; an id that is no record is kept. The first
// target naming an id wins; later ones are ignored.
Status write_links(sqlite3* db, const std::string& user_id, const LinksWrite& links, KnownOwnership& known);

}  // namespace qv::store

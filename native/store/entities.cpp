// Records: the page owns their content; the store keeps what it is sent and
// gives it back, within the universes of the signed-in account.
#include <array>

#include <nlohmann/json.hpp>

#include "common/json_compact.hpp"
#include "common/json_text.hpp"
#include "common/utf8.hpp"
#include "store/access.hpp"
#include "store/database.hpp"
#include "store/statement.hpp"
#include "store/writes.hpp"

namespace qv::store {
namespace {

// Stored JSON that is already in compact form is answered as it is; anything
// else (written by another program) goes through the parser, so both answer
// the same bytes.
void append_data(std::string& out, std::string_view stored) {
    if (scan_compact_json(stored) != CompactJson::not_compact) {
        out.append(stored);
        return;
    }
    auto parsed = parse_json(to_valid_utf8(stored));
    out.append(parsed ? dump_compact(*parsed) : "null");
}

// A list of strings, or the empty list for anything else.
void append_string_list(std::string& out, std::string_view stored) {
    switch (scan_compact_json(stored)) {
        case CompactJson::string_list: out.append(stored); return;
        case CompactJson::other: out.append("[]"); return;
        case CompactJson::not_compact: break;
    }
    auto parsed = parse_json(to_valid_utf8(stored));
    bool strings = parsed && parsed->is_array();
    for (std::size_t i = 0; strings && i < parsed->size(); ++i) strings = (*parsed)[i].is_string();
    out.append(strings ? dump_compact(*parsed) : "[]");
}

// One record object, keys in byte order. The three JSON columns are read
// first, then the rest in column order; the first column that fails names
// the error.
Status append_entity(std::string& out, Statement& row) {
    enum { ID, UNIVERSE_ID, USER_ID, TYPE, NAME, DATA, BODY, TAGS, IMAGE_PATHS, CREATED_AT, UPDATED_AT, COUNT };
    std::array<std::string_view, COUNT> column;
    if (auto read = row.raw_texts({DATA, TAGS, IMAGE_PATHS, ID, UNIVERSE_ID, USER_ID, TYPE, NAME, BODY, CREATED_AT,
                                   UPDATED_AT},
                                  column);
        !read)
        return read;
    out += "{\"body\":";
    append_json_string(out, column[BODY]);
    out += ",\"createdAt\":";
    append_json_string(out, column[CREATED_AT]);
    out += ",\"data\":";
    append_data(out, column[DATA]);
    out += ",\"id\":";
    append_json_string(out, column[ID]);
    out += ",\"imagePaths\":";
    append_string_list(out, column[IMAGE_PATHS]);
    out += ",\"name\":";
    append_json_string(out, column[NAME]);
    out += ",\"tags\":";
    append_string_list(out, column[TAGS]);
    out += ",\"type\":";
    append_json_string(out, column[TYPE]);
    out += ",\"universeId\":";
    append_json_string(out, column[UNIVERSE_ID]);
    out += ",\"updatedAt\":";
    append_json_string(out, column[UPDATED_AT]);
    out += ",\"userId\":";
    append_json_string(out, column[USER_ID]);
    out += '}';
    return {};
}

Status check_upsert_allowed(sqlite3* db, const std::string& user_id, const EntityWrite& entity,
                            KnownOwnership& known) {
    if (known.records.contains(entity.id)) return {};
    auto stored = record_exists(db, entity.id);
    if (!stored) return std::move(stored).take_error();
    // An existing record stays in its universe, so that universe decides.
    if (*stored) {
        auto owned = owns_record(db, user_id, entity.id);
        if (!owned) return std::move(owned).take_error();
        if (!*owned) return fail(std::string(NOT_PERMITTED));
        return {};
    }
    if (known.universes.contains(entity.universe_id)) return {};
    auto owned = owns_universe(db, user_id, entity.universe_id);
    if (!owned) return std::move(owned).take_error();
    if (!*owned) return fail(std::string(NOT_PERMITTED));
    known.universes.insert(entity.universe_id);
    return {};
}

}  // namespace

Status write_entity(sqlite3* db, const std::string& user_id, const EntityWrite& entity, KnownOwnership& known) {
    if (auto allowed = check_upsert_allowed(db, user_id, entity, known); !allowed) return allowed;

    auto written = run_statement(
        db,
        "INSERT INTO entities (id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, data = excluded.data, body = excluded.body, "
        "tags = excluded.tags, image_paths = excluded.image_paths, updated_at = excluded.updated_at",
        entity.id, entity.universe_id, entity.user_id, entity.type, entity.name, entity.data, entity.body, entity.tags,
        entity.image_paths, entity.created_at, entity.updated_at);
    if (!written) return written;
    // Now a record in one of the user's universes, whether new or updated.
    known.records.insert(entity.id);
    return {};
}

Result<std::string> Database::get_entities(const std::string& user_id, const std::string& universe_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto allowed = owns_universe(db, user_id, universe_id);
    if (!allowed) return std::move(allowed).take_error();
    if (!*allowed) return fail(std::string(NOT_PERMITTED));

    return json_list_of_rows(
        db, listing_sizes_.entities,
        "SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at "
        "FROM entities WHERE universe_id = ?1",
        append_entity, universe_id);
}

Result<void> Database::delete_entity(const std::string& user_id, const std::string& id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto transaction = Transaction::begin(db);
    if (!transaction) return std::move(transaction).take_error();

    auto stored = record_exists(db, id);
    if (!stored) return std::move(stored).take_error();
    if (*stored) {
        auto owned = owns_record(db, user_id, id);
        if (!owned) return std::move(owned).take_error();
        if (!*owned) return fail(std::string(NOT_PERMITTED));

        if (auto removed = run_statement(db, "DELETE FROM links WHERE source_id = ?1", id); !removed) return removed;
    }

    // Links into the id from the user's own records; other accounts' links stay.
    if (auto removed = run_statement(db,
                                     "DELETE FROM links WHERE target_id = ?1 AND source_id IN ("
                                     "SELECT e.id FROM entities e JOIN universes u ON u.id = e.universe_id "
                                     "WHERE u.user_id = ?2)",
                                     id, user_id);
        !removed)
        return removed;

    if (*stored) {
        if (auto removed = run_statement(db, "DELETE FROM entities WHERE id = ?1", id); !removed) return removed;
    }
    return transaction->commit();
}

}  // namespace qv::store

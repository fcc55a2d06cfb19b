// Universes: named containers of records, each owned by one account.
#include <array>

#include <nlohmann/json.hpp>

#include "common/json_compact.hpp"
#include "store/database.hpp"
#include "store/identifiers.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

// One universe row object, keys in byte order; columns are read in order and
// the first that fails names the error.
Status append_universe(std::string& out, Statement& row) {
    // Positions in the SELECT's column list below; COUNT sizes the array, so a new column goes
    // before COUNT and into both the query and the raw_texts order.
    enum { ID, USER_ID, NAME, CREATED_AT, COUNT };
    std::array<std::string_view, COUNT> column;
    // The views point into SQLite's current row and stay valid only until the next step, so they
    // are copied into out before returning.
    if (auto read = row.raw_texts({ID, USER_ID, NAME, CREATED_AT}, column); !read) return read;
    out += "{\"created_at\":";
    append_json_string(out, column[CREATED_AT]);
    out += ",\"id\":";
    append_json_string(out, column[ID]);
    out += ",\"name\":";
    append_json_string(out, column[NAME]);
    out += ",\"user_id\":";
    append_json_string(out, column[USER_ID]);
    out += '}';
    return {};
}

}  // namespace

Result<nlohmann::json> Database::create_universe(const std::string& name, const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto id = new_identifier();
    if (!id) return std::move(id).take_error();
    // The one timestamp is both stored and answered, so the answer matches the row.
    const std::string created_at = now_timestamp();

    if (auto inserted = run_statement(
            db, "INSERT INTO universes (id, user_id, name, created_at) VALUES (?1, ?2, ?3, ?4)", *id, user_id, name,
            created_at);
        !inserted)
        return std::move(inserted).take_error();
    // Unlike the listed rows, this answer carries no user_id.
    return nlohmann::json{{"created_at", created_at}, {"id", *id}, {"name", name}};
}

Result<std::string> Database::get_universes(const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    // Newest first by created_at text; a user with no universes gets "[]". The answer's size
    // becomes the reserve of the next call.
    return json_list_of_rows(
        db, listing_sizes_.universes,
        "SELECT id, user_id, name, created_at FROM universes WHERE user_id = ?1 ORDER BY created_at DESC",
        append_universe, user_id);
}

}  // namespace qv::store

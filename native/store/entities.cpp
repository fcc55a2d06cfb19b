// Records: the page owns their content; the store keeps what it is sent and
// gives it back, within the universes of the signed-in account.
#include <array>

#include <nlohmann/json.hpp>

#include "common/json_text.hpp"
#include "store/access.hpp"
#include "store/database.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

// The key's value as compact JSON text, "null" when the key is missing.
std::string json_text_of(const nlohmann::json& entity, const char* key) {
    if (!entity.is_object()) return "null";
    const auto found = entity.find(key);
    return found != entity.end() ? dump_compact(*found) : "null";
}

nlohmann::json read_data(const std::string& text) {
    auto parsed = parse_json(text);
    return parsed ? std::move(*parsed) : nlohmann::json(nullptr);
}

// A list of strings, or the empty list for anything else.
nlohmann::json read_string_list(const std::string& text) {
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_array()) return nlohmann::json::array();
    for (const auto& element : *parsed)
        if (!element.is_string()) return nlohmann::json::array();
    return std::move(*parsed);
}

Status check_upsert_allowed(sqlite3* db, const std::string& user_id, const std::string& id,
                            const std::string& universe_id) {
    auto stored = record_exists(db, id);
    if (!stored) return std::move(stored).take_error();
    // An existing record stays in its universe, so that universe decides.
    auto allowed = *stored ? owns_record(db, user_id, id) : owns_universe(db, user_id, universe_id);
    if (!allowed) return std::move(allowed).take_error();
    if (!*allowed) return fail(std::string(NOT_PERMITTED));
    return {};
}

}  // namespace

Result<void> Database::upsert_entity(const std::string& user_id, const nlohmann::json& entity) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    const std::string id = text_member(entity, "id");
    const std::string universe_id = text_member(entity, "universeId");
    if (auto allowed = check_upsert_allowed(db, user_id, id, universe_id); !allowed) return allowed;

    return run_statement(
        db,
        "INSERT INTO entities (id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, data = excluded.data, body = excluded.body, "
        "tags = excluded.tags, image_paths = excluded.image_paths, updated_at = excluded.updated_at",
        id, universe_id, text_member(entity, "userId"), text_member(entity, "type"), text_member(entity, "name"),
        json_text_of(entity, "data"), text_member(entity, "body"), json_text_of(entity, "tags"),
        json_text_of(entity, "imagePaths"), text_member(entity, "createdAt"), text_member(entity, "updatedAt"));
}

Result<nlohmann::json> Database::get_entities(const std::string& user_id, const std::string& universe_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto allowed = owns_universe(db, user_id, universe_id);
    if (!allowed) return std::move(allowed).take_error();
    if (!*allowed) return fail(std::string(NOT_PERMITTED));

    // The three JSON columns are read first, then the rest in column order;
    // the first column that fails names the error.
    struct Column {
        int index;
        const char* key;
    };
    static constexpr std::array<Column, 8> TEXT_COLUMNS = {{{0, "id"},
                                                            {1, "universeId"},
                                                            {2, "userId"},
                                                            {3, "type"},
                                                            {4, "name"},
                                                            {6, "body"},
                                                            {9, "createdAt"},
                                                            {10, "updatedAt"}}};
    auto list = nlohmann::json::array();
    auto walked = for_each_row(
        db,
        "SELECT id, universe_id, user_id, type, name, data, body, tags, image_paths, created_at, updated_at "
        "FROM entities WHERE universe_id = ?1",
        [&list](Statement& row) -> Status {
            auto data = row.text(5);
            if (!data) return std::move(data).take_error();
            auto tags = row.text(7);
            if (!tags) return std::move(tags).take_error();
            auto image_paths = row.text(8);
            if (!image_paths) return std::move(image_paths).take_error();

            nlohmann::json record = nlohmann::json::object();
            for (const Column& column : TEXT_COLUMNS) {
                auto value = row.text(column.index);
                if (!value) return std::move(value).take_error();
                record[column.key] = std::move(*value);
            }
            record["data"] = read_data(*data);
            record["tags"] = read_string_list(*tags);
            record["imagePaths"] = read_string_list(*image_paths);
            list.push_back(std::move(record));
            return {};
        },
        universe_id);
    if (!walked) return std::move(walked).take_error();
    return list;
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

// Universes: named containers of records, each owned by one account.
#include <nlohmann/json.hpp>

#include "store/database.hpp"
#include "store/identifiers.hpp"
#include "store/statement.hpp"

namespace qv::store {

Result<nlohmann::json> Database::create_universe(const std::string& name, const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto id = new_identifier();
    if (!id) return std::move(id).take_error();
    const std::string created_at = now_timestamp();

    if (auto inserted = run_statement(
            db, "INSERT INTO universes (id, user_id, name, created_at) VALUES (?1, ?2, ?3, ?4)", *id, user_id, name,
            created_at);
        !inserted)
        return std::move(inserted).take_error();
    return nlohmann::json{{"created_at", created_at}, {"id", *id}, {"name", name}};
}

Result<nlohmann::json> Database::get_universes(const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    auto list = nlohmann::json::array();
    auto walked = for_each_row(
        db, "SELECT id, user_id, name, created_at FROM universes WHERE user_id = ?1 ORDER BY created_at DESC",
        [&list](Statement& row) -> Status {
            nlohmann::json universe = nlohmann::json::object();
            static constexpr const char* KEYS[] = {"id", "user_id", "name", "created_at"};
            for (int column = 0; column < 4; ++column) {
                auto value = row.text(column);
                if (!value) return std::move(value).take_error();
                universe[KEYS[column]] = std::move(*value);
            }
            list.push_back(std::move(universe));
            return {};
        },
        user_id);
    if (!walked) return std::move(walked).take_error();
    return list;
}

}  // namespace qv::store

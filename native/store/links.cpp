// Links: at most one per ordered pair of record ids, owned through their source.
#include <nlohmann/json.hpp>

#include "common/json_compact.hpp"
#include "common/json_text.hpp"
#include "store/access.hpp"
#include "store/database.hpp"
#include "store/statement.hpp"
#include "store/writes.hpp"

namespace qv::store {
namespace {

Status insert_link(sqlite3* db, const std::string& user_id, const std::string& source_id,
                   const nlohmann::json& target) {
    const std::string target_id = text_member(target, "targetId");
    // A link may name an id that is no record (yet), but never another
    // account's record.
    auto foreign = others_record(db, user_id, target_id);
    if (!foreign) return std::move(foreign).take_error();
    if (*foreign) return fail(std::string(NOT_PERMITTED));
    const std::string type = text_member(target, "relationshipType");
    // A label is kept only together with a type.
    if (type.empty())
        return run_statement(db, "INSERT OR IGNORE INTO links (source_id, target_id) VALUES (?1, ?2)", source_id,
                             target_id);
    return run_statement(db,
                         "INSERT OR IGNORE INTO links (source_id, target_id, relationship_type, relationship_label) "
                         "VALUES (?1, ?2, ?3, ?4)",
                         source_id, target_id, type, text_member(target, "relationshipLabel"));
}

// One link object, keys in byte order. Type and label are optional: anything
// but non-empty text is absent, and never fails; the two ids must be text.
Status append_link(std::string& out, Statement& row) {
    const auto type = row.raw_text_if_text(2);
    const auto label = row.raw_text_if_text(3);
    auto source = row.raw_text(0);
    if (!source) return std::move(source).take_error();
    auto target = row.raw_text(1);
    if (!target) return std::move(target).take_error();
    out += '{';
    if (label && !label->empty()) {
        out += "\"relationshipLabel\":";
        append_json_string(out, *label);
        out += ',';
    }
    if (type && !type->empty()) {
        out += "\"relationshipType\":";
        append_json_string(out, *type);
        out += ',';
    }
    out += "\"sourceId\":";
    append_json_string(out, *source);
    out += ",\"targetId\":";
    append_json_string(out, *target);
    out += '}';
    return {};
}

}  // namespace

Status write_links(sqlite3* db, const std::string& user_id, const std::string& source_id,
                   const nlohmann::json& targets) {
    if (!targets.is_array()) return fail("targets must be a list");

    auto owned = owns_record(db, user_id, source_id);
    if (!owned) return std::move(owned).take_error();
    if (!*owned) return fail(std::string(NOT_PERMITTED));

    if (auto cleared = run_statement(db, "DELETE FROM links WHERE source_id = ?1", source_id); !cleared)
        return cleared;

    // The first element naming a target wins; later ones are ignored.
    for (const auto& target : targets)
        if (auto inserted = insert_link(db, user_id, source_id, target); !inserted) return inserted;
    return {};
}

Result<std::string> Database::get_links(const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    return json_list_of_rows(
        db, listing_sizes_.links,
        "SELECT source_id, target_id, relationship_type, relationship_label FROM links "
        "WHERE source_id IN (SELECT e.id FROM entities e JOIN universes u "
        "ON u.id = e.universe_id WHERE u.user_id = ?1) ORDER BY rowid",
        append_link, user_id);
}

}  // namespace qv::store

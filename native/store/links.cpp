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

// A link may name an id that is no record (yet), but never another account's
// record.
Status check_target_allowed(sqlite3* db, const std::string& user_id, std::string_view target_id,
                            KnownOwnership& known) {
    // known carries what earlier writes of the same list already settled, so a target that is
    // known to be owned, or known not to be another account's record, costs no query.
    if (known.records.contains(target_id) || known.not_others.contains(target_id)) return {};
    auto foreign = others_record(db, user_id, target_id);
    if (!foreign) return std::move(foreign).take_error();
    // A target that is another account's record refuses the write, and with it the whole list.
    if (*foreign) return fail(std::string(NOT_PERMITTED));
    // This is remembered, so a target repeated in the list is checked once.
    known.not_others.insert(target_id);
    return {};
}

Status insert_link(sqlite3* db, const std::string& user_id, std::string_view source_id, const LinkTarget& target,
                   KnownOwnership& known) {
    if (auto allowed = check_target_allowed(db, user_id, target.target_id, known); !allowed) return allowed;
    // Without a type, the row is inserted with only the two ids, so type and label keep their NULL
    // default, and a given label is dropped.
    if (target.relationship_type.empty())
        return run_statement(db, "INSERT OR IGNORE INTO links (source_id, target_id) VALUES (?1, ?2)", source_id,
                             target.target_id);
    // With (source_id, target_id) as the key, OR IGNORE keeps the first of two targets with the
    // same id, along with its type and label.
    return run_statement(db,
                         "INSERT OR IGNORE INTO links (source_id, target_id, relationship_type, relationship_label) "
                         "VALUES (?1, ?2, ?3, ?4)",
                         source_id, target.target_id, target.relationship_type, target.relationship_label);
}

// One link object, keys in byte order. Type and label are optional: anything
// but non-empty text is absent, and never fails; the two ids must be text.
Status append_link(std::string& out, Statement& row) {
    // The optional columns are read first because they cannot fail. Indexes follow the column
    // order of the get_links query: 0 source, 1 target, 2 type, 3 label.
    const auto type = row.raw_text_if_text(2);
    const auto label = row.raw_text_if_text(3);
    auto source = row.raw_text(0);
    if (!source) return std::move(source).take_error();
    auto target = row.raw_text(1);
    if (!target) return std::move(target).take_error();
    out += '{';
    // "relationshipLabel" sorts before "relationshipType" ('L' < 'T'), so the label is written
    // first, and both come before "sourceId".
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

Status write_links(sqlite3* db, const std::string& user_id, const LinksWrite& links, KnownOwnership& known) {
    // The source must be a record in one of the user's universes, and it is checked once per list.
    if (!known.records.contains(links.source_id)) {
        auto owned = owns_record(db, user_id, links.source_id);
        if (!owned) return std::move(owned).take_error();
        if (!*owned) return fail(std::string(NOT_PERMITTED));
        known.records.insert(links.source_id);
    }

    // The targets replace every earlier link out of the source, so an empty list clears them. A
    // refusal further on leaves this deletion to be undone by the enclosing transaction.
    if (auto cleared = run_statement(db, "DELETE FROM links WHERE source_id = ?1", links.source_id); !cleared)
        return cleared;

    for (const LinkTarget& target : links.targets)
        if (auto inserted = insert_link(db, user_id, links.source_id, target, known); !inserted) return inserted;
    return {};
}

Result<std::string> Database::get_links(const std::string& user_id) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    // Only links whose source is a record in one of the user's universes are listed, oldest rowid
    // first. The last answer's size is used to reserve the next.
    return json_list_of_rows(
        db, listing_sizes_.links,
        "SELECT source_id, target_id, relationship_type, relationship_label FROM links "
        "WHERE source_id IN (SELECT e.id FROM entities e JOIN universes u "
        "ON u.id = e.universe_id WHERE u.user_id = ?1) ORDER BY rowid",
        append_link, user_id);
}

}  // namespace qv::store

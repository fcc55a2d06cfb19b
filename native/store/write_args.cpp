/*
 * Turns JSON arguments into write structs whose texts all point into the given TextArena, so the
 * writes stay valid only while it lives; a missing or mistyped member gives the empty text or
 * "null", not an error.
 */
#include "store/write_args.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_text.hpp"

namespace qv::store {
namespace {

// The member's text when it is a JSON string, else the empty text.
std::string_view text_of(const nlohmann::json& value, const char* key, TextArena& texts) {
    // A non-object, such as a number in a target list, gives the empty text for every member.
    if (!value.is_object()) return {};
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return {};
    return texts.keep(found->get_ref<const std::string&>());
}

// The member's value as compact JSON text, "null" when it is missing.
std::string_view json_text_of(const nlohmann::json& value, const char* key, TextArena& texts) {
    // The literal has static storage, so it needs no copy into the arena.
    if (!value.is_object()) return "null";
    const auto found = value.find(key);
    // A present JSON null dumps to the same "null" that a missing member gives.
    return found != value.end() ? texts.keep(dump_compact(*found)) : "null";
}

}  // namespace

EntityWrite entity_write(const nlohmann::json& entity, TextArena& texts) {
    return EntityWrite{
        .id = text_of(entity, "id", texts),
        .universe_id = text_of(entity, "universeId", texts),
        .user_id = text_of(entity, "userId", texts),
        .type = text_of(entity, "type", texts),
        .name = text_of(entity, "name", texts),
        .data = json_text_of(entity, "data", texts),
        .body = text_of(entity, "body", texts),
        .tags = json_text_of(entity, "tags", texts),
        .image_paths = json_text_of(entity, "imagePaths", texts),
        .created_at = text_of(entity, "createdAt", texts),
        .updated_at = text_of(entity, "updatedAt", texts),
    };
}

Result<std::vector<LinkTarget>> link_targets(const nlohmann::json& targets, TextArena& texts) {
    // Only a non-list refuses; entries that are not objects or lack members still give a target of
    // empty texts.
    if (!targets.is_array()) return fail("targets must be a list");
    std::vector<LinkTarget> listed;
    listed.reserve(targets.size());
    for (const nlohmann::json& target : targets)
        listed.push_back(LinkTarget{
            .target_id = text_of(target, "targetId", texts),
            .relationship_type = text_of(target, "relationshipType", texts),
            .relationship_label = text_of(target, "relationshipLabel", texts),
        });
    return listed;
}

}  // namespace qv::store

// The writes that upsert_entity and set_links make of their JSON arguments:
// the texts the store keeps, copied into an arena that the writes borrow.
#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/result.hpp"
#include "store/database.hpp"
#include "store/text_arena.hpp"

namespace qv::store {

// A record's texts: a member that is no JSON string is the empty text; data,
// tags and imagePaths are kept as compact JSON, "null" when missing.
EntityWrite entity_write(const nlohmann::json& entity, TextArena& texts);

// A link list's targets, in list order; refused unless targets is a list.
Result<std::vector<LinkTarget>> link_targets(const nlohmann::json& targets, TextArena& texts);

}  // namespace qv::store

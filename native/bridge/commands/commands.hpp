// The command bodies behind the dispatcher. Each takes its own arguments
// through the reader (state first), then answers compact JSON text or one
// refusal text.
#pragma once

#include <string>

#include "bridge/args.hpp"
#include "bridge/dispatcher.hpp"
#include "common/json_text.hpp"
#include "common/result.hpp"

namespace qv::bridge::commands {

using Answered = Result<std::string>;
using Body = Answered (*)(const HostServices&, ArgReader&);

// Session.
Answered login(const HostServices& host, ArgReader& args);
Answered register_user(const HostServices& host, ArgReader& args);
Answered logout(const HostServices& host, ArgReader& args);
Answered get_session(const HostServices& host, ArgReader& args);

// Data.
Answered get_universes(const HostServices& host, ArgReader& args);
Answered create_universe(const HostServices& host, ArgReader& args);
Answered get_entities(const HostServices& host, ArgReader& args);
Answered upsert_entity(const HostServices& host, ArgReader& args);
Answered delete_entity(const HostServices& host, ArgReader& args);
Answered get_links(const HostServices& host, ArgReader& args);
Answered set_links(const HostServices& host, ArgReader& args);
Answered get_cache_dir(const HostServices& host, ArgReader& args);
// upsert_entity and set_links calls as one list, in one transaction.
Answered apply_writes(const HostServices& host, ArgReader& args);

// A list of writes carries each write's arguments two levels further down
// ({"writes":[{...}]}), so it may nest two levels deeper than a single call:
// a record's data may then nest as deep as through upsert_entity.
inline constexpr int APPLY_WRITES_MAX_DEPTH = DEFAULT_MAX_JSON_DEPTH + 2;

Answered compress_image(const HostServices& host, ArgReader& args);

// Answers the call once: the text, or the refusal as a JSON string.
void answer_call(const Call& call, Answered answered);

// Runs on a worker: takes its arguments, asks the dialog, writes the file and
// answers the call itself.
void export_json(SaveDialog* dialog, const Call& call);

}  // namespace qv::bridge::commands

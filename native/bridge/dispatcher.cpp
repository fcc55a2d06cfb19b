// The name table and the routing of one call to its body.
#include "bridge/dispatcher.hpp"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

#include "bridge/args.hpp"
#include "bridge/commands/commands.hpp"

namespace qv::bridge {
namespace {

struct Route {
    std::string_view name;
    commands::Body body;
    int max_depth = DEFAULT_MAX_JSON_DEPTH;  // of the arguments' JSON text
};

// Every command but export_json, which runs as a task of its own.
constexpr std::array<Route, 14> ROUTES = {{
    {"login", commands::login},
    {"logout", commands::logout},
    {"register", commands::register_user},
    {"get_links", commands::get_links},
    {"set_links", commands::set_links},
    {"get_session", commands::get_session},
    {"get_entities", commands::get_entities},
    {"get_universes", commands::get_universes},
    {"upsert_entity", commands::upsert_entity},
    {"delete_entity", commands::delete_entity},
    {"get_cache_dir", commands::get_cache_dir},
    {"compress_image", commands::compress_image},
    {"create_universe", commands::create_universe},
    {"apply_writes", commands::apply_writes, commands::APPLY_WRITES_MAX_DEPTH},
}};

constexpr std::string_view EXPORT_JSON = "export_json";

// A body that throws still answers its call exactly once; a lock it held
// stays poisoned.
commands::Answered run_body(const Route& route, const HostServices& host, const Call& call) {
    try {
        ArgReader args(route.name, call.payload, route.max_depth);
        return route.body(host, args);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace

std::string refusal_json(const std::string& text) { return text_json(text); }

void commands::answer_call(const Call& call, Answered answered) {
    if (answered) {
        call.reply(Answer{true, std::move(answered).value()});
    } else {
        call.reply(Answer{false, refusal_json(answered.error())});
    }
}

bool dispatch_command(HostServices& host, Call call) {
    if (call.name == EXPORT_JSON) {
        auto task = [dialog = host.save_dialog, call = std::move(call)] { commands::export_json(dialog, call); };
        if (host.spawn) {
            host.spawn(std::move(task));
        } else {
            task();
        }
        return true;
    }
    for (const Route& route : ROUTES) {
        if (call.name != route.name) continue;
        commands::answer_call(call, run_body(route, host, call));
        return true;
    }
    return false;
}

}  // namespace qv::bridge

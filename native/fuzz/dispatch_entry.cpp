/*
 * Replays one fuzz input against the real command dispatcher on a temporary database that every
 * input in the process shares. run_dispatch_input restores the FIXTURE rows, splits the input into
 * records and hands each to check_call. check_call sets the signed-in user from the flag byte,
 * dispatches the call and checks the answer against the dispatcher's promises. The first broken
 * promise ends the input and comes back as text.
 */
#include "dispatch_entry.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "common/json_text.hpp"
#include "store/app_state.hpp"
#include "store/database.hpp"

namespace qv::fuzz {
namespace {

// Records past the eighth are ignored, and empty records still use up a call.
constexpr std::size_t MAX_CALLS = 8;

// Two accounts, each with a universe holding records and a link.
constexpr const char* FIXTURE = R"sql(
DELETE FROM entities; DELETE FROM links; DELETE FROM universes;
INSERT INTO universes VALUES ('u-own', 'owner', 'Own', '2024-01-01T00:00:00+00:00');
INSERT INTO universes VALUES ('u-other', 'other', 'Other', '2024-01-01T00:00:00+00:00');
INSERT INTO entities VALUES ('e-1', 'u-own', 'owner', 'character', 'One', '{"a":1}', 'b', '["t"]', '[]',
  '2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00');
INSERT INTO entities VALUES ('e-2', 'u-own', 'owner', 'faction', 'Two', '{}', '', '[]', '["p.png"]',
  '2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00');
INSERT INTO entities VALUES ('e-x', 'u-other', 'other', 'lore', 'X', 'null', NULL, 'null', '[1]',
  '2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00');
INSERT INTO links VALUES ('e-1', 'e-2', 'ally', NULL);
INSERT INTO links VALUES ('e-x', 'e-1', NULL, 'l');
)sql";

// Never opens: exports are exercised up to the dialog.
class CancellingDialog : public bridge::SaveDialog {
public:
    std::optional<std::filesystem::path> choose(const bridge::SaveRequest&) override { return std::nullopt; }
};

// host holds pointers to state and dialog, and all three live in the same static instance, so
// those pointers stay valid for the whole run.
struct Harness {
    std::filesystem::path dir;
    std::unique_ptr<store::AppState> state;
    CancellingDialog dialog;
    bridge::HostServices host;

    Harness() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
        // mkdtemp rewrites the X's in place, so pattern becomes the created directory's name;
        // without a directory nothing else can run.
        if (::mkdtemp(pattern.data()) == nullptr) ::abort();
        dir = pattern;
        auto db = store::Database::open(dir);
        if (!db) ::abort();
        state = std::make_unique<store::AppState>();
        state->data_dir = dir;
        state->db = std::move(db).value();
        // Durability is of no interest here, speed is.
        sqlite3_exec(state->db->raw_for_test(), "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr,
                     nullptr, nullptr);
        host.state = state.get();
        host.save_dialog = &dialog;
        // Tasks run inline, so work handed to spawn has answered before dispatch_command returns,
        // and check_call can count the replies at once.
        host.spawn = [](std::function<void()> task) { task(); };
    }
    ~Harness() {
        // The store is closed before its directory is removed; removal errors are ignored at exit.
        state.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// One harness per process: inputs reuse the database, and FIXTURE resets its rows before each
// input.
Harness& harness() {
    static Harness instance;
    return instance;
}

// Must list exactly the commands dispatch_command handles; check_call reports any mismatch as
// broken.
bool is_command(std::string_view name) {
    static constexpr std::string_view NAMES[] = {
        "login",         "register",      "logout",        "get_session",   "get_universes",
        "create_universe", "get_entities", "upsert_entity", "delete_entity", "get_links",
        "set_links",     "get_cache_dir", "compress_image", "export_json", "apply_writes",
    };
    for (std::string_view known : NAMES)
        if (known == name) return true;
    return false;
}

// Calls whose body would hash a password or touch arbitrary files; their
// argument refusals are still exercised.
bool too_costly(std::string_view name, const bridge::Payload& payload) {
    const char* first = nullptr;
    const char* second = nullptr;
    if (name == "login" || name == "register") {
        first = "email", second = "password";
    } else if (name == "compress_image") {
        first = "inputPath", second = "outputPath";
    } else {
        return false;
    }
    // Only an object whose two named fields are both strings is skipped; login with
    // {"email":1,"password":"x"} still runs.
    if (payload.is_bytes) return false;
    auto parsed = parse_json(payload.body);
    if (!parsed || !parsed->is_object()) return false;
    auto a = parsed->find(first);
    auto b = parsed->find(second);
    return a != parsed->end() && a->is_string() && b != parsed->end() && b->is_string();
}

std::string check_call(Harness& h, std::string_view record) {
    // record is never empty here because run_dispatch_input skips empty ones. With no zero byte,
    // the rest is all name and the payload is empty.
    const std::uint8_t flags = static_cast<std::uint8_t>(record[0]);
    record.remove_prefix(1);
    const std::size_t split = record.find('\0');
    const std::string name(record.substr(0, split));
    bridge::Payload payload{(flags & 1) != 0,
                            split == std::string_view::npos ? std::string() : std::string(record.substr(split + 1))};
    if (too_costly(name, payload)) return {};

    {
        auto session = h.state->current_user.lock();
        if (!session) return "session lock poisoned";
        // Bit 1 wins when both account bits are set; with neither, the session is cleared and the
        // call runs signed out.
        if (flags & 2) {
            **session = store::User{"owner", "owner@example.com"};
        } else if (flags & 4) {
            **session = store::User{"other", "other@example.com"};
        } else {
            (*session)->reset();
        }
    }

    auto replies = std::make_shared<std::vector<bridge::Answer>>();
    bridge::Call call{name, std::move(payload), [replies](bridge::Answer a) { replies->push_back(std::move(a)); }};
    const bool handled = bridge::dispatch_command(h.host, std::move(call));
    // A known name must be handled and answered exactly once; an unknown one must be left alone
    // with no answer.
    if (handled != is_command(name)) return "handled " + std::to_string(handled) + " for " + name;
    if (replies->size() != (handled ? 1u : 0u)) return "answered " + std::to_string(replies->size()) + " times";
    if (!handled) return {};
    const bridge::Answer& answer = replies->front();
    if (!nlohmann::json::accept(answer.json)) return "answer is not JSON: " + answer.json;
    // accept refuses empty text, so front() has a byte here.
    if (!answer.ok && answer.json.front() != '"') return "refusal is not a JSON string: " + answer.json;
    if (answer.ok) return {};
    // Cannot throw: the text was accepted and starts with a quotation mark.
    const std::string text = nlohmann::json::parse(answer.json).get<std::string>();
    if (text == LOCK_POISONED) return "a lock was poisoned by " + name;
    // A JSON library exception outside parsing the arguments means a body threw.
    if (text.find("[json.exception.") != std::string::npos && text.find(": invalid JSON: ") == std::string::npos)
        return "a body threw: " + text;
    return {};
}

}  // namespace

std::string run_dispatch_input(const std::uint8_t* data, std::size_t size) {
    Harness& h = harness();
    char* error = nullptr;
    if (sqlite3_exec(h.state->db->raw_for_test(), FIXTURE, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "fixture failed";
        sqlite3_free(error);
        return text;
    }
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Example: "\x02get_universes\0{}\0\0\x00logout\0" gives get_universes as the owner with
    // payload {}, then logout signed out with an empty payload; the trailing single zero is no
    // separator.
    for (std::size_t calls = 0; calls < MAX_CALLS && !input.empty(); ++calls) {
        const std::size_t end = input.find(std::string_view("\0\0", 2));
        const std::string_view record = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 2);
        if (record.empty()) continue;
        std::string broken = check_call(h, record);
        if (!broken.empty()) return broken;
    }
    return {};
}

}  // namespace qv::fuzz

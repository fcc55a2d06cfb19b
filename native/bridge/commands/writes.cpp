// The writes of records and links: upsert_entity and set_links, alone or as a
// list in apply_writes. A single call is a list of one, so both take their
// arguments and reach the store the same way.
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "bridge/commands/signed_in.hpp"
#include "bridge/write_list.hpp"
#include "store/text_arena.hpp"
#include "store/write_args.hpp"

namespace qv::bridge::commands {
namespace {

using TakeWrite = Result<store::Write> (*)(ArgReader&, store::TextArena&);

Result<store::Write> take_entity_write(ArgReader& args, store::TextArena& texts) {
    auto entity = args.value("entity");
    if (!entity) return std::move(entity).take_error();
    return store::Write{store::entity_write(**entity, texts)};
}

Result<store::Write> take_links_write(ArgReader& args, store::TextArena& texts) {
    auto source_id = args.text("sourceId");
    if (!source_id) return std::move(source_id).take_error();
    auto targets = args.list("targets");
    if (!targets) return std::move(targets).take_error();
    auto listed = store::link_targets(**targets, texts);
    if (!listed) return std::move(listed).take_error();
    return store::Write{store::LinksWrite{texts.keep(*source_id), std::move(*listed)}};
}

struct ListableCommand {
    std::string_view name;
    TakeWrite take;
};

constexpr std::array<ListableCommand, 2> LISTABLE = {{
    {"upsert_entity", take_entity_write},
    {"set_links", take_links_write},
}};

constexpr std::string_view APPLY_WRITES = "apply_writes";

// One element of the list: its "command" names the command whose arguments
// the rest of it holds, taken with that command's refusal texts.
Result<store::Write> take_listed_write(const nlohmann::json& element, store::TextArena& texts) {
    ArgReader element_args(APPLY_WRITES, element);
    auto command = element_args.text("command");
    if (!command) return std::move(command).take_error();
    for (const ListableCommand& listable : LISTABLE) {
        if (*command != listable.name) continue;
        ArgReader args(listable.name, element);
        return listable.take(args, texts);
    }
    return fail(element_args.refusal("command", "unknown variant `" + *command + "`, expected `" +
                                                    std::string(LISTABLE[0].name) + "` or `" +
                                                    std::string(LISTABLE[1].name) + "`"));
}

// Every argument has been taken before the session is looked at, as for any
// command.
Answered apply_for_user(store::AppState& state, std::span<const store::Write> writes) {
    store::Database& db = *state.db;
    return as_signed_in(state, [&](const std::string& user_id) { return encoded(db.apply_writes(user_id, writes)); });
}

Answered apply_one(const HostServices& host, ArgReader& args, TakeWrite take) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    store::TextArena texts;
    auto write = take(args, texts);
    if (!write) return std::move(write).take_error();
    return apply_for_user(**state, {&*write, 1});
}

// The list as the page sends it, read element by element on a thread of its
// own while the store writes what has been read: a list of megabytes takes
// about as long to read as to write. The reading stops at nothing the store
// answers, since every element must be taken before any refusal of the
// store or the session counts.
class ListReading {
public:
    ListReading(std::string_view text, int max_depth) : texts_(text.size()) {
        reader_ = std::thread([this, text, max_depth] {
            bool read = false;
            try {
                read = read_write_list(text, max_depth, [&](const nlohmann::json& element) {
                    auto write = take_listed_write(element, texts_);
                    if (!write) return false;
                    const std::lock_guard lock(mutex_);
                    writes_.push_back(std::move(*write));
                    changed_.notify_one();
                    return true;
                });
            } catch (...) {
                // Left to the whole tree, which answers the failure.
            }
            const std::lock_guard lock(mutex_);
            outcome_ = read ? Outcome::read : Outcome::left;
            changed_.notify_one();
        });
    }
    ~ListReading() { finish(); }
    ListReading(const ListReading&) = delete;
    ListReading& operator=(const ListReading&) = delete;

    // The next write once it has been read; null after the last; an error
    // when the list is left to the whole tree.
    Result<const store::Write*> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return handed_ < writes_.size() || outcome_ != Outcome::reading; });
        if (handed_ < writes_.size()) return &writes_[handed_++];  // a deque's elements stay put
        if (outcome_ == Outcome::read) return nullptr;
        return fail("the list is read as a whole");
    }

    // Waits for the end of the reading; true when the whole list was read.
    bool finish() {
        if (reader_.joinable()) reader_.join();
        return outcome_ == Outcome::read;
    }

private:
    enum class Outcome { reading, read, left };

    store::TextArena texts_;  // the reader's alone
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<store::Write> writes_;
    std::size_t handed_ = 0;
    Outcome outcome_ = Outcome::reading;
    std::thread reader_;
};

// Nothing when the arguments are anything but the plain list (the whole tree
// then tells why).
std::optional<Answered> apply_plain_list(store::AppState& state, ArgReader& args) {
    const auto text = args.json_text();
    if (!text) return std::nullopt;
    std::optional<ListReading> reading;
    try {
        reading.emplace(*text, args.max_depth());
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to be had: read as a whole
    }
    store::Database& db = *state.db;
    Answered answered = as_signed_in(state, [&](const std::string& user_id) {
        return encoded(db.apply_writes(user_id, [&] { return reading->next(); }));
    });
    if (!reading->finish()) return std::nullopt;
    return answered;
}

}  // namespace

Answered upsert_entity(const HostServices& host, ArgReader& args) { return apply_one(host, args, take_entity_write); }

Answered set_links(const HostServices& host, ArgReader& args) { return apply_one(host, args, take_links_write); }

Answered apply_writes(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    if (auto answered = apply_plain_list(**state, args)) return std::move(*answered);

    auto listed = args.list("writes");
    if (!listed) return std::move(listed).take_error();
    store::TextArena texts;
    std::vector<store::Write> writes;
    writes.reserve((*listed)->size());
    for (const nlohmann::json& element : **listed) {
        auto write = take_listed_write(element, texts);
        if (!write) return std::move(write).take_error();
        writes.push_back(std::move(*write));
    }
    return apply_for_user(**state, writes);
}

}  // namespace qv::bridge::commands

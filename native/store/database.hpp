// The record store: one SQLite connection behind a poisonable lock, and the
// operations behind the data commands. Every operation answers a value or one
// error text; JSON objects it builds list their keys in byte order. Listings
// answer their compact JSON text, written straight from the rows.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/guarded.hpp"
#include "common/result.hpp"

struct sqlite3;

namespace qv::store {

inline constexpr std::string_view WRONG_CREDENTIALS = "E-posta veya şifre hatalı";
inline constexpr std::string_view EMAIL_TAKEN = "Bu e-posta adresi zaten kayıtlı";
inline constexpr std::string_view NOT_LOGGED_IN = "Oturum açmanız gerekiyor";
inline constexpr std::string_view NOT_PERMITTED = "Bu kayıt için yetkiniz yok";

struct ConnectionCloser {
    void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// The store's connection behind its lock. SQLite opens a file that may not be
// written for reading only, and such a connection refuses every write for the
// rest of its life; so while it is read-only, taking the lock opens the file
// again, and writes work as soon as the file's permissions allow them.
//
// Commits do not copy the write-ahead log back into the file themselves (as
// SQLite does by default once the log passes 1000 pages, within the commit
// that passed it): they only note the log's size, and checkpoint_if_due()
// makes the copy, so an answer never waits for it.
class ConnectionLock {
public:
    explicit ConnectionLock(Connection conn) : guarded_(std::move(conn)) {}
    Result<Guarded<Connection>::Access> lock();
    void poison_for_test() { guarded_.poison_for_test(); }
    // Pages in the log since the last copy, as the last commit left it.
    std::atomic<int>& log_pages() { return log_pages_; }

private:
    Guarded<Connection> guarded_;
    std::atomic<int> log_pages_{0};
};

// One write of a list that Database::apply_writes runs: a record as
// upsert_entity keeps it, or the list of set_links, as texts (write_args.hpp makes
// them from the commands' JSON arguments). The texts are borrowed from the
// caller for the length of the call.
struct EntityWrite {
    std::string_view id, universe_id, user_id, type, name;
    std::string_view data, body, tags, image_paths;  // data, tags, image_paths: compact JSON
    std::string_view created_at, updated_at;
};
// A label is kept only together with a type; an empty type is none.
struct LinkTarget {
    std::string_view target_id, relationship_type, relationship_label;
};
struct LinksWrite {
    std::string_view source_id;
    std::vector<LinkTarget> targets;
};
using Write = std::variant<EntityWrite, LinksWrite>;

class Database {
public:
    // SQLite's default point for its automatic copy of the log.
    static constexpr int CHECKPOINT_PAGES = 1000;

    // Creates the folder, opens (or creates) "velmora.db" in it and runs SCHEMA.
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& data_dir);

    explicit Database(Connection conn);

    // Accounts. Both answer {"email","id"}.
    Result<nlohmann::json> login(const std::string& email, const std::string& password);
    Result<nlohmann::json> register_user(const std::string& email, const std::string& password);

    // Universes of one account.
    Result<nlohmann::json> create_universe(const std::string& name, const std::string& user_id);
    Result<std::string> get_universes(const std::string& user_id);

    // Records and links, limited to what the signed-in account owns: an account
    // owns its universes, a record belongs to its universe, a link to its source.
    Result<void> upsert_entity(const std::string& user_id, const nlohmann::json& entity);
    Result<std::string> get_entities(const std::string& user_id, const std::string& universe_id);
    Result<void> delete_entity(const std::string& user_id, const std::string& id);
    Result<std::string> get_links(const std::string& user_id);
    Result<void> set_links(const std::string& user_id, const std::string& source_id,
                           const nlohmann::json& targets);
    // The writes in list order, in one transaction: all of them are kept, or,
    // on the first refusal, none. upsert_entity and set_links are one-write lists.
    Result<void> apply_writes(const std::string& user_id, std::span<const Write> writes);
    // The same for writes that come one at a time while the list is still
    // being read: next answers the next write, null after the last one, or an
    // error, which ends the list as a refusal would.
    using NextWrite = std::function<Result<const Write*>()>;
    Result<void> apply_writes(const std::string& user_id, const NextWrite& next);

    // Copies the write-ahead log back into the database file once it holds
    // as many pages as SQLite's own automatic copy waits for. A copy that
    // readers hold up stays partial, as SQLite's would.
    void checkpoint_if_due();
    bool checkpoint_due() { return conn_.log_pages().load() >= CHECKPOINT_PAGES; }
    // The same on a thread of the database's own, which the host starts when
    // idle after a call: after a large import the copy takes a tenth of a
    // second, which the window need not wait for. The connection's lock keeps
    // it apart from the commands; nothing is started while one still runs, and
    // the database waits for it before it closes.
    void checkpoint_in_background();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Test hooks.
    void poison_for_test() { conn_.poison_for_test(); }
    sqlite3* raw_for_test();

private:
    ConnectionLock conn_;
    // Sizes of the last answers of the listings, so the next is reserved at
    // once; touched only under the connection lock.
    struct ListingSizes {
        std::size_t universes = 0;
        std::size_t entities = 0;
        std::size_t links = 0;
    } listing_sizes_;
    std::atomic<bool> checkpointing_{false};
    std::thread checkpointer_;  // last: joined before anything else goes
};

}  // namespace qv::store

#include "store/database.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "common/utf8.hpp"
#include "store/schema.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

constexpr int OPEN_FLAGS = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int BUSY_TIMEOUT_MS = 5000;

std::string os_error_text(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

// Commits append to a write-ahead log and do not wait for the disk: a killed
// process loses nothing that was acknowledged, a power cut at most the last
// commits, never consistency. A file that cannot switch now (opened read-only,
// or held by another process past the busy time-out) keeps its journal and
// its full syncs, and works as before.
Status use_write_ahead_log(sqlite3* db) {
    {
        auto mode = Statement::prepare(db, "PRAGMA journal_mode=WAL");
        if (!mode) return {};
        auto row = mode->step();
        if (!row || !*row) return {};
        auto name = mode->raw_text(0);
        if (!name || *name != "wal") return {};
    }
    return execute(db, "PRAGMA synchronous=NORMAL");
}

// A connection that could only read a file in write-ahead-log mode has made
// the log and its index with the file's mode of then; once the file may be
// written again they must be too, or every write stays refused. SQLite gives
// them the file's mode when it makes them; this restores that.
void let_side_files_follow(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms file = fs::status(path, error).permissions();
    if (error || (file & fs::perms::owner_write) == fs::perms::none) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        const fs::perms mode = fs::status(side, error).permissions();
        if (!error && (mode & fs::perms::owner_write) == fs::perms::none) fs::permissions(side, file, error);
    }
}

// Opens the file for reading and writing (creating it), with the settings
// every connection of the store has; SQLite's message on failure.
Result<Connection> connect(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, OPEN_FLAGS, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        std::string message = raw ? last_error(raw) : sqlite3_errstr(rc);
        if ((rc & 0xFF) == SQLITE_CANTOPEN) message += ": " + path;
        return fail(std::move(message));
    }
    if (sqlite3_db_readonly(raw, "main") == 0) let_side_files_follow(path);
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    if (auto logged = use_write_ahead_log(raw); !logged) return std::move(logged).take_error();
    return conn;
}

bool is_read_only(sqlite3* db) { return sqlite3_db_readonly(db, "main") == 1; }

// Keeps the old connection unless the new one can write.
void reopen_if_read_only(Connection& conn) {
    if (!conn || !is_read_only(conn.get())) return;
    const char* file = sqlite3_db_filename(conn.get(), "main");
    if (!file || *file == '\0') return;
    auto fresh = connect(file);
    if (fresh && !is_read_only(fresh->get())) conn = std::move(*fresh);
}

int note_log_pages(void* pages, sqlite3*, const char*, int count) {
    static_cast<std::atomic<int>*>(pages)->store(count);
    return SQLITE_OK;
}

}  // namespace

Result<Guarded<Connection>::Access> ConnectionLock::lock() {
    auto held = guarded_.lock();
    if (!held) return held;
    reopen_if_read_only(**held);
    // On whatever connection is current; this replaces SQLite's own hook,
    // which would make the copy within the commit.
    if (**held) sqlite3_wal_hook((**held).get(), note_log_pages, &log_pages_);
    return held;
}

void Database::checkpoint_if_due() {
    if (!checkpoint_due()) return;
    auto held = conn_.lock();
    if (!held) return;
    conn_.log_pages().store(0);
    sqlite3_wal_checkpoint_v2((**held).get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void ConnectionCloser::operator()(sqlite3* db) const {
    drop_kept_statements(db);
    sqlite3_close_v2(db);
}

Database::Database(Connection conn) : conn_(std::move(conn)) {}

Database::~Database() {
    if (checkpointer_.joinable()) checkpointer_.join();
}

void Database::checkpoint_in_background() {
    if (!checkpoint_due() || checkpointing_.exchange(true)) return;
    if (checkpointer_.joinable()) checkpointer_.join();  // the last one has ended
    try {
        checkpointer_ = std::thread([this] {
            checkpoint_if_due();
            checkpointing_ = false;
        });
    } catch (const std::system_error&) {
        checkpoint_if_due();  // no thread to be had: here and now
        checkpointing_ = false;
    }
}

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return fail(os_error_text(error));

    const std::filesystem::path file = data_dir / "velmora.db";
    const std::string& path = file.native();
    if (to_valid_utf8(path) != path) return fail("Invalid path: " + to_valid_utf8(path));

    auto conn = connect(path);
    if (!conn) return std::move(conn).take_error();
    if (auto created = execute(conn->get(), SCHEMA); !created) return std::move(created).take_error();
    return std::make_unique<Database>(std::move(*conn));
}

sqlite3* Database::raw_for_test() {
    auto held = conn_.lock();
    return held ? (**held).get() : nullptr;
}

}  // namespace qv::store

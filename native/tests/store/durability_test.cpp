// The store's file in write-ahead-log mode: a writer killed at any moment
// loses nothing it acknowledged and leaves a consistent file, and a file
// written in rollback-journal mode opens with all its rows.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>

#include "store/schema.hpp"
#include "store_fixture.hpp"

namespace qv::store {
namespace {

using testing::TempDir;

// The one user who owns every universe and record written here.
constexpr const char* USER = "ada";

// A raw connection to the file, as another program would open it.
class RawFile {
public:
    // Opens the file with plain SQLite rather than through Database, so its reads show what the
    // file itself holds. An open failure is recorded without stopping the test.
    explicit RawFile(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~RawFile() { sqlite3_close(db_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Runs one or more statements. A failure is recorded with its SQL and the test goes on;
    // sqlite3_free accepts a null message.
    void run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) ADD_FAILURE() << message << "\n" << sql;
        sqlite3_free(message);
    }

    // Every row of a one-column query, as text.
    std::vector<std::string> rows(const std::string& sql) {
        // NULL values come back as the text <NULL> so they stay visible in comparisons.
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "<NULL>");
        }
        sqlite3_finalize(stmt);
        return out;
    }
    std::string one(const std::string& sql) {
        auto all = rows(sql);
        return all.empty() ? "<none>" : all.front();
    }

private:
    sqlite3* db_ = nullptr;
};

// Record n of the chain. Its body length cycles with n between 200 and 899 bytes so records differ
// in size; for example, n = 750 gives 250.
nlohmann::json record_of(int n, const std::string& universe_id) {
    return {{"id", "r" + std::to_string(n)}, {"universeId", universe_id}, {"type", "character"},
            {"name", "Record " + std::to_string(n)}, {"data", {{"n", n}}}, {"body", std::string(200 + n % 700, 'b')},
            {"tags", {"t"}}, {"imagePaths", nlohmann::json::array()}, {"createdAt", "c"}, {"updatedAt", "u"}};
}

// Child process: writes records and their links from `first` on, and after
// each operation that answered success sends its number down the pipe. Runs
// until it is killed.
[[noreturn]] void write_until_killed(const std::filesystem::path& dir, const std::string& universe_id, int first,
                                     int ack_fd) {
    // Each exit code marks where the child failed, and any of them fails the parent's SIGKILL
    // check. _exit skips the exit handlers and the stdio flushing inherited from the test process.
    auto opened = Database::open(dir);
    if (!opened) _exit(2);
    auto& db = *opened;
    for (int n = first;; ++n) {
        if (!db->upsert_entity(USER, record_of(n, universe_id))) _exit(3);
        auto targets = nlohmann::json::array();
        // Each record after the first links to the one before it, so links span the kills between
        // rounds.
        if (n > 0) targets.push_back({{"targetId", "r" + std::to_string(n - 1)}, {"relationshipType", "ally"}});
        if (!db->set_links(USER, "r" + std::to_string(n), targets)) _exit(4);
        // The number is sent only after both the record and its link were reported written, so an
        // acknowledged n covers both.
        if (write(ack_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(5);
    }
}

TEST(Durability, WritersKilledMidStreamLoseNothingAcknowledged) {
    TempDir dir;
    std::string universe_id;
    {
        auto opened = Database::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        // The universe is created once, and this connection closes at the end of the block, before
        // any child opens the file.
        universe_id = (*opened)->create_universe("World", USER)->at("id");
    }

    // A fixed seed repeats the counts and pauses on every run; where a kill lands still depends on
    // timing.
    std::mt19937 random(42);
    int acknowledged = -1;  // every record up to this one was acknowledged
    // Each round forks a writer that continues the chain from the record after the last
    // acknowledged one.
    for (int round = 0; round < 15; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            write_until_killed(dir.path(), universe_id, acknowledged + 1, fds[1]);
        }
        // The parent must close its copy of the write end. Otherwise the draining read below would
        // never see end of file after the kill and would block.
        close(fds[1]);
        // Kill after a random number of acknowledgements and a random pause,
        // so the kill lands anywhere in a write (or a checkpoint).
        const int wanted = std::uniform_int_distribution<int>(20, 400)(random);
        int n = 0;
        // Reading also stops early if the pipe ends before the wanted count is reached.
        for (int got = 0; got < wanted && read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n); ++got)
            acknowledged = n;
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(child, SIGKILL);
        // Acknowledgements sent before the kill still count.
        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acknowledged = n;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed by itself: " << status;
    }
    // With too few acknowledged records, the kills would not have landed during enough write
    // traffic for the check to mean anything.
    ASSERT_GT(acknowledged, 1000) << "too few writes to say anything";
    std::printf("%d records with their links acknowledged over 15 killed writers\n", acknowledged + 1);

    // Opened only after every child has been reaped, so no writer holds the file.
    RawFile file(dir.path() / "velmora.db");
    EXPECT_EQ(file.one("PRAGMA integrity_check"), "ok");
    // The write-ahead-log mode set by the store is kept in the file itself.
    EXPECT_EQ(file.one("PRAGMA journal_mode"), "wal");
    std::set<std::string> records;
    for (auto& id : file.rows("SELECT id FROM entities")) records.insert(id);
    std::set<std::string> links;
    // Each ally link becomes source>target text, for example r5>r4.
    for (auto& pair : file.rows("SELECT source_id || '>' || target_id FROM links WHERE relationship_type = 'ally'"))
        links.insert(pair);
    // Only acknowledged records are required. A record written but not acknowledged before the
    // kill may be present too, which is why the count below uses at least.
    for (int n = 0; n <= acknowledged; ++n) {
        ASSERT_TRUE(records.count("r" + std::to_string(n))) << "acknowledged record " << n << " is missing";
        if (n > 0) {
            ASSERT_TRUE(links.count("r" + std::to_string(n) + ">r" + std::to_string(n - 1)))
                << "acknowledged links of record " << n << " are missing";
        }
    }
    // The store opens the file again and lists what it holds.
    auto reopened = Database::open(dir.path());
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_GE(testing::parsed((*reopened)->get_entities(USER, universe_id)).size(),
              static_cast<std::size_t>(acknowledged + 1));
}

// A plain SQLite connection builds the file in rollback-journal mode with the store's schema.
// Database then opens it, reads it back and writes once, and plain SQLite checks the file again.
TEST(Durability, FileWrittenWithARollbackJournalOpensWithItsRows) {
    TempDir dir;
    const auto path = dir.path() / "velmora.db";
    {
        RawFile file(path);
        file.run("PRAGMA journal_mode=DELETE");
        file.run(SCHEMA);
        file.run("INSERT INTO users VALUES ('ada', 'ada@example.com', 'hash', 't')");
        file.run("INSERT INTO universes VALUES ('w', 'ada', 'World', '2024-01-01T00:00:00+00:00')");
        // Values are positional and follow the column order of SCHEMA.
        file.run("INSERT INTO entities VALUES ('a', 'w', 'ada', 'lore', 'First', '{\"k\":1}', 'body', '[\"t\"]', "
                 "'[]', 'c', 'u'), ('b', 'w', 'ada', 'item', 'Second', '{}', '', '[]', '[]', 'c', 'u')");
        file.run("INSERT INTO links VALUES ('a', 'b', 'ally', 'sworn')");
        EXPECT_EQ(file.one("PRAGMA journal_mode"), "delete");
    }
    {
        auto opened = Database::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto& db = *opened;
        // Universes are listed with snake_case keys, entities with camelCase keys that include
        // userId.
        EXPECT_EQ(*db->get_universes(USER), R"([{"created_at":"2024-01-01T00:00:00+00:00","id":"w","name":"World",)"
                                            R"("user_id":"ada"}])");
        EXPECT_EQ(*db->get_entities(USER, "w"),
                  R"([{"body":"body","createdAt":"c","data":{"k":1},"id":"a","imagePaths":[],"name":"First",)"
                  R"("tags":["t"],"type":"lore","universeId":"w","updatedAt":"u","userId":"ada"},)"
                  R"({"body":"","createdAt":"c","data":{},"id":"b","imagePaths":[],"name":"Second","tags":[],)"
                  R"("type":"item","universeId":"w","updatedAt":"u","userId":"ada"}])");
        EXPECT_EQ(*db->get_links(USER), R"([{"relationshipLabel":"sworn","relationshipType":"ally",)"
                                        R"("sourceId":"a","targetId":"b"}])");
        // Index 1 is record b, the second one listed.
        auto renamed = nlohmann::json::parse(*db->get_entities(USER, "w")).at(1);
        renamed["name"] = "Renamed";
        ASSERT_TRUE(db->upsert_entity(USER, renamed).ok());
    }
    // Reopened after the Database above went out of scope. A single write through the store has
    // left the file in write-ahead-log mode.
    RawFile file(path);
    EXPECT_EQ(file.one("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(file.one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(file.one("SELECT group_concat(name, ',') FROM entities"), "First,Renamed");
    EXPECT_EQ(file.one("SELECT count(*) FROM links"), "1");
}

}  // namespace
}  // namespace qv::store

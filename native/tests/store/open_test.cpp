/*
 * Tests how Database::open and open_or_exit bring up the store in a data folder: creating missing
 * folders, the file and its five tables, keeping rows across reopenings, and the exact error text
 * for each way opening fails. open_or_exit must end the process with code 101 and a panic line on
 * failure, and answer a usable store otherwise. FileAccessAsNobody and make_read_only_store make
 * file modes bind even under root, so the read-only cases can check that writes resume once the
 * mode is restored, including when log files were left behind.
 */
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "store/setup.hpp"
#include "store_fixture.hpp"

namespace qv::store {
namespace {

using testing::StoreTest;
using testing::TempDir;

// Writes the bytes unchanged in binary mode, truncating any file already there; the stream closes
// when out leaves scope, so the content is on disk before the caller goes on.
void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The folder is two levels below the temporary one and does not exist yet, so open must create
// every missing level before making the file.
TEST(DatabaseOpen, FreshFolderGetsTheFileAndFiveTablesInOrder) {
    TempDir dir;
    const auto folder = dir.path() / "deep" / "com.quorvane.desktop";
    auto opened = Database::open(folder);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "velmora.db"));

    sqlite3_stmt* stmt = nullptr;
    // Rows are read in rowid order, which follows the order the tables were created in, so the
    // expected list pins creation order and not just the set.
    ASSERT_EQ(sqlite3_prepare_v2((*opened)->raw_for_test(),
                                 "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    std::vector<std::string> tables;
    while (sqlite3_step(stmt) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    EXPECT_EQ(tables, (std::vector<std::string>{"entities", "links", "pending_sync", "users", "universes"}));
    // Beside the file, only its write-ahead log and index while it is open.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    names.erase("velmora.db-wal");
    names.erase("velmora.db-shm");
    EXPECT_EQ(names, std::set<std::string>{"velmora.db"});
}

TEST(DatabaseOpen, ReopeningKeepsRows) {
    TempDir dir;
    std::string id;
    {
        auto first = Database::open(dir.path());
        ASSERT_TRUE(first.ok()) << first.error();
        auto created = (*first)->create_universe("Kept", "ada");
        ASSERT_TRUE(created.ok()) << created.error();
        id = created->at("id");
    }
    auto second = Database::open(dir.path());
    ASSERT_TRUE(second.ok()) << second.error();
    const auto listed = testing::parsed((*second)->get_universes("ada"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], id);
}

// The path runs through a regular file, so the folder cannot be created; open answers the OS error
// text unchanged, number included.
TEST(DatabaseOpen, FolderThatCannotBeMadeAnswersTheOsError) {
    TempDir dir;
    write_file(dir.path() / "plain-file", "x");
    auto opened = Database::open(dir.path() / "plain-file" / "sub");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Not a directory (os error 20)");
}

// A directory occupies the file's name, so SQLite cannot open it, and the error must name the full
// path.
TEST(DatabaseOpen, UnopenableFileNamesThePath) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "velmora.db");
    auto opened = Database::open(dir.path());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "unable to open database file: " + (dir.path() / "velmora.db").string());
}

TEST(DatabaseOpen, FileThatIsNotADatabaseFails) {
    TempDir dir;
    write_file(dir.path() / "velmora.db", std::string(4096, 'x'));
    auto opened = Database::open(dir.path());
    ASSERT_FALSE(opened.ok());
    // Here the error is SQLite's text alone, without the path.
    EXPECT_EQ(opened.error(), "file is not a database");
}

TEST(OpenOrExit, FileThatIsNotADatabaseEndsStartUpWith101) {
    // Forked ("fast") death test: the child uses this folder and the parent removes it.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    write_file(dir.path() / "velmora.db", "this is not an SQLite file, only some words of plain text.");
    // The pattern anchors all of standard error: one panic line naming the setup source at any
    // line number, then the message quoting the open error, and nothing after.
    EXPECT_EXIT(open_or_exit(dir.path()), ::testing::ExitedWithCode(101),
                "^thread 'main' panicked at native/store/setup\\.cpp:[0-9]+:\n"
                "Veritabanı başlatılamadı: \"file is not a database\"\n$");
}

TEST(OpenOrExit, AnswersTheStoreWhenAllIsWell) {
    TempDir dir;
    auto db = open_or_exit(dir.path());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->get_universes("nobody").ok());
}

// File permissions bind root only through another file-system identity: the
// test thread takes nobody's while it lives (a no-op for other users).
class FileAccessAsNobody {
public:
    // Only root's file-system ids are switched; for any other effective user the guard stays
    // inactive and the destructor does nothing. The group id is set before the user id and
    // restored after it.
    FileAccessAsNobody() {
        if (geteuid() != 0) return;
        setfsgid(NOBODY);
        setfsuid(NOBODY);
        active_ = true;
    }
    ~FileAccessAsNobody() {
        if (!active_) return;
        setfsuid(0);
        setfsgid(0);
    }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

    static constexpr unsigned NOBODY = 65534;

private:
    bool active_ = false;
};

// A store made in the folder, then folder and file handed to nobody and the
// file made read-only.
void make_read_only_store(const std::filesystem::path& dir) {
    const auto file = dir / "velmora.db";
    ASSERT_TRUE(Database::open(dir).ok());
    if (geteuid() == 0) {
        // Only root can hand the folder and file to another owner; once the guard is active, the
        // owner bits then govern access.
        ASSERT_EQ(chown(dir.c_str(), FileAccessAsNobody::NOBODY, FileAccessAsNobody::NOBODY), 0);
        ASSERT_EQ(chown(file.c_str(), FileAccessAsNobody::NOBODY, FileAccessAsNobody::NOBODY), 0);
    }
    // The file becomes read-only for everyone, while the folder stays writable for its owner, so
    // log files can still be created beside the file.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
}

TEST(DatabaseOpen, AFileMadeWritableAgainTakesWritesWithoutARestart) {
    TempDir dir;
    const auto file = dir.path() / "velmora.db";
    make_read_only_store(dir.path());

    // From here on, file access is checked as nobody, so the 0444 mode refuses writes even when
    // the test runs as root.
    FileAccessAsNobody nobody;
    auto opened = Database::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& db = *opened;
    // Opening the read-only file succeeds; only the first write is refused, with SQLite's
    // read-only error.
    auto refused = db->create_universe("Read-only", "ada");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "attempt to write a readonly database");

    // The mode is restored under the same open connection; the next write must succeed without
    // reopening.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    auto created = db->create_universe("Writable again", "ada");
    ASSERT_TRUE(created.ok()) << created.error();
    const auto listed = testing::parsed(db->get_universes("ada"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["name"], "Writable again");
}

TEST(DatabaseOpen, LogFilesMadeWhileTheFileWasReadOnlyRefuseNoLaterWrites) {
    TempDir dir;
    const auto file = dir.path() / "velmora.db";
    make_read_only_store(dir.path());

    FileAccessAsNobody nobody;
    {
        auto reading = Database::open(dir.path());
        ASSERT_TRUE(reading.ok()) << reading.error();
        EXPECT_EQ(*(*reading)->get_universes("ada"), "[]");
    }
    // The read-only run could not remove its log files; they carry its mode.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "velmora.db-wal"));
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    // A fresh open after the mode is restored meets the leftover log files and must still accept
    // writes.
    auto opened = Database::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto created = (*opened)->create_universe("Writable again", "ada");
    EXPECT_TRUE(created.ok()) << created.error();
}

TEST(DatabaseOpen, ExistingTableWithOtherColumnsIsKept) {
    TempDir dir;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "velmora.db").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE entities (id TEXT PRIMARY KEY, title TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // Opening succeeds and the differing table is left as it is, not replaced or altered.
    auto opened = Database::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& db = *opened;
    auto created = db->create_universe("W", "ada");
    ASSERT_TRUE(created.ok());
    auto listed = db->get_entities("ada", created->at("id"));
    // Only a query touching the missing column fails, with SQLite's text naming it; the universes
    // table, created fresh, still works.
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), "no such column: universe_id");
}

}  // namespace
}  // namespace qv::store

// Statements are kept per connection and handed out again: what a run leaves
// behind (a row half read, a bound text) must not reach the next run, and a
// connection must close cleanly.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/database.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

class KeptStatements : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_TRUE(execute(db, "CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT);"
                                "INSERT INTO t VALUES ('a', '1'), ('b', '2'), ('c', '3');")
                        .ok());
    }
    void TearDown() override {
        drop_kept_statements(db);
        // Every statement is finalized: a plain close succeeds.
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    std::vector<sqlite3_stmt*> statements() const {
        std::vector<sqlite3_stmt*> all;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) all.push_back(s);
        return all;
    }

    std::string value_of(const std::string& key) {
        auto stmt = Statement::prepare(db, "SELECT v FROM t WHERE k = ?1");
        EXPECT_TRUE(stmt.ok());
        EXPECT_TRUE(stmt->bind(key).ok());
        auto row = stmt->step();
        if (!row.ok() || !*row) return "<none>";
        return *stmt->text(0);
    }

    sqlite3* db = nullptr;
};

TEST_F(KeptStatements, TheSameTextIsCompiledOnceAndGivesFreshResults) {
    EXPECT_EQ(value_of("a"), "1");
    EXPECT_EQ(value_of("b"), "2");
    ASSERT_TRUE(run_statement(db, "UPDATE t SET v = ?2 WHERE k = ?1", std::string("a"), std::string("9")).ok());
    EXPECT_EQ(value_of("a"), "9");
    EXPECT_EQ(value_of("zz"), "<none>");
    EXPECT_EQ(statements().size(), 2u);  // the SELECT and the UPDATE
}

TEST_F(KeptStatements, AKeptStatementIsResetWithItsBindingsCleared) {
    const std::string key(100000, 'x');
    {
        auto stmt = Statement::prepare(db, "SELECT v FROM t WHERE k >= ?1 ORDER BY k");
        ASSERT_TRUE(stmt.ok());
        ASSERT_TRUE(stmt->bind(key).ok());
        ASSERT_TRUE(stmt->step().ok());  // left after its first row
    }
    const auto kept = statements();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(sqlite3_stmt_busy(kept[0]));  // no read left open
    char* expanded = sqlite3_expanded_sql(kept[0]);
    EXPECT_STREQ(expanded, "SELECT v FROM t WHERE k >= NULL ORDER BY k");
    sqlite3_free(expanded);
}

TEST_F(KeptStatements, TheSameTextInUseTwiceAtOnceGetsTwoStatements) {
    std::vector<std::string> pairs;
    auto outer = for_each_row(
        db, "SELECT k FROM t ORDER BY k",
        [&](Statement& row) -> Status {
            const std::string k = *row.text(0);
            return for_each_row(
                db, "SELECT k FROM t ORDER BY k",
                [&](Statement& inner) -> Status {
                    pairs.push_back(k + *inner.text(0));
                    return {};
                });
        });
    ASSERT_TRUE(outer.ok()) << outer.error();
    EXPECT_EQ(pairs.size(), 9u);
    EXPECT_EQ(pairs.front(), "aa");
    EXPECT_EQ(pairs.back(), "cc");
    EXPECT_EQ(statements().size(), 1u);  // one of the two is kept
}

TEST_F(KeptStatements, AKeptStatementFollowsAChangedSchema) {
    EXPECT_EQ(value_of("a"), "1");
    ASSERT_TRUE(execute(db, "DROP TABLE t; CREATE TABLE t (v TEXT, k TEXT); INSERT INTO t VALUES ('7', 'a');").ok());
    EXPECT_EQ(value_of("a"), "7");
}

TEST_F(KeptStatements, TransactionsStillCommitAndRollBack) {
    {
        auto transaction = Transaction::begin(db);
        ASSERT_TRUE(transaction.ok()) << transaction.error();
        ASSERT_TRUE(run_statement(db, "UPDATE t SET v = 'x' WHERE k = 'a'").ok());
    }  // rolled back
    EXPECT_EQ(value_of("a"), "1");
    {
        auto transaction = Transaction::begin(db);
        ASSERT_TRUE(transaction.ok()) << transaction.error();
        ASSERT_TRUE(run_statement(db, "UPDATE t SET v = 'y' WHERE k = 'a'").ok());
        ASSERT_TRUE(transaction->commit().ok());
    }
    EXPECT_EQ(value_of("a"), "y");
    EXPECT_TRUE(sqlite3_get_autocommit(db));
}


// A run that failed (a broken constraint) leaves its statement kept in a state
// that runs again cleanly.
TEST_F(KeptStatements, AStatementThatFailedRunsAgainCleanly) {
    const char* insert = "INSERT INTO t VALUES (?1, ?2)";
    const Status duplicate = run_statement(db, insert, std::string("a"), std::string("x"));
    ASSERT_FALSE(duplicate.ok());
    EXPECT_NE(duplicate.error().find("UNIQUE"), std::string::npos) << duplicate.error();
    ASSERT_TRUE(run_statement(db, insert, std::string("d"), std::string("4")).ok());
    EXPECT_EQ(value_of("d"), "4");
    EXPECT_EQ(value_of("a"), "1");
    EXPECT_EQ(statements().size(), 2u);
}

// The store's own connections drop their kept statements as they close, so
// the connection really ends (one with statements left would linger as a
// zombie and keep its memory).
TEST(KeptStatementsOfAConnection, GoWhenItCloses) {
    const auto use_and_close = [] {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        Connection conn(raw);
        ASSERT_TRUE(execute(raw, "CREATE TABLE t (k TEXT)").ok());
        ASSERT_TRUE(run_statement(raw, "INSERT INTO t VALUES (?1)", std::string("a")).ok());
        auto found = exists(raw, "SELECT 1 FROM t WHERE k = ?1", std::string("a"));
        ASSERT_TRUE(found.ok() && *found);
        ASSERT_NE(sqlite3_next_stmt(raw, nullptr), nullptr);  // kept
    };
    use_and_close();  // SQLite's one-time set-up happens here
    const sqlite3_int64 before = sqlite3_memory_used();
    use_and_close();
    EXPECT_EQ(sqlite3_memory_used(), before);
}

}  // namespace
}  // namespace qv::store

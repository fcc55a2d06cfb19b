// Accounts through the store. Hashing at cost 12 takes a quarter of a second,
// so one store and its accounts are shared by every case here.
#include <regex>

#include "store_fixture.hpp"

namespace qv::store {
namespace {

using testing::TempDir;

constexpr const char* EMAIL = "ada@example.com";
constexpr const char* PASSWORD = "correct horse";

class Accounts : public ::testing::Test {
protected:
    // Runs once for the whole suite: it opens the store in a fresh temporary folder and registers
    // the one account that the cases log in with, so the cost-12 hash is paid only once.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        auto opened = Database::open(dir_->path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        // The store is released from its owning pointer into a static so it outlives each case;
        // TearDownTestSuite deletes it.
        db_ = std::move(opened).value().release();
        auto registered = db_->register_user(EMAIL, PASSWORD);
        ASSERT_TRUE(registered.ok()) << registered.error();
        // A copy of the registration answer is kept so later cases can compare login answers and
        // ids against it.
        registered_ = new nlohmann::json(*registered);
    }
    // The store is deleted before the temporary folder that holds its file.
    static void TearDownTestSuite() {
        delete registered_;
        delete db_;
        delete dir_;
    }

    // Runs a query straight on the store's SQLite handle and returns the first column of the first
    // row as text, or an empty string when there is no row.
    static std::string column(const std::string& query) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_->raw_for_test(), query.c_str(), -1, &stmt, nullptr);
        std::string value;
        if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }

    static std::string id() { return registered_->at("id"); }

    static TempDir* dir_;
    static Database* db_;
    static nlohmann::json* registered_;
};

TempDir* Accounts::dir_ = nullptr;
Database* Accounts::db_ = nullptr;
nlohmann::json* Accounts::registered_ = nullptr;

TEST_F(Accounts, RegisterAnswersEmailAndIdAndStoresBcrypt2bCost12) {
    EXPECT_EQ(dump_compact(*registered_), R"({"email":"ada@example.com","id":")" + id() + R"("})");
    // Lower-case version-4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id(), std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));
    const std::string hash = column("SELECT password_hash FROM users WHERE email = 'ada@example.com'");
    // A bcrypt hash is 60 characters long; the prefix names the 2b variant and cost 12.
    EXPECT_EQ(hash.size(), 60u);
    EXPECT_TRUE(hash.starts_with("$2b$12$")) << hash;
    EXPECT_TRUE(column("SELECT created_at FROM users WHERE email = 'ada@example.com'").ends_with("+00:00"));
}

TEST_F(Accounts, LoginWithTheRightPasswordAnswersTheAccount) {
    auto answer = db_->login(EMAIL, PASSWORD);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, *registered_);
}

TEST_F(Accounts, WrongPasswordAndUnknownAddressAnswerTheSame) {
    // A trailing space in the password, an unregistered address and a leading space in the address
    // all get the same error. Inputs are not trimmed, and the answer does not show whether an
    // address exists.
    for (const auto& [email, password] : {std::pair{EMAIL, "correct horse "}, std::pair{"nobody@example.com", PASSWORD},
                                          std::pair{" ada@example.com", PASSWORD}}) {
        auto answer = db_->login(email, password);
        ASSERT_FALSE(answer.ok()) << email;
        EXPECT_EQ(answer.error(), WRONG_CREDENTIALS) << email;
    }
}

TEST_F(Accounts, TakenAddressWritesNothing) {
    // Counting before and after keeps this case independent of the accounts that other cases add
    // to the shared store.
    const std::string before = column("SELECT COUNT(*) FROM users");
    auto answer = db_->register_user(EMAIL, "another");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), EMAIL_TAKEN);
    EXPECT_EQ(column("SELECT COUNT(*) FROM users"), before);
}

TEST_F(Accounts, SameAddressInOtherLettersIsAnotherAccount) {
    // Addresses are compared byte for byte, so the upper-case form becomes a new account and comes
    // back as sent.
    auto other = db_->register_user("ADA@example.com", PASSWORD);
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_NE(other->at("id"), id());
    EXPECT_EQ(other->at("email"), "ADA@example.com");
}

TEST_F(Accounts, EmptyAddressAndPasswordWork) {
    auto registered = db_->register_user("", "");
    ASSERT_TRUE(registered.ok()) << registered.error();
    auto answer = db_->login("", "");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, *registered);
}

TEST_F(Accounts, OnlyTheFirst72BytesOfThePasswordCount) {
    // Bcrypt reads only the first 72 bytes, so two passwords that differ only after them both log
    // in.
    const std::string head(72, 'p');
    ASSERT_TRUE(db_->register_user("long@example.com", head + "-first").ok());
    auto answer = db_->login("long@example.com", head + "-second");
    EXPECT_TRUE(answer.ok()) << answer.error();
}

TEST_F(Accounts, StoredHashThatIsNotBcryptIsNeverEchoed) {
    char* message = nullptr;
    // The row is inserted through SQLite directly, bypassing register_user.
    ASSERT_EQ(sqlite3_exec(db_->raw_for_test(),
                           "INSERT INTO users (id, email, password_hash, created_at) "
                           "VALUES ('legacy', 'old@example.com', '$1$saltsalt$qjXMvbEw8oaL.CzflDugX/', 'x')",
                           nullptr, nullptr, &message),
              SQLITE_OK)
        << message;
    auto answer = db_->login("old@example.com", "anything");
    ASSERT_FALSE(answer.ok());
    // Login fails with this fixed message and does not echo the stored text.
    EXPECT_EQ(answer.error(), "Invalid hash");
}

}  // namespace
}  // namespace qv::store

// Local accounts: bcrypt-hashed passwords, addresses compared byte for byte.
#include <nlohmann/json.hpp>

#include "store/database.hpp"
#include "store/identifiers.hpp"
#include "store/password_hash.hpp"
#include "store/statement.hpp"

namespace qv::store {
namespace {

// The shape both login and register answer with: address and id, never the hash.
nlohmann::json account_answer(const std::string& email, const std::string& id) {
    return nlohmann::json{{"email", email}, {"id", id}};
}

struct StoredAccount {
    std::string id;
    std::string email;
    std::string password_hash;
};

// Reads only the first matching row. The address is bound as a parameter, not spliced into the
// SQL.
Result<StoredAccount> find_account(sqlite3* db, const std::string& email) {
    auto stmt = Statement::prepare(db, "SELECT id, email, password_hash FROM users WHERE email = ?1");
    if (!stmt) return std::move(stmt).take_error();
    if (auto bound = stmt->bind(email); !bound) return std::move(bound).take_error();
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return fail("no account");
    auto id = stmt->text(0);
    auto stored_email = stmt->text(1);
    auto hash = stmt->text(2);
    // Any of the three columns unreadable counts the whole account as unreadable.
    if (!id || !stored_email || !hash) return fail("unreadable account");
    // login answers with this stored address, not the one typed in.
    return StoredAccount{std::move(*id), std::move(*stored_email), std::move(*hash)};
}

// Any failure of the count counts as no account: the insert's UNIQUE
// constraint has the last word.
std::int64_t count_accounts(sqlite3* db, const std::string& email) {
    auto stmt = Statement::prepare(db, "SELECT COUNT(*) FROM users WHERE email = ?1");
    if (!stmt || !stmt->bind(email)) return 0;
    auto row = stmt->step();
    if (!row || !*row) return 0;
    auto count = stmt->integer(0);
    return count ? *count : 0;
}

}  // namespace

// Holds the connection lock for the whole check, password verification included. A verifier error
// is passed up as is, unlike the look-up failures that follow.
Result<nlohmann::json> Database::login(const std::string& email, const std::string& password) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    // Every look-up failure reads as wrong credentials, so nothing tells
    // whether an address has an account.
    auto account = find_account(db, email);
    if (!account) return fail(std::string(WRONG_CREDENTIALS));
    auto matches = verify_password(password, account->password_hash);
    if (!matches) return std::move(matches).take_error();
    if (!*matches) return fail(std::string(WRONG_CREDENTIALS));
    return account_answer(account->email, account->id);
}

Result<nlohmann::json> Database::register_user(const std::string& email, const std::string& password) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    // An address already present is refused before any id is made or password hashed, which spares
    // the hashing cost.
    if (count_accounts(db, email) > 0) return fail(std::string(EMAIL_TAKEN));
    auto id = new_identifier();
    if (!id) return std::move(id).take_error();
    auto hash = hash_password(password);
    if (!hash) return std::move(hash).take_error();
    const std::string created_at = now_timestamp();

    // Parameters in the order id, address, hash, timestamp. A duplicate that slipped past the
    // count fails here with the insert's own error.
    if (auto inserted = run_statement(
            db, "INSERT INTO users (id, email, password_hash, created_at) VALUES (?1, ?2, ?3, ?4)", *id, email,
            *hash, created_at);
        !inserted)
        return std::move(inserted).take_error();
    return account_answer(email, *id);
}

}  // namespace qv::store

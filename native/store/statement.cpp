/*
 * Wraps SQLite statements, column reads and transactions for the store. Prepared statements are
 * kept in one process-wide map, by connection and SQL text. prepare takes a statement out and
 * leaves a null slot behind. When a Statement goes, GiveBack resets it and puts it back, or
 * finalizes it if the slot is taken again or the bound is reached. drop_kept_statements finalizes
 * a connection's set. Column readers accept only the expected storage class and name the column
 * when a value has another one.
 */
#include "store/statement.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/utf8.hpp"

namespace qv::store {
namespace {

// Used only in error texts; any class not listed is reported as Text.
const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_BLOB: return "Blob";
        case SQLITE_NULL: return "Null";
        default: return "Text";
    }
}

// The statements kept per connection, by SQL text; null while handed out.
// The store's SQL is a fixed set of texts, so the set stays small; the bound
// is for safety only.
struct TextHash {
    using is_transparent = void;
    // is_transparent together with std::equal_to<> lets lookups take a string_view without
    // building a std::string key.
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using KeptBySql = std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>>;
constexpr std::size_t MAX_KEPT_PER_CONNECTION = 64;

struct KeptStatements {
    std::mutex mutex;
    std::unordered_map<sqlite3*, KeptBySql> by_connection;
};

// Created on first use and shared by every connection and thread, so each access takes its mutex.
KeptStatements& kept_statements() {
    static KeptStatements kept;
    return kept;
}

sqlite3_stmt* take_kept(sqlite3* db, std::string_view sql) {
    auto& kept = kept_statements();
    std::lock_guard lock(kept.mutex);
    const auto connection = kept.by_connection.find(db);
    if (connection == kept.by_connection.end()) return nullptr;
    const auto found = connection->second.find(sql);
    if (found == connection->second.end()) return nullptr;
    // The entry stays, holding null while the statement is handed out. A second prepare of the
    // same text meanwhile prepares a fresh statement.
    return std::exchange(found->second, nullptr);
}

// False: the statement was not kept and is the caller's to finalize.
bool keep(sqlite3_stmt* stmt) {
    // A statement left mid-way would hold its read transaction open.
    sqlite3_reset(stmt);
    // Bindings are borrowed (SQLITE_STATIC), so they are cleared before the statement waits for
    // its next user.
    sqlite3_clear_bindings(stmt);
    const char* sql = sqlite3_sql(stmt);
    if (!sql) return false;
    auto& kept = kept_statements();
    std::lock_guard lock(kept.mutex);
    // The connection's map is created by the first statement it keeps.
    KeptBySql& texts = kept.by_connection[sqlite3_db_handle(stmt)];
    const auto found = texts.find(std::string_view(sql));
    if (found != texts.end()) {
        if (found->second) return false;  // another of the same text was kept meanwhile
        found->second = stmt;
        return true;
    }
    // Past the bound, new texts are not kept, and GiveBack finalizes them.
    if (texts.size() >= MAX_KEPT_PER_CONNECTION) return false;
    texts.emplace(sql, stmt);
    return true;
}

}  // namespace

std::string last_error(sqlite3* db) { return to_valid_utf8(sqlite3_errmsg(db)); }

void drop_kept_statements(sqlite3* db) {
    KeptBySql texts;
    {
        auto& kept = kept_statements();
        std::lock_guard lock(kept.mutex);
        const auto connection = kept.by_connection.find(db);
        if (connection == kept.by_connection.end()) return;
        // The set is moved out under the lock and finalized after the lock is released.
        texts = std::move(connection->second);
        kept.by_connection.erase(connection);
    }
    for (const auto& [sql, stmt] : texts) sqlite3_finalize(stmt);  // a null handle is a no-op
}

void Statement::GiveBack::operator()(sqlite3_stmt* stmt) const {
    if (stmt && !keep(stmt)) sqlite3_finalize(stmt);
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    // A kept statement was reset and unbound when kept, so it is used as it is.
    if (sqlite3_stmt* kept = take_kept(db, sql)) return Statement(db, kept);
    sqlite3_stmt* raw = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused for a long time.
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                                      nullptr);
    if (rc != SQLITE_OK) {
        // On failure raw may be null; the message is read from the connection.
        sqlite3_finalize(raw);
        return fail(last_error(db));
    }
    return Statement(db, raw);
}

Status Statement::bind_text(int index, std::string_view text) {
    // A view's data may be null for empty text; SQLite would bind NULL then.
    const char* data = text.data() ? text.data() : "";
    // SQLite does not copy the text, so it must stay alive until the statement has finished
    // stepping.
    if (sqlite3_bind_text(stmt_.get(), index, data, static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
        return fail(last_error(db_));
    return {};
}

Result<bool> Statement::step() {
    switch (sqlite3_step(stmt_.get())) {
        case SQLITE_ROW: return true;
        case SQLITE_DONE: return false;
        // Any code other than a row or done is reported with the connection's message, e.g. a
        // constraint failure.
        default: return fail(last_error(db_));
    }
}

// Steps until done and drops any rows, for statements whose result is not read.
Status Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return std::move(row).take_error();
        if (!*row) return {};
    }
}

Error Statement::column_type_error(int column) const {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    // For example: "Invalid column type Null at index: 6, name: body".
    return fail(std::string("Invalid column type ") + storage_class_name(sqlite3_column_type(stmt_.get(), column)) +
                " at index: " + std::to_string(column) + ", name: " + to_valid_utf8(name ? name : ""));
}

Result<std::string> Statement::text(int column) {
    auto value = raw_text(column);
    if (!value) return std::move(value).take_error();
    // The raw view is valid only until the next step or reset, so an owned and valid UTF-8 copy is
    // returned.
    return to_valid_utf8(*value);
}

std::optional<std::string> Statement::text_if_text(int column) {
    auto value = raw_text_if_text(column);
    if (!value) return std::nullopt;
    return to_valid_utf8(*value);
}

Result<std::string_view> Statement::raw_text(int column) {
    auto value = raw_text_if_text(column);
    if (!value) return column_type_error(column);
    return *value;
}

std::optional<std::string_view> Statement::raw_text_if_text(int column) {
    // The type is checked first because reading a non-text value as text would make SQLite convert
    // it.
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    const int size = sqlite3_column_bytes(stmt_.get(), column);
    // Empty text may come back as a null pointer, which is answered as "".
    return std::string_view(bytes ? bytes : "", static_cast<std::size_t>(size));
}

// Each text is stored at its own column index, in the order given. The first failure stops the
// reads, and columns read before it stay set.
Status Statement::raw_texts(std::initializer_list<int> order, std::span<std::string_view> columns) {
    for (const int index : order) {
        auto text = raw_text(index);
        if (!text) return std::move(text).take_error();
        columns[static_cast<std::size_t>(index)] = *text;
    }
    return {};
}

Result<std::int64_t> Statement::integer(int column) {
    // Only the INTEGER storage class is accepted; a REAL or a numeric text fails.
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) return column_type_error(column);
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_.get(), column));
}

Status execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error(db));
    return {};
}

Result<Transaction> Transaction::begin(sqlite3* db) {
    // IMMEDIATE takes the write lock at the start, so the ownership reads and the writes that
    // follow work on the same data.
    if (auto begun = run_statement(db, "BEGIN IMMEDIATE"); !begun) return std::move(begun).take_error();
    return Transaction(db);
}

Transaction::~Transaction() {
    // A failed statement may already have ended the transaction (RAISE(ROLLBACK)).
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
    if (auto committed = run_statement(db_, "COMMIT"); !committed) return committed;
    // Clearing db_ marks the commit, so the destructor does nothing. A failed COMMIT keeps db_,
    // and the destructor rolls back.
    db_ = nullptr;
    return {};
}

}  // namespace qv::store

#include "store/statement.hpp"

#include <utility>

#include "common/utf8.hpp"

namespace qv::store {
namespace {

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_BLOB: return "Blob";
        case SQLITE_NULL: return "Null";
        default: return "Text";
    }
}

}  // namespace

std::string last_error(sqlite3* db) { return to_valid_utf8(sqlite3_errmsg(db)); }

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return fail(last_error(db));
    }
    return Statement(db, raw);
}

Status Statement::bind_text(int index, std::string_view text) {
    // A view's data may be null for empty text; SQLite would bind NULL then.
    const char* data = text.data() ? text.data() : "";
    if (sqlite3_bind_text(stmt_.get(), index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        return fail(last_error(db_));
    return {};
}

Result<bool> Statement::step() {
    switch (sqlite3_step(stmt_.get())) {
        case SQLITE_ROW: return true;
        case SQLITE_DONE: return false;
        default: return fail(last_error(db_));
    }
}

Status Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return std::move(row).take_error();
        if (!*row) return {};
    }
}

Error Statement::column_type_error(int column) const {
    const char* name = sqlite3_column_name(stmt_.get(), column);
    return fail(std::string("Invalid column type ") + storage_class_name(sqlite3_column_type(stmt_.get(), column)) +
                " at index: " + std::to_string(column) + ", name: " + to_valid_utf8(name ? name : ""));
}

Result<std::string> Statement::text(int column) {
    auto value = raw_text(column);
    if (!value) return std::move(value).take_error();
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
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    const int size = sqlite3_column_bytes(stmt_.get(), column);
    return std::string_view(bytes ? bytes : "", static_cast<std::size_t>(size));
}

Status Statement::raw_texts(std::initializer_list<int> order, std::span<std::string_view> columns) {
    for (const int index : order) {
        auto text = raw_text(index);
        if (!text) return std::move(text).take_error();
        columns[static_cast<std::size_t>(index)] = *text;
    }
    return {};
}

Result<std::int64_t> Statement::integer(int column) {
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) return column_type_error(column);
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_.get(), column));
}

Status execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error(db));
    return {};
}

Result<Transaction> Transaction::begin(sqlite3* db) {
    if (auto begun = execute(db, "BEGIN IMMEDIATE"); !begun) return std::move(begun).take_error();
    return Transaction(db);
}

Transaction::~Transaction() {
    // A failed statement may already have ended the transaction (RAISE(ROLLBACK)).
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
    if (auto committed = execute(db_, "COMMIT"); !committed) return committed;
    db_ = nullptr;
    return {};
}

}  // namespace qv::store

// A prepared statement for one run: numbered parameters bound as text, rows
// read column by column with the store's failure texts. Statements are kept
// per connection once run and handed out again for the same SQL text:
// compiling the SQL cost as much as running it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <sqlite3.h>

#include "common/result.hpp"

namespace qv::store {

// SQLite's current message for the connection.
std::string last_error(sqlite3* db);

// Finalizes the statements kept for the connection; called before it closes.
void drop_kept_statements(sqlite3* db);

class Statement {
public:
    // A kept statement of this SQL text when one is free, else a fresh one.
    // When the Statement ends it is reset, its bindings cleared, and kept.
    static Result<Statement> prepare(sqlite3* db, std::string_view sql);

    // Binds ?1, ?2, ... in order, every one as text (never NULL), without a
    // copy: the texts must outlive this Statement (which ends reset, its
    // bindings cleared), as the arguments of the helpers below do.
    template <class... Texts>
    Status bind(const Texts&... texts) {
        int index = 0;
        Status status;
        ((status = status.ok() ? bind_text(++index, texts) : status), ...);
        return status;
    }
    Status bind_text(int index, std::string_view text);

    // true: a row is ready; false: the statement has run to its end.
    Result<bool> step();
    // Steps to the end, ignoring any rows.
    Status run();

    // The column as text; another storage class fails with
    // "Invalid column type <Class> at index: <i>, name: <column>".
    // Text that is not valid UTF-8 comes back with U+FFFD in place.
    Result<std::string> text(int column);
    // The column's text, or nothing when it holds another storage class.
    std::optional<std::string> text_if_text(int column);
    // As text() and text_if_text(), but the stored bytes as they are (UTF-8
    // unchecked), valid until the next step.
    Result<std::string_view> raw_text(int column);
    std::optional<std::string_view> raw_text_if_text(int column);
    // raw_text() of the columns in the order given, each into columns[index];
    // the first that fails stops the reading and is answered.
    Status raw_texts(std::initializer_list<int> order, std::span<std::string_view> columns);
    // The column as a 64-bit integer; other storage classes fail.
    Result<std::int64_t> integer(int column);

private:
    struct GiveBack {
        void operator()(sqlite3_stmt* stmt) const;
    };
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Error column_type_error(int column) const;

    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, GiveBack> stmt_;
};

// Runs sql (several statements allowed) and answers SQLite's message on failure.
Status execute(sqlite3* db, const char* sql);

// Runs a one-row query bound to the given texts and answers whether it found a row.
template <class... Texts>
Result<bool> exists(sqlite3* db, std::string_view sql, const Texts&... texts) {
    auto stmt = Statement::prepare(db, sql);
    if (!stmt) return std::move(stmt).take_error();
    if (auto bound = stmt->bind(texts...); !bound) return std::move(bound).take_error();
    return stmt->step();
}

// Runs one statement bound to the given texts, ignoring any rows.
template <class... Texts>
Status run_statement(sqlite3* db, std::string_view sql, const Texts&... texts) {
    auto stmt = Statement::prepare(db, sql);
    if (!stmt) return std::move(stmt).take_error();
    if (auto bound = stmt->bind(texts...); !bound) return bound;
    return stmt->run();
}

// Runs a query bound to the given texts and hands every row, in the order
// SQLite returns them, to on_row (Status(Statement&)); the first failure,
// of SQLite or of on_row, stops the walk and is answered.
template <class OnRow, class... Texts>
Status for_each_row(sqlite3* db, std::string_view sql, OnRow&& on_row, const Texts&... texts) {
    auto stmt = Statement::prepare(db, sql);
    if (!stmt) return std::move(stmt).take_error();
    if (auto bound = stmt->bind(texts...); !bound) return bound;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::move(row).take_error();
        if (!*row) return {};
        if (auto taken = on_row(*stmt); !taken) return taken;
    }
}

// Runs a query like for_each_row and answers the compact JSON list of what
// append_row (Status(std::string& out, Statement&)) appends to out for each row.
// The answer is reserved at size_hint bytes and size_hint left at its size:
// growing an answer of megabytes step by step costs more in copies and fresh
// pages than writing it.
template <class AppendRow, class... Texts>
Result<std::string> json_list_of_rows(sqlite3* db, std::size_t& size_hint, std::string_view sql,
                                      AppendRow&& append_row, const Texts&... texts) {
    std::string out;
    out.reserve(size_hint);
    out += '[';
    auto walked = for_each_row(
        db, sql,
        [&](Statement& row) -> Status {
            if (out.size() > 1) out += ',';
            return append_row(out, row);
        },
        texts...);
    if (!walked) return std::move(walked).take_error();
    out += ']';
    size_hint = out.size();
    return out;
}

// BEGIN IMMEDIATE on construction; rolled back unless commit() succeeded.
class Transaction {
public:
    static Result<Transaction> begin(sqlite3* db);
    Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Status commit();

private:
    explicit Transaction(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace qv::store

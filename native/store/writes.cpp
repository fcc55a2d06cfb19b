// Record and link writes as lists: a single upsert or link list is a list of
// one, so both run the same code in the same kind of transaction.
#include <type_traits>

#include <nlohmann/json.hpp>

#include "store/database.hpp"
#include "store/statement.hpp"
#include "store/write_args.hpp"
#include "store/writes.hpp"

namespace qv::store {
namespace {

Status run_write(sqlite3* db, const std::string& user_id, const Write& write, KnownOwnership& known) {
    return std::visit(
        [&](const auto& one) -> Status {
            if constexpr (std::is_same_v<std::decay_t<decltype(one)>, EntityWrite>)
                return write_entity(db, user_id, one, known);
            else
                return write_links(db, user_id, one, known);
        },
        write);
}

}  // namespace

Result<void> Database::apply_writes(const std::string& user_id, std::span<const Write> writes) {
    std::size_t taken = 0;
    return apply_writes(user_id, [&]() -> Result<const Write*> {
        return taken < writes.size() ? &writes[taken++] : nullptr;
    });
}

Result<void> Database::apply_writes(const std::string& user_id, const NextWrite& next) {
    auto held = conn_.lock();
    if (!held) return std::move(held).take_error();
    sqlite3* db = (**held).get();

    // One transaction: every check holds for the writes after it, and the
    // connection takes its locks and syncs once instead of once per statement.
    auto transaction = Transaction::begin(db);
    if (!transaction) return std::move(transaction).take_error();
    KnownOwnership known;
    for (;;) {
        auto write = next();
        if (!write) return std::move(write).take_error();
        if (!*write) break;
        if (auto written = run_write(db, user_id, **write, known); !written) return written;
    }
    return transaction->commit();
}

Result<void> Database::upsert_entity(const std::string& user_id, const nlohmann::json& entity) {
    TextArena texts;
    const Write write = entity_write(entity, texts);
    return apply_writes(user_id, {&write, 1});
}

Result<void> Database::set_links(const std::string& user_id, const std::string& source_id,
                                 const nlohmann::json& targets) {
    TextArena texts;
    auto listed = link_targets(targets, texts);
    if (!listed) return std::move(listed).take_error();
    const Write write = LinksWrite{source_id, std::move(*listed)};
    return apply_writes(user_id, {&write, 1});
}

}  // namespace qv::store

/*
 * Checks that once the store is marked poisoned, every listed operation answers LOCK_POISONED
 * instead of running, and keeps doing so. Each Operation pairs a test name with a lambda that
 * calls one Database method and reduces its Result to "ok" or the error text through outcome, so
 * methods with different answer types compare against one string.
 */
#include <functional>

#include "store_fixture.hpp"

namespace qv::store {
namespace {

struct Operation {
    const char* name;
    std::function<std::string(Database&)> run;  // answers the error text, or "ok"
};

void PrintTo(const Operation& c, std::ostream* out) { *out << c.name; }

// Works for any result type with ok() and error(), whatever value it carries.
template <class R>
std::string outcome(const R& result) {
    return result.ok() ? "ok" : result.error();
}

class PoisonedStore : public testing::StoreTest, public ::testing::WithParamInterface<Operation> {};

TEST_P(PoisonedStore, EveryOperationAnswersLockPoisoned) {
    const std::string world = universe("ada");
    // Rows are written before poisoning, so a refusal cannot come from an empty store.
    put("ada", record("a", world));
    db->poison_for_test();
    EXPECT_EQ(GetParam().run(*db), LOCK_POISONED);
    EXPECT_EQ(GetParam().run(*db), LOCK_POISONED) << "the mark is never cleared";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PoisonedStore,
    ::testing::Values(
        Operation{"login", [](Database& db) { return outcome(db.login("x@y", "pw")); }},
        Operation{"register_user", [](Database& db) { return outcome(db.register_user("x@y", "pw")); }},
        Operation{"create_universe", [](Database& db) { return outcome(db.create_universe("W", "ada")); }},
        Operation{"get_universes", [](Database& db) { return outcome(db.get_universes("ada")); }},
        Operation{"upsert_entity",
                  [](Database& db) { return outcome(db.upsert_entity("ada", nlohmann::json::object())); }},
        Operation{"get_entities", [](Database& db) { return outcome(db.get_entities("ada", "w")); }},
        Operation{"delete_entity", [](Database& db) { return outcome(db.delete_entity("ada", "a")); }},
        Operation{"get_links", [](Database& db) { return outcome(db.get_links("ada")); }},
        Operation{"set_links",
                  [](Database& db) { return outcome(db.set_links("ada", "a", nlohmann::json::array())); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::store

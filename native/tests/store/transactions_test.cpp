// set_links, delete_entity and a list of writes are all or nothing: a failure
// part-way (here a trigger installed through the raw connection) rolls back
// every change.
#include "store/write_args.hpp"
#include "store_fixture.hpp"

namespace qv::store {
namespace {

// Each test runs once per RAISE kind, since the three end the failing statement and transaction
// differently.
class Atomic : public testing::StoreTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Every test starts with entities a, b and c and the links a>b, a>c and b>a.
    void SetUp() override {
        StoreTest::SetUp();
        world = universe("ada");
        for (const char* id : {"a", "b", "c"}) put("ada", record(id, world));
        ASSERT_TRUE(db->set_links("ada", "a", targets({"b", "c"})).ok());
        ASSERT_TRUE(db->set_links("ada", "b", targets({"a"})).ok());
    }

    // Joins entity ids and source>target pairs into one string in the form "a,b,c / b>a", so a
    // single comparison covers both tables.
    std::string state() {
        return scalar("SELECT coalesce((SELECT group_concat(id) FROM entities), '') || ' / ' || "
                      "coalesce((SELECT group_concat(source_id || '>' || target_id) FROM links), '')");
    }

    // RAISE(ABORT) and RAISE(FAIL) leave the transaction open; RAISE(ROLLBACK) ends it.
    std::string raise(const char* message) { return std::string("SELECT RAISE(") + GetParam() + ", '" + message + "')"; }

    std::string world;
};

// Target c is inserted before boom fails, so the rollback must undo that insert and also the
// removal of a's old links to b and c.
TEST_P(Atomic, SetLinksRollsBackTheDeletionAndEarlierInserts) {
    sql("CREATE TRIGGER boom BEFORE INSERT ON links WHEN NEW.target_id = 'boom' BEGIN " + raise("injected insert") +
        "; END");
    const std::string before = state();
    auto stored = db->set_links("ada", "a", targets({"c", "boom", "b"}));
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), "injected insert");
    EXPECT_EQ(state(), before);

    // The connection is still usable and the lock not poisoned.
    ASSERT_TRUE(db->set_links("ada", "a", targets({"c"})).ok());
    // b>a, kept from SetUp, is listed before the newly set a>c.
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"b","targetId":"a"},{"sourceId":"a","targetId":"c"}])");
}

TEST_P(Atomic, DeleteEntityRollsBackTheLinkDeletions) {
    // Deleting a also removes the links that touch it. The trigger fails the entity delete itself,
    // so those earlier link deletions must be undone too.
    sql("CREATE TRIGGER boom BEFORE DELETE ON entities BEGIN " + raise("injected delete") + "; END");
    const std::string before = state();
    auto deleted = db->delete_entity("ada", "a");
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error(), "injected delete");
    EXPECT_EQ(state(), before);

    sql("DROP TRIGGER boom");
    ASSERT_TRUE(db->delete_entity("ada", "a").ok());
    // No links remain, since a>b, a>c and b>a all involve a.
    EXPECT_EQ(state(), "b,c / ");
}

TEST_P(Atomic, AListOfWritesRollsBackEveryWriteBeforeTheFailure) {
    sql("CREATE TRIGGER boom BEFORE INSERT ON links WHEN NEW.target_id = 'boom' BEGIN " + raise("injected insert") +
        "; END");
    const std::string before = state();
    auto renamed = record("a", world, "Renamed");
    auto added = record("d", world);
    const auto clear = nlohmann::json::array();
    const auto failing = targets({"c", "boom"});
    TextArena texts;
    const auto links = [&](const char* source, const nlohmann::json& list) {
        return LinksWrite{source, link_targets(list, texts).value()};
    };
    // In order: rename a, add d, clear a's links, give b links to c and boom, clear c's links. The
    // fourth write fails.
    const std::vector<Write> writes = {entity_write(renamed, texts), entity_write(added, texts), links("a", clear),
                                       links("b", failing), links("c", clear)};
    auto applied = db->apply_writes("ada", writes);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(), "injected insert");
    EXPECT_EQ(state(), before);
    // The rename, applied before the failure, is undone as well.
    EXPECT_EQ(scalar("SELECT name FROM entities WHERE id = 'a'"), "Ada");

    // Without the failing list the same writes go through.
    ASSERT_TRUE(db->apply_writes("ada", std::span(writes).first(3)).ok());
    // The first three writes rename a, add d and clear a's links, leaving only b>a.
    EXPECT_EQ(state(), "a,b,c,d / b>a");
}

INSTANTIATE_TEST_SUITE_P(RaiseKinds, Atomic, ::testing::Values("ABORT", "FAIL", "ROLLBACK"));

}  // namespace
}  // namespace qv::store

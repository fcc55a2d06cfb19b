// Two accounts side by side: neither may read or change the other's data.
#include "store/write_args.hpp"
#include "store_fixture.hpp"

namespace qv::store {
namespace {

// Ada owns a1 and a2 in her universe and Bob owns b1 in his. Links include a target that no record
// has ("ghost") and, through raw SQL, the cross-account links a1>b1 and b1>a1.
class Access : public testing::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ada_world = universe("ada");
        bob_world = universe("bob");
        put("ada", record("a1", ada_world));
        put("ada", record("a2", ada_world));
        put("bob", record("b1", bob_world));
        ASSERT_TRUE(db->set_links("ada", "a1", targets({"a2", "ghost"})).ok());
        ASSERT_TRUE(db->set_links("ada", "a2", targets({"a1"})).ok());
        ASSERT_TRUE(db->set_links("bob", "b1", targets({"ghost"})).ok());
        // Links across accounts, as stores written before such targets were
        // refused may hold them.
        sql("INSERT INTO links (source_id, target_id) VALUES ('a1', 'b1'), ('b1', 'a1')");
        // The snapshot is taken after all setup writes, so every refused call must leave exactly
        // this text.
        snapshot_before = snapshot();
    }

    // Every row of both tables, to show a refusal wrote nothing.
    std::string snapshot() {
        // Entity rows and link rows are joined into one string, so any insert, update or delete by
        // a refused call changes it.
        return scalar("SELECT group_concat(row, ';') FROM (SELECT id || ',' || universe_id || ',' || name || ',' || "
                      "data AS row FROM entities UNION ALL SELECT source_id || '>' || target_id FROM links)");
    }

    // Both the error text and an unchanged snapshot are required, so a refused call may not write
    // any part of its work.
    void expect_refused(const Status& status) {
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), NOT_PERMITTED);
        EXPECT_EQ(snapshot(), snapshot_before);
    }

    std::string ada_world, bob_world, snapshot_before;
};

TEST_F(Access, ListingAnotherAccountsUniverseIsRefused) {
    auto listed = db->get_entities("ada", bob_world);
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), NOT_PERMITTED);
    // An unknown universe fails too; the test does not fix which error it gives.
    EXPECT_FALSE(db->get_entities("ada", "no-such-universe").ok());
    EXPECT_EQ(testing::parsed(db->get_entities("bob", bob_world)).size(), 1u);
}

TEST_F(Access, WritingIntoAnotherAccountsUniverseIsRefused) {
    expect_refused(db->upsert_entity("ada", record("new", bob_world)));
    expect_refused(db->upsert_entity("ada", record("new", "no-such-universe")));
    // A null record is refused with the same error and no write.
    expect_refused(db->upsert_entity("ada", nullptr));
}

TEST_F(Access, ChangingAnotherAccountsRecordIsRefusedWhateverUniverseIsSent) {
    // b1 stays Bob's whether the write names Ada's universe or Bob's own.
    expect_refused(db->upsert_entity("ada", record("b1", ada_world, "Stolen")));
    expect_refused(db->upsert_entity("ada", record("b1", bob_world, "Stolen")));
}

// Within one list the store remembers what it found out about ownership;
// nothing remembered may let another account's record or universe through.
TEST_F(Access, WhatAListLearntLetsNothingOfAnotherAccountThrough) {
    // Each list opens with writes Ada could make on their own, yet the whole list is refused and
    // the snapshot shows none of them applied.
    TextArena texts;
    const auto upsert = [&](const char* id, const std::string& universe_id) {
        return Write{entity_write(record(id, universe_id, "Stolen"), texts)};
    };
    const auto links = [&](const char* source, std::initializer_list<const char*> ids) {
        return Write{LinksWrite{source, link_targets(targets(ids), texts).value()}};
    };
    const std::vector<std::vector<Write>> lists = {
        // Ada's universe is known to be hers: an existing record is still asked about.
        {upsert("n1", ada_world), upsert("b1", ada_world)},
        // "ghost" is known to be no record of another account, "b1" is not.
        {links("a1", {"ghost"}), links("a2", {"ghost", "b1"})},
        // Ada's own record is known, Bob's is not.
        {links("a1", {}), upsert("a1", ada_world), links("b1", {})},
        {upsert("a1", ada_world), upsert("n2", bob_world)},
    };
    // Each list is applied on its own against the same starting data.
    for (const auto& list : lists) expect_refused(db->apply_writes("ada", list));
}

TEST_F(Access, DeletingAnotherAccountsRecordIsRefused) { expect_refused(db->delete_entity("ada", "b1")); }

TEST_F(Access, SettingLinksOfAnotherAccountsOrNoRecordIsRefused) {
    // Even clearing links needs ownership of the source: b1 is Bob's, and "ghost" is no record at
    // all.
    expect_refused(db->set_links("ada", "b1", nlohmann::json::array()));
    expect_refused(db->set_links("ada", "ghost", targets({"a1"})));
}

TEST_F(Access, LinkingToAnotherAccountsRecordIsRefused) {
    expect_refused(db->set_links("ada", "a1", targets({"a2", "b1"})));
    expect_refused(db->set_links("ada", "a2", targets({"ghost", "b1", "a1"})));
    // The rule holds in both directions: Bob may not link to Ada's a2 either.
    expect_refused(db->set_links("bob", "b1", targets({"a2"})));
}

TEST_F(Access, LinkingToARecordWhoseUniverseNoAccountHoldsIsKept) {
    // Only another account's record is refused; a stray row left by an older store is no one's.
    sql("INSERT INTO entities (id, universe_id, user_id, type, name, created_at, updated_at) "
        "VALUES ('stray', 'gone', 'ada', 'lore', 'Stray', 'c', 'u')");
    // The stray row names Ada as its user but a universe that no account holds, and linking to it
    // succeeds.
    ASSERT_TRUE(db->set_links("ada", "a1", targets({"stray"})).ok());
}

TEST_F(Access, LinkingToOwnRecordsOfOtherUniversesOrToNoRecordIsKept) {
    const std::string second = universe("ada", "Second");
    put("ada", record("a3", second));
    // set_links replaces a2's whole list: its earlier link to a1 is gone from the listing. Ada's
    // a3 in another universe, "ghost" and "not-yet" are all kept.
    ASSERT_TRUE(db->set_links("ada", "a2", targets({"a3", "ghost", "not-yet"})).ok());
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a1","targetId":"a2"},{"sourceId":"a1","targetId":"ghost"},)"
                               R"({"sourceId":"a1","targetId":"b1"},{"sourceId":"a2","targetId":"a3"},)"
                               R"({"sourceId":"a2","targetId":"ghost"},{"sourceId":"a2","targetId":"not-yet"}])");
}

TEST_F(Access, EachAccountListsOnlyLinksFromItsOwnRecords) {
    // An account's listing holds every link whose source is its own, including a1>b1 to Bob's
    // record. An account with no records gets "[]".
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a1","targetId":"a2"},{"sourceId":"a1","targetId":"ghost"},)"
                               R"({"sourceId":"a2","targetId":"a1"},{"sourceId":"a1","targetId":"b1"}])");
    EXPECT_EQ(links_of("bob"), R"([{"sourceId":"b1","targetId":"ghost"},{"sourceId":"b1","targetId":"a1"}])");
    EXPECT_EQ(links_of("carol"), "[]");
}

TEST_F(Access, DeletingAnUnknownIdRemovesOnlyTheUsersLinksToIt) {
    // "ghost" is no record, yet deleting it succeeds; it drops a1>ghost and a2>ghost while Bob's
    // b1>ghost stays.
    ASSERT_TRUE(db->delete_entity("ada", "ghost").ok());
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a1","targetId":"a2"},{"sourceId":"a2","targetId":"a1"},)"
                               R"({"sourceId":"a1","targetId":"b1"}])");
    EXPECT_EQ(links_of("bob"), R"([{"sourceId":"b1","targetId":"ghost"},{"sourceId":"b1","targetId":"a1"}])");
}

TEST_F(Access, DeletingAnOwnRecordLeavesOtherAccountsLinksToIt) {
    // Deleting a1 drops its outgoing links and Ada's a2>a1, while Bob's b1>a1 stays, and Ada's
    // universe now lists only a2.
    ASSERT_TRUE(db->delete_entity("ada", "a1").ok());
    EXPECT_EQ(links_of("ada"), "[]");
    EXPECT_EQ(links_of("bob"), R"([{"sourceId":"b1","targetId":"ghost"},{"sourceId":"b1","targetId":"a1"}])");
    EXPECT_EQ(testing::parsed(db->get_entities("ada", ada_world)).size(), 1u);
}

TEST_F(Access, OwnerMayUpdateAndMoveNothing) {
    // The universe sent for an existing record is not applied. a1 keeps its place in Ada's
    // universe with the new name, and Bob's universe still lists only b1.
    put("ada", record("a1", bob_world, "Renamed"));
    EXPECT_EQ(testing::parsed(db->get_entities("ada", ada_world))[0]["name"], "Renamed");
    EXPECT_EQ(testing::parsed(db->get_entities("bob", bob_world)).size(), 1u);
}

}  // namespace
}  // namespace qv::store

/*
 * Tests create_universe and get_universes: the creation answer's fields against the listing,
 * newest-first order limited to one user's universes, and the error when a stored column holds the
 * wrong type.
 */
#include "store_fixture.hpp"

namespace qv::store {
namespace {

using Universes = testing::StoreTest;

TEST_F(Universes, CreationAnswerMatchesTheListing) {
    auto created = db->create_universe("Eldoria", "ada");
    ASSERT_TRUE(created.ok()) << created.error();
    // The answer holds id, name and created_at only; the listing adds user_id.
    EXPECT_EQ(created->size(), 3u);
    const std::string id = created->at("id");
    const std::string created_at = created->at("created_at");
    // The compact dump orders keys alphabetically, so created_at comes first.
    EXPECT_EQ(dump_compact(*created), R"({"created_at":")" + created_at + R"(","id":")" + id + R"(","name":"Eldoria"})");
    EXPECT_TRUE(created_at.ends_with("+00:00"));

    auto listed = db->get_universes("ada");
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(*listed, R"([{"created_at":")" + created_at + R"(","id":")" + id +
                                         R"(","name":"Eldoria","user_id":"ada"}])");
}

TEST_F(Universes, NewestFirstAndOnlyTheUsersOwn) {
    EXPECT_EQ(*db->get_universes("ada"), "[]");
    const std::string first = universe("ada", "First");
    const std::string second = universe("ada", "Second");
    universe("bob", "First");
    // Universes of bob and of an empty user id must not show up in ada's list.
    universe("", "");

    const auto listed = testing::parsed(db->get_universes("ada"));
    ASSERT_EQ(listed.size(), 2u);
    // Second was created last, so it is listed first.
    EXPECT_EQ(listed[0]["id"], second);
    EXPECT_EQ(listed[1]["id"], first);
}

TEST_F(Universes, ColumnOfAnotherClassFailsTheListing) {
    // X'00' stores a blob in name. The listing fails instead of converting it, naming the type,
    // column index 2 and the column name.
    sql("INSERT INTO universes (id, user_id, name, created_at) VALUES ('u', 'ada', X'00', 'x')");
    auto listed = db->get_universes("ada");
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), "Invalid column type Blob at index: 2, name: name");
}

}  // namespace
}  // namespace qv::store

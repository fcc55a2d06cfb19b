/*
 * Tests the store's set_links and get_links over one user's universe that holds records a, b and
 * c. Each test replaces a source's outgoing list through set, then compares the compact listing
 * from links_of with the expected JSON. Some tests also read the links table with scalar, or write
 * rows straight into it with sql. Across the cases, type and label are stored only when the type
 * is a non-empty string, the first element for a target wins, and a list that is not an array
 * leaves the existing links untouched.
 */
#include "store_fixture.hpp"

namespace qv::store {
namespace {

class Links : public testing::StoreTest {
protected:
    // Links point at records, so all three records are written into the same universe before any
    // test sets a link.
    void SetUp() override {
        StoreTest::SetUp();
        world = universe("ada");
        for (const char* id : {"a", "b", "c"}) put("ada", record(id, world));
    }

    // Fails the test at once with the store's error text if the list is refused, so later checks
    // never run on a half-set state.
    void set(const std::string& source, const nlohmann::json& list) {
        auto stored = db->set_links("ada", source, list);
        ASSERT_TRUE(stored.ok()) << stored.error();
    }

    std::string world;
};

struct TargetCase {
    const char* name;
    nlohmann::json target;
    const char* listed;      // the one Link object listed
    const char* stored_row;  // type|label as the row holds them
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

// Mixes the Links fixture with a parameter, so each target case runs against freshly stored
// records.
class OneTarget : public Links, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(OneTarget, StoresTypeAndLabelOnlyTogether) {
    set("a", nlohmann::json::array({GetParam().target}));
    EXPECT_EQ(links_of("ada"), std::string("[") + GetParam().listed + "]");
    // coalesce turns SQL NULL into <NULL>, which tells a stored empty label ("ally|") apart from
    // no label at all.
    EXPECT_EQ(scalar("SELECT coalesce(relationship_type, '<NULL>') || '|' || coalesce(relationship_label, '<NULL>') "
                     "FROM links"),
              GetParam().stored_row);
}

// Traced cases: a null or empty type drops the label as well. An empty or null label is stored as
// empty text and left out of the listing. A number target or a null element is stored with an
// empty targetId. Self links and unknown targets are kept as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneTarget,
    ::testing::Values(
        TargetCase{"type_and_label", {{"targetId", "b"}, {"relationshipType", "ally"}, {"relationshipLabel", "sworn"}},
                   R"({"relationshipLabel":"sworn","relationshipType":"ally","sourceId":"a","targetId":"b"})",
                   "ally|sworn"},
        TargetCase{"label_without_type",
                   {{"targetId", "b"}, {"relationshipType", nullptr}, {"relationshipLabel", "sworn"}},
                   R"({"sourceId":"a","targetId":"b"})", "<NULL>|<NULL>"},
        TargetCase{"type_with_empty_label", {{"targetId", "b"}, {"relationshipType", "ally"}, {"relationshipLabel", ""}},
                   R"({"relationshipType":"ally","sourceId":"a","targetId":"b"})", "ally|"},
        TargetCase{"type_with_null_label",
                   {{"targetId", "b"}, {"relationshipType", "ally"}, {"relationshipLabel", nullptr}},
                   R"({"relationshipType":"ally","sourceId":"a","targetId":"b"})", "ally|"},
        TargetCase{"empty_type", {{"targetId", "b"}, {"relationshipType", ""}, {"relationshipLabel", "x"}},
                   R"({"sourceId":"a","targetId":"b"})", "<NULL>|<NULL>"},
        TargetCase{"numbers_count_as_missing", {{"targetId", 7}, {"relationshipType", 1}},
                   R"({"sourceId":"a","targetId":""})", "<NULL>|<NULL>"},
        TargetCase{"null_element", nullptr, R"({"sourceId":"a","targetId":""})", "<NULL>|<NULL>"},
        TargetCase{"self_link", {{"targetId", "a"}}, R"({"sourceId":"a","targetId":"a"})", "<NULL>|<NULL>"},
        TargetCase{"unknown_target", {{"targetId", "nowhere"}}, R"({"sourceId":"a","targetId":"nowhere"})",
                   "<NULL>|<NULL>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both elements name b, and only the first one's type and label are stored.
TEST_F(Links, FirstElementForATargetWins) {
    set("a", nlohmann::json::parse(R"([{"targetId":"b","relationshipType":"ally","relationshipLabel":"first"},
                                       {"targetId":"b","relationshipType":"enemy","relationshipLabel":"second"}])"));
    EXPECT_EQ(links_of("ada"), R"([{"relationshipLabel":"first","relationshipType":"ally","sourceId":"a","targetId":"b"}])");
}

// Clearing a's list deletes a's two links, but b's link back to a survives.
TEST_F(Links, EmptyListRemovesOutgoingLinksOnly) {
    set("a", targets({"b", "c"}));
    set("b", targets({"a"}));
    set("a", nlohmann::json::array());
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"b","targetId":"a"}])");
}

// The listing follows insertion order, so re-setting a puts its new links after b's and c's, in
// the order given (c, then b).
TEST_F(Links, ReSetSourceMovesBehindTheOthers) {
    set("a", targets({"b"}));
    set("b", targets({"c"}));
    set("c", targets({"a"}));
    set("a", targets({"c", "b"}));
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"b","targetId":"c"},{"sourceId":"c","targetId":"a"},)"
                               R"({"sourceId":"a","targetId":"c"},{"sourceId":"a","targetId":"b"}])");
}

// A target in another universe of the same user is stored and listed in both directions.
TEST_F(Links, LinksAcrossTheUsersUniversesAreKept) {
    const std::string second = universe("ada", "Second");
    put("ada", record("far", second));
    set("a", targets({"far"}));
    set("far", targets({"a"}));
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a","targetId":"far"},{"sourceId":"far","targetId":"a"}])");
}

TEST_F(Links, OptionalColumnsOfAnotherClassReadAsAbsent) {
    // The type is a blob and the label is NULL. Optional columns that are not text are simply
    // omitted, not reported as an error.
    sql("INSERT INTO links VALUES ('a', 'b', X'6162', NULL)");
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a","targetId":"b"}])");
}

TEST_F(Links, TargetOfAnotherClassFailsTheListing) {
    // A blob in target_id fails the whole listing, with an error naming column index 1 and its
    // name.
    sql("INSERT INTO links VALUES ('a', X'00', 'ally', 'x')");
    auto listed = db->get_links("ada");
    ASSERT_FALSE(listed.ok());
    EXPECT_EQ(listed.error(), "Invalid column type Blob at index: 1, name: target_id");
}

TEST_F(Links, TargetsThatAreNotAListAreRefused) {
    set("a", targets({"b"}));
    // An object instead of an array is refused, and the earlier link from a to b is still listed.
    auto stored = db->set_links("ada", "a", nlohmann::json::object());
    EXPECT_FALSE(stored.ok());
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a","targetId":"b"}])");
}

}  // namespace
}  // namespace qv::store

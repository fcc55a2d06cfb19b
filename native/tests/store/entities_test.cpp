/*
 * Tests how the store writes and lists entity records. It checks the exact compact JSON a listing
 * produces and which fields an upsert on an existing id replaces or keeps. It checks how data,
 * tags and image_paths text left by other writers is read back or replaced by a fallback, and how
 * one unreadable column fails a whole listing. It also checks listing order and how deletion
 * removes links. Each case starts from a fresh StoreTest store holding two universes of one user
 * and inspects the file through the inherited sql and scalar helpers.
 */
#include "store_fixture.hpp"

namespace qv::store {
namespace {

class Entities : public testing::StoreTest {
protected:
    // The base set-up must run first so that db exists before the universes are created.
    void SetUp() override {
        StoreTest::SetUp();
        world = universe("ada");
        other_world = universe("ada", "Other");
    }

    // The listing of one universe, parsed into a JSON array.
    nlohmann::json listed(const std::string& universe_id) {
        return testing::parsed(db->get_entities("ada", universe_id));
    }

    std::string world, other_world;
};

// Keys appear in byte order, and data's keys are sorted too although zeta was sent first. userId
// comes from the record itself, not from the user passed to put.
TEST_F(Entities, ListedRecordHasElevenKeysInByteOrder) {
    auto sent = record("r1", world);
    sent["data"] = {{"zeta", "ğ"}, {"alpha", {1, 2}}};
    sent["tags"] = {"hero"};
    sent["imagePaths"] = {"https://img/1.png"};
    sent["body"] = "See [[r2|Bob]].";
    put("ada", sent);
    EXPECT_EQ(*db->get_entities("ada", world),
              R"([{"body":"See [[r2|Bob]].","createdAt":"2024-01-01T00:00:00.000Z","data":{"alpha":[1,2],"zeta":"ğ"},)"
              R"("id":"r1","imagePaths":["https://img/1.png"],"name":"Ada","tags":["hero"],"type":"character",)"
              R"("universeId":")" + world + R"(","updatedAt":"2024-01-01T00:00:00.000Z","userId":"someone"}])");
    // The data column holds the same sorted compact JSON.
    EXPECT_EQ(scalar("SELECT data FROM entities"), R"({"alpha":[1,2],"zeta":"ğ"})");
}

// On a second upsert of r1, name, updatedAt and tags are replaced. type, userId, universeId and
// createdAt keep their first values, so the record stays in the first universe and the other stays
// empty.
TEST_F(Entities, ConflictKeepsUniverseOwnerTypeAndCreationTime) {
    put("ada", record("r1", world, "Old"));
    auto second = record("r1", other_world, "New");
    second["type"] = "faction";
    second["userId"] = "bob";
    second["createdAt"] = "2030-01-01T00:00:00.000Z";
    second["updatedAt"] = "2030-02-02T00:00:00.000Z";
    second["tags"] = {"b"};
    put("ada", second);

    const auto list = listed(world);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "New");
    EXPECT_EQ(list[0]["type"], "character");
    EXPECT_EQ(list[0]["userId"], "someone");
    EXPECT_EQ(list[0]["universeId"], world);
    EXPECT_EQ(list[0]["createdAt"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(list[0]["updatedAt"], "2030-02-02T00:00:00.000Z");
    EXPECT_EQ(list[0]["tags"], nlohmann::json({"b"}));
    EXPECT_EQ(listed(other_world), nlohmann::json::array());
}

TEST_F(Entities, MissingJsonKeysAreStoredAsNullAndListedEmpty) {
    // The record has no data, tags, imagePaths or type, and its name is a number.
    put("ada", {{"id", "r1"}, {"universeId", world}, {"userId", ""}, {"name", 5}});
    // The three JSON columns hold the text null, while name and type hold empty strings; a NULL
    // would have made the whole concatenation NULL.
    EXPECT_EQ(scalar("SELECT data || '|' || tags || '|' || image_paths || '|' || name || '|' || type FROM entities"),
              "null|null|null||");
    const auto list = listed(world);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]["data"].is_null());
    // A missing list is listed as an empty array; missing data is listed as null.
    EXPECT_EQ(list[0]["tags"], nlohmann::json::array());
    EXPECT_EQ(list[0]["imagePaths"], nlohmann::json::array());
    EXPECT_EQ(list[0]["userId"], "");
}

// A list that is not all strings is stored untouched but listed as an empty array.
TEST_F(Entities, TagsHoldingANumberAreStoredAsSentAndListedEmpty) {
    auto sent = record("r1", world);
    sent["tags"] = {"a", 1};
    put("ada", sent);
    EXPECT_EQ(scalar("SELECT tags FROM entities"), R"(["a",1])");
    EXPECT_EQ(listed(world)[0]["tags"], nlohmann::json::array());
}

// Opens depth brackets, then closes them: nested(2) is [[]].
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

struct StoredJsonCase {
    const char* name;
    std::string stored;
    std::string data;  // compact JSON the listing shows for data
    std::string list;  // compact JSON the listing shows for tags and imagePaths
};

void PrintTo(const StoredJsonCase& c, std::ostream* out) { *out << c.name; }

class StoredJson : public Entities, public ::testing::WithParamInterface<StoredJsonCase> {};

TEST_P(StoredJson, ReadsAsJsonOrFallsBack) {
    const StoredJsonCase& c = GetParam();
    put("ada", record("r1", world));
    std::string quoted;
    // Single quotes are doubled to fit inside the SQL string literal.
    for (char ch : c.stored) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    // The same text goes into all three JSON columns, so each case checks the data reading and the
    // list reading at once.
    sql("UPDATE entities SET data = '" + quoted + "', tags = '" + quoted + "', image_paths = '" + quoted + "'");
    const auto list = listed(world);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(dump_compact(list[0]["data"]), c.data);
    EXPECT_EQ(dump_compact(list[0]["tags"]), c.list);
    EXPECT_EQ(dump_compact(list[0]["imagePaths"]), c.list);
}

// data accepts any JSON value with blanks around it, including a bare string, nested up to 128
// levels. Trailing text, non-JSON, empty text or 129 levels give null. tags and imagePaths accept
// only arrays of strings and otherwise fall back to an empty array.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredJson,
    ::testing::Values(StoredJsonCase{"object_sorted", R"({"b":1,"a":2})", R"({"a":2,"b":1})", "[]"},
                      StoredJsonCase{"string_list", R"(["x","y"])", R"(["x","y"])", R"(["x","y"])"},
                      StoredJsonCase{"blanks_around", " \n[\"x\"]\t ", R"(["x"])", R"(["x"])"},
                      StoredJsonCase{"text_after", R"(["x"] y)", "null", "[]"},
                      StoredJsonCase{"not_json", "not json", "null", "[]"},
                      StoredJsonCase{"null_text", "null", "null", "[]"},
                      StoredJsonCase{"string", R"("x")", R"("x")", "[]"},
                      StoredJsonCase{"mixed_list", R"(["x",null])", R"(["x",null])", "[]"},
                      StoredJsonCase{"empty_text", "", "null", "[]"},
                      StoredJsonCase{"depth_128", nested(128), nested(128), "[]"},
                      StoredJsonCase{"depth_129", nested(129), "null", "[]"},
                      StoredJsonCase{"depth_100000", nested(100000), "null", "[]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text with bytes that are not valid UTF-8, written by raw SQL, is listed with U+FFFD replacement
// characters. This holds in a plain column and inside a JSON list, and the listing stays valid
// JSON.
TEST_F(Entities, InvalidUtf8FromAnotherWriterIsReplaced) {
    put("ada", record("r1", world));
    sql("UPDATE entities SET name = CAST(X'41FF42' AS TEXT), tags = CAST(X'5B2241FF225D' AS TEXT)");
    const auto list = listed(world);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "A\xEF\xBF\xBD" "B");
    EXPECT_EQ(list[0]["tags"], nlohmann::json({"A\xEF\xBF\xBD"}));
    EXPECT_TRUE(nlohmann::json::accept(*db->get_entities("ada", world)));
}

// Here the replacement happens when the record is stored.
TEST_F(Entities, InvalidUtf8SentIsStoredWithReplacement) {
    auto sent = record("r1", world);
    sent["data"] = {{"k", std::string("v\xFF")}};
    put("ada", sent);
    EXPECT_EQ(listed(world)[0]["data"]["k"], "v\xEF\xBF\xBD");
}

struct ColumnCase {
    const char* name;
    const char* update;
    const char* error;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.name; }

class ForeignColumn : public Entities, public ::testing::WithParamInterface<ColumnCase> {};

// Only r1 is broken, yet the listing fails instead of skipping it. The error names the column's
// type, index and name.
TEST_P(ForeignColumn, FailsTheWholeListingNamingTheFirstBadColumn) {
    put("ada", record("r0", world));
    put("ada", record("r1", world));
    sql(std::string("UPDATE entities SET ") + GetParam().update + " WHERE id = 'r1'");
    auto list = db->get_entities("ada", world);
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), GetParam().error);
}

// The error names the first bad column in reading order: the JSON columns are read before body,
// and data before tags. So with body and image_paths both NULL, image_paths at index 8 is the one
// reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignColumn,
    ::testing::Values(ColumnCase{"null_body", "body = NULL", "Invalid column type Null at index: 6, name: body"},
                      ColumnCase{"blob_name", "name = X'00'", "Invalid column type Blob at index: 4, name: name"},
                      ColumnCase{"blob_id", "id = X'01'", "Invalid column type Blob at index: 0, name: id"},
                      ColumnCase{"json_columns_are_read_first", "body = NULL, image_paths = NULL",
                                 "Invalid column type Null at index: 8, name: image_paths"},
                      ColumnCase{"data_before_tags", "tags = X'01', data = X'02'",
                                 "Invalid column type Blob at index: 5, name: data"}),
    [](const auto& info) { return std::string(info.param.name); });

// Inserting c, a, b, renaming a, then deleting and re-adding c lists a, b, c. An update keeps a
// record's place, and a re-inserted record goes last.
TEST_F(Entities, ListingKeepsFirstInsertionOrder) {
    for (const char* id : {"c", "a", "b"}) put("ada", record(id, world));
    put("ada", record("a", world, "Renamed"));
    ASSERT_TRUE(db->delete_entity("ada", "c").ok());
    put("ada", record("c", world));
    std::vector<std::string> ids;
    for (const auto& entity : listed(world)) ids.push_back(entity["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Entities, DeletingRemovesTheRecordAndItsLinks) {
    for (const char* id : {"a", "b", "c"}) put("ada", record(id, world));
    ASSERT_TRUE(db->set_links("ada", "a", targets({"b", "c"})).ok());
    ASSERT_TRUE(db->set_links("ada", "b", targets({"a", "c"})).ok());
    ASSERT_TRUE(db->set_links("ada", "c", targets({"b"})).ok());

    // Removing b drops its own links and the link from c to it, leaving only a to c.
    ASSERT_TRUE(db->delete_entity("ada", "b").ok());
    EXPECT_EQ(listed(world).size(), 2u);
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a","targetId":"c"}])");
}

// Deleting an id that has no record succeeds and still removes links that target it; the self-link
// of a stays.
TEST_F(Entities, DeletingAnUnknownIdRemovesLinksToIt) {
    put("ada", record("a", world));
    ASSERT_TRUE(db->set_links("ada", "a", targets({"ghost", "a"})).ok());
    ASSERT_TRUE(db->delete_entity("ada", "ghost").ok());
    EXPECT_EQ(links_of("ada"), R"([{"sourceId":"a","targetId":"a"}])");
    EXPECT_EQ(listed(world).size(), 1u);
}

}  // namespace
}  // namespace qv::store

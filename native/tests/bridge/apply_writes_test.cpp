// apply_writes: a list of upsert_entity and set_links calls applied in one
// transaction, each element read and checked as its single command would be.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "common/json_text.hpp"
#include "store/database.hpp"

namespace qv::bridge::testing {
namespace {

using nlohmann::json;

// Builds a full entity object as the commands take it, with an empty userId and fixed timestamps;
// its data is the single object {"age":"30"}, whose exact text the nesting test later swaps out.
json record(const std::string& id, const std::string& universe_id, const std::string& name = "Ada") {
    return {{"id", id},           {"universeId", universe_id}, {"userId", ""},         {"type", "character"},
            {"name", name},       {"data", {{"age", "30"}}},   {"body", ""},           {"tags", json::array()},
            {"imagePaths", json::array()}, {"createdAt", "2024-01-01T00:00:00.000Z"}, {"updatedAt", "2024-01-01T00:00:00.000Z"}};
}

// Wraps an entity as a list element; the same object without "command" is what upsert_entity takes
// on its own.
json upsert(const json& entity) { return {{"command", "upsert_entity"}, {"entity", entity}}; }

// Builds a set_links element whose targets all get relationship "ally"; an empty target list
// clears the source's links, as a1 shows in AppliesTheListInOrder.
json links(const std::string& source, std::initializer_list<const char*> targets) {
    json list = json::array();
    for (const char* target : targets) list.push_back({{"targetId", target}, {"relationshipType", "ally"}});
    return {{"command", "set_links"}, {"sourceId", source}, {"targets", list}};
}

// Wraps an already built array under "writes", giving the whole argument text of apply_writes.
std::string writes(const json& list) { return json{{"writes", list}}.dump(); }
// A braced list is always a list here, even of one element.
std::string writes(std::initializer_list<json> list) {
    json array = json::array();
    for (const json& element : list) array.push_back(element);
    return writes(array);
}

// The single command's own argument object: the element without "command".
std::string single_body(json element) {
    // The element is taken by value, so erasing here leaves the caller's element, command
    // included, for the list call.
    element.erase("command");
    return element.dump();
}

// Fixture in which bob owns universe bob_world with record b1, and ada, still signed in when each
// test starts, owns world with records a1 ("First") and a2 ("Ada"), a1 linked to a2 and a2 linked
// to a1 and "ghost".
class ApplyWritesTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        sign_in_as("bob", "bob@example.com");
        bob_world = universe_of(call("create_universe", R"({"name":"Bob"})"));
        ASSERT_EQ(call("upsert_entity", json{{"entity", record("b1", bob_world, "Bob's")}}.dump()), answered("null"));
        sign_in_as("ada", "ada@example.com");
        world = universe_of(call("create_universe", R"({"name":"Arda"})"));
        // The link from a2 to "ghost", an id no record has, is accepted: a missing target is not
        // refused, while a missing source or a target of another account is, as
        // AnyRefusalLeavesNothingOfTheList shows.
        ASSERT_EQ(call("apply_writes", writes({upsert(record("a1", world, "First")), upsert(record("a2", world)),
                                               links("a1", {"a2"}), links("a2", {"a1", "ghost"})})),
                  answered("null"));
    }

    // Reads the new universe's id from create_universe's answer; on a refusal it records a failure
    // and returns an empty string instead of parsing the refusal text.
    static std::string universe_of(const Answer& answer) {
        EXPECT_TRUE(answer.ok) << answer.json;
        return answer.ok ? json::parse(answer.json).at("id").get<std::string>() : std::string();
    }

    // Every record and link of both accounts, straight from the file.
    std::string everything() {
        std::string rows;
        sqlite3* db = state_->db->raw_for_test();
        sqlite3_stmt* stmt = nullptr;
        // Each row is one text column so both tables can be joined by UNION ALL and sorted
        // together: records as "id,universe,name,data" and links as "source>target,type", with a
        // missing type read as empty. ORDER BY 1 sorts by that text, so the snapshot depends only
        // on what is stored.
        sqlite3_prepare_v2(db,
                           "SELECT id || ',' || universe_id || ',' || name || ',' || data FROM entities UNION ALL "
                           "SELECT source_id || '>' || target_id || ',' || coalesce(relationship_type, '') "
                           "FROM links ORDER BY 1",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) rows += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + std::string(";");
        sqlite3_finalize(stmt);
        return rows;
    }

    // Set by SetUp: world is ada's universe, bob_world is bob's.
    std::string world, bob_world;
};

// Trace: a3 is made and linked to a1 and a2; a1 is renamed and its links cleared, dropping a1>a2;
// a2's links become only a3, dropping a2>a1 and a2>ghost; the second upsert of a3 renames it but
// leaves its links.
TEST_F(ApplyWritesTest, AppliesTheListInOrder) {
    // A record made early in the list may be linked and changed later in it;
    // the last write of a record wins.
    EXPECT_EQ(call("apply_writes", writes({upsert(record("a3", world, "Third")), links("a3", {"a1", "a2"}),
                                           upsert(record("a1", world, "Renamed")), links("a1", {}),
                                           links("a2", {"a3"}), upsert(record("a3", world, "Third again"))})),
              answered("null"));
    const Answer listed = call("get_entities", json{{"universeId", world}}.dump());
    ASSERT_TRUE(listed.ok) << listed.json;
    std::vector<std::string> names;
    for (const json& entity : json::parse(listed.json)) names.push_back(entity.at("name"));
    // a1 keeps its place in the listing though renamed, and a2 keeps the name "Ada" given in
    // SetUp.
    EXPECT_EQ(names, (std::vector<std::string>{"Renamed", "Ada", "Third again"}));
    EXPECT_EQ(call("get_links"), answered(R"([{"relationshipType":"ally","sourceId":"a3","targetId":"a1"},)"
                                          R"({"relationshipType":"ally","sourceId":"a3","targetId":"a2"},)"
                                          R"({"relationshipType":"ally","sourceId":"a2","targetId":"a3"}])"));
}

TEST_F(ApplyWritesTest, AnEmptyListAnswersNullAndChangesNothing) {
    const std::string before = everything();
    // An empty list is not refused; it answers null just as a list that wrote something does.
    EXPECT_EQ(call("apply_writes", R"({"writes":[]})"), answered("null"));
    EXPECT_EQ(everything(), before);
}

// One refused list: name labels a failed expectation, list is the writes array and text the
// refusal text expected for it.
struct ListCase {
    const char* name;
    json list;
    std::string text;
};

// Each case places writes that would succeed before the refused element, and the snapshot must be
// unchanged afterwards, so the earlier writes are undone along with the refusal.
TEST_F(ApplyWritesTest, AnyRefusalLeavesNothingOfTheList) {
    const std::string not_permitted(store::NOT_PERMITTED);
    // Each list starts with writes that would succeed alone.
    const json good_start = {upsert(record("a1", world, "Changed")), links("a1", {}), upsert(record("new", world))};
    // Copies good_start and appends the case's elements, so these cases begin with a1 renamed,
    // a1's links cleared and record "new" made.
    auto after_good = [&](std::initializer_list<json> rest) {
        json list = good_start;
        for (const json& element : rest) list.push_back(element);
        return list;
    };
    // Store refusals all give NOT_PERMITTED: another account's record, universe or source, a
    // source no record has, or a target bob owns. Argument refusals name the element's own command
    // for a bad key of upsert_entity or set_links, but name apply_writes for a missing, unknown or
    // non-text command, a nested apply_writes included. The third-element case builds its own
    // list, so a good element follows the bad one.
    const std::vector<ListCase> cases = {
        {"another account's record", after_good({upsert(record("b1", world, "Stolen")), links("a2", {})}),
         not_permitted},
        {"another account's universe", after_good({upsert(record("n2", bob_world))}), not_permitted},
        {"links of another account's record", after_good({links("b1", {})}), not_permitted},
        {"links of no record", after_good({links("ghost", {"a1"})}), not_permitted},
        {"a link to another account's record", after_good({links("a2", {"a1", "b1"})}), not_permitted},
        {"a wrong type in the third element",
         {upsert(record("n3", world)), links("a1", {}), {{"command", "set_links"}, {"sourceId", 5}, {"targets", json::array()}},
          links("a2", {})},
         "invalid args `sourceId` for command `set_links`: invalid type: integer `5`, expected a string"},
        {"a missing key", after_good({{{"command", "upsert_entity"}, {"Entity", record("n4", world)}}}),
         "invalid args `entity` for command `upsert_entity`: command upsert_entity missing required key entity"},
        {"targets that are no list", after_good({{{"command", "set_links"}, {"sourceId", "a1"}, {"targets", json::object()}}}),
         "invalid args `targets` for command `set_links`: invalid type: map, expected a sequence"},
        {"another command", after_good({{{"command", "delete_entity"}, {"id", "a2"}}}),
         "invalid args `command` for command `apply_writes`: unknown variant `delete_entity`, expected "
         "`upsert_entity` or `set_links`"},
        {"the list itself", after_good({{{"command", "apply_writes"}, {"writes", json::array()}}}),
         "invalid args `command` for command `apply_writes`: unknown variant `apply_writes`, expected "
         "`upsert_entity` or `set_links`"},
        {"no command", after_good({{{"entity", record("n5", world)}}}),
         "invalid args `command` for command `apply_writes`: command apply_writes missing required key command"},
        {"an element that is no object", after_good({json::array({"upsert_entity"})}),
         "invalid args `command` for command `apply_writes`: command apply_writes missing required key command"},
        {"a command that is no text", after_good({{{"command", 1}}}),
         "invalid args `command` for command `apply_writes`: invalid type: integer `1`, expected a string"},
    };
    const std::string before = everything();
    // The same snapshot serves every case, so each refused list must leave exactly the state SetUp
    // made.
    for (const ListCase& c : cases) {
        EXPECT_EQ(call("apply_writes", writes(c.list)), refused(c.text)) << c.name;
        EXPECT_EQ(everything(), before) << c.name;
    }
    // The same good start alone goes through.
    EXPECT_EQ(call("apply_writes", writes(good_start)), answered("null"));
    // The good start alone changes rows, so the equal snapshots above show undone writes, not
    // writes that never happened.
    EXPECT_NE(everything(), before);
}

// The store writes a list while it is still being read; what the store
// refuses early still waits for the rest of the list, whose own refusal comes
// first, as for any command whose arguments cannot be taken.
TEST_F(ApplyWritesTest, TheArgumentsAreRefusedBeforeAnythingTheStoreRefused) {
    const std::string before = everything();
    // b1 belongs to bob, so this element alone is refused with NOT_PERMITTED, as the last call of
    // this test shows.
    const json refused_by_store = upsert(record("b1", world, "Stolen"));
    const json malformed = {{"command", "set_links"}, {"targets", json::array()}};
    // Although the store's refusal belongs to the first element, the answer is the missing
    // sourceId of the third.
    EXPECT_EQ(call("apply_writes", writes({refused_by_store, links("a1", {}), malformed})),
              refused("invalid args `sourceId` for command `set_links`: command set_links missing required key "
                      "sourceId"));
    // The comma after the closing brace makes the text invalid JSON; the expected text is what
    // parse_json gives for it with 130, the level count the list refusal in the nesting test
    // names.
    const std::string cut_short = writes({refused_by_store, links("a1", {})}) + ",";
    EXPECT_EQ(call("apply_writes", cut_short),
              refused("invalid args `writes` for command `apply_writes`: " + parse_json(cut_short, 130).error()));
    // Which of two lists counts is the whole tree's to tell: the last.
    const std::string twice = R"({"writes":[)" + refused_by_store.dump() + R"(],"writes":[]})";
    EXPECT_EQ(call("apply_writes", twice), answered("null"));
    EXPECT_EQ(everything(), before);
    // The same two elements without the malformed third are refused by the store, so the earlier
    // answer put the argument refusal first.
    EXPECT_EQ(call("apply_writes", writes({refused_by_store, links("a1", {})})), refused(std::string(store::NOT_PERMITTED)));
    EXPECT_EQ(everything(), before);
}

// Whatever a single upsert_entity or set_links answers for its arguments, the
// same arguments in a list answer too, word for word.
TEST_F(ApplyWritesTest, ElementsAreRefusedWithTheSingleCommandsTexts) {
    // Thirteen elements, each checked below to be refused alone: a missing, null or non-object
    // entity; b1 in bob's universe or in ada's; a universe that does not exist; set_links with a
    // missing or non-text sourceId, missing, non-list or null targets, bob's record as source, or
    // a target bob owns.
    const std::vector<json> elements = {
        {{"command", "upsert_entity"}},
        {{"command", "upsert_entity"}, {"entity", nullptr}},
        {{"command", "upsert_entity"}, {"entity", json::array()}},
        {{"command", "upsert_entity"}, {"entity", record("b1", bob_world)}},
        {{"command", "upsert_entity"}, {"entity", record("b1", world)}},
        {{"command", "upsert_entity"}, {"entity", record("n", "no-such-universe")}},
        {{"command", "set_links"}, {"targets", json::array()}},
        {{"command", "set_links"}, {"sourceId", json::array()}, {"targets", json::array()}},
        {{"command", "set_links"}, {"sourceId", "a1"}},
        {{"command", "set_links"}, {"sourceId", "a1"}, {"targets", "a2"}},
        {{"command", "set_links"}, {"sourceId", "a1"}, {"targets", nullptr}},
        {{"command", "set_links"}, {"sourceId", "b1"}, {"targets", json::array()}},
        {{"command", "set_links"}, {"sourceId", "a1"}, {"targets", {{{"targetId", "b1"}}}}},
    };
    const std::string before = everything();
    for (const json& element : elements) {
        const std::string command = element.at("command");
        // The single call gets the element minus "command", so both calls read the same arguments.
        const Answer single = call(command, single_body(element));
        EXPECT_FALSE(single.ok) << element;
        // The upsert of a2 before the element must be undone too, and the list's answer must equal
        // the single call's in both the ok flag and the text.
        EXPECT_EQ(call("apply_writes", writes({upsert(record("a2", world, "Changed")), element})), single) << element;
        EXPECT_EQ(everything(), before) << element;
    }
}

TEST_F(ApplyWritesTest, NeedsASignedInUserAfterTheArgumentsAreTaken) {
    const std::string before = everything();
    {
        // Clears the session while holding its lock; the block ends the holder's scope before the
        // calls below.
        auto session = state_->current_user.lock();
        ASSERT_TRUE(session.ok());
        (*session)->reset();
    }
    EXPECT_EQ(call("apply_writes", writes({upsert(record("a1", world, "Changed"))})),
              refused("Oturum açmanız gerekiyor"));
    // Even an empty list, which writes nothing, is refused with the same text when no user is
    // signed in.
    EXPECT_EQ(call("apply_writes", R"({"writes":[]})"), refused("Oturum açmanız gerekiyor"));
    // A malformed element is refused as such before the session is looked at.
    EXPECT_EQ(call("apply_writes", writes({{{"command", "set_links"}}})),
              refused("invalid args `sourceId` for command `set_links`: command set_links missing required key "
                      "sourceId"));
    EXPECT_EQ(everything(), before);
}

// Builds depth levels: depth - 1 lists around one empty object, so depth 3 gives "[[{}]]".
std::string nested_data(int depth) {
    return std::string(depth - 1, '[') + "{}" + std::string(depth - 1, ']');
}

// A record's data may nest as deep in a list as through upsert_entity: 126
// levels, the data object or list itself counted.
TEST_F(ApplyWritesTest, DataNestsAsDeepAsThroughASingleUpsert) {
    const auto entity_text = [&](const std::string& id, int depth) {
        std::string text = record(id, world).dump();
        // Replaces the 12-character text {"age":"30"} in the dumped record by the nested text, so
        // the nesting is sent exactly as built.
        text.replace(text.find("{\"age\":\"30\"}"), 12, nested_data(depth));
        return text;
    };
    const auto single = [&](const std::string& id, int depth) {
        return call("upsert_entity", "{\"entity\":" + entity_text(id, depth) + "}");
    };
    const auto listed = [&](const std::string& id, int depth) {
        return call("apply_writes", "{\"writes\":[{\"command\":\"upsert_entity\",\"entity\":" + entity_text(id, depth) + "}]}");
    };
    // Levels counted: the single call adds the argument object and the entity object, so 126 gives
    // 128 and 127 gives 129, over its 128; the list adds the writes array and element object too,
    // so 126 gives 130 and 127 gives 131, over its 130.
    EXPECT_EQ(single("deep-1", 126), answered("null"));
    EXPECT_EQ(listed("deep-2", 126), answered("null"));
    EXPECT_EQ(single("deep-3", 127),
              refused("invalid args `entity` for command `upsert_entity`: invalid JSON: nested deeper than 128 levels"));
    EXPECT_EQ(listed("deep-4", 127),
              refused("invalid args `writes` for command `apply_writes`: invalid JSON: nested deeper than 130 levels"));
    // Both stored records come back with their data as sent.
    const Answer entities = call("get_entities", json{{"universeId", world}}.dump());
    ASSERT_TRUE(entities.ok) << entities.json;
    int deep = 0;
    for (const json& entity : json::parse(entities.json, nullptr, true, false)) {
        if (!entity.at("id").get<std::string>().starts_with("deep-")) continue;
        // Each stored deep record's data dumps back to the same 126-level text that was sent.
        EXPECT_EQ(entity.at("data").dump(), nested_data(126));
        ++deep;
    }
    // Only deep-1 and deep-2 are stored; the two refused calls left no record.
    EXPECT_EQ(deep, 2);
}

}  // namespace
}  // namespace qv::bridge::testing

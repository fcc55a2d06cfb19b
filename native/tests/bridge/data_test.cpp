// The data commands: the signed-in gate in front of every record command, the
// user's id reaching the store, and the image cache folder.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/args.hpp"
#include "bridge_fixture.hpp"
#include "store/database.hpp"

namespace qv::bridge::testing {
namespace {

using DataTest = BridgeTest;

// One gated command: its name and an argument text it accepts.
struct GatedCall {
    std::string name;
    std::string body;
};

// Valid arguments for every command behind the gate.
const std::vector<GatedCall> GATED = {
    {"get_universes", "{}"},
    {"create_universe", R"({"name":"Arda"})"},
    {"get_entities", R"({"universeId":"u"})"},
    {"upsert_entity", R"({"entity":{"id":"e","universeId":"u","type":"character","name":"N"}})"},
    {"delete_entity", R"({"id":"e"})"},
    {"get_links", "{}"},
    {"set_links", R"({"sourceId":"e","targets":[{"targetId":"f"}]})"},
    {"apply_writes", R"({"writes":[{"command":"set_links","sourceId":"e","targets":[]}]})"},
};

// userId is sent as "ignored"; which records a call may touch follows the signed-in user, as the
// intruder part of SignedInUserWorksOnOwnRecordsOnly shows.
std::string entity(const std::string& id, const std::string& universe_id, const std::string& name) {
    return nlohmann::json{{"entity",
                           {{"id", id},
                            {"universeId", universe_id},
                            {"userId", "ignored"},
                            {"type", "character"},
                            {"name", name},
                            {"createdAt", "2024-01-01T00:00:00.000Z"},
                            {"updatedAt", "2024-01-01T00:00:00.000Z"}}}}
        .dump();
}

// Unlike universe_of in the apply_writes test, it parses even a refusal, so at("id") throws on a
// refused create.
std::string universe_id_of(const Answer& answer) {
    EXPECT_TRUE(answer.ok) << answer.json;
    return nlohmann::json::parse(answer.json).at("id").get<std::string>();
}

TEST_F(DataTest, EveryRecordCommandNeedsASignedInUser) {
    // The ids "u", "e" and "f" name nothing; the bodies only have to be well formed, since every
    // one of them gets the sign-in refusal instead of a store answer.
    for (const GatedCall& c : GATED) {
        EXPECT_EQ(call(c.name, c.body), refused("Oturum açmanız gerekiyor")) << c.name;
    }
    // Nothing was written while signed out.
    sign_in_as("u-1", "u1@example.com");
    EXPECT_EQ(call("get_universes"), answered("[]"));
    EXPECT_EQ(call("get_links"), answered("[]"));
}

TEST_F(DataTest, ArgumentsAreTakenBeforeTheGate) {
    // No one is signed in, yet the argument refusal comes rather than the sign-in text.
    EXPECT_EQ(call("create_universe", "{}"),
              refused("invalid args `name` for command `create_universe`: command create_universe missing required key "
                      "name"));
    EXPECT_EQ(call("set_links", R"({"sourceId":"e","targets":null})"),
              refused("invalid args `targets` for command `set_links`: invalid type: null, expected a sequence"));
}

TEST_F(DataTest, PoisonedSessionLockRefusesEveryRecordCommand) {
    state_->current_user.poison_for_test();
    for (const GatedCall& c : GATED) {
        EXPECT_EQ(call(c.name, c.body), refused(std::string(LOCK_POISONED))) << c.name;
    }
    // The image cache folder needs no session.
    EXPECT_TRUE(call("get_cache_dir").ok);
}

TEST_F(DataTest, SignedInUserWorksOnOwnRecordsOnly) {
    sign_in_as("owner", "owner@example.com");
    const Answer created = call("create_universe", R"({"name":"Arda"})");
    const std::string universe = universe_id_of(created);
    const Answer universes = call("get_universes");
    ASSERT_TRUE(universes.ok) << universes.json;
    // The new universe is the first one listed.
    EXPECT_EQ(nlohmann::json::parse(universes.json).at(0).at("id"), universe);

    EXPECT_EQ(call("upsert_entity", entity("e-1", universe, "Fëanor")), answered("null"));
    EXPECT_EQ(call("upsert_entity", entity("e-2", universe, "Fingolfin")), answered("null"));
    EXPECT_EQ(call("set_links", R"({"sourceId":"e-1","targets":[{"targetId":"e-2","relationshipType":"ally"}]})"),
              answered("null"));
    const Answer listed = call("get_entities", nlohmann::json{{"universeId", universe}}.dump());
    ASSERT_TRUE(listed.ok) << listed.json;
    EXPECT_EQ(nlohmann::json::parse(listed.json).size(), 2u);
    EXPECT_EQ(call("get_links"), answered(R"([{"relationshipType":"ally","sourceId":"e-1","targetId":"e-2"}])"));

    // Extra keys change nothing.
    EXPECT_EQ(call("get_entities", nlohmann::json{{"universeId", universe}, {"userId", "someone"}}.dump()), listed);

    // Another account sees none of it and cannot touch it.
    sign_in_as("intruder", "intruder@example.com");
    // Every touch of the owner's records by the intruder gets the same NOT_PERMITTED refusal,
    // while the listings come back empty rather than refused.
    const Answer not_permitted = refused(std::string(store::NOT_PERMITTED));
    EXPECT_EQ(call("get_universes"), answered("[]"));
    EXPECT_EQ(call("get_links"), answered("[]"));
    EXPECT_EQ(call("get_entities", nlohmann::json{{"universeId", universe}}.dump()), not_permitted);
    EXPECT_EQ(call("upsert_entity", entity("e-1", universe, "Stolen")), not_permitted);
    EXPECT_EQ(call("delete_entity", R"({"id":"e-1"})"), not_permitted);
    EXPECT_EQ(call("set_links", R"({"sourceId":"e-1","targets":[]})"), not_permitted);

    // The owner finds everything as it was, then deletes a record.
    sign_in_as("owner", "owner@example.com");
    EXPECT_EQ(call("get_entities", nlohmann::json{{"universeId", universe}}.dump()), listed);
    EXPECT_EQ(call("delete_entity", R"({"id":"e-2"})"), answered("null"));
    // Deleting e-2 also removed the link from e-1 to it.
    EXPECT_EQ(call("get_links"), answered("[]"));
}

TEST_F(DataTest, StoreFailuresPassThroughUnchanged) {
    sign_in_as("owner", "owner@example.com");
    // With the database poisoned, every gated command, reads included, answers the same
    // LOCK_POISONED text as a poisoned session lock.
    state_->db->poison_for_test();
    for (const GatedCall& c : GATED) {
        EXPECT_EQ(call(c.name, c.body), refused(std::string(LOCK_POISONED))) << c.name;
    }
}

TEST_F(DataTest, CacheDirIsMadeAndAnswered) {
    const std::filesystem::path folder = dir_ / "image-cache";
    // The answer is the folder's path as JSON text, the same on the first call, which makes the
    // folder, and on a repeat.
    const Answer expected = answered(text_json(folder.string()));
    EXPECT_EQ(call("get_cache_dir"), expected);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(call("get_cache_dir"), expected);
}

TEST_F(DataTest, CacheDirIsAnsweredEvenWhenAFileStandsInTheWay) {
    const std::filesystem::path folder = dir_ / "image-cache";
    // A plain file stands where the folder would go; the path is answered anyway and the file is
    // left as it is.
    std::ofstream(folder) << "not a folder";
    EXPECT_EQ(call("get_cache_dir"), answered(text_json(folder.string())));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder));
}

TEST_F(DataTest, CacheDirPathThatIsNotUtf8IsAnsweredWithReplacements) {
    // The byte \xff is not valid UTF-8; the answer carries the replacement character's bytes EF BF
    // BD in its place, while the folder is made under the raw name.
    state_->data_dir = dir_ / "d\xff";
    Answer answer = call("get_cache_dir");
    EXPECT_EQ(answer, answered(text_json((dir_ / "d\xef\xbf\xbd" / "image-cache").string())));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "d\xff" / "image-cache"));
}

}  // namespace
}  // namespace qv::bridge::testing

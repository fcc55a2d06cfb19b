// The session commands over a real store. Every register or login costs a
// bcrypt hash (about a quarter second), so the cases share their accounts.
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/commands/user_json.hpp"
#include "bridge_fixture.hpp"
#include "store/database.hpp"

namespace qv::bridge::testing {
namespace {

using SessionTest = BridgeTest;

// nlohmann builds the body, so quotes and other special characters in the inputs are escaped.
std::string credentials(const std::string& email, const std::string& password) {
    return nlohmann::json{{"email", email}, {"password", password}}.dump();
}

// The answer must be {"id":...,"email":...} with id first.
std::string id_of(const Answer& answer, const std::string& email) {
    // Checks that the answer starts with the id prefix and ends with the email suffix, then
    // returns what lies between them. For example, an id of "abc" with its email returns "abc".
    EXPECT_TRUE(answer.ok) << answer.json;
    const std::string prefix = "{\"id\":\"";
    const std::string suffix = "\",\"email\":\"" + email + "\"}";
    EXPECT_EQ(answer.json.rfind(prefix, 0), 0u) << answer.json;
    EXPECT_TRUE(answer.json.ends_with(suffix)) << answer.json;
    // An answer shorter than prefix plus suffix would make the substr length negative, so it gives
    // an empty id instead.
    if (answer.json.size() < prefix.size() + suffix.size()) return {};
    return answer.json.substr(prefix.size(), answer.json.size() - prefix.size() - suffix.size());
}

TEST_F(SessionTest, SignInReplaceFailAndSignOut) {
    // Before any register or login the session is null.
    EXPECT_EQ(call("get_session"), answered("null"));

    const Answer ada = call("register", credentials("ada@example.com", "pw-ada"));
    const std::string ada_id = id_of(ada, "ada@example.com");
    EXPECT_EQ(ada_id.size(), 36u);
    EXPECT_EQ(call("get_session"), ada);  // registering signs in

    // A failed login keeps whoever is signed in.
    EXPECT_EQ(call("login", credentials("ada@example.com", "wrong")), refused(std::string(store::WRONG_CREDENTIALS)));
    EXPECT_EQ(call("get_session"), ada);

    // A second account replaces the first; logging the first back in replaces again.
    const Answer bob = call("register", credentials("bob@example.com", "pw-bob"));
    EXPECT_NE(id_of(bob, "bob@example.com"), ada_id);
    EXPECT_EQ(call("get_session"), bob);
    EXPECT_EQ(call("login", credentials("ada@example.com", "pw-ada")), ada);
    EXPECT_EQ(call("get_session"), ada);

    // Logging out twice answers null both times, and afterwards a command that needs a session is
    // refused.
    EXPECT_EQ(call("logout"), answered("null"));
    EXPECT_EQ(call("get_session"), answered("null"));
    EXPECT_EQ(call("logout"), answered("null"));
    EXPECT_EQ(call("get_universes"), refused("Oturum açmanız gerekiyor"));
}

TEST_F(SessionTest, PoisonedSessionLockStillCreatesTheAccountThenRefuses) {
    // Only the session lock is poisoned; the store still works.
    state_->current_user.poison_for_test();
    const Answer poisoned = refused(std::string(LOCK_POISONED));
    EXPECT_EQ(call("register", credentials("cem@example.com", "pw")), poisoned);
    // The store did its part before the session lock was taken.
    EXPECT_EQ(call("register", credentials("cem@example.com", "pw")), refused(std::string(store::EMAIL_TAKEN)));
    // A wrong password is refused by the store before the session lock is reached, so the store's
    // error comes back rather than the poisoned one.
    EXPECT_EQ(call("login", credentials("cem@example.com", "nope")), refused(std::string(store::WRONG_CREDENTIALS)));
    // Each of these commands touches the session lock, so each gets the poisoned refusal.
    for (const char* name : {"get_session", "logout", "get_universes", "get_links"}) {
        EXPECT_EQ(call(name), poisoned) << name;
    }
}

TEST_F(SessionTest, PoisonedStoreRefusesAndKeepsTheSession) {
    sign_in_as("u-1", "u1@example.com");
    // With the store poisoned, login fails before touching the session, so the session set up
    // earlier survives.
    state_->db->poison_for_test();
    EXPECT_EQ(call("login", credentials("u1@example.com", "pw")), refused(std::string(LOCK_POISONED)));
    EXPECT_EQ(call("get_session"), answered(R"({"id":"u-1","email":"u1@example.com"})"));
}

TEST(UserJson, WritesIdFirstAndEscapes) {
    // The quote in the id is escaped, while the multi-byte UTF-8 in the email passes through
    // unchanged.
    EXPECT_EQ(commands::user_json({"i\"d", "e\xc3\xa7@x"}), "{\"id\":\"i\\\"d\",\"email\":\"e\xc3\xa7@x\"}");
}

// Key order does not matter and extra keys are ignored. When both fields are missing, the missing
// id is reported, and a wrong type names what it found.
TEST(UserJson, ReadsTheStoreAnswerOrNamesTheFault) {
    struct Case {
        std::string json;
        std::string error;  // empty: read
    };
    const std::vector<Case> cases = {
        {R"({"email":"e","id":"i"})", ""},
        {R"({"email":"e","id":"i","extra":1})", ""},
        {R"({"email":"e"})", "missing field `id`"},
        {R"({"id":"i"})", "missing field `email`"},
        {R"({})", "missing field `id`"},
        {R"({"email":"e","id":5})", "invalid type: integer `5`, expected a string"},
        {R"({"email":null,"id":"i"})", "invalid type: null, expected a string"},
        {R"(["e","i"])", "invalid type: sequence, expected struct User"},
        {R"("user")", "invalid type: string \"user\", expected struct User"},
        {R"(null)", "invalid type: null, expected struct User"},
    };
    for (const Case& c : cases) {
        auto user = commands::read_user(nlohmann::json::parse(c.json));
        if (c.error.empty()) {
            ASSERT_TRUE(user.ok()) << c.json << ": " << user.error();
            EXPECT_EQ(user->id, "i");
            EXPECT_EQ(user->email, "e");
        } else {
            ASSERT_FALSE(user.ok()) << c.json;
            EXPECT_EQ(user.error(), c.error) << c.json;
        }
    }
}

}  // namespace
}  // namespace qv::bridge::testing

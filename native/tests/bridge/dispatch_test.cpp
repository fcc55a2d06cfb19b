// Name matching, argument taking and the exact refusal texts.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/args.hpp"
#include "bridge_fixture.hpp"

namespace qv::bridge::testing {
namespace {

// The fifteen command names the dispatcher handles. The handling test and the missing-state test
// both loop over this list, so a new command belongs here too.
const std::vector<std::string> COMMANDS = {
    "login",        "register",      "logout",        "get_session",   "get_universes",
    "create_universe", "get_entities", "upsert_entity", "delete_entity", "get_links",
    "set_links",    "get_cache_dir", "compress_image", "export_json", "apply_writes",
};

using DispatchTest = BridgeTest;

// send reports whether the dispatcher claimed the name and how many replies its callback got. A
// handled call must produce exactly one reply, whether that reply is an answer or a refusal.
TEST_F(DispatchTest, EveryCommandIsHandledAndAnsweredOnce) {
    for (const std::string& name : COMMANDS) {
        // "[]" carries no keys: commands with arguments refuse, the others answer.
        Outcome outcome = send(name, "[]");
        EXPECT_TRUE(outcome.handled) << name;
        EXPECT_EQ(outcome.replies, 1) << name;
    }
}

// Unknown names must be passed over untouched: not handled and no reply, so they stay free for
// another handler.
TEST_F(DispatchTest, NamesMatchExactlyAndCaseSensitively) {
    // The two strings built with explicit lengths keep their NUL bytes, so the first is six
    // characters long. Refusing them shows the match compares the whole length and does not stop
    // at a NUL. The other names add, drop, recase or swap one character, which covers prefix
    // matching and case folding.
    const std::vector<std::string> unknown = {
        "", "a", "logi", "Login", "LOGIN", "login ", " login", "get-session", "get_sessions",
        "Get_session", "export_JSON", "create_universes", "create_universe_", "plugin:app|name",
        std::string("login\0", 6), std::string("get_links\0x", 11), "registe", "registers",
        "apply_write", "Apply_writes", "apply-writes", "apply_writes ",
    };
    for (const std::string& name : unknown) {
        Outcome outcome = send(name, "{}");
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_EQ(outcome.replies, 0) << name;
    }
}

// One expected refusal: the command, the raw request body, and the full text that refused() wraps.
struct RefusalCase {
    std::string command;
    std::string body;
    std::string text;
};

// Arguments are taken in each command's own key order, and only the first failure is reported. For
// example, set_links with bad targets but no sourceId names sourceId. A body that is not an object
// (null, an array, a bare string) counts as the key missing. Keys match case-sensitively, so
// "Email" is not email, and 2.0 stays a float rather than an integer. A wrong string value is
// quoted with JSON-style escapes while its non-ASCII bytes stay raw.
TEST_F(DispatchTest, FirstBadArgumentRefusesWithItsText) {
    const std::vector<RefusalCase> cases = {
        {"login", "{}", "invalid args `email` for command `login`: command login missing required key email"},
        {"login", "null", "invalid args `email` for command `login`: command login missing required key email"},
        {"login", "[\"a\",\"b\"]", "invalid args `email` for command `login`: command login missing required key email"},
        {"login", "\"email\"", "invalid args `email` for command `login`: command login missing required key email"},
        {"login", R"({"email":5})", "invalid args `email` for command `login`: invalid type: integer `5`, expected a string"},
        {"login", R"({"Email":"a","password":"b"})",
         "invalid args `email` for command `login`: command login missing required key email"},
        {"register", R"({"email":"a@b.c"})",
         "invalid args `password` for command `register`: command register missing required key password"},
        {"register", R"({"email":"a@b.c","password":true})",
         "invalid args `password` for command `register`: invalid type: boolean `true`, expected a string"},
        {"create_universe", R"({"name":1.5})",
         "invalid args `name` for command `create_universe`: invalid type: floating point `1.5`, expected a string"},
        {"create_universe", R"({"name":2.0})",
         "invalid args `name` for command `create_universe`: invalid type: floating point `2.0`, expected a string"},
        {"get_entities", R"({"universeId":null})",
         "invalid args `universeId` for command `get_entities`: invalid type: null, expected a string"},
        {"get_entities", R"({"universeid":"u"})",
         "invalid args `universeId` for command `get_entities`: command get_entities missing required key universeId"},
        {"delete_entity", R"({"id":["x"]})",
         "invalid args `id` for command `delete_entity`: invalid type: sequence, expected a string"},
        {"delete_entity", R"({"id":{}})", "invalid args `id` for command `delete_entity`: invalid type: map, expected a string"},
        {"upsert_entity", R"({"Entity":{}})",
         "invalid args `entity` for command `upsert_entity`: command upsert_entity missing required key entity"},
        {"set_links", R"({"targets":{}})",
         "invalid args `sourceId` for command `set_links`: command set_links missing required key sourceId"},
        {"set_links", R"({"sourceId":"s","targets":{}})",
         "invalid args `targets` for command `set_links`: invalid type: map, expected a sequence"},
        {"set_links", R"({"sourceId":"s","targets":"abc"})",
         "invalid args `targets` for command `set_links`: invalid type: string \"abc\", expected a sequence"},
        {"set_links", R"({"sourceId":"s","targets":"a\"b\\\n\u00e7"})",
         "invalid args `targets` for command `set_links`: invalid type: string \"a\\\"b\\\\\\n\xc3\xa7\", expected a sequence"},
        {"set_links", R"({"sourceId":"s"})",
         "invalid args `targets` for command `set_links`: command set_links missing required key targets"},
        {"compress_image", "{}",
         "invalid args `inputPath` for command `compress_image`: command compress_image missing required key inputPath"},
        {"compress_image", R"({"inputPath":"a.png","outputPath":7})",
         "invalid args `outputPath` for command `compress_image`: invalid type: integer `7`, expected a string"},
        {"apply_writes", "{}",
         "invalid args `writes` for command `apply_writes`: command apply_writes missing required key writes"},
        {"apply_writes", R"({"writes":{"command":"set_links"}})",
         "invalid args `writes` for command `apply_writes`: invalid type: map, expected a sequence"},
        {"export_json", R"({"content":"x"})",
         "invalid args `defaultName` for command `export_json`: command export_json missing required key defaultName"},
        {"export_json", R"({"defaultName":"a.json"})",
         "invalid args `content` for command `export_json`: command export_json missing required key content"},
        {"export_json", R"({"defaultName":"a.json","content":false})",
         "invalid args `content` for command `export_json`: invalid type: boolean `false`, expected a string"},
    };
    // call returns the single Answer, and comparing it with refused(text) checks both the refusal
    // flag and the exact text.
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(call(c.command, c.body), refused(c.text)) << c.command << " " << c.body;
    }
}

// A bytes payload cannot carry keyed arguments, so a command with keys refuses for its first key
// whatever the bytes are, even when there are none.
TEST_F(DispatchTest, BytesPayloadIsRefusedForTheFirstKey) {
    EXPECT_EQ(send_bytes("login", "{\"email\":\"a\"}").answer,
              refused("invalid args `email` for command `login`: command login expected a value for key email but "
                      "the IPC call used a bytes payload"));
    EXPECT_EQ(send_bytes("set_links", "").answer,
              refused("invalid args `sourceId` for command `set_links`: command set_links expected a value for key "
                      "sourceId but the IPC call used a bytes payload"));
    EXPECT_EQ(send_bytes("apply_writes", "[]").answer,
              refused("invalid args `writes` for command `apply_writes`: command apply_writes expected a value for "
                      "key writes but the IPC call used a bytes payload"));
    // A command that takes no keys never looks at the payload.
    EXPECT_EQ(send_bytes("get_session", "\x01\x02").answer, answered("null"));
}

// With no state, each command here refuses with a text naming `state`, its own name and "not
// managed". The body satisfies only login and register, yet get_entities still reports the state
// rather than its missing universeId. So the state check runs before argument taking.
TEST_F(DispatchTest, MissingStateIsRefusedNamingStateAndCommand) {
    host_.state = nullptr;
    for (const std::string& name : COMMANDS) {
        // export_json takes no state; its own tests cover it.
        if (name == "export_json") continue;
        Answer answer = call(name, R"({"email":"a","password":"b"})");
        EXPECT_FALSE(answer.ok) << name;
        EXPECT_NE(answer.json.find("`state`"), std::string::npos) << answer.json;
        EXPECT_NE(answer.json.find("`" + name + "`"), std::string::npos) << answer.json;
        EXPECT_NE(answer.json.find("not managed"), std::string::npos) << answer.json;
    }
}

// Commands without keys never parse the body, so empty, non-JSON and truncated text still answer
// null.
TEST_F(DispatchTest, CommandsWithoutKeysAnswerWithoutAnArgumentObject) {
    for (const char* body : {"{}", "null", "", "not json", "[[[["}) {
        EXPECT_EQ(call("get_session", body), answered("null")) << body;
        EXPECT_EQ(call("logout", body), answered("null")) << body;
    }
}

TEST_F(DispatchTest, InvalidJsonIsRefusedForTheFirstKey) {
    // Each body fails at the parse step: it is empty, unclosed, has a trailing comma, has text
    // after the object, or starts with a UTF-8 byte-order mark.
    for (const std::string body : {"", "{", "{\"email\":\"a\",}", "{\"email\":\"a\"} x", "\xEF\xBB\xBF{}"}) {
        Answer answer = call("login", body);
        EXPECT_FALSE(answer.ok) << body;
        // answer.json holds the refusal encoded as a JSON string, hence the leading quote. rfind
        // from position 0 acts as a starts-with test.
        EXPECT_EQ(answer.json.rfind("\"invalid args `email` for command `login`: invalid JSON", 0), 0u) << answer.json;
    }
    // Bytes that are not UTF-8 inside the text come back replaced, never raw.
    Answer answer = call("login", "{\"email\":\"\xff\"}");
    EXPECT_FALSE(answer.ok);
    // accept() proves the encoded refusal is valid JSON even though the request held a byte that
    // is not UTF-8.
    EXPECT_TRUE(nlohmann::json::accept(answer.json)) << answer.json;
}

// Returns depth opening brackets followed by as many closing ones; nested_arrays(3) gives
// "[[[]]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(DispatchTest, ArgumentsNestedDeeperThan128LevelsAreRefused) {
    // The object itself is one level: 127 arrays inside make 128 and pass the
    // argument taking (the signed-in gate answers next).
    EXPECT_EQ(call("upsert_entity", "{\"entity\":" + nested_arrays(127) + "}"),
              refused("Oturum açmanız gerekiyor"));
    // 128 arrays inside the object make 129 levels, one past the limit.
    EXPECT_EQ(call("upsert_entity", "{\"entity\":" + nested_arrays(128) + "}"),
              refused("invalid args `entity` for command `upsert_entity`: invalid JSON: nested deeper than 128 levels"));
    // Far deeper text is refused the same way, without exhausting the stack.
    Answer deep = call("set_links", "{\"sourceId\":" + nested_arrays(1'000'000) + "}");
    EXPECT_EQ(deep, refused("invalid args `sourceId` for command `set_links`: invalid JSON: nested deeper than 128 levels"));
}

// Pairs a JSON input text with the description describe_value must return for it.
struct Description {
    std::string json;
    std::string text;
};

// describe_value supplies the "invalid type" wording seen in the refusals above. Integers keep
// their full range, from the smallest signed 64-bit value to the largest unsigned one. Floats
// always show a decimal point and no exponent: "2e0" gives 2.0 and "1e21" is written out in full.
// Strings are requoted with their escapes kept, and arrays and objects are named without their
// contents.
TEST(DescribeValue, NamesWhatCame) {
    const std::vector<Description> cases = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"5", "integer `5`"},
        {"-3", "integer `-3`"},
        {"0", "integer `0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {"1.5", "floating point `1.5`"},
        {"2.0", "floating point `2.0`"},
        {"2e0", "floating point `2.0`"},
        {"0.1", "floating point `0.1`"},
        {"-0.25", "floating point `-0.25`"},
        {"1e21", "floating point `1000000000000000000000.0`"},
        {"1.25e-5", "floating point `0.0000125`"},
        {"\"abc\"", "string \"abc\""},
        {"\"\"", "string \"\""},
        {"\"tab\\there \\\"q\\\" \\u0001\"", "string \"tab\\there \\\"q\\\" \\u0001\""},
        {"\"\xc4\x9f\xf0\x9f\x98\x80\"", "string \"\xc4\x9f\xf0\x9f\x98\x80\""},
        {"[]", "sequence"},
        {"[1,{}]", "sequence"},
        {"{}", "map"},
        {"{\"a\":1}", "map"},
    };
    for (const Description& c : cases) {
        // parse throws on bad text, so each case's json must itself be valid JSON.
        EXPECT_EQ(describe_value(nlohmann::json::parse(c.json)), c.text) << c.json;
    }
}

}  // namespace
}  // namespace qv::bridge::testing

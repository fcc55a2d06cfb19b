// The list of apply_writes read element by element answers exactly the
// elements of the whole tree, or leaves the text to the whole tree.
#include "bridge/write_list.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/json_text.hpp"

namespace qv::bridge {
namespace {

using nlohmann::json;

constexpr int DEPTH = 130;

// The elements handed over, or nothing when the reader left the text.
std::optional<json> read(const std::string& text, int max_depth = DEPTH) {
    json elements = json::array();
    if (!read_write_list(text, max_depth, [&](const json& element) {
            elements.push_back(element);
            return true;
        }))
        return std::nullopt;
    return elements;
}

TEST(WriteList, HandsOverTheElementsOfTheWholeTree) {
    const std::vector<std::string> texts = {
        R"({"writes":[]})",
        R"({"writes":[{"command":"set_links","sourceId":"a","targets":[{"targetId":"b"}]}]})",
        // Any element, nested or not; the numbers as the parser reads them.
        R"({"writes":[1,"x",null,true,-2,3.5,1e300,18446744073709551615,18446744073709551616,[1,[2,[]]],{"a":{"b":[{}]}}]})",
        // A repeated key keeps its last value, as in the whole tree.
        R"({"writes":[{"command":"a","entity":{"id":1,"id":2},"command":"b"}]})",
        // Other members, before and after, may hold a "writes" of their own.
        R"({"x":{"writes":[1]},"writes":[2,{"writes":[3]}],"y":[{"writes":4}],"z":"writes"})",
        "{\"writes\":[\"\\u00e9\\n\\\"\\\\\",{\"k\\u0000\":\"\\ud83d\\ude00\"},\"é\"]}",
        " \n{ \"writes\" : [ 1 , { } ] } \t",
    };
    for (const std::string& text : texts) {
        const auto whole = parse_json(text, DEPTH);
        ASSERT_TRUE(whole.ok()) << text << ": " << whole.error();
        const auto elements = read(text);
        ASSERT_TRUE(elements.has_value()) << text;
        EXPECT_EQ(*elements, whole->at("writes")) << text;
    }
}

// The whole tree then finds the refusal, or which list counts.
TEST(WriteList, LeavesEverythingElseToTheWholeTree) {
    const std::string too_deep = "{\"writes\":[" + std::string(DEPTH - 1, '[') + std::string(DEPTH - 1, ']') + "]}";
    const std::vector<std::string> texts = {
        "[]", "5", R"("writes")", "null", "{}", R"({"other":[1]})",
        R"({"writes":5})", R"({"writes":{}})", R"({"writes":null})", R"({"writes":"[]"})",
        R"({"writes":[1],"writes":[2]})", R"({"writes":[1],"x":{},"writes":5})",
        R"({"writes":[1]} x)", R"({"writes":[1,]})", R"({"writes":[1])", R"({"writes":[1],"y":})",
        R"({"writes":[{"a":1 "b":2}]})", R"({"writes":[1e400]})", "{\"writes\":[\"\xff\"]}", R"({"writes":["\ud800"]})",
        "\xEF\xBB\xBF{\"writes\":[]}", too_deep, "",
    };
    for (const std::string& text : texts) EXPECT_FALSE(read(text).has_value()) << text;

    // The depth is the caller's.
    const std::string deep = "{\"writes\":[[[1]]]}";
    EXPECT_TRUE(read(deep, 4).has_value());
    EXPECT_FALSE(read(deep, 3).has_value());
}

TEST(WriteList, StopsAtTheFirstElementNotTaken) {
    std::vector<json> handed;
    const bool read_all = read_write_list(R"({"writes":[1,2,3]})", DEPTH, [&](const json& element) {
        handed.push_back(element);
        return element != 2;
    });
    EXPECT_FALSE(read_all);
    EXPECT_EQ(handed, (std::vector<json>{1, 2}));
}

}  // namespace
}  // namespace qv::bridge

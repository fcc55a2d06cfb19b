/*
 * Tests parse_json, dump_compact and to_valid_utf8 through table-driven and single cases.
 * parse_json must accept exactly one JSON value with only blanks around it, and refuse anything
 * nested past a depth limit. dump_compact must write sorted keys and minimal escapes without
 * throwing on ill-formed UTF-8. to_valid_utf8 must replace each bad byte run with a replacement
 * sequence. Each parameterized suite pairs a case struct with a PrintTo overload and a naming
 * lambda, so every case reports under its own name.
 */
#include "common/json_text.hpp"
#include "common/utf8.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

// Wraps inner in depth brackets on each side. For example, nested(2) gives "[[1]]". The tests use
// it to probe the nesting limit exactly at and just past its value.
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

struct ParseCase {
    const char* name;
    std::string text;
    // When false, only a non-empty error is checked, so compact is left empty for refused cases.
    bool ok;
    std::string compact;  // expected dump when ok
};

// gtest calls this overload to print a failing parameter, so a failure shows the case name rather
// than the raw bytes of text.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseJson : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseJson, AcceptsOrRefuses) {
    const ParseCase& c = GetParam();
    auto parsed = parse_json(c.text);
    // ASSERT stops the test before a failed result is dereferenced. The streamed message shows
    // either the value that was parsed or the refusal text.
    ASSERT_EQ(parsed.ok(), c.ok) << (parsed.ok() ? dump_compact(*parsed) : parsed.error());
    if (c.ok) EXPECT_EQ(dump_compact(*parsed), c.compact);
    else EXPECT_FALSE(parsed.error().empty());
}

// depth_128 passes and depth_129 fails, which puts the default limit at 128 levels. The string
// cases show that brackets inside a string are not counted, even after an escaped quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJson,
    ::testing::Values(ParseCase{"blanks_around", " \t\n{\"a\":1}\r\n ", true, "{\"a\":1}"},
                      ParseCase{"scalar", "5", true, "5"},
                      ParseCase{"trailing_text", "[1] x", false, ""},
                      ParseCase{"two_values", "1 2", false, ""},
                      ParseCase{"empty", "", false, ""},
                      ParseCase{"byte_order_mark", "\xEF\xBB\xBF{}", false, ""},
                      ParseCase{"comment", "/* c */ 1", false, ""},
                      ParseCase{"invalid_utf8_in_string", "\"\xFF\"", false, ""},
                      ParseCase{"depth_128", nested(128), true, nested(128)},
                      ParseCase{"depth_129", nested(129), false, ""},
                      ParseCase{"deep_objects", std::string(129, '{') + std::string(129, '}'), false, ""},
                      ParseCase{"brackets_in_strings_do_not_count", "[\"" + std::string(300, '[') + "\"]", true,
                                "[\"" + std::string(300, '[') + "\"]"},
                      ParseCase{"escaped_quote_keeps_string_open", "[\"\\\"[[[\"]", true, "[\"\\\"[[[\"]"}),
    [](const auto& info) { return std::string(info.param.name); });

// With an explicit limit of 8, nine levels are refused with a message that names the limit, while
// exactly eight levels pass.
TEST(ParseJson, DepthLimitIsNamedInTheRefusal) {
    auto parsed = parse_json(nested(9), 8);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), "invalid JSON: nested deeper than 8 levels");
    EXPECT_TRUE(parse_json(nested(8), 8).ok());
}

TEST(DumpCompact, SortsKeysByteWiseAndKeepsNonAscii) {
    const auto value = nlohmann::json::parse(R"({"b":1,"B":2,"a":{"z":null,"ä":[1, 2.5,"ğüş"]},"_":true})");
    // Keys are ordered byte-wise: "B" and "_" come before lowercase "a" and "b", and the non-ASCII
    // key lands after "z" unescaped. The blank after the comma in the array is dropped.
    EXPECT_EQ(dump_compact(value), R"({"B":2,"_":true,"a":{"z":null,"ä":[1,2.5,"ğüş"]},"b":1})");
}

TEST(DumpCompact, EscapesOnlyWhatJsonRequires) {
    const nlohmann::json value = std::string("q\" b\\ n\n t\t c\x01 / \x7f");
    // Only the quote, the backslash and control bytes are escaped. The slash and the 0x7F byte
    // pass through unchanged.
    EXPECT_EQ(dump_compact(value), "\"q\\\" b\\\\ n\\n t\\t c\\u0001 / \x7f\"");
}

TEST(DumpCompact, ReplacesInvalidUtf8InsteadOfThrowing) {
    nlohmann::json value = nlohmann::json::object();
    // Both the key and the value hold ill-formed bytes, so the cleaning must apply to object keys
    // as well as to string values.
    value["k\xFF"] = std::string("a\xC3(b\xE2\x82");
    EXPECT_NO_THROW({
        const std::string text = dump_compact(value);
        EXPECT_TRUE(nlohmann::json::accept(text)) << text;
        EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
    });
}

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class ToValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ToValidUtf8, ReplacesEachMaximalBadSubpart) { EXPECT_EQ(to_valid_utf8(GetParam().input), GetParam().expected); }

// R is what each maximal bad subpart becomes, so the cases count R's. A truncated sequence
// collapses to one R, while an overlong, surrogate or above-max sequence yields one R per byte.
const std::string R = "\xEF\xBF\xBD";
INSTANTIATE_TEST_SUITE_P(
    Cases, ToValidUtf8,
    ::testing::Values(Utf8Case{"ascii", "plain", "plain"},
                      Utf8Case{"valid_multibyte", "ı ğ € 𝄞", "ı ğ € 𝄞"},
                      Utf8Case{"lone_continuation", "a\x80z", "a" + R + "z"},
                      Utf8Case{"truncated_three_byte", "a\xE2\x82z", "a" + R + "z"},
                      Utf8Case{"truncated_at_end", "a\xF0\x9F\x98", "a" + R},
                      Utf8Case{"overlong", "\xC0\xAF", R + R},
                      Utf8Case{"surrogate", "\xED\xA0\x80", R + R + R},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
                      Utf8Case{"ff_byte", "\xFF", R}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

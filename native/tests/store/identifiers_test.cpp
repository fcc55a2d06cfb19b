/*
 * Tests the store's identifier and time-stamp helpers. format_timestamp writes UTC time with a
 * +00:00 offset and drops the fraction on whole seconds. Otherwise it uses three, six or nine
 * fraction digits, the fewest that hold the value exactly. now_timestamp must match that form, and
 * new_identifier must return lower-case version-4 UUIDs.
 */
#include "store/identifiers.hpp"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace qv::store {
namespace {

using namespace std::chrono;

struct StampCase {
    const char* name;
    sys_time<nanoseconds> time;
    const char* expected;
};

void PrintTo(const StampCase& c, std::ostream* out) { *out << c.name; }

constexpr sys_days DAY = 2024y / March / 5d;
// A fixed whole-second instant that the fractional cases add to.
constexpr auto AT = DAY + 7h + 8min + 9s;

class FormatTimestamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(FormatTimestamp, UsesTheFewestFractionDigits) {
    EXPECT_EQ(format_timestamp(GetParam().time), GetParam().expected);
}

// For example, 500 ms gives .500 rather than .5, and 100 ns needs all nine digits: .000000100.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTimestamp,
    ::testing::Values(StampCase{"whole_second", AT, "2024-03-05T07:08:09+00:00"},
                      StampCase{"epoch", sys_time<nanoseconds>{}, "1970-01-01T00:00:00+00:00"},
                      StampCase{"milliseconds", AT + 123ms, "2024-03-05T07:08:09.123+00:00"},
                      StampCase{"one_millisecond", AT + 1ms, "2024-03-05T07:08:09.001+00:00"},
                      StampCase{"half_second", AT + 500ms, "2024-03-05T07:08:09.500+00:00"},
                      StampCase{"microseconds", AT + 123456us, "2024-03-05T07:08:09.123456+00:00"},
                      StampCase{"hundred_nanoseconds", AT + 100ns, "2024-03-05T07:08:09.000000100+00:00"},
                      StampCase{"nanoseconds", AT + 123456789ns, "2024-03-05T07:08:09.123456789+00:00"},
                      StampCase{"end_of_year", sys_days{1999y / December / 31d} + 23h + 59min + 59s,
                                "1999-12-31T23:59:59+00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NowTimestamp, HasTheStoreForm) {
    // The fraction, when present, has exactly 3, 6 or 9 digits.
    static const std::regex FORM(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$)");
    EXPECT_TRUE(std::regex_match(now_timestamp(), FORM)) << now_timestamp();
}

TEST(NewIdentifier, IsRandomVersion4InLowerCase) {
    static const std::regex FORM("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    // Each of the 64 identifiers must match the form, and all must differ.
    for (int i = 0; i < 64; ++i) {
        auto id = new_identifier();
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_TRUE(std::regex_match(*id, FORM)) << *id;
        seen.insert(*id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace qv::store

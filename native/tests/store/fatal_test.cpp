/*
 * Tests the crash-report helpers. quote_for_report wraps text in double quotes and escapes only
 * backslashes and quotes, leaving newlines and non-ASCII bytes raw. fatal_exit writes a panic
 * report naming the thread, location and message, then exits with code 101. report_location names
 * the calling file by its path from native/.
 */
#include "common/fatal.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct QuoteCase {
    const char* text;
    const char* quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.text; }

class QuoteForReport : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForReport, EscapesBackslashesAndQuotes) {
    EXPECT_EQ(quote_for_report(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuoteForReport,
                         ::testing::Values(QuoteCase{"file is not a database", "\"file is not a database\""},
                                           QuoteCase{"", "\"\""},
                                           QuoteCase{R"(C:\Users\ada\velmora.db)", R"("C:\\Users\\ada\\velmora.db")"},
                                           QuoteCase{R"(say "hi")", R"("say \"hi\"")"},
                                           QuoteCase{"ünlü\nsatır", "\"ünlü\nsatır\""}));

TEST(FatalExit, WritesThePanicReportAndExits101) {
    // The threadsafe style re-runs the test binary for the death test instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fatal_exit("main", "native/x.cpp:3:7", "it broke"), ::testing::ExitedWithCode(101),
                "^thread 'main' panicked at native/x\\.cpp:3:7:\nit broke\n$");
}

TEST(ReportLocation, NamesTheSourceBelowNative) {
    const std::string location = report_location();
    EXPECT_TRUE(location.starts_with("native/tests/store/fatal_test.cpp:")) << location;
}

}  // namespace
}  // namespace qv

/*
 * Table tests for three pure helpers. request_path_to_key maps a request URI to an asset-table
 * key, to_valid_utf8 repairs invalid byte sequences, and content_type_for picks a response type
 * from a path and the file's leading bytes. Each expected value is written out byte for byte, so
 * the cases double as worked examples of the rules.
 */
#include "host/core/request_path.hpp"

#include <gtest/gtest.h>

#include "common/utf8.hpp"
#include "host/core/content_type.hpp"
#include "host/core/url_text.hpp"
#include "host/brotli_fixture.hpp"

namespace qv::host {
namespace {

TEST(RequestPathToKey, FollowsTheAddressRules) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"quorvane://localhost", "/index.html"},
        {"quorvane://localhost/", "/index.html"},
        {"quorvane://localhost?x=1", "/index.html"},
        {"quorvane://localhost//", "/"},  // one "/" removed, the other vanishes
        {"quorvane://localhost/a?b/c#d", "/a"},
        {"quorvane://localhost/a#b?c", "/a"},
        {"quorvane://localhost/a/", "/a"},
        {"quorvane://localhost/a/./b//c\\d", "/a/b/c/d"},
        {"quorvane://localhost/a/../b", "/a/../b"},
        {"quorvane://localhost/x%2Fy", "/x/y"},
        {"quorvane://localhost/x%5cy", "/x/y"},
        {"quorvane://localhost/caf%C3%A9", "/caf\xC3\xA9"},
        {"quorvane://localhost/bad%FFbyte", "/bad\xEF\xBF\xBD" "byte"},
        {"quorvane://localhost/100%", "/100%"},
        {"quorvane://localhost/%zz", "/%zz"},
        {"http://localhost/assets/a.js", "/index.html"},
        {"", "/index.html"},
    };
    for (const auto& [uri, key] : cases) EXPECT_EQ(request_path_to_key(uri), key) << uri;
}

// Each maximal invalid subpart becomes one U+FFFD. The cut-short "\xE2\x82" gives one, while the
// overlong "\xC0\xAF" gives two, the surrogate "\xED\xA0\x80" three and "\xF4\x90\x80\x80" four,
// since each of their bytes is invalid on its own.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "plain"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xE2\x82", "a\xEF\xBF\xBD"},                                         // cut short: one
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                               // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},               // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xE2\x82x", "\xEF\xBF\xBDx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_valid_utf8(in), out);
}

// A ".svg" ending wins over the bytes, then the 8-byte PNG signature wins over any ending, then
// ".css" and ".js" endings apply, and text/html is the fallback. A ".png" ending with a short
// signature gives text/html. Content starting, after whitespace, with a doctype in either case, a
// comment or a complete tag is html even under ".js".
TEST(ContentType, SvgByEndingThenSignatureThenEnding) {
    using testing::as_bytes;
    const std::string png{"\x89PNG\r\n\x1a\nrest", 12};
    struct Case {
        std::string_view path;
        std::string_view bytes;
        std::string_view type;
    };
    const Case cases[] = {
        {"icon.svg", png, "image/svg+xml"},
        {"favicon.png", png, "image/png"},
        {"anything.js", png, "image/png"},
        {"style.css", "body{}", "text/css"},
        {"a.js", "let x;", "text/javascript"},
        {"page.html", "plain words", "text/html"},
        {"data.json", "{}", "text/html"},
        {"noending", "x", "text/html"},
        {"unknown.js", "\n\t <!DOCTYPE html>", "text/html"},
        {"unknown.js", "<!doctype HTML>", "text/html"},
        {"unknown.js", "<p class=x>", "text/html"},
        {"unknown.js", "<!-- note -->", "text/html"},
        {"unknown.js", "<html5>", "text/javascript"},  // no tag end after the name
        {"unknown.js", "<b", "text/javascript"},       // cut before the tag ends
        {"unknown.css", "x <html>", "text/css"},       // not at the start
        {"favicon.png", "\x89PNG", "text/html"},       // short signature
    };
    for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path, as_bytes(c.bytes)), c.type) << c.path << " " << c.bytes;
}

}  // namespace
}  // namespace qv::host

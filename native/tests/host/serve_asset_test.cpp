/*
 * Tests serve_asset on the page fixture. A request URI becomes a table key, falls back through
 * other keys to the index page, and returns status, bytes, content type and, for html pages only,
 * a Content-Security-Policy. The fixture class builds the table and base policy for each test, and
 * serve() passes both with PAGE_HASHES. Other tests check how page_content_security_policy merges
 * 'self' and hashes into script-src, the 500 answer when no index page unpacks, and how
 * decompress_brotli handles damaged and large streams.
 */
#include "host/core/serve_asset.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/core/asset_lookup.hpp"
#include "host/core/content_security_policy.hpp"
#include "host/page_fixture.hpp"

namespace qv::host {
namespace {

using namespace testing;

std::string text_of(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Members initialise in declaration order, so fixture is filled by add_page_files before table is
// taken from it.
class ServeAssetTest : public ::testing::Test {
protected:
    FixtureTable fixture;
    AssetTable table = add_page_files(fixture).table();
    std::string policy = content_security_policy("https://abcdefghijklmnopqrst.example.co");

    ServedAsset serve(std::string_view uri) { return serve_asset(table, PAGE_HASHES, policy, uri); }
};

struct RequestCase {
    std::string_view uri;
    std::string_view body;
    std::string_view content_type;
    bool html_page;  // expects the policy header
};

TEST_F(ServeAssetTest, RequestsResolveToTheirFileAndType) {
    // Every case answers 200, because an unknown path falls back to the index page. "/index"
    // reaches "/index.html", "%2E" decodes to ".", and doubled slashes, backslashes and "."
    // components resolve like plain paths.
    const RequestCase cases[] = {
        {"quorvane://localhost", INDEX_HTML, "text/html", true},
        {"quorvane://localhost/", INDEX_HTML, "text/html", true},
        {"quorvane://localhost/assets/index-Ab12.js?v=3#top", MAIN_JS, "text/javascript", false},
        {"quorvane://localhost/index", INDEX_HTML, "text/html", true},
        {"quorvane://localhost/favicon%2Epng", FAVICON_PNG, "image/png", false},
        {"quorvane://localhost/assets//index-Cd34.css", STYLE_CSS, "text/css", false},
        {"quorvane://localhost/assets\\index-Cd34.css", STYLE_CSS, "text/css", false},
        {"quorvane://localhost/./assets/./local-persist-Ef56.js", PERSIST_JS, "text/javascript", false},
        {"quorvane://localhost/no/such/file.js", INDEX_HTML, "text/html", true},
        {"quorvane://localhost/no-such-page", INDEX_HTML, "text/html", true},
        {"quorvane://localhost/favicon.svg", FAVICON_SVG, "image/svg+xml", false},
        {"quorvane://localhost/icons.svg", FAVICON_SVG, "image/svg+xml", false},
        // "/docs.html" does not unpack: the next fallback serves the folder's page.
        {"quorvane://localhost/docs", DOCS_HTML, "text/html", true},
        // ".." is an ordinary component, so it names nothing in the table.
        {"quorvane://localhost/assets/../favicon.png", INDEX_HTML, "text/html", true},
        // Another origin names no file of ours.
        {"https://elsewhere.example/assets/index-Ab12.js", INDEX_HTML, "text/html", true},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.uri);
        const ServedAsset served = serve(c.uri);
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(text_of(served.bytes), c.body);
        EXPECT_EQ(served.content_type, c.content_type);
        EXPECT_EQ(served.csp.has_value(), c.html_page);
    }
}

// The three global hashes follow 'self' in list order; every other directive is the configured
// policy unchanged.
TEST_F(ServeAssetTest, PageHeaderAddsSelfAndTheHashesToScriptSrc) {
    const std::string index_policy =
        "default-src 'self'; img-src 'self' https: data: blob:; "
        "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; font-src 'self' https://fonts.gstatic.com; "
        "connect-src 'self' https://*.example.co wss://*.example.co; "
        "script-src 'self' 'sha256-j2Oj/OoSVIrW+VRwveP21XzMutOTxn1bldUiZ8ytoCI=' "
        "'sha256-eWnDTkHZJhDv/raaPWa3WP7z41Zp3OEltsarga7eTUo=' "
        "'sha256-Q9EII7BWnRtsfFltSBYybH8OBnjrTr2g/E4rIz/QDyk='; "
        "media-src 'self' https: data: blob:";
    EXPECT_EQ(serve("quorvane://localhost/").csp, index_policy);

    // Another page: the global list first, then the page's own.
    const std::optional<std::string> docs = serve("quorvane://localhost/docs/").csp;
    ASSERT_TRUE(docs);
    // The trailing slash of "/docs/" still reaches the docs page, whose single per-page hash ends
    // the list.
    EXPECT_NE(docs->find("script-src 'self' 'sha256-j2Oj/OoSVIrW+VRwveP21XzMutOTxn1bldUiZ8ytoCI=' "
                         "'sha256-eWnDTkHZJhDv/raaPWa3WP7z41Zp3OEltsarga7eTUo=' "
                         "'sha256-Q9EII7BWnRtsfFltSBYybH8OBnjrTr2g/E4rIz/QDyk=' "
                         "'sha256-lorIk0OCMqh5+R00fWN9C+u/ZK4pkbDu6Rbh20aAYUg=';"),
              std::string::npos);
}

// Tokens are rejoined with single spaces, an empty trailing directive is dropped, and 'self' is
// appended before the hashes when script-src lacks it.
TEST_F(ServeAssetTest, PolicyWithoutSelfInScriptSrcGainsIt) {
    const CspHashes one{std::span(SCRIPT_SOURCES).first(1), {}};
    EXPECT_EQ(page_content_security_policy("default-src 'self';  script-src  https://cdn.test ;", one, "/index.html"),
              "default-src 'self'; script-src https://cdn.test 'self' " + std::string(SCRIPT_SOURCES[0]));
    // Without any script-src, a new directive is appended after the configured text.
    EXPECT_EQ(page_content_security_policy("default-src 'none'", one, "/index.html"),
              "default-src 'none'; script-src 'self' " + std::string(SCRIPT_SOURCES[0]));
    // Nothing to add: the configured text goes out as it is.
    EXPECT_EQ(page_content_security_policy("default-src 'none'", CspHashes{}, "/index.html"), "default-src 'none'");
}

// Both a table without "/index.html" and one whose index stream is not valid Brotli must give the
// same plain-text 500.
TEST(ServeAssetMissing, WithoutAnIndexPageTheAnswerIs500) {
    FixtureTable only_style;
    only_style.add("/assets/index-Cd34.css", STYLE_CSS);
    FixtureTable damaged_index;
    damaged_index.add_stream("/index.html", {0x1b, 0xff, 0xff, 0xff, 0x00});
    for (FixtureTable* fixture : {&only_style, &damaged_index}) {
        const ServedAsset served = serve_asset(fixture->table(), CspHashes{}, "default-src 'self'",
                                               "quorvane://localhost/caf%C3%A9?x#y");
        EXPECT_EQ(served.status, 500);
        EXPECT_EQ(served.content_type, "text/plain");
        EXPECT_FALSE(served.csp);
        // The body names the decoded path without its leading slash, query or fragment:
        // "/caf%C3%A9?x#y" gives "café".
        EXPECT_EQ(text_of(served.bytes), "asset not found: café");
    }
}

// Only the complete stream unpacks. A stream missing its last byte, one with a byte appended, an
// empty input and an invalid header all yield no value.
TEST(DecompressBrotli, RejectsDamagedTruncatedAndTrailingStreams) {
    const std::vector<unsigned char> good = brotli_compress("some file content, some file content");
    ASSERT_TRUE(decompress_brotli(good));
    EXPECT_EQ(text_of(*decompress_brotli(good)), "some file content, some file content");

    std::vector<unsigned char> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(decompress_brotli(cut));
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(decompress_brotli(trailing));
    EXPECT_FALSE(decompress_brotli({}));
    const std::vector<unsigned char> garbage = {0x1b, 0xff, 0xff, 0xff, 0x00};
    EXPECT_FALSE(decompress_brotli(garbage));
}

// 4 MiB (4u << 20 bytes) of repeating lines packs to under 1/50 of its size, so the unpacker must
// grow its output far past the input length.
TEST(DecompressBrotli, UnpacksFilesFarLargerThanTheirStream) {
    std::string big;
    for (int i = 0; big.size() < (4u << 20); ++i) big += "line " + std::to_string(i % 97) + " of a large script;\n";
    const std::vector<unsigned char> packed = brotli_compress(big);
    ASSERT_LT(packed.size() * 50, big.size());
    const auto unpacked = decompress_brotli(packed);
    ASSERT_TRUE(unpacked);
    // EXPECT_TRUE keeps a failure from printing both 4 MiB strings.
    EXPECT_TRUE(text_of(*unpacked) == big);
    // Even an empty file has a stream, and that stream must unpack.
    EXPECT_TRUE(decompress_brotli(brotli_compress("")));
}

}  // namespace
}  // namespace qv::host

// The table that the build embeds: its script hashes are the digests of the
// bytes it serves, and every built file is served.
#include <gtest/gtest.h>

#include "host/core/asset_table.hpp"
#include "host/core/serve_asset.hpp"
#include "host/script_hash_check.hpp"

namespace {

using qv::host::ASSET_TABLE;
using qv::host::CSP_HASHES;

// The three global hashes must equal, in order, the digests of the scripts the table serves. The
// check returns an error text when they do not.
TEST(EmbeddedAssets, GlobalHashesAreTheServedScriptDigestsInOrder) {
    auto checked = qv::host::testing::check_script_hashes(ASSET_TABLE, CSP_HASHES);
    EXPECT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(CSP_HASHES.global.size(), 3u);
}

// Eight files in all. The one per-page entry names index.html and adds no sources beyond the
// global ones.
TEST(EmbeddedAssets, HoldsTheBuiltPageFiles) {
    std::vector<std::string> keys;
    for (const auto& asset : ASSET_TABLE.assets) keys.emplace_back(asset.key);
    for (const char* key : {"/index.html", "/favicon.png", "/favicon.svg", "/icons.svg"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    EXPECT_EQ(keys.size(), 8u);
    ASSERT_EQ(CSP_HASHES.per_page.size(), 1u);
    EXPECT_EQ(CSP_HASHES.per_page[0].page_key, "/index.html");
    EXPECT_TRUE(CSP_HASHES.per_page[0].sources.empty());
}

TEST(EmbeddedAssets, IndexIsServedAsHtmlWithThePolicy) {
    // The root address is served as index.html, and its policy must carry every global hash.
    auto served = qv::host::serve_asset(ASSET_TABLE, CSP_HASHES, "default-src 'self'; script-src 'self'",
                                        "quorvane://localhost/");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.content_type, "text/html");
    ASSERT_TRUE(served.csp.has_value());
    for (auto hash : CSP_HASHES.global) EXPECT_NE(served.csp->find(hash), std::string::npos);
}

}  // namespace

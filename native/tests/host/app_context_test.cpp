/*
 * Checks the application context built from an asset table, script hashes and a project address.
 * It also covers the version parser and the pixels of the default window icon.
 */
#include "host/core/app_context.hpp"

#include <gtest/gtest.h>

#include "host/core/content_security_policy.hpp"
#include "host/core/window_icon.hpp"
#include "host/page_fixture.hpp"

namespace qv::host {
namespace {

TEST(AppContext, HoldsTheConfigurationAndTheGivenTables) {
    testing::FixtureTable fixture;
    const AssetTable table = testing::add_page_files(fixture).table();
    // The expected policy is rebuilt from the same address, so this checks that the policy is
    // wired in, not its text.
    const AppContext context = build_app_context(table, testing::PAGE_HASHES, "http://127.0.0.1:54987");

    EXPECT_EQ(context.config.product_name, "Quorvane");
    EXPECT_EQ(context.config.version, "1.0.0");
    EXPECT_EQ(context.config.identifier, "com.quorvane.desktop");
    EXPECT_FALSE(context.config.with_global_api);
    EXPECT_EQ(context.config.security.csp, content_security_policy("http://127.0.0.1:54987"));

    ASSERT_EQ(context.config.windows.size(), 1u);
    const WindowConfig& main = context.config.windows.front();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Quorvane");
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.min_width, 960);
    EXPECT_EQ(main.min_height, 600);
    EXPECT_TRUE(main.center);
    EXPECT_FALSE(main.incognito);
    EXPECT_FALSE(main.zoom_hotkeys_enabled);

    EXPECT_EQ(context.package_info.name, "Quorvane");
    EXPECT_EQ(context.package_info.version, (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(context.package_info.authors, "Tarmeli");
    EXPECT_EQ(context.package_info.description, "Quorvane - Kurgusal evrenlerinizi kaydedin ve ba\xC4\x9Flay\xC4\xB1n");
    // The size is in bytes, so each escaped two-byte sequence counts twice.
    EXPECT_EQ(context.package_info.description.size(), 56u);
    EXPECT_EQ(context.package_info.package_name, "quorvane");

    EXPECT_EQ(context.default_window_icon.data(), DEFAULT_WINDOW_ICON.data());  // borrowed, not copied
    EXPECT_EQ(context.permissions.allowed_commands.size(), 106u);
    EXPECT_EQ(context.permissions.window_label, "main");
    // Pointer equality shows the context refers to the caller's table and hashes, which must
    // therefore outlive it.
    EXPECT_EQ(context.assets.table.assets.data(), table.assets.data());
    EXPECT_EQ(context.assets.hashes.global.data(), testing::PAGE_HASHES.global.data());
}

// A version needs exactly three numeric parts without leading zeros. A pre-release after a hyphen
// needs non-empty dot-separated identifiers, with no leading zero in a numeric one, and build data
// after a plus must not be empty. to_string gives the text back unchanged.
TEST(SemVerParse, AcceptsOnlyWellFormedVersions) {
    EXPECT_EQ(parse_semver("1.0.0").value(), (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(parse_semver("10.20.30-rc.1+build.5").value(), (SemVer{10, 20, 30, "rc.1", "build.5"}));
    EXPECT_EQ(to_string(parse_semver("10.20.30-rc.1+build.5").value()), "10.20.30-rc.1+build.5");
    for (std::string_view bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-01", "1.0.0+",
                                 "1..0", "-1.0.0", "1.0.0-a..b"})
        EXPECT_FALSE(parse_semver(bad).ok()) << bad;
}

TEST(WindowIcon, SixteenSquareWithClearCornersAndTheCard) {
    ASSERT_EQ(DEFAULT_WINDOW_ICON.size(), 1024u);
    // Pixels are four bytes each, row by row, with alpha at index 3. Pixel (15, 15) starts at
    // (15*16+15)*4 = 1020, the last pixel of the 1024 bytes.
    const auto px = [](int x, int y) { return &DEFAULT_WINDOW_ICON[static_cast<std::size_t>((y * 16 + x) * 4)]; };
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) EXPECT_EQ(px(x, y)[3], 0) << x << "," << y;
    // The neighbours of each corner are partly transparent while (1,1) is opaque, so the corners
    // are rounded with soft edges.
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {14, 0}, {15, 1}, {0, 14}, {1, 15}, {15, 14}, {14, 15}}) {
        EXPECT_GT(px(x, y)[3], 0) << x << "," << y;
        EXPECT_LT(px(x, y)[3], 255) << x << "," << y;
    }
    EXPECT_EQ(px(1, 1)[3], 255);
    // Cream tile, darker at the bottom.
    EXPECT_GT(px(2, 0)[0], px(2, 15)[0]);
    EXPECT_GT(px(2, 0)[2], 200);
    // Near-black card inside, pins in red-brown.
    EXPECT_LT(px(7, 7)[0], 40);
    for (auto [x, y] : {std::pair{5, 4}, {10, 11}}) {
        EXPECT_GT(px(x, y)[0], px(x, y)[1] + 40) << x << "," << y;
        EXPECT_EQ(px(x, y)[3], 255);
    }
}

}  // namespace
}  // namespace qv::host

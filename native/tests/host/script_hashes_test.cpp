/*
 * Tests sha256_source and check_script_hashes against the page fixture. The fixture's table agrees
 * with PAGE_HASHES, while a reordered list, a shortened list, or a main script changed by one byte
 * each fail.
 */
#include "host/script_hash_check.hpp"

#include <gtest/gtest.h>

#include <array>

#include "host/page_fixture.hpp"

namespace qv::host {
namespace {

using namespace testing;

TEST(ScriptHashes, SourceIsTheBase64Sha256) {
    EXPECT_EQ(sha256_source(as_bytes(MAIN_JS)), SCRIPT_SOURCES[0]);
    // The empty input's digest shows the Base64 padding "=" is kept.
    EXPECT_EQ(sha256_source(as_bytes("")), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    // The length is the same 53 characters for any input.
    EXPECT_EQ(sha256_source(as_bytes(MAIN_JS)).size(), 53u);
}

TEST(ScriptHashes, GlobalListMatchesTheServedScriptsInOrder) {
    FixtureTable fixture;
    const AssetTable table = add_page_files(fixture).table();
    const Status ok = check_script_hashes(table, PAGE_HASHES);
    EXPECT_TRUE(ok.ok()) << ok.error();

    // These are the same three sources with the first two swapped, so only the order check can
    // fail them.
    const std::array<std::string_view, 3> swapped = {SCRIPT_SOURCES[1], SCRIPT_SOURCES[0], SCRIPT_SOURCES[2]};
    EXPECT_FALSE(check_script_hashes(table, CspHashes{swapped, PAGE_HASHES.per_page}).ok());
    EXPECT_FALSE(check_script_hashes(table, CspHashes{std::span(SCRIPT_SOURCES).first(2), {}}).ok());

    FixtureTable changed;
    changed.add("/index.html", INDEX_HTML)
        .add("/assets/index-Ab12.js", std::string(MAIN_JS) + " ")
        .add("/assets/local-persist-Ef56.js", PERSIST_JS)
        .add("/assets/supabase-Gh78.js", CLIENT_JS);
    // One trailing space changes the main script's hash, so the unchanged PAGE_HASHES no longer
    // match.
    EXPECT_FALSE(check_script_hashes(changed.table(), PAGE_HASHES).ok());
}

}  // namespace
}  // namespace qv::host

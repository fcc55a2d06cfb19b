/*
 * Unpacks "/index.html", finds the key of the first script it loads by src, then hashes every
 * ".js" asset and sorts each hash into one of three roles. The page's script is main, a file name
 * starting "local-persist-" is persist, and any other script is client. The check fails unless
 * exactly three scripts fill each role once and the policy's global list holds their sources in
 * the order main, persist, client. It returns an empty Status on success, otherwise a fail naming
 * the first mismatch found.
 */
#include "host/script_hash_check.hpp"

#include <memory>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

#include <glib.h>

#include "host/core/asset_lookup.hpp"
#include "host/core/request_path.hpp"

namespace qv::host::testing {

namespace {

// Deleters that let unique_ptr release GLib's checksum and Base64 text on every return path.
struct ChecksumFree {
    void operator()(GChecksum* c) const { g_checksum_free(c); }
};
struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};

// This returns the text after the last "/". With no "/", rfind gives npos, and npos + 1 wraps to
// 0, so the whole key comes back.
std::string file_name(std::string_view key) { return std::string(key.substr(key.rfind('/') + 1)); }

// The key of the first module script that the page loads.
std::optional<std::string> main_script_key(const std::vector<unsigned char>& page) {
    // The match is case-insensitive and needs whitespace before src and a double-quoted value; the
    // first match in the page wins.
    static const std::regex script(R"re(<script[^>]*\ssrc="([^"]+)")re", std::regex::icase);
    const std::string text(page.begin(), page.end());
    std::smatch match;
    if (!std::regex_search(text, match, script)) return std::nullopt;
    // path_to_key maps the src value to the table's key form, so it can be compared with asset
    // keys below.
    return path_to_key(match[1].str());
}

}  // namespace

std::string sha256_source(std::span<const unsigned char> bytes) {
    std::unique_ptr<GChecksum, ChecksumFree> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
    // SHA-256 gives 32 bytes, and padded Base64 makes 44 characters of them, so each source is 8 +
    // 44 + 1 = 53 characters.
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum.get(), digest, &length);
    std::unique_ptr<gchar, GFreeText> base64(g_base64_encode(digest, length));
    return "'sha256-" + std::string(base64.get()) + "'";
}

Status check_script_hashes(const AssetTable& table, const CspHashes& hashes) {
    const EmbeddedAsset* page = find_asset(table, "/index.html");
    const auto page_bytes = page ? decompress_brotli(page->brotli) : std::nullopt;
    if (!page_bytes) return fail("\"/index.html\" cannot be served");
    const std::optional<std::string> main_key = main_script_key(*page_bytes);
    if (!main_key) return fail("\"/index.html\" loads no script file");

    std::string main, persist, client;  // hash sources by role
    std::size_t scripts = 0;
    for (const EmbeddedAsset& asset : table.assets) {
        if (!asset.key.ends_with(".js")) continue;
        ++scripts;
        const auto bytes = decompress_brotli(asset.brotli);
        if (!bytes) return fail("cannot unpack " + std::string(asset.key));
        std::string source = sha256_source(*bytes);
        // The main test comes first, so the page's own script counts as main even if its name
        // starts with "local-persist-".
        std::string& slot = asset.key == *main_key                            ? main
                            : file_name(asset.key).starts_with("local-persist-") ? persist
                                                                                 : client;
        // A second script in a filled role fails at once rather than replacing the first hash.
        if (!slot.empty()) return fail("more than one script in the role of " + std::string(asset.key));
        slot = std::move(source);
    }
    // Three scripts with all three slots filled means exactly one script per role.
    if (scripts != 3 || main.empty() || persist.empty() || client.empty())
        return fail("expected a main bundle, a local-persist module and a backend client among " +
                    std::to_string(scripts) + " scripts");

    const std::vector<std::string> expected = {main, persist, client};
    if (hashes.global.size() != expected.size())
        return fail("the global list holds " + std::to_string(hashes.global.size()) + " sources, not 3");
    // Position matters: the same three hashes in another order fail at the first differing index.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (hashes.global[i] != expected[i])
            return fail("global source " + std::to_string(i) + " is " + std::string(hashes.global[i]) +
                        ", the served script gives " + expected[i]);
    }
    return {};
}

}  // namespace qv::host::testing

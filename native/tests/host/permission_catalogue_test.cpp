// The window's allowed keys must be exactly what its five catalogue entries
// expand to. The default sets below are transcribed independently of the
// program's table, so a slip in either one shows here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/core/permissions.hpp"

namespace qv::host {
namespace {

using Names = std::vector<std::string_view>;

// One plugin's part of the catalogue; expand looks a member up as "default", then in sets, then in
// permissions, and only then applies the "allow-<command>" rule.
struct Manifest {
    Names default_set;
    std::map<std::string_view, Names> permissions;  // those not named "allow-<command>"
    std::map<std::string_view, Names> sets;
};

// The map is keyed by manifest name; "core" holds only qualified "<manifest>:default" members,
// while every other entry holds plugin-level names.
std::map<std::string_view, Manifest> catalogue() {
    std::map<std::string_view, Manifest> c;
    // Each member names another entry of this map plus ":default", so expanding "core" pulls in
    // the default sets of the nine core entries.
    c["core"].default_set = {"core:path:default",  "core:event:default",     "core:window:default",
                             "core:webview:default", "core:app:default",     "core:image:default",
                             "core:resources:default", "core:menu:default", "core:tray:default"};
    c["core:app"].default_set = {"allow-version",          "allow-name",           "allow-toolkit-version",
                                 "allow-identifier",       "allow-bundle-type",    "allow-register-listener",
                                 "allow-remove-listener", "allow-supports-multiple-windows"};
    c["core:event"].default_set = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};
    c["core:image"].default_set = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"};
    c["core:menu"].default_set = {
        "allow-new",         "allow-append",           "allow-prepend",
        "allow-insert",      "allow-remove",           "allow-remove-at",
        "allow-items",       "allow-get",              "allow-popup",
        "allow-create-default", "allow-set-as-app-menu", "allow-set-as-window-menu",
        "allow-text",        "allow-set-text",         "allow-is-enabled",
        "allow-set-enabled", "allow-set-accelerator",  "allow-set-as-windows-menu-for-nsapp",
        "allow-set-as-help-menu-for-nsapp", "allow-is-checked", "allow-set-checked",
        "allow-set-icon"};
    c["core:path"].default_set = {"allow-resolve-directory", "allow-resolve", "allow-normalize",
                                  "allow-join",              "allow-dirname", "allow-extname",
                                  "allow-basename",          "allow-is-absolute"};
    c["core:resources"].default_set = {"allow-close"};
    c["core:tray"].default_set = {"allow-new",          "allow-get-by-id",         "allow-remove-by-id",
                                  "allow-set-icon",     "allow-set-menu",          "allow-set-tooltip",
                                  "allow-set-title",    "allow-set-visible",       "allow-set-temp-dir-path",
                                  "allow-set-icon-as-template", "allow-set-icon-with-as-template",
                                  "allow-set-show-menu-on-left-click"};
    c["core:webview"].default_set = {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                                     "allow-internal-toggle-devtools"};
    c["core:window"].default_set = {
        "allow-get-all-windows", "allow-scale-factor",      "allow-inner-position",   "allow-outer-position",
        "allow-inner-size",      "allow-outer-size",        "allow-is-fullscreen",    "allow-is-minimized",
        "allow-is-maximized",    "allow-is-focused",        "allow-is-decorated",     "allow-is-resizable",
        "allow-is-maximizable",  "allow-is-minimizable",    "allow-is-closable",      "allow-is-visible",
        "allow-is-enabled",      "allow-title",             "allow-current-monitor",  "allow-primary-monitor",
        "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
        "allow-is-always-on-top", "allow-activity-name",    "allow-scene-identifier", "allow-internal-toggle-maximize"};
    c["dialog"].default_set = {"allow-message", "allow-save", "allow-open"};
    // "allow-ask" and "allow-confirm" both map to the "message" command; neither is in the default
    // set, so they add no key here.
    c["dialog"].permissions = {{"allow-ask", {"message"}}, {"allow-confirm", {"message"}}};

    // A reference into the map, so the assignments below fill the stored "fs" entry.
    Manifest& fs = c["fs"];
    // "deny-default" is a set and the other two are named permissions; together they give 2 + 7 +
    // 0 = 9 keys.
    fs.default_set = {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"};
    fs.permissions = {
        {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
        {"read-app-specific-dirs-recursive",
         {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "exists",
          "scope-app-recursive"}},
        {"deny-webview-data-linux", {}},
        {"deny-webview-data-windows", {}},
        {"allow-write-file", {"write_file", "open", "write"}},
        {"allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}},
    };
    // Both members are permissions with empty command lists, so this set expands to no key at all.
    fs.sets = {{"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}}};
    c["log"].default_set = {"allow-log"};
    c["shell"].default_set = {"allow-open"};
    return c;
}

// "core:window" gives "window"; a name without the prefix, such as "dialog", is returned
// unchanged.
std::string plugin_of(std::string_view manifest) {
    return std::string(manifest.starts_with("core:") ? manifest.substr(5) : manifest);
}

// Every command key that one member of a manifest stands for.
void expand(const std::map<std::string_view, Manifest>& c, std::string_view manifest, std::string_view member,
            std::set<std::string>& keys) {
    // at() throws for an unknown manifest, so a misspelt name fails the test instead of expanding
    // to nothing.
    const Manifest& m = c.at(manifest);
    // "default" is checked before anything else, so a set or permission of that name could never
    // be reached.
    if (member == "default") {
        for (std::string_view inner : m.default_set) expand(c, manifest, inner, keys);
        return;
    }
    // Only members of the core default set reach this branch; "core:path:default" splits at its
    // last colon into the target "core:path" and the member "default".
    if (manifest == "core") {  // qualified "<manifest>:default"
        const std::string_view target = member.substr(0, member.rfind(':'));
        // A failing ASSERT in a void helper returns from this call of expand only; the caller goes
        // on with the other members.
        ASSERT_TRUE(c.contains(target)) << member;
        expand(c, target, member.substr(member.rfind(':') + 1), keys);
        return;
    }
    // Sets are tried before named permissions, so a name listed in both is expanded as a set.
    if (const auto set = m.sets.find(member); set != m.sets.end()) {
        for (std::string_view inner : set->second) expand(c, manifest, inner, keys);
        return;
    }
    // Keys take the form "plugin:<plugin>|<command>"; for example, manifest "core:app" and command
    // "name" give "plugin:app|name".
    const auto add = [&](std::string_view command) {
        keys.insert("plugin:" + plugin_of(manifest) + "|" + std::string(command));
    };
    if (const auto permission = m.permissions.find(member); permission != m.permissions.end()) {
        for (std::string_view command : permission->second) add(command);
        return;
    }
    // Anything left must follow the "allow-<command>" pattern. For example,
    // "allow-toolkit-version" drops its six-character prefix and turns dashes into underscores,
    // giving "toolkit_version".
    ASSERT_TRUE(member.starts_with("allow-")) << manifest << " " << member;
    std::string command(member.substr(6));
    for (char& ch : command)
        if (ch == '-') ch = '_';
    add(command);
}

// This test checks the transcription itself: each of the 14 entries keeps its listed count and
// names no member twice.
TEST(PermissionCatalogue, DefaultSetsHaveTheirListedSizes) {
    const auto c = catalogue();
    const std::map<std::string_view, std::size_t> sizes = {
        {"core", 9},      {"core:app", 8},       {"core:event", 4}, {"core:image", 5},
        {"core:menu", 22}, {"core:path", 8},     {"core:resources", 1}, {"core:tray", 12},
        {"core:webview", 4}, {"core:window", 28}, {"dialog", 3},     {"fs", 3},
        {"log", 1},       {"shell", 1},
    };
    // Equal sizes, together with at() on every listed key, mean the catalogue holds exactly these
    // 14 entries.
    ASSERT_EQ(c.size(), sizes.size());
    for (const auto& [key, size] : sizes) {
        const Names& members = c.at(key).default_set;
        EXPECT_EQ(members.size(), size) << key;
        // A set of the members is as large as the list only when no member repeats.
        EXPECT_EQ(std::set<std::string_view>(members.begin(), members.end()).size(), members.size()) << key;
    }
}

TEST(PermissionCatalogue, WindowEntriesExpandToExactlyTheAllowedKeys) {
    const auto c = catalogue();
    std::set<std::string> core;
    // The core default spans nine plugins: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28 = 92 keys, and
    // none collide because each plugin prefixes its own.
    expand(c, "core", "default", core);
    EXPECT_EQ(core.size(), 92u);

    std::set<std::string> keys = core;
    expand(c, "dialog", "default", keys);
    expand(c, "shell", "default", keys);
    // Dialog adds message, save and open, and shell adds open: 92 + 3 + 1 = 96.
    EXPECT_EQ(keys.size(), 96u);
    expand(c, "fs", "default", keys);
    // "allow-write-text-file" is in neither fs sets nor fs permissions, so the allow- rule gives
    // "plugin:fs|write_text_file"; with the 9 default keys that makes 96 + 9 + 1 = 106.
    expand(c, "fs", "allow-write-text-file", keys);
    ASSERT_EQ(keys.size(), 106u);

    // Same keys, same byte order.
    const std::vector<std::string> expected(keys.begin(), keys.end());
    // The vectors are compared element by element, so an extra key, a missing key or a misplaced
    // key each fail.
    const std::vector<std::string> table(ALLOWED_PLUGIN_COMMANDS.begin(), ALLOWED_PLUGIN_COMMANDS.end());
    EXPECT_EQ(table, expected);
}

// The deny set is part of the fs default, yet it must grant nothing.
TEST(PermissionCatalogue, TheDenySetOfTheFileSystemCarriesNoCommand) {
    const auto c = catalogue();
    std::set<std::string> keys;
    expand(c, "fs", "deny-default", keys);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace qv::host

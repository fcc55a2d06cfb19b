/*
 * Tests check_plugin_command against resolved_permissions(). A plugin command passes only when its
 * text is in the allowed list verbatim, the window is "main" and the request comes from the app's
 * own origin. Each refused case is expected to carry the message "Command <text> not allowed by
 * ACL". The case list covers granted keys, ungranted neighbours in the same plugins and altered
 * spellings. The last test walks all 106 granted keys.
 */
#include "host/core/permissions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::host {
namespace {

// One request to check: own_origin marks a request from our own origin, and allowed is the
// expected verdict.
struct PermissionCase {
    std::string_view command;
    std::string_view window;
    bool own_origin;
    bool allowed;
};

TEST(PluginCommandCheck, AllowsExactlyTheGrantedKeys) {
    // Matching is exact. Changing the case of the prefix, plugin, command or window, or adding a
    // trailing space, refuses a key that is otherwise granted. Of fs writes, only write_text_file
    // passes.
    const PermissionCase cases[] = {
        {"plugin:dialog|message", "main", true, true},
        {"plugin:dialog|confirm", "main", true, false},
        {"plugin:dialog|ask", "main", true, false},
        {"plugin:fs|write_text_file", "main", true, true},
        {"plugin:fs|write_file", "main", true, false},
        {"plugin:fs|remove", "main", true, false},
        {"plugin:fs|rename", "main", true, false},
        {"plugin:shell|open", "main", true, true},
        {"plugin:shell|execute", "main", true, false},
        {"plugin:shell|spawn", "main", true, false},
        {"plugin:shell|kill", "main", true, false},
        {"plugin:window|close", "main", true, false},
        {"plugin:window|set_title", "main", true, false},
        {"plugin:window|set_size", "main", true, false},
        {"plugin:window|title", "main", true, true},
        {"plugin:window|inner_size", "main", true, true},
        {"plugin:app|name", "main", true, true},
        {"plugin:app|toolkit_version", "main", true, true},
        {"plugin:Dialog|message", "main", true, false},
        {"plugin:dialog|Message", "main", true, false},
        {"PLUGIN:dialog|message", "main", true, false},
        {"plugin:dialog|message ", "main", true, false},
        {"plugin:dialog|message", "Main", true, false},
        {"plugin:dialog|message", "settings", true, false},
        {"plugin:dialog|message", "main", false, false},
        {"plugin:log|log", "main", true, false},
        {"get_session", "main", true, false},  // not a plug-in key: never granted here
    };
    const ResolvedPermissions permissions = resolved_permissions();
    for (const PermissionCase& c : cases) {
        // The trace names the failing case, since all cases run inside one test.
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.window) + (c.own_origin ? " local" : " remote"));
        const Status status = check_plugin_command(permissions, c.command, c.window, c.own_origin);
        EXPECT_EQ(status.ok(), c.allowed);
        if (!c.allowed) {
            // The message quotes the command as sent, so "plugin:dialog|message " keeps its
            // trailing space.
            EXPECT_EQ(status.error(), "Command " + std::string(c.command) + " not allowed by ACL");
        }
    }
}

TEST(PluginCommandCheck, RefusalQuotesTheTextAsWritten) {
    EXPECT_EQ(check_plugin_command(resolved_permissions(), "plugin:dialog|confirm", "main", true).error(),
              "Command plugin:dialog|confirm not allowed by ACL");
    EXPECT_TRUE(is_plugin_command("plugin:dialog|message"));
    EXPECT_FALSE(is_plugin_command("get_session"));
}

TEST(PluginCommandCheck, EveryTableKeyIsAllowedOnlyForMainFromOurOrigin) {
    const ResolvedPermissions permissions = resolved_permissions();
    // 106 is the same count that the catalogue test derives from the window's entries.
    ASSERT_EQ(permissions.allowed_commands.size(), 106u);
    // The table is sorted, and the loop below shows that both the origin check and the window
    // check apply to every entry.
    ASSERT_TRUE(std::is_sorted(permissions.allowed_commands.begin(), permissions.allowed_commands.end()));
    for (std::string_view key : permissions.allowed_commands) {
        EXPECT_TRUE(check_plugin_command(permissions, key, "main", true).ok()) << key;
        EXPECT_FALSE(check_plugin_command(permissions, key, "main", false).ok()) << key;
        EXPECT_FALSE(check_plugin_command(permissions, key, "other", true).ok()) << key;
    }
}

}  // namespace
}  // namespace qv::host

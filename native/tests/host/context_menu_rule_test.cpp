#include "host/core/context_menu_rule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qv::host::kept_menu_entries;
using qv::host::MenuEntry;
using enum MenuEntry;

struct Case {
    const char* what;
    std::vector<MenuEntry> entries;
    bool editable;
    std::vector<std::size_t> kept;
};

TEST(ContextMenuRule, KeepsOnlyTheEditingActionsOfATextField) {
    const Case cases[] = {
        // What this web view offers on a page (back, forward, stop, reload) and on an image or a link.
        {"page", {other, other, other, other}, false, {}},
        {"image", {other, other, separator, other}, false, {}},
        {"selected text outside a field", {copy, separator, other}, false, {}},
        // A text field: cut, copy, paste, delete | select all, emoji | unicode controls.
        {"text field",
         {cut, copy, paste, delete_selection, separator, select_all, other, separator, other},
         true,
         {0, 1, 2, 3, 4, 5}},
        {"browser actions in a field", {other, other, separator, cut, copy, paste}, true, {3, 4, 5}},
        {"no leading, trailing or doubled separator",
         {separator, cut, separator, separator, other, separator, select_all, separator},
         true,
         {1, 5, 6}},
        {"a separator beside dropped entries only", {cut, separator, other}, true, {0}},
        {"a field offering nothing of ours", {other, separator, other}, true, {}},
        {"empty", {}, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kept_menu_entries(c.entries, c.editable), c.kept) << c.what;
    }
}

}  // namespace

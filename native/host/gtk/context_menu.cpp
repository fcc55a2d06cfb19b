/*
 * Trims the web view's right-click menu each time it opens. The handler maps every item to a
 * MenuEntry kind and asks kept_menu_entries which positions to keep, given whether the click hit
 * an editable spot. It then removes the other items, or suppresses the menu when none remain.
 */
#include "host/gtk/context_menu.hpp"

#include <vector>

#include "host/core/context_menu_rule.hpp"

namespace qv::host::gtk {

namespace {

MenuEntry entry_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return MenuEntry::separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            return MenuEntry::cut;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            return MenuEntry::copy;
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            return MenuEntry::paste;
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
            return MenuEntry::delete_selection;
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
            return MenuEntry::select_all;
        default:
            return MenuEntry::other;
    }
}

// TRUE: no menu is shown at all.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
    std::vector<WebKitContextMenuItem*> items;
    std::vector<MenuEntry> entries;
    // Items and kinds are gathered before any removal, so the indices in kept refer to the menu as
    // it was first shown.
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        items.push_back(item);
        entries.push_back(entry_of(item));
    }
    const std::vector<std::size_t> kept = kept_menu_entries(entries, webkit_hit_test_result_context_is_editable(hit));
    if (kept.empty()) return TRUE;
    std::vector<bool> keep(items.size(), false);
    // Every index returned is taken to be below items.size(), since keep is sized to the items.
    for (const std::size_t index : kept) keep[index] = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Removal goes by item pointer, not position, so earlier removals cannot shift which item
        // later ones hit.
        if (!keep[i]) webkit_context_menu_remove(menu, items[i]);
    }
    // FALSE lets WebKit show the menu with only the kept items.
    return FALSE;
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace qv::host::gtk

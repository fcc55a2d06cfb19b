/*
 * Filters the web view's context menu. Outside editable text nothing is kept. Inside it, only the
 * editing actions are kept, and a separator survives only where it falls between kept actions.
 */
#include "host/core/context_menu_rule.hpp"

namespace qv::host {

namespace {

bool is_editing_action(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::cut:
        case MenuEntry::copy:
        case MenuEntry::paste:
        case MenuEntry::delete_selection:
        case MenuEntry::select_all:
            return true;
        case MenuEntry::separator:
        case MenuEntry::other:
            return false;
    }
    return false;
}

}  // namespace

std::vector<std::size_t> kept_menu_entries(std::span<const MenuEntry> entries, bool editable) {
    std::vector<std::size_t> kept;
    if (!editable) return kept;
    // A separator waits until a kept action follows it, so none leads, trails or doubles.
    bool separator_waits = false;
    std::size_t separator = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == MenuEntry::separator) {
            // A separator before any kept action is not held back. A later separator replaces the
            // held one, so a run of separators keeps only its last. Example: copy, separator,
            // other, separator, paste keeps positions 0, 3 and 4.
            separator_waits = !kept.empty();
            separator = i;
        } else if (is_editing_action(entries[i])) {
            if (separator_waits) kept.push_back(separator);
            separator_waits = false;
            kept.push_back(i);
        }
    }
    return kept;
}

}  // namespace qv::host

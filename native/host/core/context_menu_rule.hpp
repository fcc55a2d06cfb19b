// Which entries of the web view's own right-click menu the window keeps. A
// desktop program offers no browser actions (back, forward, stop, reload,
// open or save an image...): only a text field keeps its editing actions.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace qv::host {

enum class MenuEntry { separator, cut, copy, paste, delete_selection, select_all, other };

// The positions of the entries to keep, in their order. Where the click fell
// on editable text, the editing actions stay, with a separator only where it
// parts two groups of kept actions; anywhere else nothing stays (no menu).
std::vector<std::size_t> kept_menu_entries(std::span<const MenuEntry> entries, bool editable);

}  // namespace qv::host

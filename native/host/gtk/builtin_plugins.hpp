// The three plug-ins that start-up registers, in the order file system,
// dialog, shell.
#pragma once

#include <memory>

#include "host/gtk/plugin.hpp"

namespace qv::host::gtk {

// "fs": registered for its permission entries; it offers the page no command.
std::unique_ptr<Plugin> make_fs_plugin();

// "dialog": message shows a native box without blocking the window; its script
// turns the page's alert and confirm into calls of this plug-in.
std::unique_ptr<Plugin> make_dialog_plugin();

// "shell": open hands an address that matches the default rule to the
// desktop's default handler; its script sends clicked "_blank" links there.
std::unique_ptr<Plugin> make_shell_plugin();

}  // namespace qv::host::gtk

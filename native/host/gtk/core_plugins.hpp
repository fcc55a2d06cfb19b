// The framework's own plug-ins: "app" (what the program reports about itself)
// and "window" (queries on the window).
#pragma once

#include <memory>
#include <vector>

#include "host/gtk/plugin.hpp"

namespace qv::host::gtk {

std::vector<std::unique_ptr<Plugin>> make_core_plugins();

}  // namespace qv::host::gtk

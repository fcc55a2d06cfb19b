// The process's one routine: assembles the host and runs its event loop.
#pragma once

namespace qv::host::gtk {

// Never returns: the process ends with the loop's status (0 when the window
// closes) or with a fatal report and 101.
[[noreturn]] void run();

}  // namespace qv::host::gtk

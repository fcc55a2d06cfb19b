// Running work on the thread of the GTK event loop.
#pragma once

#include <functional>

namespace qv::host::gtk {

// Runs the task on the main thread: at once when called there, else from the
// event loop as soon as it is free.
void run_on_main_thread(std::function<void()> task);

}  // namespace qv::host::gtk

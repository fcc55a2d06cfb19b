// The export command's save dialog over GTK's own file chooser. The chooser
// stays in this process (no portal), so tests can answer it by its title.
#pragma once

#include "bridge/save_dialog.hpp"

namespace qv::host::gtk {

inline constexpr const char* EXPORT_DIALOG_TITLE = "Quorvane — Export";

class GtkSaveDialog final : public bridge::SaveDialog {
public:
    // Worker thread: shows the dialog from the main thread and waits for it.
    // The window and other commands go on meanwhile.
    std::optional<std::filesystem::path> choose(const bridge::SaveRequest& request) override;
};

}  // namespace qv::host::gtk

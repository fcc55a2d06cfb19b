// The export command's save dialog over GTK's own file chooser. The chooser
// stays in this process (no portal), so tests can find it (by the window role
// GTK gives every file chooser) and answer it.
#pragma once

#include <filesystem>

#include <gtk/gtk.h>

#include "bridge/save_dialog.hpp"

namespace qv::host::gtk {

// The dialog's one file-type filter: the request's name, and the names that
// end in "." + one of its extensions, letter case included ("*.json" shows
// "evren.json", not "evren.JSON"). A new floating reference.
GtkFileFilter* make_file_filter(const bridge::SaveRequest& request);

// The folder the save dialog opens in: the user's documents folder (XDG)
// when one is set and exists, else the home folder. Either may be null.
std::filesystem::path save_start_folder(const char* documents, const char* home);

class GtkSaveDialog final : public bridge::SaveDialog {
public:
    // The dialog belongs to `owner` (the main window): it stays above it,
    // opens centred over it and closes with it.
    explicit GtkSaveDialog(GtkWindow* owner) : owner_(owner) {}

    // Worker thread: shows the dialog from the main thread and waits for it.
    // The window and other commands go on meanwhile.
    std::optional<std::filesystem::path> choose(const bridge::SaveRequest& request) override;

private:
    GtkWindow* owner_;
};

}  // namespace qv::host::gtk

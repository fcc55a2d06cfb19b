/*
 * Shows GTK's save file chooser on the main thread for a worker thread that blocks until the user
 * answers. choose allocates an OpenDialog, waits on the future of its promise and posts
 * show_dialog to the main thread, which hands the same OpenDialog to the response handler as
 * signal data. on_response takes ownership of it, reads the file name only on accept, destroys the
 * dialog and sets the promise, which wakes choose. The filter and the start folder come from the
 * two helpers below.
 */
#include "host/gtk/gtk_save_dialog.hpp"

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/main_thread.hpp"

namespace qv::host::gtk {

namespace {

using Choice = std::optional<std::filesystem::path>;

// Lives on the heap across threads: created by choose and deleted by on_response once the answer
// is set.
struct OpenDialog {
    std::promise<Choice> choice;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    // Takes back ownership of the OpenDialog passed at connect time, so it is freed when this
    // handler returns.
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
    Choice chosen;
    // Cancel, closing the dialog or any other response leaves chosen empty, which choose returns
    // as no path.
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr file_name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (file_name) chosen = std::filesystem::path(file_name.get());
    }
    // Destroyed before the promise is set, so the waiting thread resumes only after the dialog is
    // gone.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    open->choice.set_value(std::move(chosen));
}

// Main thread.
void show_dialog(GtkWindow* owner, const bridge::SaveRequest& request, OpenDialog* open) {
    // No title: the system's default shows. It belongs to the main window
    // (above it, centred over it, closed with it) but is not modal: the
    // window and the page go on while it is open.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, owner, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Not the process's working folder: the user's documents, or home.
    const std::filesystem::path start =
        save_start_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
    // An empty path means neither folder was usable, and the chooser keeps its own default.
    if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, start.c_str());
    // GTK asks before replacing an existing file, so an accepted existing name has already been
    // confirmed by the user.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

    gtk_file_chooser_add_filter(chooser, make_file_filter(request));  // takes the floating reference

    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // open travels as the signal data, and on_response frees it.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
    gtk_widget_show(dialog);
}

}  // namespace

GtkFileFilter* make_file_filter(const bridge::SaveRequest& request) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const std::string& extension : request.extensions) {
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    return filter;
}

std::filesystem::path save_start_folder(const char* documents, const char* home) {
    std::error_code error;
    // For example, a null documents folder and a home of "/home/u" that is a directory give
    // "/home/u". An error from is_directory counts as not a directory.
    for (const char* folder : {documents, home}) {
        if (folder != nullptr && *folder != '\0' && std::filesystem::is_directory(folder, error)) return folder;
    }
    return {};
}

std::optional<std::filesystem::path> GtkSaveDialog::choose(const bridge::SaveRequest& request) {
    auto* open = new OpenDialog();
    std::future<Choice> choice = open->choice.get_future();
    // The lambda copies request, so the main thread reads its own copy.
    run_on_main_thread([owner = owner_, request, open] { show_dialog(owner, request, open); });
    // Must run off the main thread: there, run_on_main_thread would show the dialog at once, and
    // this wait would block the loop that delivers the response.
    return choice.get();
}

}  // namespace qv::host::gtk

/*
 * Table-driven checks of the GTK host's pure rules: which addresses count as the local origin, and
 * which navigations may replace the page. They also cover how the export dialog's JSON filter
 * matches names, where that dialog opens, and where the web view keeps its data and cache. Each
 * case carries its input in the failure message.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/gtk/gtk_save_dialog.hpp"
#include "host/gtk/navigation_lock.hpp"
#include "host/gtk/web_view_folders.hpp"

namespace qv::host::gtk {
namespace {

// The scheme must be lower case and the host exactly localhost, followed by nothing, a slash or a
// query. A port, a longer host or a suffix domain makes the address foreign.
TEST(NavigationLock, OnlyTheLocalOriginIsLocal) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"quorvane://localhost", true},
        {"quorvane://localhost/", true},
        {"quorvane://localhost/index.html?x=1#y", true},
        {"quorvane://localhost?x", true},
        {"quorvane://localhost.evil.example/", false},
        {"quorvane://localhost:8080/", false},
        {"quorvane://localhostx/", false},
        {"QUORVANE://localhost/", false},
        {"https://localhost/", false},
        {"file:///home/user/velmora.json", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_local_address(c.address), c.local) << c.address;
}

// Forms never navigate, even to the local page. Plain loads of local files and about:srcdoc are
// allowed, except under the /ipc/ path. That path is matched as a prefix, so /ipcx/ and an ipc/
// inside the query still pass.
TEST(NavigationLock, NeitherAFormNorTheCommandPathReplacesThePage) {
    const struct {
        const char* address;
        bool form;
        bool allowed;
    } cases[] = {
        {"quorvane://localhost/index.html", false, true},
        {"quorvane://localhost/", false, true},
        {"quorvane://localhost/icons.svg", false, true},
        {"about:srcdoc", false, true},
        {"quorvane://localhost/ipc/register", true, false},  // a form posted to the command channel
        {"quorvane://localhost/ipc/get_session", false, false},
        {"quorvane://localhost/ipc/x?y#z", false, false},
        {"quorvane://localhost/index.html", true, false},
        {"quorvane://localhost/?q=1", true, false},
        {"about:srcdoc", true, false},
        {"quorvane://localhost/ipcx/a", false, true},
        {"quorvane://localhost/index.html?ipc/", false, true},
        {"https://example.com/", false, false},
        {"file:///tmp/dropped.json", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navigation_allowed(c.address, c.form), c.allowed) << c.address << (c.form ? " (form)" : "");
    }
}

TEST(ExportDialog, TheJsonFilterShowsExactlyTheLowerCaseExtension) {
    GtkFileFilter* filter = make_file_filter({"Evren.json", "JSON", {"json"}});
    // Sinks the floating reference so the filter is owned here and the unref at the end frees it.
    g_object_ref_sink(filter);
    EXPECT_STREQ(gtk_file_filter_get_name(filter), "JSON");
    const std::pair<const char*, bool> cases[] = {
        {"evren.json", true}, {".json", true},         {"evren.JSON", false},
        {"evren.Json", false}, {"evren.json.bak", false}, {"evren.txt", false},
    };
    for (const auto& [name, shown] : cases) {
        // Zeroed, then only the display name is declared present, so the filter judges by that
        // name alone. The match is case-sensitive and on the final extension, and a bare .json
        // still matches.
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        EXPECT_EQ(gtk_file_filter_filter(filter, &info) == TRUE, shown) << name;
    }
    g_object_unref(filter);
}

TEST(ExportDialog, OpensInTheDocumentsFolderOrElseHome) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "qv-save-start-test";
    // Cleared first so a leftover from an earlier run cannot make a missing folder exist.
    std::filesystem::remove_all(root);
    const std::filesystem::path home = root / "home";
    // A documents folder named other than Documents shows that the given path is used rather than
    // a fixed name.
    const std::filesystem::path documents = home / "Belgeler";
    std::filesystem::create_directories(documents);
    const std::string missing = (home / "Documents").string();
    const struct {
        const char* documents;
        const char* home;
        std::filesystem::path opens;
    } cases[] = {
        {documents.c_str(), home.c_str(), documents},
        {missing.c_str(), home.c_str(), home},  // set, but not there
        {nullptr, home.c_str(), home},
        {"", home.c_str(), home},
        {nullptr, nullptr, {}},                 // neither: the dialog's own default
    };
    for (const auto& c : cases) {
        EXPECT_EQ(save_start_folder(c.documents, c.home), c.opens) << (c.documents ? c.documents : "(none)");
    }
    std::filesystem::remove_all(root);
}

TEST(WebViewFolders, FollowTheDataFolderAndTheCacheHome) {
    const struct {
        const char* data_home;
        const char* cache_home;
        const char* home;
        std::string data;
        std::string cache;
    } cases[] = {
        {"/x/data", "/x/cache", "/home/u", "/x/data/com.quorvane.desktop/webview",
         "/x/cache/com.quorvane.desktop/webview"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/com.quorvane.desktop/webview",
         "/home/u/.cache/com.quorvane.desktop/webview"},
        // Relative XDG folders are ignored, as the XDG rules say.
        {"rel/data", "rel/cache", "/home/u", "/home/u/.local/share/com.quorvane.desktop/webview",
         "/home/u/.cache/com.quorvane.desktop/webview"},
        {"", "", "/home/u", "/home/u/.local/share/com.quorvane.desktop/webview",
         "/home/u/.cache/com.quorvane.desktop/webview"},
    };
    for (const auto& c : cases) {
        // Each folder is the XDG base, or the home fallback when the variable is unset, empty or
        // relative, followed by the app identifier and webview. For example, home /home/u with
        // nothing set gives /home/u/.cache/…/webview for the cache.
        const WebViewFolders folders = web_view_folders(c.data_home, c.cache_home, c.home);
        EXPECT_EQ(folders.data, c.data) << (c.data_home ? c.data_home : "(unset)");
        EXPECT_EQ(folders.cache, c.cache) << (c.cache_home ? c.cache_home : "(unset)");
    }
}

}  // namespace
}  // namespace qv::host::gtk

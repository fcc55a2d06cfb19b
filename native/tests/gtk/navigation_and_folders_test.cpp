#include <string>

#include <gtest/gtest.h>

#include "host/gtk/navigation_lock.hpp"
#include "host/gtk/web_view_folders.hpp"

namespace qv::host::gtk {
namespace {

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
        const WebViewFolders folders = web_view_folders(c.data_home, c.cache_home, c.home);
        EXPECT_EQ(folders.data, c.data) << (c.data_home ? c.data_home : "(unset)");
        EXPECT_EQ(folders.cache, c.cache) << (c.cache_home ? c.cache_home : "(unset)");
    }
}

}  // namespace
}  // namespace qv::host::gtk

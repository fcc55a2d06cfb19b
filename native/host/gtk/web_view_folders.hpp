// Where the web view keeps the page's storage and its cache.
#pragma once

#include <string>

namespace qv::host::gtk {

struct WebViewFolders {
    std::string data;   // <data folder>/webview: local storage, IndexedDB
    std::string cache;  // <cache folder>/com.quorvane.desktop/webview
};

// Pure: the data folder as the store resolves it, and $XDG_CACHE_HOME when
// set and absolute, else $HOME/.cache.
WebViewFolders web_view_folders(const char* xdg_data_home, const char* xdg_cache_home, const char* home);

WebViewFolders web_view_folders();

}  // namespace qv::host::gtk

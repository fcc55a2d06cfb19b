/*
 * Derives the web view's storage and cache folders from XDG_DATA_HOME, XDG_CACHE_HOME and HOME.
 * One overload takes them as arguments and does no I/O; the other reads them from the environment.
 */
#include "host/gtk/web_view_folders.hpp"

#include <cstdlib>
#include <filesystem>

#include "host/core/app_config.hpp"
#include "store/data_folder.hpp"

namespace qv::host::gtk {

namespace {

std::filesystem::path cache_base(const char* xdg_cache_home, const char* home) {
    if (xdg_cache_home && *xdg_cache_home) {
        std::filesystem::path xdg(xdg_cache_home);
        if (xdg.is_absolute()) return xdg;
    }
    if (home && *home) return std::filesystem::path(home) / ".cache";
    // With neither variable usable, the result is relative to the working directory, e.g.
    // ./data/cache/com.quorvane.desktop/webview.
    return std::filesystem::path("./data") / "cache";
}

}  // namespace

WebViewFolders web_view_folders(const char* xdg_data_home, const char* xdg_cache_home, const char* home) {
    const std::filesystem::path data = store::resolve_data_folder(xdg_data_home, home) / "webview";
    const std::filesystem::path cache = cache_base(xdg_cache_home, home) / std::string(APP_IDENTIFIER) / "webview";
    return {data.string(), cache.string()};
}

WebViewFolders web_view_folders() {
    return web_view_folders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

}  // namespace qv::host::gtk

/*
 * Picks the store's folder from XDG_DATA_HOME, then HOME, then a relative fallback. The second
 * function only feeds it this process's environment.
 */
#include "store/data_folder.hpp"

#include <cstdlib>

namespace qv::store {

std::filesystem::path resolve_data_folder(const char* xdg_data_home, const char* home) {
    if (xdg_data_home && *xdg_data_home) {
        std::filesystem::path xdg(xdg_data_home);
        if (xdg.is_absolute()) return xdg / APP_IDENTIFIER;
    }
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / APP_IDENTIFIER;
    return std::filesystem::path("./data") / "velmora";
}

std::filesystem::path resolve_data_folder_from_env() {
    return resolve_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace qv::store

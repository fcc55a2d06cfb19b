// Where the store keeps its file: the platform's application-data folder
// joined with the application identifier, or "./data/velmora" when the
// platform cannot name one.
#pragma once

#include <filesystem>

namespace qv::store {

inline constexpr const char* APP_IDENTIFIER = "com.quorvane.desktop";

// Pure: the application-data folder is $XDG_DATA_HOME when it is set and
// absolute, else $HOME/.local/share when HOME is set and non-empty.
std::filesystem::path resolve_data_folder(const char* xdg_data_home, const char* home);

// The same, read from this process's environment.
std::filesystem::path resolve_data_folder_from_env();

}  // namespace qv::store

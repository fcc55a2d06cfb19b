// The program's own image cache folder: the only place compress_image writes.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace qv::store {
struct AppState;
}

namespace qv::bridge::commands {

// The data folder joined with "image-cache", as get_cache_dir answers it.
std::filesystem::path image_cache_folder(const store::AppState& state);

// The file that a write to path lands on, with "..", "." and symbolic links
// resolved (the folders on the way and a link in place of the file), when it
// lies inside folder, resolved the same way, or in a folder below it.
// Otherwise the reason: a relative path, one outside the folder, one that
// names a folder, or the system's error while resolving.
Result<std::string> file_inside(const std::filesystem::path& folder, const std::string& path);

}  // namespace qv::bridge::commands

/*
 * Finds the image cache folder and checks where a write would land. image_cache_folder joins the
 * data folder with "image-cache". file_inside resolves both the folder and the target's parent
 * folder with canonical, following a link that stands in place of the file. It then compares their
 * path components through is_within and answers the parent joined with the file name.
 */
#include "bridge/commands/cache_folder.hpp"

#include <algorithm>
#include <system_error>

#include "store/app_state.hpp"

namespace qv::bridge::commands {
namespace {

namespace fs = std::filesystem;

bool is_within(const fs::path& inner, const fs::path& outer) {
    // Components compare whole, so /a/bc is not within /a/b; a path equal to outer counts as
    // within.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

}  // namespace

fs::path image_cache_folder(const store::AppState& state) { return state.data_dir / "image-cache"; }

Result<std::string> file_inside(const fs::path& folder, const std::string& path) {
    fs::path target(path);
    if (!target.is_absolute()) return fail("the path " + path + " is not absolute");

    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return fail(folder.string() + ": " + error.message());

    // A link in place of the file is written through (the file it names is
    // replaced), so that file is the one to judge.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::canonical(target, error);
        if (error) return fail(path + ": " + error.message());
    }
    // canonical needs the parent to exist, so only the last name may be new.
    const fs::path parent = fs::canonical(target.parent_path(), error);
    if (error) return fail(target.parent_path().string() + ": " + error.message());
    if (!is_within(parent, root)) return fail("the path " + path + " lies outside the image cache folder");

    const fs::path name = target.filename();
    // A path ending in "/" has an empty filename and is refused here.
    if (name.empty() || name == "." || name == "..") return fail("the path " + path + " names a folder, not a file");
    return (parent / name).string();
}

}  // namespace qv::bridge::commands

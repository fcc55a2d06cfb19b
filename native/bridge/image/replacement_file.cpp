/*
 * Writes a replacement beside the file it will replace and swaps it in by rename. create_for
 * resolves a symbolic link, checks the target, makes a uniquely named temporary file in the same
 * folder and copies the target's permission bits. The caller writes through fd(), then commit()
 * flushes, closes and renames. A ReplacementFile destroyed without a successful commit unlinks its
 * temporary file.
 */
#include "bridge/image/replacement_file.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace qv::bridge::image {
namespace {

// A path with no slash is in the current folder and "/x" is in the root; "a/b/c" gives "a/b".
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The path a write would land on: through a symbolic link to its file.
std::string resolve_link(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // realpath with a null buffer allocates the result with malloc, so free releases it; a link
    // that cannot be resolved falls back to the path as given.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

}  // namespace

Result<ReplacementFile> ReplacementFile::create_for(const std::string& requested) {
    const std::string target = resolve_link(requested);

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(std::strerror(EISDIR));
    if (exists && !S_ISREG(existing.st_mode)) return fail("not a regular file");

    // A short fixed name keeps within name-length limits whatever the target's.
    std::string name = folder_of(target) + "/.quorvane-XXXXXX.tmp";
    // Mode 0666 lets the process umask decide, as for any newly created file.
    UniqueFd fd(g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0666));
    if (!fd) return fail(std::strerror(errno));
    ReplacementFile file(std::move(fd), std::move(name), target);

    // The copied bits include set-id and sticky bits; a new target keeps what mkstemp and the
    // umask gave.
    if (exists && fchmod(file.fd(), existing.st_mode & 07777) != 0) return fail(std::strerror(errno));
    return file;
}

ReplacementFile::ReplacementFile(UniqueFd fd, std::string temporary, std::string target)
    : fd_(std::move(fd)), temporary_(std::move(temporary)), target_(std::move(target)) {}

// Emptying the moved-from name stops that object's destructor from unlinking the file the new
// owner holds.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)) {}

ReplacementFile::~ReplacementFile() {
    fd_.reset();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

Result<void> ReplacementFile::commit() {
    // Syncing before the rename keeps the target from naming a file whose data is not yet on disk.
    if (fsync(fd_.get()) != 0) return fail(std::strerror(errno));
    // close can report a failed write, so its result counts too.
    if (fd_.reset() != 0) return fail(std::strerror(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(std::strerror(errno));
    // The temporary file is now the target, so the destructor must not unlink it.
    temporary_.clear();
    return {};
}

}  // namespace qv::bridge::image

// A new version of a file, written beside it under a temporary name and put in
// its place only when complete, so a failed write never damages or creates
// the file.
#pragma once

#include <string>

#include "bridge/image/unique_fd.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

class ReplacementFile {
public:
    // Creates the temporary file in the target's folder (a symbolic link is
    // followed to the file it names). It gets the existing file's permission
    // bits, or those a newly created file would get. An existing target that
    // is not a regular file is refused: renaming over it would replace it.
    static Result<ReplacementFile> create_for(const std::string& target);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~ReplacementFile();

    int fd() const { return fd_.get(); }

    // Flushes the data to disk and renames the temporary file over the target.
    Result<void> commit();

private:
    ReplacementFile(UniqueFd fd, std::string temporary, std::string target);

    UniqueFd fd_;
    std::string temporary_;
    std::string target_;
};

}  // namespace qv::bridge::image

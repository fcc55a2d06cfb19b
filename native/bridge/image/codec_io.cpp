/*
 * Holds I/O helpers for the image codecs: a decoded-size limit, exact reads, flush checks, and
 * stdio streams over duplicated descriptors.
 */
#include "bridge/image/codec_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "bridge/image/raw_image.hpp"

namespace qv::bridge::image {

Result<void> check_decoded_size(uint32_t width, uint32_t height, uint64_t bytes_per_pixel) {
    // Widened first, because a product of two 32-bit sizes can overflow 32 bits but always fits in
    // 64.
    const uint64_t pixels = uint64_t{width} * height;
    // Dividing the limit avoids overflowing pixels times bytes_per_pixel. With 4 bytes per pixel,
    // at most a quarter of the limit in pixels passes. A zero bytes_per_pixel always passes.
    if (bytes_per_pixel != 0 && pixels > MAX_DECODED_BYTES / bytes_per_pixel) {
        return fail("image too large: " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels exceed the decoding limit of 512 MiB");
    }
    return {};
}

Result<void> read_exact(std::FILE* in, void* buffer, size_t size, std::string_view format) {
    if (std::fread(buffer, 1, size, in) == size) return {};
    // ferror separates a failed read from an early end of file.
    if (std::ferror(in)) return fail(std::strerror(errno));
    return fail(std::string(format) + " data ends early");
}

Result<void> finish_writing(std::FILE* out) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return {};
    // errno can be zero when the stream only recorded an error, so EIO is reported then.
    return fail(std::strerror(errno != 0 ? errno : EIO));
}

Result<FilePtr> stream_over_copy(int fd, const char* mode) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return fail(std::strerror(errno));
    FilePtr file(fdopen(copy, mode));
    if (!file) {
        const int error = errno;
        ::close(copy);
        return fail(std::strerror(error));
    }
    return file;
}

}  // namespace qv::bridge::image

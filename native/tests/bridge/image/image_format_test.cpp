/*
 * Checks that format_for_path picks an ImageFormat from the suffix of the last path component,
 * ignoring letter case. It also checks that unknown or trailing suffixes give no format, and that
 * read and write support differ for some formats.
 */
#include "bridge/image/image_format.hpp"

#include <gtest/gtest.h>

namespace qv::bridge::image {
namespace {

TEST(ImageFormat, ExtensionsNameTheirRows) {
    // Mixed case such as "Photo.JPG" and "TiFf" still matches. In "a.b.c.webp" only the last dot
    // counts, and in "dir.png/a.gif" only the file name counts.
    const std::pair<const char*, ImageFormat> rows[] = {
        {"a.png", ImageFormat::Png},       {"a.apng", ImageFormat::Png},   {"a.jpg", ImageFormat::Jpeg},
        {"a.jpeg", ImageFormat::Jpeg},     {"a.jfif", ImageFormat::Jpeg},  {"a.gif", ImageFormat::Gif},
        {"a.webp", ImageFormat::WebP},     {"a.pbm", ImageFormat::Pnm},    {"a.pam", ImageFormat::Pam},
        {"a.ppm", ImageFormat::Pnm},       {"a.pgm", ImageFormat::Pnm},    {"a.pnm", ImageFormat::Pnm},
        {"a.tif", ImageFormat::Tiff},      {"a.tiff", ImageFormat::Tiff},  {"a.tga", ImageFormat::Tga},
        {"a.dds", ImageFormat::Dds},       {"a.bmp", ImageFormat::Bmp},    {"a.ico", ImageFormat::Ico},
        {"a.hdr", ImageFormat::Hdr},       {"a.exr", ImageFormat::Exr},    {"a.ff", ImageFormat::Farbfeld},
        {"a.avif", ImageFormat::Avif},     {"a.qoi", ImageFormat::Qoi},    {"/x/Photo.JPG", ImageFormat::Jpeg},
        {"b.TiFf", ImageFormat::Tiff},     {"a.b.c.webp", ImageFormat::WebP}, {"dir.png/a.gif", ImageFormat::Gif},
    };
    for (const auto& [path, format] : rows) {
        // SCOPED_TRACE puts the failing path into each failure message, since every row shares one
        // EXPECT_EQ.
        SCOPED_TRACE(path);
        EXPECT_EQ(format_for_path(path), format);
    }
}

TEST(ImageFormat, PathsWithoutAKnownExtensionNameNothing) {
    // A bare dot, an unlisted suffix, a suffix only on the folder, a known suffix followed by
    // another one, and a trailing space all give nothing.
    for (const char* path : {"", "a", "a.", "a.jpe", "a.heic", "a.svg", "dir.png/readme", "a.png.bak", "a.PNG "}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(format_for_path(path), std::nullopt);
    }
}

// Capability is judged per format: DDS can only be read, AVIF can only be written, and QOI can do
// both.
TEST(ImageFormat, DdsIsReadOnlyAndAvifWriteOnly) {
    EXPECT_TRUE(is_readable(ImageFormat::Dds));
    EXPECT_FALSE(is_writable(ImageFormat::Dds));
    EXPECT_FALSE(is_readable(ImageFormat::Avif));
    EXPECT_TRUE(is_writable(ImageFormat::Avif));
    EXPECT_TRUE(is_readable(ImageFormat::Qoi) && is_writable(ImageFormat::Qoi));
}

}  // namespace
}  // namespace qv::bridge::image

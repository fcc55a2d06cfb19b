// The image formats compress_image understands, chosen only by file extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::bridge::image {

enum class ImageFormat {
    Png,
    Jpeg,
    Gif,
    WebP,
    Pnm,  // pbm, pgm, ppm, pnm
    Pam,  // the PNM family's arbitrary map, read through a different decoder
    Tiff,
    Tga,
    Dds,
    Bmp,
    Ico,
    Hdr,
    Exr,
    Farbfeld,
    Avif,
    Qoi,
};

// The format named by the text after the last dot of the path's last
// component, compared without regard to ASCII case. No value: no extension, or
// one that names no format.
std::optional<ImageFormat> format_for_path(std::string_view path);

// The extension text itself (as written), or an empty view when there is none.
std::string_view path_extension(std::string_view path);

// Why format_for_path found no format: the path has no extension, or names
// one that is not supported.
std::string unknown_format_reason(std::string_view path);

bool is_readable(ImageFormat format);
bool is_writable(ImageFormat format);

// A short name for error texts, e.g. "DDS".
std::string_view format_name(ImageFormat format);

}  // namespace qv::bridge::image

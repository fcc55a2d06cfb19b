/*
 * Maps file names to ImageFormat values by extension alone and answers per-format questions for
 * the decoder and encoder. format_for_path takes the text from path_extension, lower-cases its
 * ASCII letters and scans a fixed table. unknown_format_reason explains a miss using the extension
 * as written. Readability and writability are each a single exclusion, and format_name supplies
 * the names used in error texts.
 */
#include "bridge/image/image_format.hpp"

#include <array>
#include <string>
#include <utility>

namespace qv::bridge::image {
namespace {

// Several extensions can map to one format. The array size of 23 must equal the number of entries.
constexpr std::array<std::pair<std::string_view, ImageFormat>, 23> kExtensions{{
    {"png", ImageFormat::Png},   {"apng", ImageFormat::Png},  {"jpg", ImageFormat::Jpeg},
    {"jpeg", ImageFormat::Jpeg}, {"jfif", ImageFormat::Jpeg}, {"gif", ImageFormat::Gif},
    {"webp", ImageFormat::WebP}, {"pbm", ImageFormat::Pnm},   {"pam", ImageFormat::Pam},
    {"ppm", ImageFormat::Pnm},   {"pgm", ImageFormat::Pnm},   {"pnm", ImageFormat::Pnm},
    {"tif", ImageFormat::Tiff},  {"tiff", ImageFormat::Tiff}, {"tga", ImageFormat::Tga},
    {"dds", ImageFormat::Dds},   {"bmp", ImageFormat::Bmp},   {"ico", ImageFormat::Ico},
    {"hdr", ImageFormat::Hdr},   {"exr", ImageFormat::Exr},   {"ff", ImageFormat::Farbfeld},
    {"avif", ImageFormat::Avif}, {"qoi", ImageFormat::Qoi},
}};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    // Only A to Z change. Other bytes, UTF-8 included, pass through unchanged and so never match
    // an entry.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string_view path_extension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // Dots in folder names are ignored, so "/a.b/file" has no extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // "/x/Photo.JPG" gives "JPG", ".png" gives "png", and "photo." gives an empty view, which is
    // treated like no extension.
    if (dot == std::string_view::npos) return {};
    return name.substr(dot + 1);
}

std::optional<ImageFormat> format_for_path(std::string_view path) {
    const std::string extension = ascii_lower(path_extension(path));
    for (const auto& [name, format] : kExtensions) {
        if (name == extension) return format;
    }
    return std::nullopt;
}

std::string unknown_format_reason(std::string_view path) {
    const std::string extension(path_extension(path));
    // An empty extension covers both a missing dot and a trailing one.
    if (extension.empty()) return "the file name has no extension to tell its image format";
    return "\"" + extension + "\" is not a supported image format";
}

// AVIF is the only format that cannot be read, and DDS the only one that cannot be written.
bool is_readable(ImageFormat format) { return format != ImageFormat::Avif; }

bool is_writable(ImageFormat format) { return format != ImageFormat::Dds; }

std::string_view format_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::WebP: return "WebP";
        case ImageFormat::Pnm: return "PNM";
        case ImageFormat::Pam: return "PAM";
        case ImageFormat::Tiff: return "TIFF";
        case ImageFormat::Tga: return "TGA";
        case ImageFormat::Dds: return "DDS";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Ico: return "ICO";
        case ImageFormat::Hdr: return "Radiance HDR";
        case ImageFormat::Exr: return "OpenEXR";
        case ImageFormat::Farbfeld: return "farbfeld";
        case ImageFormat::Avif: return "AVIF";
        case ImageFormat::Qoi: return "QOI";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}  // namespace qv::bridge::image

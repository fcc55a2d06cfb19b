#include "bridge/image/image_decoder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bridge/image/codec_io.hpp"
#include "bridge/image/farbfeld.hpp"
#include "bridge/image/image_format.hpp"
#include "bridge/image/qoi.hpp"
#include "bridge/image/unique_fd.hpp"

namespace qv::bridge::image {
namespace {

// Loaders that take a file name are given the descriptor already opened, so
// they read exactly the file that was checked, whatever characters its path
// holds (the ImageMagick loader would otherwise interpret some of them).
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Result<VipsImagePtr> wrap_raw(RawImage raw) {
    auto* pixels = new (std::nothrow) std::vector<uint8_t>(std::move(raw.data));
    if (!pixels) return fail(std::strerror(ENOMEM));
    const VipsBandFormat format = raw.bytes_per_sample == 2 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    VipsImage* image = vips_image_new_from_memory(pixels->data(), pixels->size(), static_cast<int>(raw.width),
                                                  static_cast<int>(raw.height), static_cast<int>(raw.channels),
                                                  format);
    if (!image) {
        delete pixels;
        return fail(take_vips_error());
    }
    image->Type = raw.bytes_per_sample == 2 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    g_signal_connect(image, "postclose",
                     G_CALLBACK(+[](VipsImage*, gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); }),
                     pixels);
    return VipsImagePtr(image);
}

Result<VipsImagePtr> load_own_codec(int fd, ImageFormat format) {
    auto file = stream_over_copy(fd, "rb");
    if (!file) return std::move(file).take_error();
    auto raw = format == ImageFormat::Farbfeld ? read_farbfeld(file->get()) : read_qoi(file->get());
    if (!raw) return std::move(raw).take_error();
    return wrap_raw(std::move(*raw));
}

// The library names the file by its descriptor path; the caller knows it by its own.
std::string with_real_path(std::string text, const std::string& alias, const std::string& path) {
    for (auto at = text.find(alias); at != std::string::npos; at = text.find(alias, at + path.size())) {
        text.replace(at, alias.size(), path);
    }
    return text;
}

// Loads the header and sets up lazy decoding; pixels come later.
Result<VipsImagePtr> open_with_vips(int fd, ImageFormat format, const std::string& path) {
    VipsImage* out = nullptr;
    int status = 0;
    const auto access = VIPS_ACCESS_SEQUENTIAL;
    const auto fail_on = VIPS_FAIL_ON_ERROR;

    auto with_source = [&](auto loader) {
        GObjectPtr<VipsSource> source(vips_source_new_from_descriptor(fd));
        if (!source) return -1;
        return loader(source.get(), &out, "access", access, "fail_on", fail_on, nullptr);
    };
    auto with_magick = [&](const char* coder) {
        // The explicit coder prefix stops ImageMagick from guessing by content.
        const std::string name = std::string(coder) + ":" + descriptor_path(fd);
        return vips_magickload(name.c_str(), &out, "access", access, "fail_on", fail_on, nullptr);
    };

    switch (format) {
        case ImageFormat::Png: status = with_source(vips_pngload_source); break;
        case ImageFormat::Jpeg: status = with_source(vips_jpegload_source); break;
        case ImageFormat::Gif: status = with_source(vips_gifload_source); break;
        case ImageFormat::WebP: status = with_source(vips_webpload_source); break;
        case ImageFormat::Pnm: status = with_source(vips_ppmload_source); break;
        case ImageFormat::Tiff: status = with_source(vips_tiffload_source); break;
        case ImageFormat::Hdr: status = with_source(vips_radload_source); break;
        case ImageFormat::Exr:
            status = vips_openexrload(descriptor_path(fd).c_str(), &out, "access", access, "fail_on", fail_on,
                                      nullptr);
            break;
        case ImageFormat::Pam: status = with_magick("PAM"); break;
        case ImageFormat::Tga: status = with_magick("TGA"); break;
        case ImageFormat::Dds: status = with_magick("DDS"); break;
        case ImageFormat::Bmp: status = with_magick("BMP"); break;
        case ImageFormat::Ico: status = with_magick("ICO"); break;
        case ImageFormat::Farbfeld:
        case ImageFormat::Qoi:
        case ImageFormat::Avif: return fail("no image library decoder for this format");
    }
    if (status != 0) {
        if (out) g_object_unref(out);
        return fail(with_real_path(take_vips_error(), descriptor_path(fd), path));
    }
    return VipsImagePtr(out);
}

Result<VipsImagePtr> load(int fd, ImageFormat format, const std::string& path) {
    if (format == ImageFormat::Farbfeld || format == ImageFormat::Qoi) return load_own_codec(fd, format);
    return open_with_vips(fd, format, path);
}

// The image reads from fd whenever its pixels are computed, so the descriptor
// lives exactly as long as the image (and every image made from it).
void keep_open_with(VipsImage* image, UniqueFd fd) {
    auto* owned = new UniqueFd(std::move(fd));
    g_object_set_data_full(G_OBJECT(image), "qv-input-descriptor", owned,
                           [](gpointer data) { delete static_cast<UniqueFd*>(data); });
}

// O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
// Only a regular file is read; its reads block as usual afterwards.
Result<UniqueFd> open_regular_file(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return fail(std::strerror(errno));
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fail(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(std::strerror(errno));
    return fd;
}

}  // namespace

Result<VipsImagePtr> open_image_file(const std::string& path) {
    auto fd = open_regular_file(path);
    if (!fd) return std::move(fd).take_error();

    const auto format = format_for_path(path);
    if (!format) return fail(unknown_format_reason(path));
    if (!is_readable(*format)) return fail(std::string(format_name(*format)) + " images cannot be read");

    auto opened = load(fd->get(), *format, path);
    if (!opened) return std::move(opened).take_error();
    keep_open_with(opened->get(), std::move(*fd));

    // Packed pixel codings (Radiance, LABQ) are unpacked so the resize sees
    // plain samples; the encoder packs them again where its format wants.
    auto image = vips_output([&](VipsImage** out) { return vips_image_decode(opened->get(), out); });
    if (!image) return image;

    VipsImage* pixels = image->get();
    if (auto size = check_decoded_size(static_cast<uint32_t>(pixels->Xsize), static_cast<uint32_t>(pixels->Ysize),
                                       VIPS_IMAGE_SIZEOF_PEL(pixels));
        !size) {
        return std::move(size).take_error();
    }
    return image;
}

}  // namespace qv::bridge::image

// Writes an image in the format an output extension names.
#pragma once

#include "bridge/image/image_format.hpp"
#include "bridge/image/vips_runtime.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

// Whether the format can be written on this machine; asked before any file
// is created. DDS never can.
Result<void> check_encoder(ImageFormat format);

// Encodes with the format's default settings (WebP is asked for lossless, its
// library default being lossy) and writes to fd, which is left open. The
// encoder converts the pixels to a layout its format holds.
// Errors carry the library's or the operating system's description only.
Result<void> encode_image(VipsImage* image, ImageFormat format, int fd);

}  // namespace qv::bridge::image

// Opens an image file with the decoder its extension names.
#pragma once

#include <string>

#include "bridge/image/vips_runtime.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

// Reads the header only: pixels are decoded when the image (or one made from
// it) is computed, and the file stays open until the last such image is gone.
// Only a regular file is opened for decoding; a FIFO, a device or a folder is
// refused at once. The content is never examined to pick a decoder: a PNG
// named .jpg fails as a damaged JPEG. Damaged data fails the computation
// rather than decoding partly, and images above MAX_DECODED_BYTES are refused
// before their pixels are decoded. Errors carry the operating system's or the
// library's description only.
Result<VipsImagePtr> open_image_file(const std::string& path);

}  // namespace qv::bridge::image

// Reads a whole image file into memory with the decoder its extension names.
#pragma once

#include <string>

#include "bridge/image/vips_runtime.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

// The content is never examined to pick a decoder: a PNG named .jpg fails as
// a damaged JPEG. Damaged data fails rather than decoding partly, and images
// above MAX_DECODED_BYTES are refused before their pixels are decoded. The
// file is closed on return, so the same path may be written afterwards.
// Errors carry the operating system's or the library's description only.
Result<VipsImagePtr> decode_image_file(const std::string& path);

}  // namespace qv::bridge::image

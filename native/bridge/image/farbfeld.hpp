// farbfeld: "farbfeld", width and height as big-endian 32-bit values, then
// 16-bit big-endian RGBA samples, rows top to bottom. libvips has no codec.
#pragma once

#include <cstdio>

#include "bridge/image/raw_image.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

// Produces 4 channels of 2-byte samples in host order.
Result<RawImage> read_farbfeld(std::FILE* in);

// Takes 4 channels of 2-byte samples in host order.
Result<void> write_farbfeld(const RawImageView& image, std::FILE* out);

}  // namespace qv::bridge::image

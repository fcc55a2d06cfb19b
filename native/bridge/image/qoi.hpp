// QOI ("Quite OK Image"): a 14-byte header, a stream of run, index, delta and
// literal chunks over 8-bit RGB or RGBA pixels, and an 8-byte end marker.
// libvips has no codec.
#pragma once

#include <cstdio>

#include "bridge/image/raw_image.hpp"
#include "common/result.hpp"

namespace qv::bridge::image {

// Produces 3 or 4 channels of 1-byte samples, as the header says.
Result<RawImage> read_qoi(std::FILE* in);

// Takes 3 or 4 channels of 1-byte samples; writes the sRGB colour-space mark.
Result<void> write_qoi(const RawImageView& image, std::FILE* out);

}  // namespace qv::bridge::image

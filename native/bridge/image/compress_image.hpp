// Down-scales an image file to a bounded width and writes it in the format
// named by the output's extension.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.hpp"

namespace qv::bridge {

// The widest image compress_image_file produces; heights are never bounded.
inline constexpr uint32_t MAX_IMAGE_WIDTH = 1920;

// The beginnings of its refusals, for reading and for writing.
inline constexpr std::string_view IMAGE_OPEN_FAILED = "Görsel açılamadı: ";
inline constexpr std::string_view IMAGE_SAVE_FAILED = "Görsel kaydedilemedi: ";

// Reads input_path (decoder chosen by its extension), shrinks it to at most
// max_width pixels wide keeping its proportions (never enlarges), and writes
// it to output_path (encoder chosen by its extension). Both paths may name the
// same file. The output appears only when the whole image was written: on any
// failure an existing output is left as it was and no new file is created.
// Errors start with "Görsel açılamadı: " (reading) or "Görsel kaydedilemedi: "
// (writing), followed by the operating system's or image library's text.
Result<void> compress_image_file(std::string_view input_path, std::string_view output_path,
                                 uint32_t max_width);

}  // namespace qv::bridge

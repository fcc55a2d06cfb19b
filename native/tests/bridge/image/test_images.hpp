// Fixtures for the image tests: temporary folders and small synthetic images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/image/vips_runtime.hpp"

namespace qv::bridge::image::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Names of the entries, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// An 8-bit sRGB image with smooth gradients (lossy codecs stay close); with 4
// bands the alpha varies too.
VipsImagePtr gradient(int width, int height, int bands = 3);
VipsImagePtr black(int width, int height);

// Writes with libvips, the saver picked by the path's suffix; "magick:FMT"
// as format writes through ImageMagick instead.
void save(VipsImage* image, const std::string& path, const std::string& magick_format = "");

// Decodes through the code under test and answers 8-bit RGB(A) samples.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
};
Pixels read_pixels(const std::string& path);
Pixels pixels_of(VipsImage* image);
// Drops an alpha channel that is opaque everywhere (some formats always add one).
Pixels without_opaque_alpha(const Pixels& pixels);
double mean_abs_difference(const Pixels& a, const Pixels& b);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace qv::bridge::image::testing

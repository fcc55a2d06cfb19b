/*
 * Test fixtures built on libvips. TempDir makes a unique folder and removes it with everything
 * inside when destroyed. gradient and black start libvips and build small 8-bit images; save
 * writes them to disk. read_pixels decodes a file through the code under test into plain 8-bit
 * samples. without_opaque_alpha and mean_abs_difference then compare the result against the source
 * image.
 */
#include "test_images.hpp"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bridge/image/image_decoder.hpp"
#include "bridge/image/rgb_samples.hpp"

namespace qv::bridge::image::testing {

// mkdtemp rewrites the trailing XXXXXX in the buffer itself, so after success pattern holds the
// name of the folder it created.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-image-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
// silently left behind.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// directory_iterator gives entries in no set order, so they are sorted to make comparisons stable.
std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The samples are copied into the image, so the caller's vector may go away afterwards. Three or
// more bands are tagged sRGB, and fewer are tagged B_W.
VipsImagePtr from_samples(const std::vector<uint8_t>& samples, int width, int height, int bands) {
    VipsImage* image =
        vips_image_new_from_memory_copy(samples.data(), samples.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    if (!image) throw std::runtime_error(take_vips_error());
    image->Type = bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W;
    return VipsImagePtr(image);
}

}  // namespace

// Each pixel takes its first `bands` values from the four gradients in order. With width 5, w is
// 4, so band 0 runs from 40 at x=0 to 40+4*180/4=220 at x=4. Band 1 runs 30 to 230 down the rows,
// band 2 falls from 220 to 60 toward the far corner, and band 3 falls from 255 to 55 down the
// rows.
VipsImagePtr gradient(int width, int height, int bands) {
    if (!ensure_vips_started()) throw std::runtime_error("libvips did not start");
    std::vector<uint8_t> samples(static_cast<size_t>(width) * height * bands);
    // Clamping to 1 avoids dividing by zero when width or height is 1.
    const int w = std::max(width - 1, 1);
    const int h = std::max(height - 1, 1);
    size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t values[4] = {static_cast<uint8_t>(40 + x * 180 / w), static_cast<uint8_t>(30 + y * 200 / h),
                                       static_cast<uint8_t>(220 - (x + y) * 160 / (w + h)),
                                       static_cast<uint8_t>(255 - y * 200 / h)};
            for (int b = 0; b < bands; ++b) samples[i++] = values[b];
        }
    }
    return from_samples(samples, width, height, bands);
}

VipsImagePtr black(int width, int height) {
    if (!ensure_vips_started()) throw std::runtime_error("libvips did not start");
    VipsImage* out = nullptr;
    if (vips_black(&out, width, height, "bands", 3, nullptr) != 0) throw std::runtime_error(take_vips_error());
    // owned frees the first image when the function leaves, including when the cast throws.
    VipsImagePtr owned(out);
    VipsImage* cast = nullptr;
    if (vips_cast_uchar(owned.get(), &cast, nullptr) != 0) throw std::runtime_error(take_vips_error());
    cast->Type = VIPS_INTERPRETATION_sRGB;
    return VipsImagePtr(cast);
}

// An empty magick_format lets libvips choose the saver from the path's suffix; otherwise
// ImageMagick writes using the named format.
void save(VipsImage* image, const std::string& path, const std::string& magick_format) {
    const int status = magick_format.empty()
                           ? vips_image_write_to_file(image, path.c_str(), nullptr)
                           : vips_magicksave(image, path.c_str(), "format", magick_format.c_str(), nullptr);
    if (status != 0) throw std::runtime_error("cannot write fixture " + path + ": " + take_vips_error());
}

// Samples are asked for at 8 bits, keeping alpha only when the image has it. Exactly
// width*height*channels bytes are copied so the Pixels own their data.
Pixels pixels_of(VipsImage* image) {
    auto samples = to_rgb_samples(image, SampleDepth::Eight, AlphaChannel::WhenPresent);
    if (!samples) throw std::runtime_error(samples.error());
    const RawImageView view = samples->view();
    Pixels pixels{static_cast<int>(view.width), static_cast<int>(view.height), static_cast<int>(view.channels), {}};
    pixels.samples.assign(view.data, view.data + size_t{view.width} * view.height * view.channels);
    return pixels;
}

Pixels read_pixels(const std::string& path) {
    auto decoded = open_image_file(path);
    if (!decoded) throw std::runtime_error("cannot read " + path + ": " + decoded.error());
    return pixels_of(decoded->get());
}

// Returns the input unchanged unless it has 4 channels and every alpha is 255. A single pixel with
// alpha 254 stops the loop and hands back the original.
Pixels without_opaque_alpha(const Pixels& pixels) {
    if (pixels.channels != 4) return pixels;
    Pixels rgb{pixels.width, pixels.height, 3, {}};
    for (size_t i = 0; i < pixels.samples.size(); i += 4) {
        if (pixels.samples[i + 3] != 255) return pixels;
        rgb.samples.insert(rgb.samples.end(), pixels.samples.begin() + i, pixels.samples.begin() + i + 3);
    }
    return rgb;
}

// A shape mismatch answers 1e9, far above any real mean, since one sample differs by at most 255.
// For example, {0,10} against {4,10} gives 4/2 = 2, and empty samples give 0.
double mean_abs_difference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels) return 1e9;
    double total = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) total += std::abs(int{a.samples[i]} - int{b.samples[i]});
    return a.samples.empty() ? 0 : total / static_cast<double>(a.samples.size());
}

// Binary mode keeps the bytes exactly as stored.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncation makes the file hold only these bytes, even if it already existed.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace qv::bridge::image::testing

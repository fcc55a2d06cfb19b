/*
 * Exercises compress_image_file. The function opens an image file by its extension, shrinks it to
 * at most the given width (1920 in these cases) with the height scaled by the same factor and
 * truncated, and saves it in the format the output extension names. Outputs are checked by
 * decoding them again through open_image_file or the test_images.hpp helpers, each test inside its
 * own TempDir. Failures must return text starting with one prefix for inputs that cannot be opened
 * and another for outputs that cannot be saved. Directory listings show that failed or replacing
 * saves leave no stray or half-written file.
 */
#include "bridge/image/compress_image.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "bridge/image/image_decoder.hpp"
#include "test_images.hpp"

namespace qv::bridge::image {
namespace {

using testing::TempDir;

// The prefix of each input failure; a detail follows it.
constexpr std::string_view kOpenFailed = "Görsel açılamadı: ";
// The prefix of each output failure.
constexpr std::string_view kSaveFailed = "Görsel kaydedilemedi: ";

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << "x" << size.height; }

// A file that cannot be decoded gives -1x-1, so the size comparison fails instead of dereferencing
// an error.
Size size_of(const std::string& path) {
    auto decoded = open_image_file(path);
    if (!decoded) return {-1, -1};
    return {(*decoded)->Xsize, (*decoded)->Ysize};
}

// Widths above the bound become 1920, and the height is the source height times 1920 / width,
// truncated. For example, 4000x3000 gives 3000 × 0.48 = 1440, and 1921x1080 gives 1079.44, so
// 1079. Images at or under the bound keep their size, however tall they are.
TEST(CompressImageSize, BoundsTheWidthAndTruncatesTheProportionalHeight) {
    struct Case {
        Size source;
        Size expected;
    };
    const Case cases[] = {
        {{3840, 2160}, {1920, 1080}}, {{4000, 3000}, {1920, 1440}}, {{1921, 1080}, {1920, 1079}},
        {{2148, 2148}, {1920, 1919}},  // the quotient first: 2148 * (1920 / 2148) falls just short of 1920
        {{100000, 10}, {1920, 1}},     // 0.192 truncates to 0 and is raised to 1
        {{1920, 1080}, {1920, 1080}}, {{1000, 5000}, {1000, 5000}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source);
        auto image = testing::black(c.source.width, c.source.height);
        testing::save(image.get(), dir.file("in.png"));
        ASSERT_TRUE(compress_image_file(dir.file("in.png"), dir.file("out.png"), MAX_IMAGE_WIDTH));
        EXPECT_EQ(size_of(dir.file("out.png")), c.expected);
    }
}

TEST(CompressImageSize, ShrinksWithLanczosNotByDroppingPixels) {
    // A one-pixel checkerboard averages to mid grey under a real filter.
    std::vector<uint8_t> samples(4000 * 40);
    // Sample i sits in column i % 4000 and row i / 4000; cells whose coordinates sum to an odd
    // number are white.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = ((i % 4000) + (i / 4000)) % 2 ? 255 : 0;
    VipsImagePtr board(
        vips_image_new_from_memory_copy(samples.data(), samples.size(), 4000, 40, 1, VIPS_FORMAT_UCHAR));
    TempDir dir;
    testing::save(board.get(), dir.file("board.png"));
    ASSERT_TRUE(compress_image_file(dir.file("board.png"), dir.file("small.png"), MAX_IMAGE_WIDTH));
    const auto pixels = testing::read_pixels(dir.file("small.png"));
    EXPECT_EQ(pixels.width, 1920);
    // 40 × 1920 / 4000 = 19.2, truncated to 19.
    EXPECT_EQ(pixels.height, 19);
    // Row 10, column 960, with the index counting three samples per pixel. Keeping every other
    // pixel would land on pure 0 or 255, while a filter averages to near 128.
    const uint8_t centre = pixels.samples[(10 * 1920 + 960) * 3];
    EXPECT_NEAR(centre, 128, 16);
}

// Each writable extension: written from a PNG, read back, compared with the source.
TEST(CompressImageFormats, EveryWritableExtensionRoundTrips) {
    struct Case {
        std::string extension;
        double tolerance;   // mean absolute difference per sample
        std::string magic;  // leading bytes of the written file, where the format has them
    };
    // An empty magic matches any file, for formats given no fixed leading bytes here. Lossy
    // formats get a non-zero tolerance.
    const Case cases[] = {
        {"png", 0, "\x89PNG"},   {"apng", 0, "\x89PNG"},  {"jpg", 4, "\xFF\xD8\xFF"}, {"jpeg", 4, "\xFF\xD8\xFF"},
        {"jfif", 4, "\xFF\xD8\xFF"}, {"gif", 8, "GIF8"},  {"webp", 0, "RIFF"},          {"pbm", 0, "P"},
        {"pgm", 0, "P"},         {"ppm", 0, "P6"},        {"pnm", 0, "P"},             {"pam", 0, "P"},
        {"tif", 0, ""},          {"tiff", 0, ""},         {"tga", 0, ""},              {"bmp", 0, "BM"},
        {"ico", 0, std::string("\0\0\1\0", 4)},           {"hdr", 2, "#?RADIANCE"},    {"exr", 1, "\x76\x2f\x31\x01"},
        {"ff", 0, "farbfeld"},   {"qoi", 0, "qoif"},
    };
    TempDir dir;
    auto source = testing::gradient(64, 48);
    testing::save(source.get(), dir.file("source.png"));
    const auto expected = testing::pixels_of(source.get());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string written = dir.file("out." + c.extension);
        // Each output is written from the PNG and then converted back to PNG by the same function,
        // so the reading goes through the same decoder.
        const auto saved = compress_image_file(dir.file("source.png"), written, MAX_IMAGE_WIDTH);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_TRUE(starts_with(testing::read_file(written), c.magic));

        const auto back = compress_image_file(written, dir.file("back.png"), MAX_IMAGE_WIDTH);
        ASSERT_TRUE(back) << back.error();
        // without_opaque_alpha lets formats that add an opaque alpha band compare against the
        // three-band source.
        const auto pixels = testing::without_opaque_alpha(testing::read_pixels(dir.file("back.png")));
        EXPECT_EQ((Size{pixels.width, pixels.height}), (Size{64, 48}));
        EXPECT_LE(testing::mean_abs_difference(pixels, expected), c.tolerance);
    }
}

TEST(CompressImageFormats, AlphaSurvivesFormatsThatHoldIt) {
    TempDir dir;
    auto source = testing::gradient(40, 30, 4);
    testing::save(source.get(), dir.file("source.png"));
    const auto expected = testing::pixels_of(source.get());
    // Each of these formats must keep four bands and reproduce each sample exactly.
    for (const std::string extension : {"png", "webp", "tiff", "ff", "qoi", "tga"}) {
        SCOPED_TRACE(extension);
        const std::string written = dir.file("alpha." + extension);
        ASSERT_TRUE(compress_image_file(dir.file("source.png"), written, MAX_IMAGE_WIDTH));
        const auto pixels = testing::read_pixels(written);
        EXPECT_EQ(pixels.channels, 4);
        EXPECT_EQ(testing::mean_abs_difference(pixels, expected), 0);
    }
}

TEST(CompressImageFormats, WebpIsLosslessAndJpegUsesQualitySeventyFive) {
    TempDir dir;
    auto source = testing::gradient(64, 48);
    testing::save(source.get(), dir.file("source.png"));

    ASSERT_TRUE(compress_image_file(dir.file("source.png"), dir.file("out.webp"), MAX_IMAGE_WIDTH));
    const std::string webp = testing::read_file(dir.file("out.webp"));
    EXPECT_NE(webp.find("VP8L"), std::string::npos);  // the lossless bitstream
    EXPECT_EQ(webp.find("VP8 "), std::string::npos);  // the lossy one

    ASSERT_TRUE(compress_image_file(dir.file("source.png"), dir.file("out.jpg"), MAX_IMAGE_WIDTH));
    const std::string jpeg = testing::read_file(dir.file("out.jpg"));
    // The first quantisation table marker. After its two bytes come two length bytes and one
    // precision-and-id byte, so the table entries start at table + 5.
    const auto table = jpeg.find("\xFF\xDB");
    ASSERT_NE(table, std::string::npos);
    // Luminance table in zigzag order: the standard 16 and 11 scaled by 50% at quality 75.
    EXPECT_EQ(static_cast<uint8_t>(jpeg[table + 5]), 8);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[table + 6]), 6);
}

TEST(CompressImageFormats, ExtensionsMatchWithoutRegardToCase) {
    TempDir dir;
    auto source = testing::gradient(32, 16);
    testing::save(source.get(), dir.file("source.png"));
    // The source is renamed to upper case, so the input extension must match without regard to
    // case, as well as the output's.
    ASSERT_EQ(rename(dir.file("source.png").c_str(), dir.file("SOURCE.PNG").c_str()), 0);
    ASSERT_TRUE(compress_image_file(dir.file("SOURCE.PNG"), dir.file("OUT.JPG"), MAX_IMAGE_WIDTH));
    EXPECT_TRUE(starts_with(testing::read_file(dir.file("OUT.JPG")), "\xFF\xD8\xFF"));
}

TEST(CompressImageFormats, ReadsDdsAndWritesAvifButNeverTheReverse) {
    TempDir dir;
    auto source = testing::gradient(32, 16);
    testing::save(source.get(), dir.file("source.dds"), "DDS");
    testing::save(source.get(), dir.file("source.png"));

    ASSERT_TRUE(compress_image_file(dir.file("source.dds"), dir.file("from-dds.png"), MAX_IMAGE_WIDTH));
    EXPECT_EQ(size_of(dir.file("from-dds.png")), (Size{32, 16}));

    const auto saved = compress_image_file(dir.file("source.png"), dir.file("out.avif"), MAX_IMAGE_WIDTH);
    ASSERT_TRUE(saved) << saved.error();
    // Bytes 4 to 11 are the box type and brand that follow the box's four-byte size.
    EXPECT_EQ(testing::read_file(dir.file("out.avif")).substr(4, 8), "ftypavif");

    const auto read_avif = compress_image_file(dir.file("out.avif"), dir.file("back.png"), MAX_IMAGE_WIDTH);
    ASSERT_FALSE(read_avif);
    EXPECT_TRUE(starts_with(read_avif.error(), kOpenFailed)) << read_avif.error();

    const auto write_dds = compress_image_file(dir.file("source.png"), dir.file("out.dds"), MAX_IMAGE_WIDTH);
    ASSERT_FALSE(write_dds);
    EXPECT_TRUE(starts_with(write_dds.error(), kSaveFailed)) << write_dds.error();
    // Neither refused direction may leave an output behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dds")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("back.png")));
}

TEST(CompressImageFailures, InputsThatCannotBeDecodedFailWithTheOpenText) {
    TempDir dir;
    auto source = testing::gradient(64, 48);
    testing::save(source.get(), dir.file("real.png"));
    testing::save(source.get(), dir.file("real.jpg"));
    const std::string png = testing::read_file(dir.file("real.png"));
    const std::string jpeg = testing::read_file(dir.file("real.jpg"));
    testing::write_file(dir.file("png-inside.jpg"), png);  // the content is never sniffed
    testing::write_file(dir.file("cut.jpg"), jpeg.substr(0, jpeg.size() / 2));
    testing::write_file(dir.file("no-extension"), png);
    testing::write_file(dir.file("unknown.xyz"), png);
    // A header promising 30000x30000 RGB (2.5 GiB decoded); the file is sparse.
    testing::write_file(dir.file("huge.ppm"), "P6\n30000 30000\n255\n");
    // truncate extends the file with a hole to the full size the header promises, so it takes
    // almost no disk space.
    ASSERT_EQ(truncate(dir.file("huge.ppm").c_str(), 18 + 30000LL * 30000 * 3), 0);

    // Each name maps to a fragment its error must contain. An empty fragment matches any text, and
    // the size check below ensures some detail follows the prefix.
    const std::map<std::string, std::string> cases = {
        {"missing.png", "No such file or directory"},
        {"png-inside.jpg", ""},
        {"cut.jpg", ""},
        {"no-extension", ""},
        {"unknown.xyz", ""},
        {"huge.ppm", "too large"},
    };
    for (const auto& [name, detail] : cases) {
        SCOPED_TRACE(name);
        const auto result = compress_image_file(dir.file(name), dir.file("out.png"), MAX_IMAGE_WIDTH);
        ASSERT_FALSE(result);
        EXPECT_TRUE(starts_with(result.error(), kOpenFailed)) << result.error();
        EXPECT_GT(result.error().size(), kOpenFailed.size());
        EXPECT_NE(result.error().find(detail), std::string::npos) << result.error();
        // A failed decode must not create the output.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    }
}

TEST(CompressImageFailures, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.png"));
    const std::pair<std::string, std::string_view> cases[] = {
        {dir.file("pipe.png"), "not a regular file"},  // no writer: reading it would wait for ever
        {"/dev/null", "not a regular file"},
        {dir.file("folder.png"), "Is a directory"},
    };
    for (const auto& [input, reason] : cases) {
        SCOPED_TRACE(input);
        // The call runs on its own thread so one blocked on the FIFO can be timed out.
        auto call = std::async(std::launch::async, [&input] {
            return compress_image_file(input, input + ".out.png", MAX_IMAGE_WIDTH);
        });
        // After five seconds the test briefly opens a writer to free the reader and then records
        // the failure, so a hang fails the test instead of stalling the suite.
        if (call.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // A writer that comes and goes releases a reader stuck on the FIFO.
            const int writer = ::open(input.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the call waited on its input";
        }
        const auto result = call.get();
        ASSERT_FALSE(result);
        // The error is the prefix and the reason alone, with nothing after it.
        EXPECT_EQ(result.error(), std::string(kOpenFailed) + std::string(reason));
    }
    // Only the FIFO and the folder remain; no output was created beside either.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"folder.png", "pipe.png"}));
}

TEST(CompressImageFailures, RefusedOutputsCreateNoFile) {
    TempDir dir;
    auto source = testing::gradient(16, 16);
    testing::save(source.get(), dir.file("source.png"));
    const auto before = dir.entries();
    // The names cover no extension, an empty extension, unknown or read-only formats, a last
    // extension that is not an image format, and a missing parent folder. None of them may change
    // the listing.
    for (const std::string name : {"out", "out.", "out.xyz", "out.dds", "out.png.bak", "missing-folder/out.png"}) {
        SCOPED_TRACE(name);
        const auto result = compress_image_file(dir.file("source.png"), dir.file(name), MAX_IMAGE_WIDTH);
        ASSERT_FALSE(result);
        EXPECT_TRUE(starts_with(result.error(), kSaveFailed)) << result.error();
        EXPECT_GT(result.error().size(), kSaveFailed.size());
    }
    EXPECT_EQ(dir.entries(), before);
}

TEST(CompressImageFailures, ARefusedSaveLeavesAnExistingFileUntouched) {
    TempDir dir;
    auto source = testing::gradient(16, 16);
    testing::save(source.get(), dir.file("source.png"));
    testing::write_file(dir.file("keep.dds"), "precious bytes");

    // The save is refused without touching the existing file, so its bytes stay as they were.
    const auto result = compress_image_file(dir.file("source.png"), dir.file("keep.dds"), MAX_IMAGE_WIDTH);
    ASSERT_FALSE(result);
    EXPECT_TRUE(starts_with(result.error(), kSaveFailed));
    EXPECT_EQ(testing::read_file(dir.file("keep.dds")), "precious bytes");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.dds", "source.png"}));
}

// Here the refusal comes from the encoder rather than the extension check. The old bytes must
// survive, and the listing must show no leftover file.
TEST(CompressImageFailures, AnEncoderFailureAfterCreationLeavesTheOldFileAndNoLeftovers) {
    TempDir dir;
    // Icons hold at most 256 pixels a side, so the encoder refuses this one.
    auto source = testing::gradient(400, 300);
    testing::save(source.get(), dir.file("source.png"));
    testing::write_file(dir.file("icon.ico"), "old icon");

    const auto result = compress_image_file(dir.file("source.png"), dir.file("icon.ico"), MAX_IMAGE_WIDTH);
    ASSERT_FALSE(result);
    EXPECT_TRUE(starts_with(result.error(), kSaveFailed)) << result.error();
    EXPECT_EQ(testing::read_file(dir.file("icon.ico")), "old icon");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"icon.ico", "source.png"}));
}

TEST(CompressImageOutput, TheSameFileCanBeInputAndOutput) {
    TempDir dir;
    auto source = testing::gradient(3000, 2000);
    testing::save(source.get(), dir.file("photo.png"));

    // Input and output are the same path. 3000x2000 becomes 1920x1280, since 2000 × 0.64 = 1280,
    // and the listing holds only the one file.
    const auto result = compress_image_file(dir.file("photo.png"), dir.file("photo.png"), MAX_IMAGE_WIDTH);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(size_of(dir.file("photo.png")), (Size{1920, 1280}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"photo.png"});
}

TEST(CompressImageOutput, ReplacingAFileKeepsItsPermissionsAndLinks) {
    TempDir dir;
    auto source = testing::gradient(16, 16);
    testing::save(source.get(), dir.file("source.png"));
    testing::write_file(dir.file("target.jpg"), "old");
    ASSERT_EQ(chmod(dir.file("target.jpg").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.jpg", dir.file("link.jpg").c_str()), 0);

    // Writing through link.jpg must replace target.jpg's contents, keep link.jpg a symlink, and
    // keep the 0640 mode.
    ASSERT_TRUE(compress_image_file(dir.file("source.png"), dir.file("link.jpg"), MAX_IMAGE_WIDTH));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.jpg")));
    EXPECT_TRUE(starts_with(testing::read_file(dir.file("target.jpg")), "\xFF\xD8\xFF"));
    struct stat info {};
    ASSERT_EQ(stat(dir.file("target.jpg").c_str(), &info), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(CompressImageOutput, CallsOnSeveralThreadsEachGetTheirOwnFile) {
    // Loaders that take a file name are handed descriptor paths, which repeat
    // between calls: each call must still read its own file.
    TempDir dir;
    // Eight jobs over four formats, several of them wider than the bound.
    const std::vector<std::pair<std::string, Size>> jobs = {
        {"a.tga", {2500, 100}}, {"b.tga", {40, 30}}, {"c.exr", {3000, 20}}, {"d.bmp", {50, 60}},
        {"e.tga", {2000, 7}},   {"f.exr", {64, 8}},  {"g.bmp", {1921, 1080}}, {"h.pam", {30, 2}},
    };
    for (const auto& [name, size] : jobs) {
        auto image = testing::gradient(size.width, size.height);
        // Each name here ends in a three-letter extension, so the last three characters pick the
        // save format.
        const std::string extension = name.substr(name.size() - 3);
        testing::save(image.get(), dir.file(name), extension == "tga" ? "TGA" : extension == "bmp" ? "BMP" :
                                                   extension == "pam" ? "PAM" : "EXR");
    }
    std::vector<std::string> errors(jobs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < jobs.size(); ++i) {
        threads.emplace_back([&, i] {
            // Three rounds per thread make overlapping calls more likely; a thread stops after its
            // first error.
            for (int round = 0; round < 3 && errors[i].empty(); ++round) {
                const auto result = compress_image_file(dir.file(jobs[i].first), dir.file(jobs[i].first + ".png"),
                                                        MAX_IMAGE_WIDTH);
                if (!result) errors[i] = result.error();
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // These sizes follow the same truncation: 2500x100 gives 100 × 0.768 = 76.8, so 76; 3000x20
    // gives 12.8, so 12; 2000x7 gives 6.72, so 6. Apart from 1921x1080, the rest are at or under
    // 1920 and keep their size.
    const Size expected[] = {{1920, 76}, {40, 30}, {1920, 12}, {50, 60}, {1920, 6}, {64, 8}, {1920, 1079}, {30, 2}};
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].first);
        EXPECT_EQ(errors[i], "");
        EXPECT_EQ(size_of(dir.file(jobs[i].first + ".png")), expected[i]);
    }
}

}  // namespace
}  // namespace qv::bridge::image

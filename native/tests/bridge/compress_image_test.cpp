// The compress_image command as the dispatcher runs it: the paths reach the
// image function and its answer or refusal comes back unchanged.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"

namespace qv::bridge::testing {
namespace {

// A 2x1 RGB PNG.
const std::string TINY_PNG(
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd"
    "\x00\x00\x00\x0dIDAT\x78\x9c\x63\xf8\xcf\x00\x04\xff\x01\x07\x00\x01\xff\xe2\x23\x9e\x59"
    "\x00\x00\x00\x00IEND\xae\x42\x60\x82",
    70);

using CompressImageTest = BridgeTest;

std::string paths(const std::filesystem::path& in, const std::filesystem::path& out) {
    return nlohmann::json{{"inputPath", in.string()}, {"outputPath", out.string()}}.dump();
}

TEST_F(CompressImageTest, WritesTheOutputAndAnswersNull) {
    std::ofstream(dir_ / "in.png", std::ios::binary) << TINY_PNG;
    EXPECT_EQ(call("compress_image", paths(dir_ / "in.png", dir_ / "out.jpg")), answered("null"));
    EXPECT_GT(std::filesystem::file_size(dir_ / "out.jpg"), 0u);
}

TEST_F(CompressImageTest, ImageFailuresComeBackAsTheirText) {
    const Answer missing = call("compress_image", paths(dir_ / "missing.png", dir_ / "out.png"));
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(nlohmann::json::parse(missing.json).get<std::string>().rfind("Görsel açılamadı: ", 0), 0u) << missing.json;

    std::ofstream(dir_ / "in.png", std::ios::binary) << TINY_PNG;
    const Answer unwritable = call("compress_image", paths(dir_ / "in.png", dir_ / "out.unknown"));
    ASSERT_FALSE(unwritable.ok);
    EXPECT_EQ(nlohmann::json::parse(unwritable.json).get<std::string>().rfind("Görsel kaydedilemedi: ", 0), 0u)
        << unwritable.json;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.unknown"));
}

}  // namespace
}  // namespace qv::bridge::testing

// The compress_image command as the dispatcher runs it: only for a signed-in
// user, only into the image cache folder, and the image function's answer or
// refusal comes back unchanged.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"

namespace qv::bridge::testing {
namespace {

namespace fs = std::filesystem;

// A 2x1 RGB PNG.
const std::string TINY_PNG(
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd"
    "\x00\x00\x00\x0dIDAT\x78\x9c\x63\xf8\xcf\x00\x04\xff\x01\x07\x00\x01\xff\xe2\x23\x9e\x59"
    "\x00\x00\x00\x00IEND\xae\x42\x60\x82",
    70);

constexpr const char* SAVE_FAILED = "Görsel kaydedilemedi: ";

// Argument text for compress_image; the output is passed exactly as written, so tests can send
// relative or odd paths unchanged.
std::string paths(const fs::path& in, const std::string& out) {
    return nlohmann::json{{"inputPath", in.string()}, {"outputPath", out}}.dump();
}

// Refusals carry a JSON string; an ok answer gives empty text, which starts with none of the
// prefixes the checks look for.
std::string refusal_text(const Answer& answer) {
    return answer.ok ? std::string() : nlohmann::json::parse(answer.json).get<std::string>();
}

// Every entry below the folder, links not followed: a file's content, a
// link's target, or "<folder>".
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // The iterator does not follow directory links by default, and is_symlink looks at the entry
    // itself, so a link is recorded by its target text and nothing behind it is read through it.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string content = "<folder>";
        if (entry.is_symlink()) {
            content = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), {});
        }
        entries[entry.path().string()] = content;
    }
    return entries;
}

class CompressImageTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        sign_in_as("ada", "ada@example.com");
        cache = dir_ / "image-cache";
        fs::create_directories(cache);
        input = dir_ / "in.png";
        std::ofstream(input, std::ios::binary) << TINY_PNG;
        // A picture of the user's own, beside the data folder's cache.
        std::ofstream(dir_ / "photo.png", std::ios::binary) << TINY_PNG;
    }

    // Reads from the input member, which a test may point elsewhere before calling.
    Answer compress(const std::string& output) { return call("compress_image", paths(input, output)); }

    fs::path cache;
    fs::path input;
};

TEST_F(CompressImageTest, WritesTheOutputInsideTheCacheFolderAndAnswersNull) {
    EXPECT_EQ(compress((cache / "out.jpg").string()), answered("null"));
    EXPECT_GT(fs::file_size(cache / "out.jpg"), 0u);
    // A folder below the cache folder, and ".." that stays inside it.
    fs::create_directories(cache / "thumbs");
    EXPECT_EQ(compress((cache / "thumbs" / "small.png").string()), answered("null"));
    // thumbs/.. leads back to the cache folder, so again.png lands directly in it.
    EXPECT_EQ(compress((cache / "thumbs" / ".." / "again.png").string()), answered("null"));
    EXPECT_TRUE(fs::is_regular_file(cache / "thumbs" / "small.png"));
    EXPECT_TRUE(fs::is_regular_file(cache / "again.png"));
    // An existing output is replaced.
    EXPECT_EQ(compress((cache / "out.jpg").string()), answered("null"));
}

TEST_F(CompressImageTest, ImageFailuresComeBackAsTheirText) {
    input = dir_ / "missing.png";
    const Answer missing = compress((cache / "out.png").string());
    // rfind(prefix, 0) == 0 holds only when the text starts with the prefix; the rest of the text
    // is left free.
    EXPECT_EQ(refusal_text(missing).rfind("Görsel açılamadı: ", 0), 0u) << missing.json;

    input = dir_ / "in.png";
    // Saving under an unknown extension fails, and the check below shows no file is left behind.
    const Answer unwritable = compress((cache / "out.unknown").string());
    EXPECT_EQ(refusal_text(unwritable).rfind(SAVE_FAILED, 0), 0u) << unwritable.json;
    EXPECT_FALSE(fs::exists(cache / "out.unknown"));
}

TEST_F(CompressImageTest, NeedsASignedInUserAndWritesNothingWithout) {
    const auto before = tree(dir_);
    const std::vector<fs::path> outputs = {cache / "out.png", dir_ / "photo.png"};
    {
        auto session = state_->current_user.lock();
        ASSERT_TRUE(session.ok());
        (*session)->reset();
    }
    // An output inside the cache and one outside both get the sign-in refusal, so the session is
    // checked before the path is judged.
    for (const fs::path& output : outputs)
        EXPECT_EQ(compress(output.string()), refused("Oturum açmanız gerekiyor")) << output;
    // With the session lock poisoned instead, both outputs get LOCK_POISONED's text.
    state_->current_user.poison_for_test();
    for (const fs::path& output : outputs)
        EXPECT_EQ(compress(output.string()), refused(std::string(LOCK_POISONED))) << output;
    // None of the refused calls changed anything in the data folder.
    EXPECT_EQ(tree(dir_), before);
}

struct OutsideCase {
    const char* name;
    std::string output;  // "$" stands for the data folder
    const char* reason;  // part of the text after the save prefix
};

TEST_F(CompressImageTest, OutputsThatDoNotLieInsideTheCacheFolderAreRefusedAndWriteNothing) {
    fs::create_directories(dir_ / "elsewhere");
    fs::create_directories(dir_ / "image-cache-other");
    fs::create_directories(cache / "sub");
    // Three links inside the cache: one to a file outside, one to a folder outside and one back to
    // the cache itself, each judged by where it leads.
    fs::create_symlink(dir_ / "photo.png", cache / "link.png");
    fs::create_symlink(dir_ / "elsewhere", cache / "linked-folder");
    fs::create_symlink(cache, cache / "itself");
    // "$/image-cache" without a slash is refused as lying outside, while with "/", "/." or
    // "sub/.." it names a folder; "linked-folder/.." leads to the data folder and so lies outside;
    // a missing folder gives the system's own message.
    const std::vector<OutsideCase> cases = {
        {"a picture of the user's", "$/photo.png", "lies outside the image cache folder"},
        {"up out of the folder", "$/image-cache/../photo.png", "lies outside the image cache folder"},
        {"a folder sharing the name's start", "$/image-cache-other/x.png", "lies outside the image cache folder"},
        {"a link in place of the file", "$/image-cache/link.png", "lies outside the image cache folder"},
        {"a linked folder", "$/image-cache/linked-folder/x.png", "lies outside the image cache folder"},
        {"the folder itself", "$/image-cache", "lies outside the image cache folder"},
        {"the folder with a slash", "$/image-cache/", "names a folder, not a file"},
        {"the folder with a dot", "$/image-cache/.", "names a folder, not a file"},
        {"a folder inside with ..", "$/image-cache/sub/..", "names a folder, not a file"},
        {"a linked folder with ..", "$/image-cache/linked-folder/..", "lies outside the image cache folder"},
        {"a link to the folder", "$/image-cache/itself", "lies outside the image cache folder"},
        {"a relative path", "image-cache/x.png", "is not absolute"},
        {"a bare name", "x.png", "is not absolute"},
        {"a missing folder inside", "$/image-cache/missing/x.png", "No such file or directory"},
    };
    const auto before = tree(dir_);
    // Relative paths are judged as written, not against the working folder.
    const fs::path working = fs::current_path();
    // With the working folder at dir_, "image-cache/x.png" would reach the cache if resolved, so
    // its refusal shows it is judged as written.
    fs::current_path(dir_);
    for (const OutsideCase& c : cases) {
        std::string output = c.output;
        // Only the leading "$" is replaced, e.g. "$/photo.png" becomes the data folder's path
        // followed by "/photo.png".
        if (output.starts_with("$")) output.replace(0, 1, dir_.string());
        const std::string text = refusal_text(compress(output));
        EXPECT_EQ(text.rfind(SAVE_FAILED, 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
        // Compared after every case, so a stray file is caught at the case that wrote it.
        EXPECT_EQ(tree(dir_), before) << c.name;
    }
    // Restores the working folder so later tests in the process resolve relative paths as before.
    fs::current_path(working);
}

TEST_F(CompressImageTest, LinksAreResolvedOnBothSides) {
    // The cache folder may itself be a link; it and its target are one folder.
    fs::remove(cache);
    fs::create_directories(dir_ / "real-cache");
    fs::create_symlink(dir_ / "real-cache", cache);
    EXPECT_EQ(compress((cache / "a.png").string()), answered("null"));
    EXPECT_EQ(compress((dir_ / "real-cache" / "b.png").string()), answered("null"));
    fs::create_symlink(cache, dir_ / "shortcut");
    // shortcut is a link to a link and still resolves into real-cache.
    EXPECT_EQ(compress((dir_ / "shortcut" / "c.png").string()), answered("null"));
    for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_TRUE(fs::is_regular_file(dir_ / "real-cache" / name));
    // A link inside naming another file inside is written through.
    fs::create_symlink(dir_ / "real-cache" / "a.png", dir_ / "real-cache" / "alias.png");
    // Taken before writing through alias.png; afterwards a.png's write time must not be earlier,
    // and alias.png must still be a link, not a file put in its place.
    const auto alias_before = fs::last_write_time(dir_ / "real-cache" / "a.png");
    EXPECT_EQ(compress((cache / "alias.png").string()), answered("null"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "real-cache" / "alias.png"));
    EXPECT_GE(fs::last_write_time(dir_ / "real-cache" / "a.png"), alias_before);
}

}  // namespace
}  // namespace qv::bridge::testing

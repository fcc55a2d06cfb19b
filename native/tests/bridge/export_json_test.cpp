// export_json with a dialog that answers directly: the task runs off the
// dispatcher, the file holds the text byte for byte, failures carry the OS text.
#include <cerrno>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/args.hpp"
#include "bridge_fixture.hpp"

namespace qv::bridge::testing {
namespace {

// Stands in for the save dialog. It records each request it gets and answers with choice, where an
// empty optional plays the user cancelling.
class FakeDialog : public SaveDialog {
public:
    std::optional<std::filesystem::path> choice;
    std::vector<SaveRequest> requests;

    std::optional<std::filesystem::path> choose(const SaveRequest& request) override {
        requests.push_back(request);
        return choice;
    }
};

// Reads the whole file in binary mode so comparisons are byte for byte, with no newline
// translation.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the export_json body; an indent of -1 gives compact one-line text.
std::string export_args(const std::string& name, const std::string& content) {
    // ensure_ascii: the call carries escapes that must not reach the file.
    return nlohmann::json{{"defaultName", name}, {"content", content}}.dump(-1, ' ', true);
}

class ExportJsonTest : public BridgeTest {
protected:
    // The spawn hook queues tasks instead of running them. This lets export_call check that
    // dispatch answered nothing before the task ran.
    void SetUp() override {
        BridgeTest::SetUp();
        host_.state = nullptr;  // the command takes no state
        host_.save_dialog = &dialog_;
        host_.spawn = [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
    }

    // Dispatches, checks nothing was answered before the task ran, runs it.
    Answer export_call(const std::string& body) {
        // The reply list is held by a shared pointer, so the callback stays valid however long the
        // dispatcher keeps it.
        auto replies = std::make_shared<std::vector<Answer>>();
        Call c{"export_json", Payload{false, body}, [replies](Answer a) { replies->push_back(std::move(a)); }};
        EXPECT_TRUE(dispatch_command(host_, std::move(c)));
        EXPECT_TRUE(replies->empty());
        EXPECT_EQ(tasks_.size(), 1u);
        // On a wrong task count the EXPECT above has already failed; returning an empty Answer
        // ends the call without running anything.
        if (tasks_.size() != 1) return {};
        auto task = std::move(tasks_.front());
        tasks_.clear();
        task();
        EXPECT_EQ(replies->size(), 1u);
        return replies->empty() ? Answer{} : replies->front();
    }

    FakeDialog dialog_;
    std::vector<std::function<void()>> tasks_;
};

TEST_F(ExportJsonTest, CancelAnswersNullAndWritesNothing) {
    // Cancelling (choice left empty) answers null and still records one request carrying the
    // suggested name and a single "json" filter.
    EXPECT_EQ(export_call(export_args("Arda.json", "{}")), answered("null"));
    ASSERT_EQ(dialog_.requests.size(), 1u);
    EXPECT_EQ(dialog_.requests[0].suggested_name, "Arda.json");
    EXPECT_EQ(dialog_.requests[0].filter_name, "JSON");
    EXPECT_EQ(dialog_.requests[0].extensions, std::vector<std::string>{"json"});
    // Nothing but the database (with its write-ahead log and index).
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename().string().starts_with("velmora.db")) << entry.path();
}

TEST_F(ExportJsonTest, WritesTheTextByteForByte) {
    const std::string content = "{\n  \"ad\": \"Çığır Şövalyesi İğdır öğün\",\n  \"emoji\": \"🐉\\u0041\"\n}";
    dialog_.choice = dir_ / "dünya.json";
    // The answer is the chosen path encoded as JSON text. The file must hold the decoded content,
    // not the escaped form export_args produced for the call.
    EXPECT_EQ(export_call(export_args("", content)), answered(text_json((dir_ / "dünya.json").string())));
    EXPECT_EQ(read_file(dir_ / "dünya.json"), content);
    EXPECT_EQ(dialog_.requests.at(0).suggested_name, "");
}

TEST_F(ExportJsonTest, ReplacesAnExistingFileAndWritesEmptyText) {
    const std::filesystem::path target = dir_ / "out.json";
    // Starting with 4096 bytes means a write that did not truncate would leave old bytes after
    // "[1]".
    std::ofstream(target) << std::string(4096, 'x');
    dialog_.choice = target;
    EXPECT_EQ(export_call(export_args("out.json", "[1]")), answered(text_json(target.string())));
    EXPECT_EQ(read_file(target), "[1]");
    // Empty content still rewrites the file to zero bytes rather than skipping the write.
    EXPECT_EQ(export_call(export_args("out.json", "")), answered(text_json(target.string())));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

// export_call demands no reply before the task runs, so these refusals come from inside the task.
// The empty request list shows the dialog was never opened.
TEST_F(ExportJsonTest, ArgumentsAreRefusedInsideTheTaskBeforeAnyDialog) {
    EXPECT_EQ(export_call(R"({"defaultName":"a.json"})"),
              refused("invalid args `content` for command `export_json`: command export_json missing required key "
                      "content"));
    EXPECT_EQ(export_call(R"({"defaultName":null,"content":"x"})"),
              refused("invalid args `defaultName` for command `export_json`: invalid type: null, expected a string"));
    EXPECT_TRUE(dialog_.requests.empty());
}

TEST_F(ExportJsonTest, WriteFailureIsRefusedWithTheOsText) {
    dialog_.choice = dir_ / "missing-folder" / "out.json";
    // The refusal text is exactly the system's message for the errno: ENOENT when the parent
    // folder does not exist, and EISDIR when the chosen path is a folder.
    EXPECT_EQ(export_call(export_args("out.json", "{}")), refused(std::generic_category().message(ENOENT)));
    dialog_.choice = dir_;  // a folder
    EXPECT_EQ(export_call(export_args("out.json", "{}")), refused(std::generic_category().message(EISDIR)));
}

TEST_F(ExportJsonTest, AnswersFromAWorkerThread) {
    std::vector<std::thread> workers;
    // Here spawn starts a real thread per task; the threads are joined after the answer arrives.
    host_.spawn = [&workers](std::function<void()> task) { workers.emplace_back(std::move(task)); };
    dialog_.choice = dir_ / "threaded.json";
    std::promise<Answer> done;
    // Written on the worker and read only after join, which orders the write before the read.
    auto answered_on = std::make_shared<std::thread::id>();
    Call c{"export_json", Payload{false, export_args("t.json", "ok")}, [&done, answered_on](Answer a) {
               *answered_on = std::this_thread::get_id();
               done.set_value(std::move(a));
           }};
    EXPECT_TRUE(dispatch_command(host_, std::move(c)));
    // Blocks until the worker's callback sets the promise.
    EXPECT_EQ(done.get_future().get(), answered(text_json((dir_ / "threaded.json").string())));
    for (auto& worker : workers) worker.join();
    EXPECT_NE(*answered_on, std::this_thread::get_id());
    EXPECT_EQ(read_file(dir_ / "threaded.json"), "ok");
}

}  // namespace
}  // namespace qv::bridge::testing

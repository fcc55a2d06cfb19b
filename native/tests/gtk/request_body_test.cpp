#include "host/gtk/request_body.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>

namespace qv::host::gtk {
namespace {

using Status = RequestBody::Status;

std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 23);
    return text;
}

GObjectPtr<GInputStream> memory_stream(const std::string& text) {
    GBytesPtr bytes(g_bytes_new(text.data(), text.size()));
    return adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
}

// Starts the read; the outcome is filled in when done runs.
struct Started {
    std::optional<RequestBody> outcome;
    bool done_before_return = false;
};

std::shared_ptr<Started> start(GObjectPtr<GInputStream> stream, std::size_t limit) {
    auto started = std::make_shared<Started>();
    read_request_body(std::move(stream), limit, [started](RequestBody body) {
        EXPECT_FALSE(started->outcome.has_value()) << "done ran twice";
        started->outcome = std::move(body);
    });
    started->done_before_return = started->outcome.has_value();
    return started;
}

void run_loop_until_done(const Started& started) {
    while (!started.outcome) g_main_context_iteration(nullptr, TRUE);
}

// WebKit hands a fetch's body over as a pollable stream over memory: the
// call must not wait for turns of the loop.
TEST(RequestBody, AReadyBodyIsCompleteBeforeTheCallReturns) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1400}, std::size_t{300} << 10}) {
        const std::string text = pattern(size);
        auto started = start(memory_stream(text), std::size_t{16} << 20);
        ASSERT_TRUE(started->done_before_return) << size;
        EXPECT_EQ(started->outcome->status, Status::complete);
        EXPECT_EQ(started->outcome->bytes, text);
    }
}

TEST(RequestBody, NoStreamIsAnEmptyBody) {
    auto started = start(nullptr, 10);
    ASSERT_TRUE(started->done_before_return);
    EXPECT_EQ(started->outcome->status, Status::complete);
    EXPECT_EQ(started->outcome->bytes, "");
}

TEST(RequestBody, ReadingStopsOneBytePastTheLimit) {
    const std::size_t limit = 100 * 1024;
    struct Case {
        std::size_t size;
        Status status;
    };
    for (const Case& c : {Case{limit - 1, Status::complete}, Case{limit, Status::complete},
                          Case{limit + 1, Status::over_limit}, Case{std::size_t{8} << 20, Status::over_limit}}) {
        const std::string text = pattern(c.size);
        auto stream = memory_stream(text);
        GInputStream* raw = stream.get();
        g_object_ref(raw);
        auto started = start(std::move(stream), limit);
        run_loop_until_done(*started);
        EXPECT_EQ(started->outcome->status, c.status) << c.size;
        if (c.status == Status::complete) {
            EXPECT_EQ(started->outcome->bytes, text);
        }
        // Nothing past the one byte that shows the body is too large.
        EXPECT_LE(g_seekable_tell(G_SEEKABLE(raw)), static_cast<goffset>(limit + 1)) << c.size;
        g_object_unref(raw);
    }
}

// A huge ready body gives the loop turns between bursts, and arrives whole.
TEST(RequestBody, AHugeReadyBodyLeavesTheLoopTurns) {
    const std::string text = pattern(std::size_t{5} << 20);
    auto started = start(memory_stream(text), std::size_t{16} << 20);
    EXPECT_FALSE(started->done_before_return);
    run_loop_until_done(*started);
    EXPECT_EQ(started->outcome->status, Status::complete);
    EXPECT_EQ(started->outcome->bytes, text);
}

// A pipe whose writer has not written yet: the call must return at once and
// the body arrive from the loop. Should the reader wait on the pipe, a
// watchdog ends the writing after a while, so the test fails instead of hanging.
TEST(RequestBody, AStreamThatIsNotReadyIsWaitedForOnTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    std::mutex mutex;
    std::condition_variable released;
    bool writer_closed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!released.wait_for(lock, std::chrono::seconds(5), [&] { return writer_closed; })) {
            close(fds[1]);
            writer_closed = true;
        }
    });

    auto started = start(adopt(g_unix_input_stream_new(fds[0], TRUE)), 1024);
    const bool returned_without_body = !started->done_before_return;
    const std::string text = "{\"entity\":null}";
    {
        std::lock_guard lock(mutex);
        if (!writer_closed) {
            EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fds[1]);
            writer_closed = true;
        }
    }
    released.notify_all();
    watchdog.join();
    ASSERT_TRUE(returned_without_body);
    run_loop_until_done(*started);
    EXPECT_EQ(started->outcome->status, Status::complete);
    EXPECT_EQ(started->outcome->bytes, text);
}

// A stream that cannot be polled (a file) is read asynchronously.
TEST(RequestBody, AStreamThatCannotBePolledIsReadAsynchronously) {
    GFileIOStream* io = nullptr;
    GFile* file = g_file_new_tmp("quorvane-body-XXXXXX", &io, nullptr);
    ASSERT_NE(file, nullptr);
    const std::string text = pattern(200 * 1024);
    ASSERT_TRUE(g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(io)), text.data(), text.size(),
                                          nullptr, nullptr, nullptr));
    g_object_unref(io);
    auto started = start(adopt(G_INPUT_STREAM(g_file_read(file, nullptr, nullptr))), std::size_t{16} << 20);
    run_loop_until_done(*started);
    EXPECT_EQ(started->outcome->status, Status::complete);
    EXPECT_EQ(started->outcome->bytes, text);
    g_file_delete(file, nullptr, nullptr);
    g_object_unref(file);
}

TEST(RequestBody, AStreamThatFailsIsReportedWithItsMessage) {
    // Reading a directory fails with the system's message.
    const int fd = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    auto started = start(adopt(g_unix_input_stream_new(fd, TRUE)), 1024);
    run_loop_until_done(*started);
    EXPECT_EQ(started->outcome->status, Status::failed);
    EXPECT_FALSE(started->outcome->error.empty());
}

}  // namespace
}  // namespace qv::host::gtk

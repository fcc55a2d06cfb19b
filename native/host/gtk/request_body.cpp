#include "host/gtk/request_body.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/huge_pages.hpp"

namespace qv::host::gtk {

namespace {

// Reads take at most this much, so reading stops soon after a body passes its
// limit; they start smaller, so a small body costs a small buffer.
constexpr std::size_t FIRST_STEP = 4 * 1024;
constexpr std::size_t MAX_STEP = 64 * 1024;
// Ready data taken in one turn of the loop before the loop gets a turn.
constexpr std::size_t BURST = std::size_t{1} << 20;

struct Reader {
    GObjectPtr<GInputStream> stream;
    std::size_t limit;
    BodyDone done;
    std::string body;
    std::size_t filled = 0;  // bytes of body read; the rest is room for the next step
};

void finish(std::unique_ptr<Reader> reader, RequestBody::Status status, std::string error = {}) {
    RequestBody outcome{.status = status, .bytes = {}, .error = std::move(error)};
    if (status == RequestBody::Status::complete) {
        reader->body.resize(reader->filled);
        outcome.bytes = std::move(reader->body);
    }
    BodyDone done = std::move(reader->done);
    reader.reset();  // the stream goes before the caller's work starts
    done(std::move(outcome));
}

// Room for the next read; answers where it starts and how much it may take.
std::pair<char*, std::size_t> next_room(Reader& reader) {
    // One byte past the limit is enough to know that the body exceeds it.
    const std::size_t step =
        std::min(std::clamp(reader.filled, FIRST_STEP, MAX_STEP), reader.limit + 1 - reader.filled);
    if (reader.body.capacity() < reader.filled + step) {
        // A new buffer each time, advised before anything is written to it;
        // only what is read is ever touched.
        std::string larger;
        larger.reserve(std::max(reader.filled + step, std::min(reader.body.capacity() * 2, reader.limit + 1)));
        advise_huge_pages(larger.data(), larger.capacity());
        larger.append(reader.body, 0, reader.filled);
        reader.body = std::move(larger);
    }
    reader.body.resize(reader.filled + step);
    return {reader.body.data() + reader.filled, step};
}

// Counts bytes just read. False when the reading is over (done has run).
bool took(std::unique_ptr<Reader>& reader, gssize count) {
    if (count == 0) {
        finish(std::move(reader), RequestBody::Status::complete);
        return false;
    }
    reader->filled += static_cast<std::size_t>(count);
    if (reader->filled > reader->limit) {
        finish(std::move(reader), RequestBody::Status::over_limit);
        return false;
    }
    return true;
}

bool pollable(GInputStream* stream) {
    return G_IS_POLLABLE_INPUT_STREAM(stream) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream));
}

void read_ready_then_wait(std::unique_ptr<Reader> reader);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reader> reader(static_cast<Reader*>(data));
    GErrorOut error;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (count < 0) {
        finish(std::move(reader), RequestBody::Status::failed, error.message());
        return;
    }
    if (took(reader, count)) read_ready_then_wait(std::move(reader));
}

void read_ready_then_wait(std::unique_ptr<Reader> reader) {
    std::size_t burst = 0;
    // can_poll is asked before every read: a stream made of parts may change
    // its answer when it moves to the next part.
    while (burst < BURST && pollable(reader->stream.get())) {
        const auto [into, step] = next_room(*reader);
        GErrorOut error;
        const gssize count = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(reader->stream.get()),
                                                                      into, step, nullptr, error.out());
        if (count < 0) {
            GError* const raised = *error.out();
            if (g_error_matches(raised, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) break;
            finish(std::move(reader), RequestBody::Status::failed, error.message());
            return;
        }
        if (!took(reader, count)) return;
        burst += static_cast<std::size_t>(count);
    }
    // Not ready, not pollable, or the burst is spent: the loop calls back.
    const auto [into, step] = next_room(*reader);
    GInputStream* stream = reader->stream.get();
    g_input_stream_read_async(stream, into, step, G_PRIORITY_DEFAULT, nullptr, on_read, reader.release());
}

}  // namespace

void read_request_body(GObjectPtr<GInputStream> stream, std::size_t limit, BodyDone done) {
    auto reader = std::make_unique<Reader>(Reader{
        .stream = std::move(stream),
        .limit = limit,
        .done = std::move(done),
        .body = {},
    });
    if (!reader->stream) {
        finish(std::move(reader), RequestBody::Status::complete);
        return;
    }
    read_ready_then_wait(std::move(reader));
}

}  // namespace qv::host::gtk

// Reading the body of a custom-scheme request on the main loop.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <gio/gio.h>

#include "host/gtk/gobject_ptr.hpp"

namespace qv::host::gtk {

struct RequestBody {
    enum class Status { complete, over_limit, failed };
    Status status = Status::complete;
    std::string bytes;  // the whole body when complete
    std::string error;  // the stream's message when failed
};

using BodyDone = std::function<void(RequestBody)>;

// Reads `stream` to its end. What the stream has ready is taken at once with
// non-blocking reads, so a body that is already in memory (WebKit's own body
// stream for a fetch) is complete before this returns, without a turn of the
// loop per read. A stream that would block, or cannot be polled, is read
// asynchronously: the loop is never held waiting for data. A huge ready body is
// taken in bursts with a turn of the loop between them. Reading stops, and the
// rest is left unread, as soon as the body passes `limit` bytes.
//
// `done` runs exactly once, on this thread: before the call returns when the
// body was ready, otherwise from the thread-default main loop.
void read_request_body(GObjectPtr<GInputStream> stream, std::size_t limit, BodyDone done);

}  // namespace qv::host::gtk

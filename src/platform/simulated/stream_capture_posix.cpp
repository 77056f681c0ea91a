// The capture on the host build: a stream of the C library's own whose writes
// call the sink, so that a run pays no system call for its log lines.
#include <cstdio>

#include "platform/simulated/stream_capture.h"

namespace platform {

struct StreamCapture::State {
    OutputSink sink;
};

namespace {

ssize_t HandOn(void* cookie, const char* bytes, std::size_t size) {
    (*static_cast<OutputSink*>(cookie))(bytes, size);
    return static_cast<ssize_t>(size);
}

int CloseNothing(void*) { return 0; }

}  // namespace

StreamCapture::StreamCapture() : state_(new State) {}
StreamCapture::~StreamCapture() = default;

// The host build writes a line end as it is in either mode.
std::FILE* StreamCapture::Open(OutputSink sink, bool /*textMode*/) {
    state_->sink = std::move(sink);
    cookie_io_functions_t functions = {};
    functions.write = HandOn;
    functions.close = CloseNothing;
    return fopencookie(&state_->sink, "w", functions);
}

// Closing the stream wrote its last bytes through.
void StreamCapture::Finish() {}

}  // namespace platform

// The capture on Windows: the runtime has no streams of its own kind, so the
// bytes go through a pipe that a thread hands on to the sink as they come.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/simulated/stream_capture.h"

namespace platform {

struct StreamCapture::State {
    OutputSink sink;
    std::thread reader;
};

namespace {

constexpr unsigned kPipeSize = 65536;

}  // namespace

StreamCapture::StreamCapture() : state_(new State) {}

StreamCapture::~StreamCapture() { Finish(); }

// The pipe's write end has the mode asked for; the thread reads the other
// end as it is until the write end is closed.
std::FILE* StreamCapture::Open(OutputSink sink, bool textMode) {
    Finish();
    state_->sink = std::move(sink);
    int ends[2] = {-1, -1};
    if (_pipe(ends, kPipeSize, (textMode ? _O_TEXT : _O_BINARY) | _O_NOINHERIT) != 0) return nullptr;
    _setmode(ends[0], _O_BINARY);
    std::FILE* stream = _fdopen(ends[1], textMode ? "w" : "wb");
    if (stream == nullptr) {
        _close(ends[0]);
        _close(ends[1]);
        return nullptr;
    }
    const int readEnd = ends[0];
    OutputSink* handOn = &state_->sink;
    try {
        state_->reader = std::thread([readEnd, handOn] {
            char chunk[kPipeSize];
            int got = 0;
            while ((got = _read(readEnd, chunk, sizeof chunk)) > 0) (*handOn)(chunk, static_cast<std::size_t>(got));
            _close(readEnd);
        });
    } catch (const std::system_error&) {
        std::fclose(stream);
        _close(readEnd);
        return nullptr;
    }
    return stream;
}

void StreamCapture::Finish() {
    if (state_->reader.joinable()) state_->reader.join();
}

}  // namespace platform

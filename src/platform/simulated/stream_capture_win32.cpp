// The capture on Windows: the runtime has no streams of its own kind, so the
// bytes go through a pipe that a thread empties into the text as they come.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <thread>

#include "platform/simulated/stream_capture.h"

namespace platform {

struct StreamCapture::State {
    std::string text;
    std::thread reader;
    int savedOutput = -1;
};

namespace {

constexpr unsigned kPipeSize = 65536;

}  // namespace

StreamCapture::StreamCapture() : state_(new State) {}

StreamCapture::~StreamCapture() {
    if (state_->reader.joinable()) state_->reader.join();
}

namespace {

// Gives the pipe's write end, in text mode as the runner's log and console
// are written; the thread reads the other end, as it is, until every write end
// is closed.
int StartReader(std::string* text, std::thread* reader) {
    int ends[2] = {-1, -1};
    if (_pipe(ends, kPipeSize, _O_TEXT | _O_NOINHERIT) != 0) return -1;
    _setmode(ends[0], _O_BINARY);
    const int readEnd = ends[0];
    *reader = std::thread([readEnd, text] {
        char chunk[kPipeSize];
        int got = 0;
        while ((got = _read(readEnd, chunk, sizeof chunk)) > 0) text->append(chunk, static_cast<std::size_t>(got));
        _close(readEnd);
    });
    return ends[1];
}

}  // namespace

std::FILE* StreamCapture::Open() {
    const int writeEnd = StartReader(&state_->text, &state_->reader);
    if (writeEnd < 0) return nullptr;
    std::FILE* stream = _fdopen(writeEnd, "w");
    if (stream == nullptr) _close(writeEnd);
    return stream;
}

std::string StreamCapture::Finish() {
    if (state_->reader.joinable()) state_->reader.join();
    std::string text;
    text.swap(state_->text);
    return text;
}

bool StreamCapture::BeginStandardOutput() {
    std::fflush(stdout);
    const int writeEnd = StartReader(&state_->text, &state_->reader);
    if (writeEnd < 0) return false;
    state_->savedOutput = _dup(1);
    if (state_->savedOutput < 0 || _dup2(writeEnd, 1) != 0) {
        _close(writeEnd);
        if (state_->savedOutput >= 0) _close(state_->savedOutput);
        state_->savedOutput = -1;
        Finish();
        return false;
    }
    _close(writeEnd);
    return true;
}

std::string StreamCapture::EndStandardOutput() {
    if (state_->savedOutput < 0) return std::string();
    std::fflush(stdout);
    _dup2(state_->savedOutput, 1);
    _close(state_->savedOutput);
    state_->savedOutput = -1;
    return Finish();
}

}  // namespace platform

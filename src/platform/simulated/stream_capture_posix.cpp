// The capture on the host build: a stream of the C library's own whose writes
// append to a text, so that a run pays no system call for its log lines.
#include <cstdio>

#include "platform/simulated/stream_capture.h"

namespace platform {

struct StreamCapture::State {
    std::string text;
    std::FILE* stream = nullptr;
    std::FILE* savedOutput = nullptr;
};

namespace {

ssize_t Append(void* cookie, const char* bytes, std::size_t size) {
    static_cast<std::string*>(cookie)->append(bytes, size);
    return static_cast<ssize_t>(size);
}

int CloseNothing(void*) { return 0; }

}  // namespace

StreamCapture::StreamCapture() : state_(new State) {}
StreamCapture::~StreamCapture() = default;

std::FILE* StreamCapture::Open() {
    cookie_io_functions_t functions = {};
    functions.write = Append;
    functions.close = CloseNothing;
    return fopencookie(&state_->text, "w", functions);
}

std::string StreamCapture::Finish() {
    std::string text;
    text.swap(state_->text);
    return text;
}

// The C library of the host build lets a program point stdout elsewhere.
bool StreamCapture::BeginStandardOutput() {
    std::fflush(stdout);
    state_->stream = Open();
    if (state_->stream == nullptr) return false;
    state_->savedOutput = stdout;
    stdout = state_->stream;
    return true;
}

std::string StreamCapture::EndStandardOutput() {
    if (state_->stream == nullptr) return std::string();
    std::fflush(stdout);
    stdout = state_->savedOutput;
    std::fclose(state_->stream);
    state_->stream = nullptr;
    return Finish();
}

}  // namespace platform

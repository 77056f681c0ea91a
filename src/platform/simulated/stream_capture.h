// A write stream whose bytes are handed on as they are written, for the run
// log, the console and the error lines of a simulated run. One implementation
// per build.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

namespace platform {

/// Takes the bytes written to a captured stream, in the order written.
using OutputSink = std::function<void(const char* bytes, std::size_t size)>;

class StreamCapture {
public:
    StreamCapture();
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    /// A new stream whose bytes go to `sink` as they leave its buffer; null
    /// when none can be made. In text mode the sink gets what a file written
    /// in text mode would hold (on Windows a CR LF for each line end), else
    /// the bytes as written. The caller closes the stream with std::fclose
    /// before calling Finish. One stream at a time.
    std::FILE* Open(OutputSink sink, bool textMode);
    /// Returns once every byte written to the closed stream has reached the sink.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform

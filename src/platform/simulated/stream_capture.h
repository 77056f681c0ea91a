// A write stream whose bytes are kept in memory, for the run log and the
// console of a simulated run. One implementation per build.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

class StreamCapture {
public:
    StreamCapture();
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    /// A new stream whose bytes are kept; null when none can be made. The
    /// caller closes it with std::fclose before calling Finish.
    std::FILE* Open();
    /// Everything written to the stream, once it has been closed.
    std::string Finish();

    /// Standard output redirected into the capture until EndStandardOutput,
    /// which gives what was written. False when it cannot be redirected.
    bool BeginStandardOutput();
    std::string EndStandardOutput();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform

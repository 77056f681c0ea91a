// What the program writes on a real machine, through the C library's streams
// alike on every system: the run log's bytes (the log is the stream that the
// layer's run_log.cpp opens), standard output and standard error.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

void WriteLog(LogFile log, std::string_view bytes, bool flush) {
    std::FILE* stream = reinterpret_cast<std::FILE*>(log);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    if (flush) std::fflush(stream);
}

void WriteConsole(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void WriteError(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform

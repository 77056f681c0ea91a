// The program's own lines on a real machine: the C library writes standard
// output and standard error alike on every system.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

void WriteConsole(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void WriteError(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform

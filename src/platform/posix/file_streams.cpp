// File streams whose descriptors the commands do not inherit ("e": closed on
// exec).
#include <cstdio>

#include "platform/platform.h"

namespace platform {

std::FILE* OpenFileStream(const char* path, const char* mode) {
    char closedOnExec[8];
    std::snprintf(closedOnExec, sizeof closedOnExec, "%se", mode);
    return std::fopen(path, closedOnExec);
}

}  // namespace platform

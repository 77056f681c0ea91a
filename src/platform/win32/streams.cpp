// Streams the core writes through. The C runtime's fopen shares a file for
// reading and writing (not for deletion), which would let a copy over the open
// run log truncate it: the log is opened denying write sharing instead, so
// every copy, truncation or delete of it fails with 32 while the run holds it.
#include <cstdio>
#include <share.h>

#include "platform/platform.h"

namespace platform {

std::FILE* OpenCopyDestination(const char* path) { return std::fopen(path, "wb"); }

std::FILE* OpenLogStream(const char* path) { return _fsopen(path, "a+", _SH_DENYWR); }

}  // namespace platform

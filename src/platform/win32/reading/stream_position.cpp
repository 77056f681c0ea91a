// 64-bit positions of file streams, where `long` holds 32 bits. They only
// move a stream, so the simulated machine uses them too.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

int SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
    return ::_fseeki64(stream, offset, origin) == 0 ? 0 : -1;
}

std::int64_t TellStream(std::FILE* stream) { return ::_ftelli64(stream); }

}  // namespace platform

// 64-bit positions of file streams. They only move a stream, so the simulated
// machine uses them too.
#include <sys/types.h>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

static_assert(sizeof(off_t) >= 8, "stream positions need 64 bits");

int SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
    return ::fseeko(stream, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

std::int64_t TellStream(std::FILE* stream) { return static_cast<std::int64_t>(::ftello(stream)); }

}  // namespace platform

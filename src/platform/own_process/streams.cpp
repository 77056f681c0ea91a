// Writes to the file streams the program holds: the C library does them
// alike on every system.
#include "platform/platform.h"

namespace platform {

std::size_t WriteStream(std::FILE* stream, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, stream);
}

}  // namespace platform

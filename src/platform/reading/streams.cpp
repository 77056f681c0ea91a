// Reads of file streams: the C library does them alike on every system.
#include "platform/platform.h"

namespace platform {

std::size_t ReadStream(std::FILE* stream, void* data, std::size_t size) { return std::fread(data, 1, size, stream); }

}  // namespace platform

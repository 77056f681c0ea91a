/*
 * Searches text by its length, never by a terminator; positions count from the start of the text,
 * not from `from`.
 */
#include "run/text_view.h"

#include <cstring>

TextView TextOfBytes(char* bytes, std::size_t size) {
    const void* zero = std::memchr(bytes, '\0', size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size;
    return TextView{bytes, length};
}

std::size_t FindInText(const TextView& text, std::size_t from, const char* needle) {
    const std::size_t needleLength = std::strlen(needle);
    // The order matters: with `from` past the end, the subtraction would wrap to a huge value.
    if (from > text.size || needleLength > text.size - from) return kNotFound;
    const std::size_t lastStart = text.size - needleLength;
    for (std::size_t at = from; at <= lastStart; ++at) {
        // Only starts with room for the whole needle are tried, so memcmp stays inside the text.
        // "[Commands]" in the 12 characters "[[[Commands]" may start at 0 to 2, and matches at 2.
        const void* first = std::memchr(text.data + at, needle[0], lastStart - at + 1);
        if (first == nullptr) return kNotFound;
        at = static_cast<std::size_t>(static_cast<const char*>(first) - text.data);
        if (std::memcmp(text.data + at, needle, needleLength) == 0) return at;
    }
    return kNotFound;
}

std::size_t FindLineFeed(const TextView& text, std::size_t from) {
    if (from >= text.size) return kNotFound;
    const void* found = std::memchr(text.data + from, '\n', text.size - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data) : kNotFound;
}

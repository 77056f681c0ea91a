// The text of the mapped argument file: its bytes up to the file's end or the
// first zero byte, whichever comes first. Every search stops at that end.
#pragma once

#include <cstddef>
#include <string>

struct TextView {
    char* data = nullptr;
    std::size_t size = 0;  ///< characters of text; data[size] is never read
};

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

/// The text of `size` mapped bytes: cut at the first zero byte.
TextView TextOfBytes(char* bytes, std::size_t size);
/// Position of the first occurrence of `needle` at or behind `from`, or kNotFound.
std::size_t FindInText(const TextView& text, std::size_t from, const char* needle);
/// Position of the first line feed at or behind `from`, or kNotFound.
std::size_t FindLineFeed(const TextView& text, std::size_t from);

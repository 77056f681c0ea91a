// Bytes of 8-bit text that form a UTF-8 sequence: what an editor that saves
// UTF-8 writes for a character beyond ASCII.
#pragma once

#include <cstddef>
#include <string_view>

/// A sequence of two to four bytes that UTF-8 decodes to one character.
struct Utf8Sequence {
    std::size_t at = std::string_view::npos;  ///< where it begins; npos when there is none
    std::size_t length = 0;                   ///< its bytes
    char32_t character = 0;                   ///< the character it stands for
};

/// The first well-formed UTF-8 sequence of more than one byte in `text` (no
/// overlong form, no surrogate, nothing above U+10FFFF). A lone byte above
/// 0x7F, as an ANSI code page writes "é" (0xE9), is none.
Utf8Sequence FirstUtf8Sequence(std::string_view text);

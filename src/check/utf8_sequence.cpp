/*
 * Finds the first well-formed multi-byte UTF-8 sequence in a text. The search tries each possible
 * lead byte in turn, and a strict decoder accepts or refuses the bytes from there.
 */
#include "check/utf8_sequence.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The sequence that begins at `at`, or none (length 0).
Utf8Sequence SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        smallest = 0x10000;
    } else {
        return Utf8Sequence();
    }
    // `at` lies inside the text, so the subtraction cannot wrap.
    if (text.size() - at < length) return Utf8Sequence();
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte)) return Utf8Sequence();
        // Each continuation adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        character = (character << 6) | (byte & 0x3F);
    }
    // E0 80 AF decodes to 0x2F, below 0x800, and is refused as overlong.
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        return Utf8Sequence();
    }
    Utf8Sequence sequence;
    sequence.at = at;
    sequence.length = length;
    sequence.character = character;
    return sequence;
}

}  // namespace

Utf8Sequence FirstUtf8Sequence(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) < 0xC2) continue;
        const Utf8Sequence sequence = SequenceAt(text, at);
        // After a refused lead the search moves on by one byte only, so a sequence right behind it
        // is still found.
        if (sequence.length > 0) return sequence;
    }
    return Utf8Sequence();
}

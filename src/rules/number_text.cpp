/*
 * Converts digits in a single pass that keeps two results side by side: the value wrapped at 2^32,
 * and whether the true number exceeded 32 bits.
 */
#include "rules/number_text.h"

namespace {

constexpr std::uint64_t kLargestUnsigned32 = 0xFFFFFFFFu;

bool IsNumberSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// 36 marks a character that is no digit; it is not below any base up to 36, so the digit loop
// stops there.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
}

}  // namespace

NumberText ReadNumberText(const std::string& text, std::size_t from, std::size_t end, int base) {
    NumberText number;
    std::size_t at = from;
    while (at < end && IsNumberSpace(text[at])) ++at;
    const bool negative = at < end && text[at] == '-';
    if (at < end && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t digits = at;
    std::uint64_t magnitude = 0;
    for (; at < end && DigitValue(text[at]) < base; ++at) {
        const auto digit = static_cast<std::uint32_t>(DigitValue(text[at]));
        number.value = number.value * static_cast<std::uint32_t>(base) + digit;
        // Once out of range, magnitude stops growing, so its 64 bits cannot overflow and clear the
        // flag again.
        if (!number.outOfRange) {
            magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
            number.outOfRange = magnitude > kLargestUnsigned32;
        }
    }
    if (at == digits) {
        number.value = 0;
        // Skipped white space and a sign count as unconverted too.
        number.left = end - from;
        return number;
    }
    if (negative) number.value = 0u - number.value;
    number.left = end - at;
    return number;
}

// What the fuzz targets share: reading the input, reporting a broken promise,
// and reference readings of numbers and omit lists written from the argument
// file reference (docs/), not from the core, so that the two can disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

/// Ends the run so that libFuzzer reports the input: a promise of the core was broken.
#define FUZZ_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

/// The fuzzer's bytes, taken from the front.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    /// The next byte, 0 once the input is used up.
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    /// The next two bytes as a signed 16-bit number (little-endian).
    std::int16_t Int16() {
        const std::uint8_t low = Byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (Byte() << 8)));
    }
    /// All bytes not taken yet.
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
        at_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

/// `text` cut at every `separator`: n separators give n + 1 parts.
inline std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

inline bool IsConversionSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A number as the runtime's unsigned conversion with a 32-bit result reads it.
struct ReferenceNumber {
    std::uint32_t value = 0;  ///< modulo 2^32, negated after a minus sign
    bool overflows = false;   ///< the digits alone exceed 4294967295
    std::size_t unread = 0;   ///< characters not converted; all of them without digits
};

/// White space, one optional sign, then digits of `base` (no prefix).
inline ReferenceNumber ReadReferenceNumber(const std::string& text, int base) {
    ReferenceNumber number;
    std::size_t at = 0;
    while (at < text.size() && IsConversionSpace(text[at])) ++at;
    bool minus = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
    const std::size_t firstDigit = at;
    unsigned long long exact = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = 99;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
        if (digit >= base) break;
        number.value = number.value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (exact <= 0xFFFFFFFFull) exact = exact * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        number.overflows = number.overflows || exact > 0xFFFFFFFFull;
    }
    if (at == firstDigit) return ReferenceNumber{0, false, text.size()};
    if (minus) number.value = 0u - number.value;
    number.unread = text.size() - at;
    return number;
}

/// One omit list item; nothing when reading it ends the process (a range error).
inline std::optional<std::int32_t> ReferenceListNumber(const std::string& item, int base) {
    std::size_t end = item.size();
    while (end > 0 && (item[end - 1] == ' ' || item[end - 1] == '\n')) --end;
    if (end == 0) return -1;
    std::size_t first = 0;
    while (item[first] == ' ') ++first;
    const bool minus = item[first] == '-';
    const ReferenceNumber number =
        ReadReferenceNumber(item.substr(minus ? first + 1 : 0, end - (minus ? first + 1 : 0)), base);
    if (number.overflows) return std::nullopt;
    if (number.unread > 0) return -1;
    return static_cast<std::int32_t>(minus ? 0u - number.value : number.value);
}

/// Tabs, line feeds and double quotes as blanks, blanks cut at both ends.
inline std::string ReferenceTrim(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '"') c = ' ';
    }
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && text[first] == ' ') ++first;
    while (end > first && text[end - 1] == ' ') --end;
    return text.substr(first, end - first);
}

enum class OmitOutcome { Listed, NotListed, RangeError };

/// Whether the omit list holds the return code, item by item as evaluation
/// reads them: the first match ends the reading, an item out of range ends the process.
inline OmitOutcome ReferenceOmitList(const std::string& list, std::int32_t returnCode) {
    for (const std::string& item : SplitAt(ReferenceTrim(list), ',')) {
        if (item.empty()) continue;
        const std::optional<std::int32_t> number = ReferenceListNumber(item, 10);
        if (!number) return OmitOutcome::RangeError;
        if (*number == returnCode) return OmitOutcome::Listed;
    }
    return OmitOutcome::NotListed;
}

/// The three characters a return code is journalled as.
inline std::string ReferenceCodeField(std::int32_t code) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", code);
    if (code < 0 && code > -10) std::snprintf(digits, sizeof digits, "0%d", code);
    return std::string(digits, 3);
}

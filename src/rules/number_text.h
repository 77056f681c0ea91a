// Numbers in flag texts and omit lists, read the way the runtime's unsigned
// conversion reads them with a 32-bit unsigned long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct NumberText {
    std::uint32_t value = 0;  ///< the digits modulo 2^32, negated after a minus sign
    bool outOfRange = false;  ///< the digits exceed 4294967295
    std::size_t left = 0;     ///< characters not converted; all of them without digits
};

/// Reads text[from, end): white space (blank, tab, line feed, vertical tab,
/// form feed, carriage return), one optional sign, then digits of `base`
/// (2 to 36, no prefix) up to the first character that is none.
NumberText ReadNumberText(const std::string& text, std::size_t from, std::size_t end, int base);

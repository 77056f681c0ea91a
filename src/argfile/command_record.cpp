/*
 * Turns a return code into a record's three-character field and writes it in place, one-way: 1000
 * is cut to "100", so the code cannot be read back.
 */
#include "argfile/command_record.h"

std::string EncodeCodeField(std::int32_t code) {
    std::string digits = std::to_string(code);
    if (digits.size() < kCodeFieldLength) digits.insert(0, kCodeFieldLength - digits.size(), '0');
    return digits.substr(0, kCodeFieldLength);
}

void WriteCodeField(char* record, std::size_t length, std::int32_t code) {
    const std::string field = EncodeCodeField(code);
    for (std::size_t i = 0; i < kCodeFieldLength && kCodeFieldPosition + i < length; ++i) {
        record[kCodeFieldPosition + i] = field[i];
    }
}

// One command record of the argument file: status, separator, three-character
// code field, separator, record text. The walk and the step share this layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kStatusPosition = 0;
constexpr std::size_t kCodeFieldPosition = 2;
constexpr std::size_t kCodeFieldLength = 3;
constexpr std::size_t kRecordTextPosition = 6;
constexpr char kStatusPending = '0';
constexpr char kStatusStarted = '1';

/// The three characters a return code is journalled as: its decimal text,
/// padded on the left with 0 up to three characters, or its first three.
std::string EncodeCodeField(std::int32_t code);
/// Writes the code field into a record of `length` characters; positions
/// beyond the record's end are left alone.
void WriteCodeField(char* record, std::size_t length, std::int32_t code);

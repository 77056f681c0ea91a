/*
 * Pins the three-character form of return codes, negative and oversized ones included, and the
 * bound at a record's end.
 */
#include "argfile/command_record.h"

#include <gtest/gtest.h>

TEST(CodeField, EncodesDecimalTextPaddedOrCutToThreeCharacters) {
    const struct {
        std::int32_t code;
        const char* field;
    } cases[] = {
        {0, "000"},  {7, "007"},   {42, "042"},   {666, "666"},  {1000, "100"},       {1024, "102"},
        {-1, "0-1"}, {-12, "-12"}, {-123, "-12"}, {9009, "900"}, {2147483647, "214"}, {-2147483647 - 1, "-21"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeCodeField(c.code), c.field) << c.code;
}

TEST(CodeField, NeverWritesPastAShortRecord) {
    // The # characters lie behind the record's end as guards: with length 4 only positions 2 and 3
    // change, to "12".
    char record[8] = {'0', ' ', '0', '0', '#', '#', '#', '#'};
    WriteCodeField(record, 4, 123);  // the record ends before the third code character
    EXPECT_EQ(std::string(record, 8), "0 12####");
    WriteCodeField(record, 6, 7);
    EXPECT_EQ(std::string(record, 8), "0 007###");
}

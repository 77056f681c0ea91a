#include "run/text.h"

#include <gtest/gtest.h>

TEST(TrimText, TurnsTabsLineFeedsAndQuotesIntoBlanksAndCutsTheEnds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},       {"   ", ""},        {"\t\"\n", ""}, {"  \"a b\"\t", "a b"}, {"a\tb\"c", "a b c"},
        {"a\r", "a\r"}, {"12,34", "12,34"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimText(c.in), c.out) << c.in;
}

#include "run/text.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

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

// A file at a root lies in the root itself: the bare drive "C:" would name the
// drive's current directory, and an empty text no directory at all.
TEST(DirectoryPart, CutsAtTheLastSeparatorAndKeepsARoot) {
    const std::string s(1, platform::kPathSeparator);
    EXPECT_FALSE(DirectoryPart(nullptr));
    EXPECT_FALSE(DirectoryPart(""));
    EXPECT_FALSE(DirectoryPart("Ostmerrow.exe"));
    EXPECT_EQ(DirectoryPart(("a" + s + "b" + s + "c.exe").c_str()), "a" + s + "b");
    EXPECT_EQ(DirectoryPart(("C:" + s + "x.exe").c_str()), "C:" + s);
    EXPECT_EQ(DirectoryPart((s + "x").c_str()), s);
    EXPECT_EQ(DirectoryPart(("C:" + s + "run" + s + "x.exe").c_str()), "C:" + s + "run");
}

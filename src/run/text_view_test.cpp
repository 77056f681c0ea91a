#include "run/text_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Exactly the bytes of `text`, without a terminating zero, so a search that
// reads past the end shows under the address sanitizer.
std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }
}  // namespace

TEST(TextView, EndsAtTheFirstZeroByteOrTheLastByte) {
    std::vector<char> bytes = Bytes(std::string("abc\0[Manager]", 13));
    EXPECT_EQ(TextOfBytes(bytes.data(), bytes.size()).size, 3u);
    std::vector<char> plain = Bytes("abc");
    EXPECT_EQ(TextOfBytes(plain.data(), plain.size()).size, 3u);
}

TEST(TextView, SearchesStopAtTheEndOfTheText) {
    std::vector<char> bytes = Bytes("x[Commands]\r\n0 000 a\r\n[Man");
    const TextView text = TextOfBytes(bytes.data(), bytes.size());
    EXPECT_EQ(FindInText(text, 0, "[Commands]"), 1u);
    EXPECT_EQ(FindInText(text, 2, "[Commands]"), kNotFound);
    EXPECT_EQ(FindInText(text, 0, "[Manager]"), kNotFound);  // cut by the end of the text
    EXPECT_EQ(FindInText(text, 0, "[Man"), bytes.size() - 4);
    EXPECT_EQ(FindInText(text, bytes.size(), "x"), kNotFound);
    EXPECT_EQ(FindInText(text, bytes.size() + 5, "x"), kNotFound);
    EXPECT_EQ(FindLineFeed(text, 0), 12u);
    EXPECT_EQ(FindLineFeed(text, 13), 21u);
    EXPECT_EQ(FindLineFeed(text, 22), kNotFound);
    EXPECT_EQ(FindLineFeed(text, bytes.size()), kNotFound);
}

TEST(TextView, FindsRepeatedFirstCharacters) {
    std::vector<char> bytes = Bytes("[[[Commands]");
    const TextView text = TextOfBytes(bytes.data(), bytes.size());
    EXPECT_EQ(FindInText(text, 0, "[Commands]"), 2u);
}

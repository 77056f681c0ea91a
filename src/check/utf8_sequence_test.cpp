/*
 * Checks the search for UTF-8 sequences against a table of texts, covering lengths two to four,
 * code page text and the malformed forms that must be refused.
 */
#include "check/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Sequence, FindsWhatAnEditorSavingUtf8Writes) {
    const std::size_t none = std::string_view::npos;
    struct Case {
        const char* label;
        std::string text;
        std::size_t at;
        std::size_t length;
        char32_t character;
    };
    const Case cases[] = {
        {"ASCII only", "C:\\upd\\cafe", none, 0, 0},
        {"e acute in Windows-1252", "C:\\upd\\caf\xE9", none, 0, 0},
        {"e acute in UTF-8", "C:\\upd\\caf\xC3\xA9", 10, 2, 0xE9},
        {"the euro sign in UTF-8", "x \xE2\x82\xAC", 2, 3, 0x20AC},
        {"a character beyond the first plane", "\xF0\x9F\x98\x80!", 0, 4, 0x1F600},
        {"Windows-1252 umlauts side by side", "\xFC\xE4\xF6", none, 0, 0},
        {"a lead byte at the end", "caf\xC3", none, 0, 0},
        {"a lead byte before ASCII", "\xC3x \xC3\xA9", 3, 2, 0xE9},
        {"overlong form of a slash", "\xC0\xAF \xE0\x80\xAF", none, 0, 0},
        {"a surrogate", "\xED\xA0\x80", none, 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", none, 0, 0},
        {"a three-byte lead with one continuation", "\xE2\x82x", none, 0, 0},
    };
    for (const Case& c : cases) {
        const Utf8Sequence found = FirstUtf8Sequence(c.text);
        // The label names the failing row, as the rows share these three checks.
        EXPECT_EQ(found.at, c.at) << c.label;
        EXPECT_EQ(found.length, c.length) << c.label;
        EXPECT_EQ(found.character, c.character) << c.label;
    }
}

}  // namespace

/*
 * Checks where the section headers are found and which lines a reading hands out. Read joins
 * FindCommandSection and ReadSectionLines as a caller would and turns each visited line into a
 * short string, so a case compares the way the reading ended and the lines in their order.
 */
#include "argfile/section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Reading {
    SectionEnd end;
    std::vector<std::string> lines;  // "P:" pending, "-:" passed over, then the line
};

// Takes the text by value because the view points into its bytes; the lines are copied out before
// it goes.
Reading Read(std::string text, bool updateMode = false) {
    const TextView view = TextOfBytes(&text[0], text.size());
    const CommandSection section = FindCommandSection(view, updateMode);
    Reading reading{SectionEnd::EndMarker, {}};
    reading.end =
        ReadSectionLines(view, section.start, section.end, [&](const SectionLine& line) {
            reading.lines.push_back((line.pending ? "P:" : "-:") + std::string(view.data + line.start, line.length));
            return true;
        }).end;
    return reading;
}

TEST(CommandSection, MarkersOfEachModeAreFoundWhereTheyFirstOccur) {
    // Counted by hand: "[Commands]" begins at 2, "[UpdCommands]" at 13, and "[Manager]" at 28
    // behind the CR LF at 26 and 27.
    std::string text = "x [Commands] [UpdCommands]\r\n[Manager]";
    const TextView view = TextOfBytes(&text[0], text.size());
    EXPECT_EQ(FindCommandSection(view, false).start, 2u);
    EXPECT_EQ(FindCommandSection(view, false).end, 28u);
    EXPECT_EQ(FindCommandSection(view, true).start, 13u);
    // In update mode the end marker is "[Commands]", which here stands before the start marker.
    EXPECT_EQ(FindCommandSection(view, true).end, 2u);
    std::string none = "[Manager]";
    EXPECT_EQ(FindCommandSection(TextOfBytes(&none[0], none.size()), false).start, kNotFound);
}

TEST(CommandSection, LinesAreReadAsTheWalkTakesThem) {
    struct Case {
        const char* label;
        std::string text;
        SectionEnd end;
        std::vector<std::string> lines;
    };
    // The record without a line end also holds the end marker: the missing line feed is tested
    // first and decides the result. A passed-over line in the same place is visited and ends the
    // reading normally.
    const std::vector<Case> cases = {
        {"records and other lines",
         "[Commands] x\r\n0 000 a\r\n1 000 b\r\n; c\n0 000 d\r\n[Manager]\r\n",
         SectionEnd::EndMarker,
         {"P:0 000 a", "-:1 000 b", "-:; c", "P:0 000 d"}},
        {"a record holding the end marker",
         "[Commands]\r\n0 000 a [Manager]\r\n0 000 b\r\n",
         SectionEnd::RecordHoldsEndMarker,
         {}},
        {"a record without a line end",
         "[Commands]\r\n0 000 a\r\n0 000 b [Manager]",
         SectionEnd::RecordWithoutLineEnd,
         {"P:0 000 a"}},
        {"a passed-over last line", "[Commands]\r\n; x [Manager]", SectionEnd::EndMarker, {"-:; x [Manager]"}},
        {"end marker first", "[Manager]\r\n[Commands]\r\n0 000 a\r\n", SectionEnd::EndMarker, {}},
    };
    for (const Case& c : cases) {
        const Reading reading = Read(c.text);
        EXPECT_EQ(reading.end, c.end) << c.label;
        EXPECT_EQ(reading.lines, c.lines) << c.label;
    }
}

}  // namespace

#include "check/finding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Positions asked in any order, over lines of every length and across the
// checkpoints, give what counting from the start gives.
TEST(LineIndex, AnswersAsCountingFromTheStartDoes) {
    std::string bytes;
    for (std::size_t line = 0; bytes.size() < 300 * 1024; ++line) {
        bytes += std::string((line * 7919) % (line % 50 == 0 ? 90000 : 40), 'x') + "\n";
    }
    bytes += "last line without line feed";
    const LineIndex index(bytes);
    std::size_t position = 0;
    for (int step = 0; step < 600; ++step) {
        position = (position * 31 + 104729 * static_cast<std::size_t>(step) + 7) % (bytes.size() + 1);
        if (step % 3 != 0) position = (position / 997) * 997;  // also runs of positions behind each other
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t at = 0; at < position; ++at) {
            if (bytes[at] == '\n') {
                ++line;
                lineStart = at + 1;
            }
        }
        ASSERT_EQ(index.LineOf(position), line) << position;
        ASSERT_EQ(index.ColumnOf(position), position - lineStart + 1) << position;
    }
}

}  // namespace

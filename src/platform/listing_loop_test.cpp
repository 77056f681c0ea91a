/*
 * Runs VisitListing over a list of names in place of a directory. List builds the visitor and the
 * reader around one shared index, and the table sets how the reading ends or where the visitor
 * stops.
 */
#include "platform/listing_loop.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Must differ from 0 and from the error codes in the table, or a break-off would pass for the end.
constexpr int kEnd = 18;
// Lies beyond every index the table reaches, so the visitor never stops.
constexpr std::size_t kNoStop = 100;

// Lists `entries`; a read past the last one answers `finalAnswer`, and the
// visitor says stop on entry `stopAt`. Gives the loop's result and fills
// `visited`.
int List(const std::vector<std::string>& entries, int finalAnswer, std::size_t stopAt,
         std::vector<std::string>* visited) {
    // The visitor reads this index and the reader advances it. The first visit comes before any
    // read, so entries must not be empty.
    std::size_t at = 0;
    return platform::VisitListing(
        [&] {
            visited->push_back(entries[at]);
            return at != stopAt;
        },
        [&] { return ++at < entries.size() ? 0 : finalAnswer; }, kEnd);
}

TEST(ListingLoop, BreakingOffFailsWhileAnEndOrAStopDoesNot) {
    const struct {
        const char* name;
        std::vector<std::string> entries;
        int finalAnswer;
        std::size_t stopAt;
        int result;
        std::size_t visited;
    } cases[] = {
        {"ends", {".", "..", "a", "b"}, kEnd, kNoStop, 0, 4},
        {"only the first entry", {"."}, kEnd, kNoStop, 0, 1},
        {"breaks off after the second entry", {".", "a"}, 59, kNoStop, 59, 2},
        {"breaks off at once", {"."}, 5, kNoStop, 5, 1},
        {"stopped by the visitor", {".", "a", "b"}, 59, 1, 0, 2},
    };
    // In the last row the visitor stops at index 1, so the reader never gets to answer 59 and the
    // result is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> visited;
        EXPECT_EQ(List(c.entries, c.finalAnswer, c.stopAt, &visited), c.result);
        EXPECT_EQ(visited.size(), c.visited);
    }
}

}  // namespace

/*
 * Checks the two root rules and the PATH walk of command_path.h with tables of literal texts. They
 * are pure text functions, so both platforms' rules run on any build without touching a file
 * system.
 */
#include "platform/command_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The rule needs three characters and a backslash at index 2: "C:" is too short, and "C:/tools"
// fails on its forward slash.
TEST(AbsoluteCommandPath, WindowsRuleWantsADriveRoot) {
    const struct {
        const char* part;
        bool absolute;
    } cases[] = {
        {"C:\\tools\\flash", true},
        {"C:\\Program Files\\x", true},
        {"?:\\x", true},  // any character before the colon
        {"C:\\", true},
        {"C:", false},
        {"C:x", false},
        {"C:/tools", false},
        {"\\\\server\\share\\x", false},
        {"\\tools\\x", false},
        {"tools\\x", false},
        {"/usr/bin/x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HasDriveRoot(c.part), c.absolute) << c.part;
}

// Only the character at index 0 counts, so a slash behind an opening quote gives false.
TEST(AbsoluteCommandPath, PosixRuleWantsASlash) {
    const struct {
        const char* part;
        bool absolute;
    } cases[] = {
        {"/usr/bin/x", true}, {"/opt/my tools/x", true},   {"/", true},     {"./x", false},
        {"x/y", false},       {"C:\\tools\\flash", false}, {"\"/x", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HasSlashRoot(c.part), c.absolute) << c.part;
}

TEST(AnyPathEntry, VisitsNonEmptyEntriesInOrderUntilOneAnswersTrue) {
    const struct {
        const char* list;
        // In ";;a;;b;" the separators at 0, 1 and 4 end empty entries, which are skipped; after
        // the last one start is 7, the list's size, and the walk ends.
        std::vector<std::string> entries;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}}, {";;a;;b;", {"a", "b"}}, {"", {}}, {";", {}}, {"only", {"only"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        EXPECT_FALSE(platform::AnyPathEntry(c.list, ';', [&](const std::string& entry) {
            seen.push_back(entry);
            return false;
        }));
        EXPECT_EQ(seen, c.entries) << c.list;
    }
    // With "c" missing from the record, the walk is shown to stop at the entry that answered true.
    std::vector<std::string> seen;
    EXPECT_TRUE(platform::AnyPathEntry("a;b;c", ';', [&](const std::string& entry) {
        seen.push_back(entry);
        return entry == "b";
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

/*
 * Checks PrepareCommand alone, which needs only a run state and a record text and runs nothing.
 * The cases fix how a prefix is cut off and which placeholder is replaced.
 */
#include "argfile/step.h"

#include <gtest/gtest.h>

TEST(PrepareCommand, RemovesOnePrefixAndReplacesTheFirstPlaceholder) {
    RunState withVariable;
    withVariable.hasExternalVariable = true;
    withVariable.externalVariable = "a.txt";
    RunState without;
    // The odd cases matter most: a bare "force" gives an empty command, "Force x" keeps its word
    // because the prefix is matched by case, and "!{EXTVAR" without its brace is no placeholder.
    const struct {
        const RunState* run;
        const char* text;
        const char* command;
        bool force;
        bool update;
    } cases[] = {
        {&without, "setup.exe /s", "setup.exe /s", false, false},
        {&without, "force setup.exe /s", "setup.exe /s", true, false},
        {&without, "update x", "x", false, true},
        {&without, "forced.exe", ".exe", true, false},
        {&without, "force", "", true, false},
        {&without, "update", "", false, true},
        {&without, "force update x", "update x", true, false},
        {&without, "Force x", "Force x", false, false},
        {&withVariable, "copy !{EXTVAR} !{EXTVAR}", "copy a.txt !{EXTVAR}", false, false},
        {&without, "copy !{EXTVAR} !{EXTVAR}", "copy  !{EXTVAR}", false, false},
        {&withVariable, "update !{EXTVAR}", "a.txt", false, true},
        {&withVariable, "!{EXTVAR", "!{EXTVAR", false, false},
    };
    for (const auto& c : cases) {
        const PreparedCommand prepared = PrepareCommand(*c.run, c.text);
        EXPECT_EQ(prepared.command, c.command) << c.text;
        EXPECT_EQ(prepared.forcePrefixed, c.force) << c.text;
        EXPECT_EQ(prepared.updatePrefixed, c.update) << c.text;
    }
}

TEST(PrepareCommand, InsertsAnExternalVariableOfAnyLengthWhole) {
    RunState run;
    run.hasExternalVariable = true;
    run.externalVariable = std::string(4000, 'v');
    // The text on both sides must survive too: 4000 characters go in between "x " and " y".
    EXPECT_EQ(PrepareCommand(run, "x !{EXTVAR} y").command, "x " + run.externalVariable + " y");
}

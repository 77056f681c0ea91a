/*
 * Checks how the result of a run and the flags in its RunState combine into one exit code, in the
 * plain and the autonomic style. The first two tests compare ComposeExitCode with codes written
 * out as numbers, so a changed value or order shows at once. The last one feeds it combinations of
 * flag and result and compares the codes that come out with the tables that describe them.
 */
#include "job/run_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "run/codes.h"

TEST(ComposeExitCode, PlainStyleAddsThePendingRestartToEveryResult) {
    RunState run;
    EXPECT_EQ(ComposeExitCode(run, 0), 0u);
    EXPECT_EQ(ComposeExitCode(run, 2), 2u);
    run.notSupportedOs = true;  // outcome flags show only in the autonomic style
    EXPECT_EQ(ComposeExitCode(run, 0), 0u);
    run.delayedReboot = true;
    EXPECT_EQ(ComposeExitCode(run, 0), 0x100000u);
    // The restart is a bit beside the result, so both stay readable: 2 with 0x100000 gives
    // 0x100002.
    EXPECT_EQ(ComposeExitCode(run, 2), 0x100002u);
    EXPECT_EQ(ComposeExitCode(run, ErrArgFile), ErrArgFile | DelayedRebootBit);
}

TEST(ComposeExitCode, AutonomicStyleReportsTheFirstOutcomeInItsOwnOrder) {
    // The rows stand in order of precedence, which the loops below rely on; moving one changes
    // what the test demands.
    const struct {
        bool RunState::*flag;
        std::uint32_t code;
    } order[] = {
        {&RunState::notSupportedOs, 59}, {&RunState::notSupportedSubSys, 60},    {&RunState::kernelModuleMissing, 22},
        {&RunState::pkgMissing, 21},     {&RunState::bitlockerBlocked, 23},      {&RunState::txtBlocked, 24},
        {&RunState::noDowngrade, 63},    {&RunState::incorrectTargetSystem, 17}, {&RunState::delayedReboot, 1},
    };
    // Each flag alone, and each flag together with every later one: the earlier wins.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        RunState alone;
        alone.autonomic = true;
        alone.*order[i].flag = true;
        EXPECT_EQ(ComposeExitCode(alone, 0), order[i].code);
        RunState withLater = alone;
        // With i = 7, incorrectTargetSystem and delayedReboot are both set and 17 must come out,
        // not 1.
        for (std::size_t j = i; j < std::size(order); ++j) withLater.*order[j].flag = true;
        EXPECT_EQ(ComposeExitCode(withLater, 0), order[i].code);
        // A result other than 0 wins over every flag, and in this style the pending restart adds
        // no bit to it.
        EXPECT_EQ(ComposeExitCode(withLater, 16), 16u);
        EXPECT_EQ(ComposeExitCode(withLater, 8), 8u);
    }
    RunState none;
    none.autonomic = true;
    // These two flags have no code of their own here, so a result of 0 stays 0.
    none.noAdequateHw = true;
    none.notOmitFlags = true;
    EXPECT_EQ(ComposeExitCode(none, 0), 0u);
}

// The table of exit codes names every code a run can end with in its style,
// and nothing else: each outcome flag alone and with a pending restart, over
// every result the walk can give.
TEST(ComposeExitCode, EveryExitCodeOfAStyleStandsInTheTableOfExitCodes) {
    std::vector<bool RunState::*> flags = {&RunState::delayedReboot, &RunState::noAdequateHw};
    for (const SpecialOutcome& outcome : kSpecialOutcomes) flags.push_back(outcome.flag);
    for (const bool autonomic : {false, true}) {
        const std::vector<std::uint32_t> results =
            autonomic ? std::vector<std::uint32_t>{VerdictContinue, AutonomicAbort, AutonomicRestart,
                                                   VerdictNoAdequateHw, ErrArgFile}
                      : std::vector<std::uint32_t>{VerdictContinue,          VerdictAbort,        VerdictRestarting,
                                                   VerdictRestartSuppressed, VerdictNoAdequateHw, ErrArgFile};
        std::set<std::uint32_t> given;
        // The extra pass, where i equals flags.size(), sets no flag and so covers a run without
        // any outcome.
        for (std::size_t i = 0; i <= flags.size(); ++i) {
            RunState run;
            run.autonomic = autonomic;
            if (i < flags.size()) run.*flags[i] = true;
            for (const std::uint32_t result : results) {
                const std::uint32_t code = ComposeExitCode(run, result);
                // The plain tables are compared without the restart bit, so 0x100002 counts as 2;
                // an autonomic code is taken whole.
                given.insert(autonomic ? code : code & ~DelayedRebootBit);
                EXPECT_NE(FindExitCode(code & (autonomic ? ~0u : ~DelayedRebootBit), autonomic), nullptr)
                    << code << (autonomic ? " autonomic" : " plain");
            }
        }
        std::set<std::uint32_t> named;
        std::vector<ExitCodeEntry> entries(kExitCodes.begin(), kExitCodes.end());
        for (const SpecialOutcome& outcome : kSpecialOutcomes) entries.push_back(outcome.autonomicExit);
        for (const ExitCodeEntry& entry : entries) {
            // An entry that is neither Both nor Autonomic counts in the plain pass only.
            if (entry.style == ExitStyle::Both || (entry.style == ExitStyle::Autonomic) == autonomic)
                named.insert(entry.code);
        }
        // Equality works both ways: a table entry that no flag or result above produces fails here
        // too, so a new code needs its source in those lists.
        EXPECT_EQ(given, named) << (autonomic ? "autonomic" : "plain");
    }
}

/*
 * Feeds a table of exit codes, each with a style and the kind expected, through KindOfExitCode,
 * then checks one name from ExitCodeKindName.
 */
#include "simulate/exit_code_kinds.h"

#include <gtest/gtest.h>

#include "run/codes.h"

namespace {

TEST(ExitCodeKinds, EachExitCodeOfEitherStyleHasTheKindAManagementSystemRecords) {
    const struct {
        // Plain codes such as 5 and 2 come again with 0x100000 set, to show that the bit changes
        // the kind of a success alone.
        std::uint32_t code;
        // Part of the input: 2 is a failure in the plain style but a hard restart in the autonomic
        // one.
        bool autonomic;
        ExitCodeKind kind;
    } cases[] = {
        {0, false, ExitCodeKind::Success},
        {0x100000, false, ExitCodeKind::SoftRestart},
        {5, false, ExitCodeKind::HardRestart},
        {6, false, ExitCodeKind::HardRestart},
        {0x100005, false, ExitCodeKind::HardRestart},
        {0x100006, false, ExitCodeKind::HardRestart},
        {2, false, ExitCodeKind::Failure},
        {0x100002, false, ExitCodeKind::Failure},
        {16, false, ExitCodeKind::Failure},
        {0x100010, false, ExitCodeKind::Failure},
        {ErrArgFile, false, ExitCodeKind::Failure},
        {ErrArgFile | DelayedRebootBit, false, ExitCodeKind::Failure},
        {ExitEndedAtOnce, false, ExitCodeKind::Failure},
        {0, true, ExitCodeKind::Success},
        {1, true, ExitCodeKind::SoftRestart},
        {2, true, ExitCodeKind::HardRestart},
        {8, true, ExitCodeKind::Failure},
        {16, true, ExitCodeKind::Failure},
        {59, true, ExitCodeKind::Failure},
        {ErrArgFile, true, ExitCodeKind::Failure},
        // 0x100000 is no autonomic code: never soft there.
        {0x100000, true, ExitCodeKind::Failure},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ goes on after a mismatch, so the code in hex and the style tell which rows
        // failed.
        EXPECT_EQ(KindOfExitCode(c.code, c.autonomic), c.kind) << std::hex << c.code << ' ' << c.autonomic;
    }
    EXPECT_STREQ(ExitCodeKindName(ExitCodeKind::SoftRestart), "soft restart");
}

}  // namespace

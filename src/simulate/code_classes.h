// The classes of return codes that the rules in force treat alike: every
// unsigned 32-bit code falls in exactly one class, and the rules do the same
// with each code of a class. What the explorer tries at a command step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_state.h"

/// Codes from `low` to `high`, both included, as the rules compare them
/// unsigned (-1 is 4294967295).
struct CodeRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const CodeRange& other) const { return low == other.low && high == other.high; }
};

/// What the rules do with each code of a class.
struct ClassOutcome {
    std::int32_t verdict = VerdictContinue;  ///< in the plain style
    /// The outcome flags the step sets that were not set before: bit N for
    /// the flag of rule slot N, the first slot that sets it.
    std::uint32_t flagsSet = 0;
    bool endsAtOnce = false;  ///< an omit item out of range ends the run
    bool operator==(const ClassOutcome& other) const {
        return verdict == other.verdict && flagsSet == other.flagsSet && endsAtOnce == other.endsAtOnce;
    }
};

struct CodeClass {
    std::vector<CodeRange> ranges;  ///< ascending; no two meet
    /// The code tried for the class: the first named code in it, in the
    /// order of NamedCodes(), else its lowest code.
    std::uint32_t representative = 0;
    ClassOutcome outcome;
};

/// The classes of all codes under the rules of `run` (its rule table, omit
/// list and outcome flags so far), ordered by their lowest code. Ranges are
/// cut at every number a rule compares with (equal and not equal: the number
/// alone; greater: behind it; less: at it), at every omit item the
/// evaluation reads and at the codes the runner gives a meaning of its own
/// (1, the interpreter's not-found answer, 666, -1); ranges whose codes the
/// rules treat alike form one class. Each code of `keptApart` is a class of
/// its own.
std::vector<CodeClass> CodeClassesOf(const RunState& run, const std::vector<std::uint32_t>& keptApart);

/// What the rules of `run` do with `code`.
ClassOutcome OutcomeOfCode(const RunState& run, std::uint32_t code);

/// What the rules do with the class, in a few words: "go on", "go on, restart
/// pending", "restart now", "abort", "no adequate hardware", "ends at once",
/// with the special outcomes the class notes ("go on, special outcome
/// not_supported_OS").
std::string ClassAction(const ClassOutcome& outcome);

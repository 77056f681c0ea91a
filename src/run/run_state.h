// The process-wide record of one run: options, directories, staging set, rule
// table and outcome flags. One thread uses it from start to end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/codes.h"

/// Number of rule slots; their order is the order of evaluation (the slots
/// themselves are listed in rules/rule_slots.h).
constexpr int kRuleSlotCount = 26;

/// Return-code rules declared by flag commands: each slot absent or one value.
struct RuleTable {
    std::array<std::optional<std::int32_t>, kRuleSlotCount> slots;
    void Clear() { slots.fill(std::nullopt); }
};

/// Room for this many names in the staging set.
constexpr std::size_t kMaxStagedFiles = 50;

/// What staging did with one listed file.
enum class Staged {
    NotCopied,     ///< no copy of ours stands in the execution directory
    Copied,        ///< copied into the execution directory by this run
    SourceItself,  ///< the execution directory's file is the source itself
};

struct RunState {
    // Command line.
    bool verbose = false;
    bool autonomic = false;
    bool orbMode = false;
    bool updateMode = false;
    bool forceMode = true;
    bool noReboot = false;
    bool hasExternalVariable = false;
    std::string externalVariable;
    bool inMiniNT = false;

    // Directories handed from the entry to the run sequence.
    std::string startDirectory;
    std::string workingDirectory;  // autonomic style only
    std::string argumentFileName;  // argv[2] in the plain style, "gf.arg" in the autonomic one
    int argc = 0;
    char** argv = nullptr;
    /// The first word the run reads that has no exact 8-bit form, or -1.
    int inexactWord = -1;

    platform::LogFile logFile = platform::kNoLogFile;
    /// The run asked for its log and could not open it: its failure lines go
    /// to standard error instead (LogFailure).
    bool logNotOpened = false;
    /// The mapped argument file while the walk runs; it is also the journal.
    platform::ArgumentFile* journal = nullptr;

    // Staging set.
    std::optional<std::string> fwPath;
    std::optional<std::string> execPath;
    std::vector<std::string> stagedFiles;  // at most kMaxStagedFiles names
    std::vector<Staged> staged;            // per name of stagedFiles, once CopyFiles has run

    // Return-code rules.
    RuleTable rules;
    std::optional<std::string> omitCodesText;

    // Outcome flags: set during the run, never cleared. First the special
    // outcomes, in the order of kSpecialOutcomes below.
    bool notSupportedOs = false;
    bool notSupportedSubSys = false;
    bool kernelModuleMissing = false;
    bool pkgMissing = false;
    bool bitlockerBlocked = false;
    bool txtBlocked = false;
    bool noDowngrade = false;
    bool incorrectTargetSystem = false;
    bool delayedReboot = false;
    bool noAdequateHw = false;
    bool notOmitFlags = false;
    /// An omit item out of range ended the run at once (ExitEndedAtOnce).
    bool endedAtOnce = false;
};

/// A special outcome: a flag that a rule sets, which keeps an abort or restart
/// verdict from ending the walk, and the autonomic exit code it gives.
struct SpecialOutcome {
    bool RunState::*flag;
    ExitCodeEntry autonomicExit;
};
/// The special outcomes in the priority order of the autonomic exit codes: the
/// first one set gives the exit code. A pending delayed restart comes behind
/// them all (ExitAutonomicDelayedRestart).
constexpr std::array<SpecialOutcome, 8> kSpecialOutcomes = {{
    {&RunState::notSupportedOs, {59, ExitStyle::Autonomic, "OS not supported"}},
    {&RunState::notSupportedSubSys, {60, ExitStyle::Autonomic, "subsystem not supported"}},
    {&RunState::kernelModuleMissing, {22, ExitStyle::Autonomic, "kernel module missing"}},
    {&RunState::pkgMissing, {21, ExitStyle::Autonomic, "package missing"}},
    {&RunState::bitlockerBlocked, {23, ExitStyle::Autonomic, "BitLocker blocked"}},
    {&RunState::txtBlocked, {24, ExitStyle::Autonomic, "TXT blocked"}},
    {&RunState::noDowngrade, {63, ExitStyle::Autonomic, "no downgrade"}},
    {&RunState::incorrectTargetSystem, {17, ExitStyle::Autonomic, "incorrect target system"}},
}};

/// The entry of `code` among the exit codes of the style (kExitCodes and the
/// special outcomes'); null when a finished run of the style never gives it.
const ExitCodeEntry* FindExitCode(std::uint32_t code, bool autonomic);

/// True when any special outcome has been set.
bool AnySpecialOutcome(const RunState& run);
/// True when `flag` is one of the special outcomes.
bool IsSpecialOutcome(bool RunState::*flag);

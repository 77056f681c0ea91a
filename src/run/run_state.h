// The process-wide record of one run: options, directories, staging set, rule
// table and outcome flags. One thread uses it from start to end.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

/// Number of rule slots; their order is the order of evaluation.
constexpr int kRuleSlotCount = 26;
/// The slot whose value is the position of the omit list in `omitCodesText`.
constexpr int kOmitListSlot = 24;

/// Return-code rules declared by flag commands: each slot absent or one value.
struct RuleTable {
    std::array<std::optional<std::int32_t>, kRuleSlotCount> slots;
    void Clear() { slots.fill(std::nullopt); }
};

/// Room for this many names in the staging set.
constexpr std::size_t kMaxStagedFiles = 50;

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

    std::FILE* logFile = nullptr;
    /// The mapped argument file while the walk runs; it is also the journal.
    platform::ArgumentFile* journal = nullptr;

    // Staging set.
    std::optional<std::string> fwPath;
    std::optional<std::string> execPath;
    std::vector<std::string> stagedFiles;  // at most kMaxStagedFiles names

    // Return-code rules.
    RuleTable rules;
    std::optional<std::string> omitCodesText;

    // Outcome flags: set during the run, never cleared.
    bool delayedReboot = false;
    bool noAdequateHw = false;
    bool notSupportedOs = false;
    bool notSupportedSubSys = false;
    bool kernelModuleMissing = false;
    bool pkgMissing = false;
    bool incorrectTargetSystem = false;
    bool bitlockerBlocked = false;
    bool txtBlocked = false;
    bool noDowngrade = false;
    bool notOmitFlags = false;
};

/// Writes the journal's changes through to the disk, so that a started mark
/// survives a power cut or a restart. Called before a command or agent
/// operation runs and before a restart is started; no-op without a journal.
void FlushJournal(const RunState& run);
/// Ends the run (raises ErrArgFile after a log line) when the journal's file no
/// longer has the size it was mapped with: a command changed it, and the view
/// must not be touched past the file's end. No-op without a journal.
void EnsureJournalKeepsItsSize(const RunState& run);

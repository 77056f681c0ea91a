// One inspection of an argument file, as the checks of each subject share it:
// the text as the runner reads it, the run it is checked for, the rule table
// as the flag lines above the walk's place leave it, and the findings that
// wait to be handed over in the order of their position.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "argfile/step.h"
#include "check/check_options.h"
#include "check/finding.h"
#include "check/inspection_output.h"
#include "platform/command_interpreter.h"
#include "run/run_state.h"
#include "run/text_view.h"

/// The rule table as the flag lines read so far leave it, simulated by the
/// runner's reading, and what waits for a step that evaluates it.
struct SimulatedRules {
    RuleTable table;
    std::optional<std::string> omitCodesText;
    /// Per slot, the line of the flag record that filled it last.
    std::array<std::size_t, kRuleSlotCount> lines{};
    /// The rule table of the run that follows a restart at the last record
    /// that can restart the machine.
    struct RunAfterRestart {
        std::size_t restartLine = 0;
        RuleTable rules;
        std::optional<std::string> omitCodesText;
        bool warned = false;  ///< a step behind it was warned about the rules it loses
    };
    std::optional<RunAfterRestart> afterRestart;  ///< none before such a record
    /// An item of the omit list in force above 4294967295, not yet settled.
    struct OutOfRangeItem {
        std::size_t at;
        std::string shown;
    };
    std::vector<OutOfRangeItem> outOfRangeItems;
    /// A flag line that defines rules with no evaluated step behind it yet,
    /// and its rules in words.
    struct FlagWithoutStep {
        std::size_t line;
        std::string rules;
    };
    std::vector<FlagWithoutStep> flagsWithoutStep;
};

struct Inspection {
    /// The bytes are only read, never written through the text view; they
    /// and `sink` must outlive the inspection.
    Inspection(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink);

    const std::string& bytes;
    const TextView text;
    const LineIndex lines;
    /// The RunState the runner would have for the checked style, mode and
    /// environment.
    const RunState run;
    /// How the runner's system takes its commands and 8-bit texts.
    const platform::InterpreterRules system;
    const std::string file;  ///< the argument file as the checker was given it
    SimulatedRules rules;
    std::vector<std::pair<std::size_t, Finding>> findings;  ///< not handed over yet
    const InspectionSink& sink;
};

/// Adds the finding `name` at byte `position`; it waits until ReleaseFindings
/// passes that position.
void AddFinding(Inspection& inspection, const char* name, Severity severity, std::size_t position,
                const std::string& message);
/// Hands over, in the order of their position, the findings that stand before
/// `position` (kNotFound: all), less those behind an omit item not yet settled.
void ReleaseFindings(Inspection& inspection, std::size_t position);

/// Where the character at `offset` of the prepared command, which begins at
/// `commandAt` in the file, stands in the file.
std::size_t FilePosition(const RunState& run, const PreparedCommand& prepared, std::size_t commandAt,
                         std::size_t offset);

/// A blank or a tab.
bool IsBlank(char c);
/// A letter, a digit or '_'.
bool IsWordCharacter(char c);
/// `text` between single quotes, as the messages name things.
std::string Quoted(const std::string& text);
/// The exit code of a run that fails on the argument file, as the messages show it.
std::string ErrArgFileText();
/// The whole word of `text` around position `at`.
std::string WordAround(const std::string& text, std::size_t at);

// One command record: prefix, substitution, started mark, dispatch, journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/run_state.h"

/// Carries out the pending record of `length` characters (without its line end)
/// at `record`, which is written through: the started mark, then the code
/// field. Gives the step's verdict.
std::int32_t ExecuteCommandRecord(RunState& run, char* record, std::size_t length);

/// The words a record text is read by: the mode prefixes (each removed with
/// the one character behind it), the placeholder of the external variable and
/// the word of a flag command.
extern const char kForcePrefix[];
extern const char kUpdatePrefix[];
extern const char kPlaceholder[];
extern const char kFlagWord[];

/// What a record stands for and what the step will do with it, read without
/// acting: a "force" or "update" prefix removed (the word and the one character
/// behind it), the first "!{EXTVAR}" replaced, the flag word and the skips of
/// the run's mode and environment decided.
struct PreparedCommand {
    std::string command;
    bool forcePrefixed = false;
    bool updatePrefixed = false;
    /// Where the command begins in the record text: behind a prefix and its
    /// one character, or 0.
    std::size_t commandAt = 0;
    /// Where the replaced placeholder stood in `command` before the
    /// replacement; std::string::npos when there was none.
    std::size_t placeholderAt = std::string::npos;
    /// The command begins with "flag": `flagText` goes to the flag command.
    bool flagCommand = false;
    /// The text behind the flag word and one character.
    std::string flagText;
    /// Where `flagText` begins in `command`.
    std::size_t flagTextAt = 0;
    /// The prefix belongs to the other mode: the record is not carried out.
    bool skippedByMode = false;
    /// A command a preinstallation environment cannot carry out.
    bool skippedUnderMiniNT = false;
};
PreparedCommand PrepareCommand(const RunState& run, const std::string& recordText);
/// The text of a record of `length` characters; empty for a record shorter
/// than the text position.
std::string RecordText(const char* record, std::size_t length);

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

/// The command a record text stands for: a "force" or "update" prefix removed
/// (the word and the one character behind it) and the first "!{EXTVAR}" replaced.
struct PreparedCommand {
    std::string command;
    bool forcePrefixed = false;
    bool updatePrefixed = false;
};
PreparedCommand PrepareCommand(const RunState& run, const std::string& recordText);

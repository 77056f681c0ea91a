// Telling a command that ended with 1 from one the interpreter could not find,
// and the suite's registry path retry.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_state.h"

/// The command's program part: the text before its first " -", or else before
/// its first blank (also one inside quotes), or the whole command.
std::string ProgramPart(const std::string& command);
/// True when the program part is an absolute path by the platform's rule.
bool IsAbsoluteProgramPath(const std::string& programPart);
/// The file name an absolute program part stands for: without its opening
/// quote and without its last quote and what follows it.
std::string AbsoluteProgramName(const std::string& programPart);
/// 1 when the command's program part exists, CodeCommandNotFound otherwise.
std::int32_t LookupCommand(const std::string& command);
/// Appends the suite directory from HKLM\keyPath\valueName to PATH as its last
/// entry (never leaving an empty one) and runs the command again. 666 when the
/// registry or the environment fails; otherwise the rerun's result, looked up
/// again when it is 1.
std::int32_t DoItAgain(const RunState& run, const char* keyPath, const char* valueName, const std::string& command);

// Telling a command that ended with 1 from one the interpreter could not find,
// and the suite's registry path retry.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_state.h"

/// The command's program part: for a command that begins with a double quote
/// the text up to the next one, without the quotes; otherwise the text before
/// its first " -", or else before its first blank, or the whole command.
std::string ProgramPart(const std::string& command);
/// The command's first word, the program the interpreter runs: for a command
/// that begins with a double quote its program part, otherwise the text before
/// its first blank or tab.
std::string CommandFirstWord(const std::string& command);
/// True when the program part is an absolute path by the platform's rule.
bool IsAbsoluteProgramPath(const std::string& programPart);
/// True for the interpreter's answers that may mean "not found": 1, and the
/// interpreter's own not-found answer (9009 from cmd.exe, 127 from /bin/sh).
bool AnswerMayMeanNotFound(std::int32_t answer);
/// True when the command the interpreter runs for `command` (InterpreterRunsText,
/// blanks and tabs before it passed over) is one of the interpreter's own, or
/// its program part or its first word names an existing program.
bool CommandCanBeFound(const std::string& command);
/// The interpreter's `answer` when the command can be found,
/// CodeCommandNotFound otherwise.
std::int32_t LookupCommand(const std::string& command, std::int32_t answer);
/// Appends the suite directory from HKLM\keyPath\valueName to PATH as its last
/// entry (never leaving an empty one) and runs the command again. 666 when the
/// registry or the environment fails; otherwise the rerun's result, looked up
/// again when it may mean "not found".
std::int32_t DoItAgain(const RunState& run, const char* keyPath, const char* valueName, const std::string& command);

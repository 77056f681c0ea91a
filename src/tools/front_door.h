// The one way into every tool: its words read as the runner reads its own,
// its command line read against its description, --help and --version
// answered, and its answer checked to have reached standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tools/tool_command_line.h"

/// Takes what was read into the tool's own settings. Empty, or what is wrong
/// with the command line (one line, no line end).
using TakeToolCommandLine = std::function<std::string(const ToolCommandLine& line)>;
/// Does the tool's work: its answer to `out`, what goes wrong to `err`, each
/// line behind the program's name. Gives the exit code.
using DoToolWork = std::function<int(std::FILE* out, std::FILE* err)>;

/// The whole of a tool behind its words (argv[0] is the program). A wrong
/// command line is said on `err` with the help text and gives kToolExitUsage,
/// whatever else is given; otherwise --help and --version answer on `out`,
/// and else `work` does the tool's work. Memory that runs out is said on
/// `err`. An answer that does not reach `out` whole (a full disk, a closed
/// pipe) is no answer: it is said on `err`, and the exit code is the tool's
/// failureCode, never the code of an answer.
int RunTool(const ToolDescription& tool, int argc, const char* const* argv, std::FILE* out, std::FILE* err,
            const TakeToolCommandLine& take, const DoToolWork& work);

/// RunTool for main(): on the words this process was started with, read as
/// the runner reads its own (a word without an exact ANSI form is a wrong
/// command line), with standard output and error; a standard stream the
/// process was started without is the null device; a write that fails, also
/// to a closed pipe, fails as a write and does not end the process.
int RunToolProcess(const ToolDescription& tool, int argc, char** argv, const TakeToolCommandLine& take,
                   const DoToolWork& work);

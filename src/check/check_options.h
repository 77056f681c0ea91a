// The checker's command line: what to check for and how to report it.
#pragma once

#include <string>

#include "platform/command_interpreter.h"
#include "tools/tool_command_line.h"

struct CheckOptions {
    std::string file;
    bool update = false;      ///< the update section and mode
    bool autonomic = false;   ///< the autonomic style: no staging, the placeholder filled
    bool preinstall = false;  ///< a preinstallation environment
    bool plan = false;        ///< list what the runner does with each record
    bool json = false;        ///< one JSON document instead of compiler-style lines
    /// How the runner's system takes its commands and 8-bit texts: this
    /// build's own, or the one --system names.
    platform::InterpreterRules system = platform::InterpreterOfThisSystem();
};

/// The checker's exit codes; a wrong command line gives kToolExitUsage, as
/// with every tool.
constexpr int kExitNothingFound = 0;
constexpr int kExitWarningsOnly = 1;
constexpr int kExitErrors = 2;
constexpr int kExitUnreadable = 3;    ///< the file cannot be read
constexpr int kExitReportFailed = 5;  ///< the report did not reach standard output whole

/// The checker's options, usage and exit codes.
const ToolDescription& CheckTool();

/// Takes a command line read against CheckTool() into `options`. Empty on
/// success; otherwise what is wrong with it.
std::string TakeCheckOptions(const ToolCommandLine& line, CheckOptions* options);

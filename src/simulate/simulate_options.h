// The simulator's command line: the runner's words and the machine they run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/simulated/simulated_machine.h"
#include "tools/tool_command_line.h"

/// A selector and the return code of the commands it picks.
struct CodeChoice {
    std::string selector;
    std::int32_t code = 0;
};

/// The runs of one path the explorer follows when --runs is not given.
constexpr int kExploreRuns = 3;
/// The distinct states the explorer takes by default before it stops: far
/// more than a job of 10,000 records has (about 300 bytes each).
constexpr std::size_t kDefaultMaxStates = 1000000;

struct SimulateOptions {
    std::vector<std::string> words;  ///< the runner's words after its program path
    std::string program;             ///< the runner's own path; empty: its file in the current directory
    std::vector<CodeChoice> codes;   ///< in the order given; the first that picks a command wins
    std::vector<std::string> notFound;
    bool preinstall = false;
    /// Registry values: "KEY\NAME" and its data.
    std::vector<std::pair<std::string, std::string>> registry;
    platform::SimulatedService service;  ///< as --service and --service-binary give it; missing by default
    bool noRestartPrivilege = false;
    int runs = 10;
    bool runsGiven = false;  ///< --runs was given; the explorer's default is kExploreRuns
    bool json = false;
    /// --explore: every outcome of the job, class of codes by class, instead of one simulation.
    bool explore = false;
    std::size_t maxStates = kDefaultMaxStates;
};

/// The simulator's exit codes (and kToolExitUsage, every tool's).
constexpr int kSimulateExitSimulated = 0;      ///< whatever the job's outcome
constexpr int kSimulateExitReportFailed = 1;   ///< the report did not reach standard output whole
constexpr int kSimulateExitTooManyStates = 2;  ///< the explorer met more distinct states than --max-states

/// The simulator's options, usage and exit codes.
const ToolDescription& SimulateTool();

/// Takes a command line read against SimulateTool() into `options`: the
/// options' values, and the runner's words, all of them behind "--". Empty on
/// success; otherwise what is wrong with it.
std::string TakeSimulateOptions(const ToolCommandLine& line, SimulateOptions* options);

/// Reads a 32-bit return code: decimal, possibly negative, or 0x hexadecimal.
/// False when the text is no such number or lies outside 32 bits.
bool ReadReturnCode(const std::string& text, std::int32_t* code);

/// True when `selector` picks the command that the record on `line` hands to
/// the interpreter: a selector of digits only names a line of the argument
/// file, any other the text the command line begins with.
bool SelectorPicks(const std::string& selector, std::size_t line, const std::string& commandLine);

// The command line of the tools that ship beside the runner (checker,
// simulator, scrambler), read one way for all: each tool's options in a
// table, --help, --version and --format=text|json where the tool has it, one
// exit code for a wrong command line, and the help text made from the tables.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// Every tool's exit code for a wrong command line. The checker's 0 to 3 are
/// its findings and an unreadable file, so the first code free in all three.
constexpr int kToolExitUsage = 4;

/// An option of a tool: a switch, or one that takes the next word as value.
struct ToolOption {
    const char* name;       ///< "--update"
    const char* valueName;  ///< what the next word is ("PATH"); null for a switch
    const char* help;       ///< its lines in the help text, separated by line feeds
};

/// An exit code and what it means.
struct ToolExitCode {
    int code;
    const char* meaning;
};

struct ToolDescription {
    const char* program;                 ///< "ostmerrow-check"
    std::vector<const char*> forms;      ///< the usage lines behind the program name: "[OPTIONS] FILE"
    const char* purpose;                 ///< what the tool does, for the help text
    std::vector<ToolOption> options;     ///< the tool's own options
    const char* formatHelp;              ///< what --format=text|json chooses; null: no such option
    std::vector<ToolExitCode> exitCodes; ///< the tool's own codes; kToolExitUsage is every tool's
    /// The exit code when the answer does not reach standard output whole (it
    /// cannot be written, or memory runs out): a failure, never the code of
    /// an answer.
    int failureCode;
};

/// An option of the tool's table as given, with its value.
struct GivenOption {
    std::size_t option;  ///< its index in ToolDescription::options
    std::string value;   ///< the next word; empty for a switch
};

/// A command line read against a ToolDescription.
struct ToolCommandLine {
    bool help = false;     ///< --help or -h
    bool version = false;  ///< --version
    bool json = false;     ///< --format=json (the last --format counts)
    std::vector<GivenOption> options;   ///< in the order given
    std::vector<std::string> operands;  ///< the words that are no option, and every word behind "--"
    bool doubleDash = false;            ///< "--" was given
    std::size_t operandsBeforeDoubleDash = 0;
};

/// Reads the words behind the program name (argv[0]). Empty on success;
/// otherwise what is wrong, as one line without line end: an unknown option,
/// an option whose value is missing. "-" alone is an operand.
std::string ReadToolCommandLine(const ToolDescription& tool, int argc, const char* const* argv,
                                ToolCommandLine* line);

/// The text of --help: the usage lines, the purpose, every option with its
/// help, and every exit code with its meaning, kToolExitUsage included.
std::string ToolHelpText(const ToolDescription& tool);

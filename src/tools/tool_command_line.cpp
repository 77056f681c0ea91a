/*
 * Reads a command line against a tool's tables and makes the help text from the same tables.
 * ReadToolCommandLine walks the words once, fills the caller's ToolCommandLine and stops at the
 * first wrong word; ToolHelpText lays out options and exit codes through HelpTable. The options
 * common to the tools are recognized in the reader but listed in CommonOptions, so a change to one
 * needs the same change in the other.
 */
#include "tools/tool_command_line.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kFormatPrefix = "--format=";

// Rows of a head and its help, the help in one column two blanks behind the
// widest head; a help of several lines keeps that column.
std::string HelpTable(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.first.size());
    const std::string indent = "  ";
    // With a widest head of 18 characters the help starts behind 2 + 18 + 2 = 22; a head of 6 is
    // then followed by 14 blanks.
    const std::size_t column = indent.size() + widest + 2;
    std::string text;
    for (const auto& [head, help] : rows) {
        text += indent + head + std::string(column - indent.size() - head.size(), ' ');
        // The body runs at least once, so a row with an empty help still ends its line.
        for (std::size_t from = 0;;) {
            const std::size_t lineFeed = help.find('\n', from);
            // On the last line lineFeed is npos, and the huge length makes substr take the rest.
            text += help.substr(from, lineFeed - from) + "\n";
            if (lineFeed == std::string::npos) break;
            from = lineFeed + 1;
            text += std::string(column, ' ');
        }
    }
    return text;
}

// The options every tool has, behind its own.
std::vector<ToolOption> CommonOptions(const ToolDescription& tool) {
    std::vector<ToolOption> options;
    // The reader tests the same pointer, so --format is listed exactly when it is accepted.
    if (tool.formatHelp != nullptr) options.push_back({"--format=text|json", nullptr, tool.formatHelp});
    options.push_back({"--help, -h", nullptr, "this text"});
    options.push_back({"--version", nullptr, "the version"});
    options.push_back({"--", nullptr, "the words behind it are no options"});
    return options;
}

}  // namespace

std::string ReadToolCommandLine(const ToolDescription& tool, int argc, const char* const* argv,
                                ToolCommandLine* line) {
    // Fields are set or appended to but not cleared first, so `line` should come in fresh. After
    // an error it holds what was read before the wrong word.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (line->doubleDash || word.empty() || word[0] != '-' || word == "-") {
            line->operands.push_back(word);
            // Stops following the count once "--" is seen: "a -- --flag b" gives three operands,
            // one of them before it.
            if (!line->doubleDash) line->operandsBeforeDoubleDash = line->operands.size();
            continue;
        }
        if (word == "--") {
            line->doubleDash = true;
        } else if (word == "--help" || word == "-h") {
            line->help = true;
        } else if (word == "--version") {
            line->version = true;
        } else if (tool.formatHelp != nullptr && word.compare(0, std::strlen(kFormatPrefix), kFormatPrefix) == 0) {
            // Only the form with "=" gets here; a bare --format is looked up in the tool's own
            // table.
            const std::string format = word.substr(std::strlen(kFormatPrefix));
            if (format != "text" && format != "json") return "--format takes text or json: " + word;
            line->json = format == "json";
        } else {
            // The whole word must match, so --flag=1 is not --flag. A table entry named --help,
            // -h, --version or -- would not be reached, as those are tested earlier.
            const auto option = std::find_if(tool.options.begin(), tool.options.end(),
                                             [&word](const ToolOption& known) { return word == known.name; });
            if (option == tool.options.end()) return "unknown option: " + word;
            GivenOption given{static_cast<std::size_t>(option - tool.options.begin()), std::string()};
            if (option->valueName != nullptr) {
                if (i + 1 >= argc) return word + " needs " + option->valueName;
                // The next word is taken whatever it is, even "--" or --help, and the increment
                // keeps the loop from reading it again.
                given.value = argv[++i];
            }
            line->options.push_back(given);
        }
    }
    return std::string();
}

std::string ToolHelpText(const ToolDescription& tool) {
    std::string text;
    for (std::size_t i = 0; i < tool.forms.size(); ++i) {
        // The seven blanks are as wide as "usage: ", which lines up the further forms.
        text += (i == 0 ? "usage: " : "       ") + std::string(tool.program) + " " + tool.forms[i] + "\n";
    }
    text += std::string(tool.purpose) + "\n";
    std::vector<ToolOption> options = tool.options;
    const std::vector<ToolOption> common = CommonOptions(tool);
    options.insert(options.end(), common.begin(), common.end());
    std::vector<std::pair<std::string, std::string>> rows;
    for (const ToolOption& option : options) {
        rows.emplace_back(option.valueName != nullptr ? std::string(option.name) + " " + option.valueName : option.name,
                          option.help);
    }
    text += "Options:\n" + HelpTable(rows);
    std::vector<ToolExitCode> codes = tool.exitCodes;
    codes.push_back({kToolExitUsage, "a wrong command line"});
    // The usage code was appended last; sorting puts it in its place, so 0, 7, 1 and 4 are shown
    // as 0, 1, 4, 7.
    std::sort(codes.begin(), codes.end(), [](const ToolExitCode& a, const ToolExitCode& b) { return a.code < b.code; });
    rows.clear();
    for (const ToolExitCode& code : codes) rows.emplace_back(std::to_string(code.code), code.meaning);
    text += "Exit codes:\n" + HelpTable(rows);
    return text;
}

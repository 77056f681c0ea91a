/*
 * Describes the checker's command line as a table and turns a line read against it into
 * CheckOptions. CheckTool supplies the options, usage and exit codes; TakeCheckOptions then
 * receives the given options as indexes into that table, so it must be called with a line read
 * against this tool. The system names are resolved here as well, both for the choice and for the
 * message that refuses one.
 */
#include "check/check_options.h"

#include <optional>

#include "platform/command_interpreter.h"

namespace {

// The order of CheckTool()'s options.
enum CheckOption { Update, Autonomic, Preinstall, Plan, System };

// The rules --system names: windows on every build (on Windows the
// machine's own, whose code page may be UTF-8), this build's own by its name.
std::optional<platform::InterpreterRules> NamedSystem(const std::string& name) {
    const platform::InterpreterRules own = platform::InterpreterOfThisSystem();
    // This build's own rules are compared first: on Windows the name "windows" then gives the
    // machine's own rules, not the product's fixed ones.
    if (name == own.system) return own;
    const platform::InterpreterRules windows = platform::WindowsProductRules();
    if (name == windows.system) return windows;
    return std::nullopt;
}

std::string SystemNames() {
    const std::string own = platform::InterpreterOfThisSystem().system;
    const std::string windows = platform::WindowsProductRules().system;
    // Gives "windows or host" on the host build and just "windows" where both names are the same.
    return own == windows ? windows : windows + " or " + own;
}

}  // namespace

const ToolDescription& CheckTool() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const ToolDescription tool = {
        "ostmerrow-check",
        {"[OPTIONS] FILE"},
        "Checks an argument file without running, changing or locking it.",
        {
            {"--update", nullptr, "check the update section ([UpdCommands]) in update mode"},
            {"--autonomic", nullptr, "check for the autonomic style (no staging; !{EXTVAR} is filled)"},
            {"--preinstall", nullptr, "check for a preinstallation environment"},
            {"--plan", nullptr, "list each record of the section and what the runner does with it"},
            {"--system", "NAME",
             "judge the job by the rules of the runner's system: windows (the\n"
             "product: cmd.exe, its line limit, an ANSI code page), or host on\n"
             "the host build; default: the system the checker runs on"},
        },
        "text: findings as FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME] (the default)\n"
        "json: findings (and the plan) as one JSON document",
        {
            {kExitNothingFound, "nothing found (notes do not change the exit code)"},
            {kExitWarningsOnly, "warnings only"},
            {kExitErrors, "errors"},
            {kExitUnreadable, "the file cannot be read"},
            {kExitReportFailed, "the report is incomplete: standard output failed, or memory ran out"},
        },
        kExitReportFailed,
    };
    return tool;
}

std::string TakeCheckOptions(const ToolCommandLine& line, CheckOptions* options) {
    for (const GivenOption& given : line.options) {
        // The index is cast straight to CheckOption: an option added to or moved in the table
        // needs the same change in the enum, or another case answers for it.
        switch (static_cast<CheckOption>(given.option)) {
        case Update: options->update = true; break;
        case Autonomic: options->autonomic = true; break;
        case Preinstall: options->preinstall = true; break;
        case Plan: options->plan = true; break;
        case System: {
            const std::optional<platform::InterpreterRules> system = NamedSystem(given.value);
            // Options taken before this one stay set, so after a non-empty answer `options` may be
            // partly filled.
            if (!system) return "--system takes " + SystemNames() + ": " + given.value;
            options->system = *system;
            break;
        }
        }
    }
    options->json = line.json;
    if (line.operands.empty()) return "no file named";
    // Names the second operand, the first one too many: "a b" is refused with "b".
    if (line.operands.size() > 1) return "more than one file: " + line.operands[1];
    options->file = line.operands[0];
    return std::string();
}

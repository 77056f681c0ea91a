#include "check/check_options.h"

#include "check/report.h"

namespace {

// The order of CheckTool()'s options.
enum CheckOption { Update, Autonomic, Preinstall, Plan };

}  // namespace

const ToolDescription& CheckTool() {
    static const ToolDescription tool = {
        "ostmerrow-check",
        {"[OPTIONS] FILE"},
        "Checks an argument file without running, changing or locking it.",
        {
            {"--update", nullptr, "check the update section ([UpdCommands]) in update mode"},
            {"--autonomic", nullptr, "check for the autonomic style (no staging; !{EXTVAR} is filled)"},
            {"--preinstall", nullptr, "check for a preinstallation environment"},
            {"--plan", nullptr, "list each record of the section and what the runner does with it"},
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
        switch (static_cast<CheckOption>(given.option)) {
        case Update: options->update = true; break;
        case Autonomic: options->autonomic = true; break;
        case Preinstall: options->preinstall = true; break;
        case Plan: options->plan = true; break;
        }
    }
    options->json = line.json;
    if (line.operands.empty()) return "no file named";
    if (line.operands.size() > 1) return "more than one file: " + line.operands[1];
    options->file = line.operands[0];
    return std::string();
}

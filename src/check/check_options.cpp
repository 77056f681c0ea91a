#include "check/check_options.h"

#include <cstring>

const char kCheckUsage[] =
    "usage: ostmerrow-check [OPTIONS] FILE\n"
    "Checks an argument file without running, changing or locking it.\n"
    "  --update       check the update section ([UpdCommands]) in update mode\n"
    "  --autonomic    check for the autonomic style (no staging; !{EXTVAR} is filled)\n"
    "  --preinstall   check for a preinstallation environment\n"
    "  --plan         list each record of the section and what the runner does with it\n"
    "  --format=text  findings as FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME] (default)\n"
    "  --format=json  findings (and the plan) as one JSON document\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "Exit code: 0 nothing found, 1 warnings only, 2 errors, 3 the file cannot be read,\n"
    "4 a wrong command line. Notes do not change the exit code.\n";

std::string ParseCheckOptions(int argc, const char* const* argv, CheckOptions* options) {
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (filesOnly || word.empty() || word[0] != '-' || word == "-") {
            if (!options->file.empty()) return "more than one file: " + word;
            options->file = word;
        } else if (word == "--") {
            filesOnly = true;
        } else if (word == "--update") {
            options->update = true;
        } else if (word == "--autonomic") {
            options->autonomic = true;
        } else if (word == "--preinstall") {
            options->preinstall = true;
        } else if (word == "--plan") {
            options->plan = true;
        } else if (word == "--format=json") {
            options->json = true;
        } else if (word == "--format=text") {
            options->json = false;
        } else if (word == "--help" || word == "-h") {
            options->help = true;
        } else if (word == "--version") {
            options->version = true;
        } else {
            return "unknown option: " + word;
        }
    }
    if (options->file.empty() && !options->help && !options->version) return "no file named";
    return std::string();
}

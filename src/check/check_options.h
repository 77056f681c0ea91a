// The checker's command line: what to check for and how to report it.
#pragma once

#include <string>

#include "platform/platform.h"

struct CheckOptions {
    std::string file;
    bool update = false;      ///< the update section and mode
    bool autonomic = false;   ///< the autonomic style: no staging, the placeholder filled
    bool preinstall = false;  ///< a preinstallation environment
    bool plan = false;        ///< list what the runner does with each record
    bool json = false;        ///< one JSON document instead of compiler-style lines
    bool help = false;
    bool version = false;
    /// How the runner's system takes its commands and 8-bit texts: this
    /// build's own; a test may name another build's.
    platform::SystemTextRules system = platform::TextRulesOfThisSystem();
};

/// Reads the words behind the program name. Empty on success; otherwise what
/// is wrong with them. A help or version request needs no file.
std::string ParseCheckOptions(int argc, const char* const* argv, CheckOptions* options);

/// The text of --help.
extern const char kCheckUsage[];

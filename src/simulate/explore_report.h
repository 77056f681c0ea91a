// The explorer's report: the decision table as text, or the decision graph
// as one JSON document; both end with the exit codes a management system
// must know.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "simulate/exit_code_kinds.h"
#include "simulate/explore.h"

/// An exit code the job can end a run with, and what a management system
/// should record for it.
struct ExitCodeRow {
    std::uint32_t code = 0;
    ExitCodeKind kind = ExitCodeKind::Failure;
    std::string meaning;
    /// The ends of the job whose last run ends with it (none for a restart
    /// now, after which the job goes on; a path cut by --runs is no end here).
    std::size_t ends = 0;
    /// Of those, the ends where a retry with the same file ends with 0: the
    /// job left nothing to run, the failed line included.
    std::size_t retryGivesZero = 0;
};
/// The lookup's outcome as the JSON report names it: "found at once", "path
/// retry", "found by the path retry", "not found".
const char* LookupName(Lookup lookup);

/// Every exit code of every run of the exploration, ascending.
std::vector<ExitCodeRow> ExitCodesOf(const Exploration& exploration);

/// Text: per command line, its classes and what each does (per variant where
/// the paths leading there differ), then the job's distinct ends, the exit
/// codes, and how many states and paths there are.
void WriteExplorationText(std::FILE* out, const Exploration& exploration);
/// {"words","runs","start","nodes":[{"id","run","line","rerun","command",
/// "classes":[{"ranges","code","name","action","lookup","notFound","next"}]}],
/// "ends":[{"id","exits","pending","cut","endedAtOnce","example" (the steps
/// of ExampleCodesNotZero: "line","rerun","code"),"retryExit"}],"exitCodes":
/// [{"code","hex","kind","meaning","ends","retryGivesZero"}],"states","paths"}.
/// Nodes have the ids 1 to N, the ends N+1 on.
void WriteExplorationJson(std::FILE* out, const Exploration& exploration);

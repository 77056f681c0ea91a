// The checker's output: compiler-style lines or one JSON document, and the
// exit code of a report.
#pragma once

#include <functional>
#include <string>

#include "check/check_options.h"
#include "check/inspect.h"
#include "run/json_text.h"

/// Takes the output piece by piece, so that it is never held whole.
using ReportOutput = std::function<void(const std::string& piece)>;

/// Where a report's two parts come from: each call hands over all findings
/// (in the order of their position) or all plan entries, one at a time.
struct ReportParts {
    std::function<void(const std::function<void(const Finding&)>&)> findings;
    std::function<void(const std::function<void(const PlanEntry&)>&)> plan;
};
/// The parts of an argument file's report: the file is inspected anew for
/// each part asked for, so that neither part is ever held whole.
ReportParts PartsOfFile(const std::string& bytes, const CheckOptions& options);

/// The findings as "FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME]" lines and a
/// summary line; with --plan, the plan's "FILE:LINE: ACTION: TEXT" lines
/// first. Gives the exit code: kExitNothingFound with no warning and no error,
/// kExitWarningsOnly with warnings only, kExitErrors with any error; notes do
/// not count.
int WriteText(const ReportParts& parts, const CheckOptions& options, const ReportOutput& out);
/// The report as one JSON document (with the plan under --plan). Gives the
/// exit code as WriteText does.
int WriteJson(const ReportParts& parts, const CheckOptions& options, const ReportOutput& out);

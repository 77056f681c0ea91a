// The checker's output: compiler-style lines or one JSON document, and the
// exit code of a report.
#pragma once

#include <string>

#include "check/check_options.h"
#include "check/inspect.h"
#include "run/json_text.h"

/// 0 with no warning and no error, 1 with warnings only, 2 with any error;
/// notes do not count.
int CheckExitCode(const CheckReport& report);

/// The findings as "FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME]" lines and a
/// summary line; with --plan, the plan's "FILE:LINE: ACTION: TEXT" lines first.
std::string FormatText(const CheckReport& report, const CheckOptions& options);
/// The report as one JSON document (with the plan under --plan).
std::string FormatJson(const CheckReport& report, const CheckOptions& options);

// The checker's output: compiler-style lines or one JSON document, and the
// exit code of a report.
#pragma once

#include <string>

#include "check/check_options.h"
#include "check/inspect.h"

/// The checker's exit codes.
constexpr int kExitNothingFound = 0;
constexpr int kExitWarningsOnly = 1;
constexpr int kExitErrors = 2;
constexpr int kExitUnreadable = 3;  ///< the file cannot be read
constexpr int kExitUsage = 4;       ///< a wrong command line

/// kExitNothingFound with no warning and no error, kExitWarningsOnly with
/// warnings only, kExitErrors with any error; notes do not count.
int CheckExitCode(const CheckReport& report);

/// The findings as "FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME]" lines and a
/// summary line; with --plan, the plan's "FILE:LINE: ACTION: TEXT" lines first.
std::string FormatText(const CheckReport& report, const CheckOptions& options);
/// The report as one JSON document (with the plan under --plan).
std::string FormatJson(const CheckReport& report, const CheckOptions& options);
/// `text` as a JSON string, quotes included: control bytes and bytes above
/// 0x7E as \u00XX, so that any bytes give valid JSON.
std::string JsonString(const std::string& text);

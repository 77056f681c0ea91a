// The checker's output: compiler-style lines or one JSON document, and the
// exit code of a report.
#pragma once

#include <functional>
#include <string>

#include "check/check_options.h"
#include "check/inspect.h"

/// 0 with no warning and no error, 1 with warnings only, 2 with any error;
/// notes do not count.
int CheckExitCode(const CheckReport& report);

/// Takes the output piece by piece, so that it is never held whole.
using ReportOutput = std::function<void(const std::string& piece)>;

/// The findings as "FILE:LINE:COLUMN: SEVERITY: MESSAGE [NAME]" lines and a
/// summary line; with --plan, the plan's "FILE:LINE: ACTION: TEXT" lines first.
void WriteText(const CheckReport& report, const CheckOptions& options, const ReportOutput& out);
/// The report as one JSON document (with the plan under --plan).
void WriteJson(const CheckReport& report, const CheckOptions& options, const ReportOutput& out);
/// `text` as a JSON string, quotes included: control bytes and bytes above
/// 0x7E as \u00XX, so that any bytes give valid JSON.
std::string JsonString(const std::string& text);

// Checks an argument file by the runner's own reading of it: its sections,
// records, prefixes, flag texts, omit lists and FWPATH line. Nothing is run,
// changed or locked; the rule table is simulated on a copy.
#pragma once

#include <string>

#include "check/check_options.h"
#include "check/inspection_output.h"

/// Checks the bytes of an argument file for the style, mode and environment
/// of `options`, handing what it finds to `sink`. The FWPATH directory is
/// listed only when it exists here.
void InspectArgumentFile(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink);
/// The same, with the whole report gathered.
CheckReport InspectArgumentFile(const std::string& bytes, const CheckOptions& options);

/// "plain style, force mode, normal environment" and the like.
std::string CheckedFor(const CheckOptions& options);

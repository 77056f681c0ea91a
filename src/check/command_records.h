// The checks of the command section's records and of the commands they run:
// the record's head, prefix and placeholders, what the interpreter makes of
// a command line (cmd's quote rule, `start` without waiting, the line
// limit), and the plan entry of each record.
#pragma once

#include "argfile/section.h"
#include "check/inspection.h"

/// Checks a line of the command section: a pending record and its command,
/// or a record started in an earlier run. Hands its plan entry to the sink.
void CheckSectionLine(Inspection& inspection, const SectionLine& line);

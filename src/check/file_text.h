// The checks of the file as the runner reads it before any record: its bytes
// as 8-bit text, the section headers, and the FWPATH line with the directory
// it names.
#pragma once

#include <cstddef>
#include <string>

#include "argfile/section.h"
#include "check/inspection.h"

/// Reports a UTF-16 or empty file, a UTF-8 byte-order mark, a zero byte in
/// the text and lines ended by carriage returns alone. False where the runner
/// reads no line of the file: every other finding would only restate that.
bool CheckFileEncoding(Inspection& inspection);

/// The [Runtime] header and the FWPATH line behind it; the directory it names
/// is listed only when it exists here.
void CheckFwPath(Inspection& inspection);

/// The headers that begin and end `section`, the command section of the
/// checked mode.
void CheckHeaders(Inspection& inspection, const CommandSection& section);

/// Reports bytes of `text`, which begins at `at` in the file, that form UTF-8
/// where the runner reads the ANSI code page; `what` names the text.
void CheckUtf8Text(Inspection& inspection, const std::string& text, std::size_t at, const std::string& what);

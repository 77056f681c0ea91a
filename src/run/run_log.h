// The run log "Ostmerrow.log" and the console progress lines of -d.
// Every writer looks whether the log is open first: the program never fails
// because of the log.
#pragma once

#include "run/run_state.h"

/// The run log's name, in the current directory the run has entered.
extern const char kLogFileName[];

/// Opens the log in the current directory (plain style always, autonomic style
/// with -d) and writes its header. A failure leaves `logFile` kNoLogFile.
void OpenRunLog(RunState& run);
/// Writes one formatted message to the log and flushes it.
void LogLine(const RunState& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Writes one formatted failure line as LogLine does: `open returned error N`
/// and every line that begins with "ERROR". A run whose log could not be
/// opened writes it to standard error instead, behind "Ostmerrow: ", so that
/// no failure of the run goes unsaid.
void LogFailure(const RunState& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Writes one formatted message that goes out with the next flushed message.
void LogDeferred(const RunState& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Prints a progress line to standard output, only under -d.
void ConsoleLine(const RunState& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Flushes and closes the log; nothing is written to it afterwards.
void CloseRunLog(RunState& run);

#include "run/run_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "ostmerrow_version.h"
#include "platform/platform.h"
#include "run/text.h"

const char kLogFileName[] = "Ostmerrow.log";

namespace {

const char kSeparatorLine[] = "\n*********+*********+*********+*********+*********+**********+**********+******\n";
const char kStarLine[] = "******************************************************************************\n";
const char kVersionText[] = "Ostmerrow Version %d.%02d.%02d\n";

// Appends the message `format` makes of `args` to `text`.
void AppendFormatted(std::string* text, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return;
    const std::size_t start = text->size();
    text->resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&(*text)[start], static_cast<std::size_t>(length) + 1, format, args);
    text->pop_back();
}

void Append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(text, format, args);
    va_end(args);
}

// The argument line(s) of the autonomic header: the first line holds up to
// five words, a continuation line the words from argv[5] on.
void AppendArguments(std::string* header, int argc, char** argv) {
    if (argc < 2 || argc > 8) return;
    Append(header, "** argc: %d", argc);
    const int firstLineWords = argc < 5 ? argc : 5;
    for (int i = 0; i < firstLineWords; ++i) Append(header, " (%d): %s", i, argv[i]);
    *header += '\n';
    if (argc <= 5) return;
    *header += "**         ";
    for (int i = 5; i < argc; ++i) Append(header, " (%d): %s", i, argv[i]);
    *header += '\n';
}

// The header goes to the log in one flushed write.
void WriteHeader(const RunState& run) {
    const std::time_t now = std::time(nullptr);
    const char* calendarText = std::ctime(&now);
    std::string header = kSeparatorLine;
    Append(&header, "**       Ostmerrow Log %s", calendarText != nullptr ? calendarText : "\n");
    header += kStarLine;
    if (run.autonomic) {
        AppendArguments(&header, run.argc, run.argv);
        header += "** version: ";
        Append(&header, kVersionText, OSTMERROW_VERSION_MAJOR, OSTMERROW_VERSION_MINOR, OSTMERROW_VERSION_PATCH);
        Append(&header, "** working directory %s\n", run.workingDirectory.c_str());
        if (run.hasExternalVariable) Append(&header, "** external option: >%s<\n", run.externalVariable.c_str());
        header += kStarLine;
    }
    platform::WriteLog(run.logFile, header, true);
}

// Hands one message to the open log.
void WriteToLog(const RunState& run, bool flush, const char* format, va_list args) {
    if (run.logFile == platform::kNoLogFile) return;
    std::string message;
    AppendFormatted(&message, format, args);
    platform::WriteLog(run.logFile, message, flush);
}

// The run goes on without its log, but says so: a run that leaves no trace at
// all cannot be told from one that never ran.
void ReportLogNotOpened() {
    const int error = platform::LastErrorCode();
    std::string line;
    Append(&line, "Ostmerrow: the run log %s cannot be opened, the run goes on without it: %s (error %d)\n",
           JoinPath(platform::CurrentDirectory(), kLogFileName).c_str(), platform::ErrorText(error).c_str(), error);
    platform::WriteError(line);
}

}  // namespace

void OpenRunLog(RunState& run) {
    if (run.autonomic && !run.verbose) return;
    run.logFile = platform::OpenLogFile(kLogFileName);
    if (run.logFile != platform::kNoLogFile) WriteHeader(run);
    else ReportLogNotOpened();
}

void LogLine(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteToLog(run, true, format, args);
    va_end(args);
}

void LogDeferred(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteToLog(run, false, format, args);
    va_end(args);
}

void ConsoleLine(const RunState& run, const char* format, ...) {
    if (!run.verbose) return;
    std::string line;
    va_list args;
    va_start(args, format);
    AppendFormatted(&line, format, args);
    va_end(args);
    platform::WriteConsole(line);
}

void CloseRunLog(RunState& run) {
    if (run.logFile == platform::kNoLogFile) return;
    platform::CloseLogFile(run.logFile);
    run.logFile = platform::kNoLogFile;
}

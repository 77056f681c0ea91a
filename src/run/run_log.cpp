#include "run/run_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "ostmerrow_version.h"
#include "platform/platform.h"
#include "run/text.h"

const char kLogFileName[] = "Ostmerrow.log";

namespace {

const char kSeparatorLine[] = "\n*********+*********+*********+*********+*********+**********+**********+******\n";
const char kStarLine[] = "******************************************************************************\n";
const char kVersionText[] = "Ostmerrow Version %d.%02d.%02d\n";
// What begins the program's own lines on standard error.
const char kStandardErrorPrefix[] = "Ostmerrow: ";

// Hands the message `format` makes of `args` to `take`: formatted on the
// stack where it fits, as nearly every message does, else on the heap.
template <typename Take>
void Formatted(const char* format, va_list args, Take take) {
    char buffer[512];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) {
        take(std::string_view());
    } else if (static_cast<std::size_t>(length) < sizeof buffer) {
        take(std::string_view(buffer, static_cast<std::size_t>(length)));
    } else {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        text.pop_back();
        take(std::string_view(text));
    }
    va_end(again);
}

void Append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Formatted(format, args, [text](std::string_view message) { text->append(message); });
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
        Append(&header, "** working directory %s\n", ShownOnOneLine(run.workingDirectory).c_str());
        if (run.hasExternalVariable) Append(&header, "** external option: >%s<\n", run.externalVariable.c_str());
        header += kStarLine;
    }
    platform::WriteLog(run.logFile, header, true);
}

// Hands one message to the open log.
void WriteToLog(const RunState& run, bool flush, const char* format, va_list args) {
    if (run.logFile == platform::kNoLogFile) return;
    Formatted(format, args,
              [&run, flush](std::string_view message) { platform::WriteLog(run.logFile, message, flush); });
}

// The run goes on without its log, but says so: a run that leaves no trace at
// all cannot be told from one that never ran.
void ReportLogNotOpened() {
    const int error = platform::LastErrorCode();
    std::string line;
    Append(&line, "%sthe run log %s cannot be opened, the run goes on without it: %s (error %d)\n",
           kStandardErrorPrefix, ShownOnOneLine(JoinPath(platform::CurrentDirectory(), kLogFileName)).c_str(),
           platform::ErrorText(error).c_str(), error);
    platform::WriteError(line);
}

}  // namespace

void OpenRunLog(RunState& run) {
    if (run.autonomic && !run.verbose) return;
    run.logFile = platform::OpenLogFile(kLogFileName);
    run.logNotOpened = run.logFile == platform::kNoLogFile;
    if (!run.logNotOpened) WriteHeader(run);
    else ReportLogNotOpened();
}

void LogLine(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteToLog(run, true, format, args);
    va_end(args);
}

void LogFailure(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (run.logNotOpened) {
        Formatted(format, args, [](std::string_view message) {
            platform::WriteError(kStandardErrorPrefix);
            platform::WriteError(message);
        });
    } else {
        WriteToLog(run, true, format, args);
    }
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
    va_list args;
    va_start(args, format);
    Formatted(format, args, [](std::string_view line) { platform::WriteConsole(line); });
    va_end(args);
}

void CloseRunLog(RunState& run) {
    if (run.logFile == platform::kNoLogFile) return;
    platform::CloseLogFile(run.logFile);
    run.logFile = platform::kNoLogFile;
}

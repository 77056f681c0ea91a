#include "run/run_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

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

void WriteVersion(std::FILE* log) {
    std::fprintf(log, kVersionText, OSTMERROW_VERSION_MAJOR, OSTMERROW_VERSION_MINOR, OSTMERROW_VERSION_PATCH);
}

// The argument line(s) of the autonomic header: the first line holds up to
// five words, a continuation line the words from argv[5] on.
void WriteArguments(std::FILE* log, int argc, char** argv) {
    if (argc < 2 || argc > 8) return;
    std::fprintf(log, "** argc: %d", argc);
    const int firstLineWords = argc < 5 ? argc : 5;
    for (int i = 0; i < firstLineWords; ++i) std::fprintf(log, " (%d): %s", i, argv[i]);
    std::fputc('\n', log);
    if (argc <= 5) return;
    std::fputs("**         ", log);
    for (int i = 5; i < argc; ++i) std::fprintf(log, " (%d): %s", i, argv[i]);
    std::fputc('\n', log);
}

void WriteHeader(const RunState& run) {
    std::FILE* log = run.logFile;
    const std::time_t now = std::time(nullptr);
    const char* calendarText = std::ctime(&now);
    std::fputs(kSeparatorLine, log);
    std::fprintf(log, "**       Ostmerrow Log %s", calendarText != nullptr ? calendarText : "\n");
    std::fputs(kStarLine, log);
    if (run.autonomic) {
        WriteArguments(log, run.argc, run.argv);
        std::fputs("** version: ", log);
        WriteVersion(log);
        std::fprintf(log, "** working directory %s\n", ShownOnOneLine(run.workingDirectory).c_str());
        if (run.hasExternalVariable) {
            std::fprintf(log, "** external option: >%s<\n", run.externalVariable.c_str());
        }
        std::fputs(kStarLine, log);
    }
    std::fflush(log);
}

// Formats one message into the open log; it goes out with the next flush.
void WriteToLog(const RunState& run, const char* format, va_list args) {
    if (run.logFile != nullptr) std::vfprintf(run.logFile, format, args);
}

// The run goes on without its log, but says so: a run that leaves no trace at
// all cannot be told from one that never ran.
void ReportLogNotOpened() {
    const int error = platform::LastErrorCode();
    std::fprintf(platform::StandardError(),
                 "%sthe run log %s cannot be opened, the run goes on without it: %s (error %d)\n", kStandardErrorPrefix,
                 ShownOnOneLine(JoinPath(platform::CurrentDirectory(), kLogFileName)).c_str(),
                 platform::ErrorText(error).c_str(), error);
}

}  // namespace

void OpenRunLog(RunState& run) {
    if (run.autonomic && !run.verbose) return;
    run.logFile = platform::OpenLogFile(kLogFileName);
    run.logNotOpened = run.logFile == nullptr;
    if (run.logFile != nullptr) WriteHeader(run);
    else ReportLogNotOpened();
}

void LogLine(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteToLog(run, format, args);
    va_end(args);
    if (run.logFile != nullptr) std::fflush(run.logFile);
}

void LogFailure(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (run.logNotOpened) {
        std::FILE* errors = platform::StandardError();
        std::fputs(kStandardErrorPrefix, errors);
        std::vfprintf(errors, format, args);
        std::fflush(errors);
    } else {
        WriteToLog(run, format, args);
        if (run.logFile != nullptr) std::fflush(run.logFile);
    }
    va_end(args);
}

void LogDeferred(const RunState& run, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteToLog(run, format, args);
    va_end(args);
}

void ConsoleLine(const RunState& run, const char* format, ...) {
    if (!run.verbose) return;
    va_list args;
    va_start(args, format);
    std::FILE* console = platform::StandardOutput();
    std::vfprintf(console, format, args);
    va_end(args);
    std::fflush(console);
}

void CloseRunLog(RunState& run) {
    if (run.logFile == nullptr) return;
    std::fflush(run.logFile);
    platform::CloseLogFile(run.logFile);
    run.logFile = nullptr;
}

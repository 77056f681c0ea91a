#include "simulate/simulate_report.h"

#include <cstdio>

#include "run/json_text.h"
#include "run/text.h"

namespace {

const char* RestartWord(MachineRestart restart) {
    switch (restart) {
    case MachineRestart::Now: return "now";
    case MachineRestart::Pending: return "pending";
    case MachineRestart::None: break;
    }
    return "none";
}

const char* RestartWords(MachineRestart restart) {
    switch (restart) {
    case MachineRestart::Now: return "restarts now";
    case MachineRestart::Pending: return "restart pending";
    case MachineRestart::None: break;
    }
    return "none";
}

void Put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

// A text block under its heading, line by line as ShownOnOneLine shows a
// line, each ending with a line end; "(none)" when empty.
void PutBlock(std::FILE* out, const char* heading, const std::string& text) {
    std::fprintf(out, "-- %s\n", heading);
    if (text.empty()) std::fputs("(none)\n", out);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        Put(out, ShownOnOneLine(text.substr(start, lineEnd - start)));
        std::fputc('\n', out);
        start = end + 1;
    }
}

}  // namespace

void WriteSimulationText(const SimulationReport& report, std::FILE* out) {
    for (std::size_t i = 0; i < report.runs.size(); ++i) {
        const SimulatedRunReport& run = report.runs[i];
        std::fprintf(out, "== run %zu:", i + 1);
        for (const std::string& word : run.words) std::fprintf(out, " %s", ShownOnOneLine(word).c_str());
        std::fputc('\n', out);
        PutBlock(out, "log", run.log);
        PutBlock(out, "console", run.console);
        std::fputs("-- journal\n", out);
        if (run.journal.empty()) std::fputs("(none)\n", out);
        for (const JournalChange& change : run.journal) {
            std::fprintf(out, "%s:%zu: ", ShownOnOneLine(run.journalName).c_str(), change.line);
            Put(out, ShownOnOneLine(change.before));
            std::fputs(" -> ", out);
            Put(out, ShownOnOneLine(change.after));
            std::fputc('\n', out);
        }
        std::fprintf(out, "-- exit code %lu (0x%lX): %s\n", static_cast<unsigned long>(run.exitCode),
                     static_cast<unsigned long>(run.exitCode),
                     ExitCodeMeaning(run.exitCode, run.autonomic, run.endedAtOnce).c_str());
        std::fprintf(out, "-- machine: %s\n", RestartWords(run.restart));
    }
}

void WriteSimulationJson(const SimulationReport& report, std::FILE* out) {
    std::fputs("{\"runs\":[", out);
    const char* runSeparator = "";
    for (const SimulatedRunReport& run : report.runs) {
        std::fprintf(out, "%s{\"words\":[", runSeparator);
        const char* separator = "";
        for (const std::string& word : run.words) {
            std::fputs(separator, out);
            Put(out, JsonString(word));
            separator = ",";
        }
        std::fputs("],\"log\":", out);
        Put(out, JsonString(run.log));
        std::fputs(",\"console\":", out);
        Put(out, JsonString(run.console));
        std::fputs(",\"journal\":[", out);
        separator = "";
        for (const JournalChange& change : run.journal) {
            std::fprintf(out, "%s{\"line\":%zu,\"before\":", separator, change.line);
            Put(out, JsonString(change.before));
            std::fputs(",\"after\":", out);
            Put(out, JsonString(change.after));
            std::fputc('}', out);
            separator = ",";
        }
        std::fprintf(out, "],\"exitCode\":%lu,\"restart\":\"%s\"}", static_cast<unsigned long>(run.exitCode),
                     RestartWord(run.restart));
        runSeparator = ",";
    }
    std::fputs("],\"journal\":", out);
    Put(out, report.journal ? JsonString(*report.journal) : std::string("null"));
    std::fputs("}\n", out);
}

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

void SimulationText::Run(const SimulatedRunReport& run) {
    std::fprintf(out_, "== run %zu:", ++runs_);
    for (const std::string& word : run.words) std::fprintf(out_, " %s", ShownOnOneLine(word).c_str());
    std::fputc('\n', out_);
    PutBlock(out_, "log", run.log);
    PutBlock(out_, "console", run.console);
    std::fputs("-- journal\n", out_);
    bool changed = false;
    if (run.journalBefore != nullptr) {
        VisitChangedLines(*run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s:%zu: ", ShownOnOneLine(run.journalName).c_str(), change.line);
            Put(out_, ShownOnOneLine(change.before));
            std::fputs(" -> ", out_);
            Put(out_, ShownOnOneLine(change.after));
            std::fputc('\n', out_);
            changed = true;
        });
    }
    if (!changed) std::fputs("(none)\n", out_);
    std::fprintf(out_, "-- exit code %lu (0x%lX): %s\n", static_cast<unsigned long>(run.exitCode),
                 static_cast<unsigned long>(run.exitCode),
                 ExitCodeMeaning(run.exitCode, run.autonomic, run.endedAtOnce).c_str());
    std::fprintf(out_, "-- machine: %s\n", RestartWords(run.restart));
}

void SimulationText::End(const std::vector<char>* /*journal*/, bool stoppedByLimit) {
    if (stoppedByLimit) {
        std::fprintf(out_, "== stopped after %zu run%s (--runs): the machine restarts and the job goes on\n", runs_,
                     runs_ == 1 ? "" : "s");
    }
}

void SimulationJson::Run(const SimulatedRunReport& run) {
    std::fputs(runs_++ == 0 ? "{\"runs\":[" : ",", out_);
    std::fputs("{\"words\":[", out_);
    const char* separator = "";
    for (const std::string& word : run.words) {
        std::fputs(separator, out_);
        Put(out_, JsonString(word));
        separator = ",";
    }
    std::fputs("],\"log\":", out_);
    WriteJsonString(out_, run.log.data(), run.log.size());
    std::fputs(",\"console\":", out_);
    WriteJsonString(out_, run.console.data(), run.console.size());
    std::fputs(",\"journal\":[", out_);
    separator = "";
    if (run.journalBefore != nullptr) {
        VisitChangedLines(*run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s{\"line\":%zu,\"before\":", separator, change.line);
            Put(out_, JsonString(change.before));
            std::fputs(",\"after\":", out_);
            Put(out_, JsonString(change.after));
            std::fputc('}', out_);
            separator = ",";
        });
    }
    std::fprintf(out_, "],\"exitCode\":%lu,\"restart\":\"%s\"}", static_cast<unsigned long>(run.exitCode),
                 RestartWord(run.restart));
}

void SimulationJson::End(const std::vector<char>* journal, bool stoppedByLimit) {
    std::fputs(runs_ == 0 ? "{\"runs\":[" : "", out_);
    std::fputs("],\"journal\":", out_);
    if (journal != nullptr) WriteJsonString(out_, journal->data(), journal->size());
    else std::fputs("null", out_);
    std::fprintf(out_, ",\"stoppedByLimit\":%s}\n", stoppedByLimit ? "true" : "false");
}

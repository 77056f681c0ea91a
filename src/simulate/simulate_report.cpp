#include "simulate/simulate_report.h"

#include <cstdio>

#include "run/json_text.h"
#include "run/text.h"
#include "simulate/named_codes.h"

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

// " (given 3010: installed; a restart is needed to finish)" for a line whose
// code --code or --not-found gave; empty for any other.
std::string GivenText(const SimulatedRunReport& run, std::size_t line) {
    const auto given = run.givenCodes.find(line);
    if (given == run.givenCodes.end()) return std::string();
    const NamedCode* named = FindNamedCode(static_cast<std::uint32_t>(given->second));
    return " (given " + std::to_string(given->second) + (named != nullptr ? std::string(": ") + named->meaning : "") +
           ")";
}

// How much shown text is gathered before it is written.
constexpr std::size_t kShownPiece = 65536;

}  // namespace

void ShownLines::Put(std::FILE* out, const char* bytes, std::size_t size) {
    std::string shown;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (heldReturn_ && c != '\n') AppendShown(&shown, '\r');
        heldReturn_ = c == '\r';
        if (c == '\n') shown += '\n';
        else if (!heldReturn_) AppendShown(&shown, c);
        atLineStart_ = c == '\n';
        if (shown.size() >= kShownPiece) {
            ::Put(out, shown);
            shown.clear();
        }
    }
    ::Put(out, shown);
    any_ = any_ || size != 0;
}

void ShownLines::End(std::FILE* out) {
    if (!any_) std::fputs("(none)\n", out);
    else if (!atLineStart_) std::fputc('\n', out);
    *this = ShownLines{};
}

void SimulationText::BeginRun(const std::vector<std::string>& words) {
    std::fprintf(out_, "== run %zu:", ++runs_);
    for (const std::string& word : words) std::fprintf(out_, " %s", ShownOnOneLine(word).c_str());
    std::fputs("\n-- log\n", out_);
}

void SimulationText::Log(const char* bytes, std::size_t size) { lines_.Put(out_, bytes, size); }

void SimulationText::EndLog() {
    lines_.End(out_);
    std::fputs("-- console\n", out_);
}

void SimulationText::Console(const char* bytes, std::size_t size) { lines_.Put(out_, bytes, size); }

void SimulationText::EndRun(const SimulatedRunReport& run) {
    lines_.End(out_);
    std::fputs("-- journal\n", out_);
    bool changed = false;
    if (run.journalBefore != nullptr) {
        VisitChangedLines(*run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s:%zu: ", ShownOnOneLine(run.journalName).c_str(), change.line);
            Put(out_, ShownOnOneLine(change.before));
            std::fputs(" -> ", out_);
            Put(out_, ShownOnOneLine(change.after));
            Put(out_, GivenText(run, change.line));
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

void SimulationJson::BeginRun(const std::vector<std::string>& words) {
    std::fputs(runs_++ == 0 ? "{\"runs\":[" : ",", out_);
    std::fputs("{\"words\":[", out_);
    const char* separator = "";
    for (const std::string& word : words) {
        std::fputs(separator, out_);
        Put(out_, JsonString(word));
        separator = ",";
    }
    std::fputs("],\"log\":\"", out_);
}

void SimulationJson::Log(const char* bytes, std::size_t size) { WriteJsonStringPiece(out_, bytes, size); }

void SimulationJson::EndLog() { std::fputs("\",\"console\":\"", out_); }

void SimulationJson::Console(const char* bytes, std::size_t size) { WriteJsonStringPiece(out_, bytes, size); }

void SimulationJson::EndRun(const SimulatedRunReport& run) {
    std::fputs("\",\"journal\":[", out_);
    const char* separator = "";
    if (run.journalBefore != nullptr) {
        VisitChangedLines(*run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s{\"line\":%zu,\"before\":", separator, change.line);
            Put(out_, JsonString(change.before));
            std::fputs(",\"after\":", out_);
            Put(out_, JsonString(change.after));
            const auto given = run.givenCodes.find(change.line);
            if (given != run.givenCodes.end()) {
                const NamedCode* named = FindNamedCode(static_cast<std::uint32_t>(given->second));
                std::fprintf(out_, ",\"given\":%ld,\"givenName\":", static_cast<long>(given->second));
                Put(out_, named != nullptr ? JsonString(named->meaning) : "null");
            }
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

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

// How much shown text is gathered before it is written.
constexpr std::size_t kShownPiece = 65536;

}  // namespace

void ShownLines::Put(std::FILE* out, const char* bytes, std::size_t size) {
    std::string shown;
    for (std::size_t i = 0; i < size;) {
        const char c = bytes[i];
        if (heldReturn_ && c != '\n') AppendShown(&shown, '\r');
        heldReturn_ = c == '\r';
        atLineStart_ = c == '\n';
        // Bytes shown as they are go on in one piece.
        std::size_t end = i;
        while (end < size && end - i < kShownPiece && ShownAsIs(bytes[end])) ++end;
        if (end > i) {
            shown.append(bytes + i, end - i);
            i = end;
        } else {
            if (c == '\n') shown += '\n';
            else if (!heldReturn_) AppendShown(&shown, c);
            ++i;
        }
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

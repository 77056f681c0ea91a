/*
 * Turns the course of a simulation into readable text or one JSON document, written to the stream
 * piece by piece. For each run both writers need BeginRun, the log pieces, EndLog, the console
 * pieces and EndRun in this order, and a single End after the last run. In JSON the order carries
 * the syntax, because a string or list opened by one call is closed by a later one. The text
 * writer sends log and console through one ShownLines, which remembers between pieces how the last
 * one ended. Changed journal lines come from VisitChangedLines in both.
 */
#include "simulate/simulate_report.h"

#include <cstdio>
#include <cstring>

#include "run/codes.h"
#include "run/json_text.h"
#include "run/run_state.h"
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

// Writes by size and not up to a terminator, so a zero byte within the text does not cut it short.
void Put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

// " (given 3010: installed; a restart is needed to finish)" for a line whose
// code --code or --not-found gave; empty for any other.
std::string GivenText(const SimulatedRunReport& run, std::size_t line) {
    const auto given = run.givenCodes.find(line);
    if (given == run.givenCodes.end()) return std::string();
    // Names are looked up by the unsigned value: a code of -1 is searched as 4294967295. Without a
    // name the text holds the number alone.
    const NamedCode* named = FindNamedCode(static_cast<std::uint32_t>(given->second));
    return " (given " + std::to_string(given->second) + (named != nullptr ? std::string(": ") + named->meaning : "") +
           ")";
}

// How much shown text is gathered before it is written.
constexpr std::size_t kShownPiece = 65536;

// `end` is the position of the newline or the size of the text. One carriage return before it is
// dropped; the check against `start` keeps an empty line from looking at the byte before it.
std::string LineText(const std::vector<char>& text, std::size_t start, std::size_t end) {
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    return std::string(text.data() + start, stop - start);
}

}  // namespace

void VisitChangedLines(const std::vector<char>& before, const std::vector<char>& after,
                       const std::function<void(const JournalChange&)>& visit) {
    // Line ends are searched in `before` only and the same offsets are then used in `after`, which
    // holds only for equal sizes. For any other pair nothing is visited.
    if (before.size() != after.size()) return;
    std::size_t line = 1;
    for (std::size_t start = 0; start < before.size(); ++line) {
        const void* found = std::memchr(before.data() + start, '\n', before.size() - start);
        const std::size_t end = found != nullptr
                                    ? static_cast<std::size_t>(static_cast<const char*>(found) - before.data())
                                    : before.size();
        if (std::memcmp(before.data() + start, after.data() + start, end - start) != 0) {
            visit({line, LineText(before, start, end), LineText(after, start, end)});
        }
        // Steps over the newline. For "a\nb" the starts are 0, 2 and then 4, which is past the
        // size of 3 and ends the loop; a text that ends with a newline gives no extra empty line.
        start = end + 1;
    }
}

std::string ExitCodeMeaning(std::uint32_t exitCode, bool autonomic, bool endedAtOnce) {
    // This comes before the lookup because the same number can also have an ordinary meaning in
    // the table.
    if (endedAtOnce) return kEndedAtOnce.meaning;
    // Only the style that is not autonomic carries the delayed restart as an extra bit. It is
    // cleared for the lookup and comes back as the words at the end.
    const bool pending = !autonomic && (exitCode & DelayedRebootBit) != 0;
    const ExitCodeEntry* entry = FindExitCode(pending ? exitCode & ~DelayedRebootBit : exitCode, autonomic);
    if (entry == nullptr) return "an exit code the runner does not give";
    return std::string(entry->meaning) + (pending ? ", a delayed restart pending" : "");
}

void ShownLines::Put(std::FILE* out, const char* bytes, std::size_t size) {
    std::string shown;
    for (std::size_t i = 0; i < size;) {
        const char c = bytes[i];
        // A carriage return is held until the next byte is known, which may come with the next
        // call. Before a newline it vanishes, before anything else it is shown escaped: "a\r\r\nb"
        // escapes the first return, drops the second and ends the line.
        if (heldReturn_ && c != '\n') AppendShown(&shown, '\r');
        heldReturn_ = c == '\r';
        atLineStart_ = c == '\n';
        // Bytes shown as they are go on in one piece.
        std::size_t end = i;
        while (end < size && end - i < kShownPiece && ShownAsIs(bytes[end])) ++end;
        // The two flags were set from the first byte of this stretch and stay right for all of it,
        // since neither a carriage return nor a newline is shown as it is.
        if (end > i) {
            shown.append(bytes + i, end - i);
            i = end;
        } else {
            if (c == '\n') shown += '\n';
            else if (!heldReturn_) AppendShown(&shown, c);
            ++i;
        }
        // Writing out here bounds the memory, however large the piece handed in. The leading ::
        // picks the helper above, as a plain Put would find the member function.
        if (shown.size() >= kShownPiece) {
            ::Put(out, shown);
            shown.clear();
        }
    }
    ::Put(out, shown);
    // A call with no bytes does not count, so a block of empty pieces still ends as "(none)".
    any_ = any_ || size != 0;
}

// A return still held is dropped, but it has left the line start, so a lone "\r" gives one empty
// line. The state is then reset, because the console block uses the same object after the log.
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
    // A null pointer means that no journal was found for the run; the block then says "(none)", as
    // it does when no line changed.
    if (run.journalAfter != nullptr) {
        const std::string name = ShownOnOneLine(run.journalName);
        VisitChangedLines(run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s:%zu: ", name.c_str(), change.line);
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

// The journal is not printed here: the text report shows only the lines each run changed.
void SimulationText::End(const std::vector<char>* /*journal*/, bool stoppedByLimit) {
    if (stoppedByLimit) {
        std::fprintf(out_, "== stopped after %zu run%s (--runs): the machine restarts and the job goes on\n", runs_,
                     runs_ == 1 ? "" : "s");
    }
}

// The first run opens the document and later ones put a comma before themselves. The log string is
// left open at the end, for the pieces that follow.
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
    // The first quote closes the console string that EndLog opened.
    std::fputs("\",\"journal\":[", out_);
    const char* separator = "";
    if (run.journalAfter != nullptr) {
        VisitChangedLines(run.journalBefore, *run.journalAfter, [&](const JournalChange& change) {
            std::fprintf(out_, "%s{\"line\":%zu,\"before\":", separator, change.line);
            Put(out_, JsonString(change.before));
            std::fputs(",\"after\":", out_);
            Put(out_, JsonString(change.after));
            const auto given = run.givenCodes.find(change.line);
            // The two "given" members appear only for a line with a chosen code; a code without a
            // name has null as its name.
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
    // Without any run nothing has opened the document yet, so it is opened here and the list of
    // runs comes out empty.
    std::fputs(runs_ == 0 ? "{\"runs\":[" : "", out_);
    std::fputs("],\"journal\":", out_);
    if (journal != nullptr) WriteJsonString(out_, journal->data(), journal->size());
    else std::fputs("null", out_);
    std::fprintf(out_, ",\"stoppedByLimit\":%s}\n", stoppedByLimit ? "true" : "false");
}

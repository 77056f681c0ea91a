#include "check/command_records.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "argfile/command_record.h"
#include "argfile/step.h"
#include "check/file_text.h"
#include "check/flag_lines.h"
#include "check/rule_words.h"
#include "platform/command_interpreter.h"

namespace {

// A line wrapped in one more pair of double quotes than it needs, so that what
// cmd runs once it has removed the first and the last quote (`runs`) is the
// line its author meant: the removed last quote ends the line, and the first
// quote left opens a quoted part (it begins the text or follows a blank, '='
// or ':'), where the closing quote of a quoted program would follow its name.
bool WrappedOnceMore(const std::string& line, const std::string& runs) {
    const std::size_t end = line.find_last_not_of(" \t");
    const std::size_t quote = runs.find('"');
    if (end == std::string::npos || line[end] != '"' || quote == std::string::npos) return false;
    return quote == 0 || std::strchr(" \t=:", runs[quote - 1]) != nullptr;
}

// The checker cannot tell which programs exist where the job runs: a name
// between two quotes counts as one, unless it holds a variable, which cmd
// tests as written. The text that `cmd /c` hands on has been expanded by the
// cmd that runs the line.
bool MayNameProgram(const std::string& name) { return !platform::HoldsCmdVariable(name); }
bool ExpandedMayNameProgram(const std::string&) { return true; }

// Why cmd removes the first and the last quote of `text`, which begins with one.
std::string WhyQuotesGo(const std::string& text) {
    const std::size_t first = text.find('"');
    const std::size_t second = text.find('"', first + 1);
    if (second == std::string::npos) return "a single double quote";
    if (second != text.rfind('"')) return "more than two double quotes";
    if (text.find_first_of("&<>()@^|", first) < second) return "one of &<>()@^| between the two quotes";
    return "a variable between the two quotes: cmd tests the name before it expands the variable, and never finds "
           "it";
}

// Where the character at `at` of `runs`, what cmd runs for `text`, stands in
// `text`: CmdRunsText removes the blanks before the first quote, that quote
// and the last one.
std::size_t PositionInText(const std::string& text, const std::string& runs, std::size_t at) {
    if (runs == text) return at;
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    const std::size_t position = at + first + 1;
    return position + (last != first && position >= last ? 1 : 0);
}

// True for a command whose code is 0 whatever it meets: `echo` (and cmd's
// `rem`) with no redirection, pipe or second command on its line.
bool ReturnsZero(const Inspection& inspection, const std::string& command) {
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos || command.find_first_of("<>|&;`", start) != std::string::npos) return false;
    const std::string_view word = platform::FirstWord(std::string_view(command).substr(start), " \t");
    if (inspection.system.interpreter != platform::Interpreter::Cmd) return word == "echo";
    return platform::SameIgnoringCase(word, "echo") || platform::SameIgnoringCase(word, "rem");
}

// Hands the plan entry of the record at `position` to the sink. An
// `evaluated` step meets the rules in force, with code 0 where it is
// skipped or an echo; what any other command returns is not known here.
void AddPlan(Inspection& inspection, std::size_t position, PlanAction action, const std::string& command,
             bool evaluated) {
    PlanEntry entry;
    if (evaluated) {
        const bool zero = action != PlanAction::Run || ReturnsZero(inspection, command);
        EvaluateStep(inspection, position, zero ? std::optional<std::int32_t>(0) : std::nullopt, &entry);
    }
    if (!inspection.sink.plan) return;
    entry.line = inspection.lines.LineOf(position);
    entry.action = action;
    entry.command = command;
    if (evaluated) entry.rules = DescribeRules(inspection.rules.table, inspection.rules.omitCodesText);
    inspection.sink.plan(entry);
}

void SkippedByMode(Inspection& inspection, std::size_t position, const std::string& command, bool evaluated) {
    AddFinding(inspection, "record-skipped-by-mode", Severity::Note, position,
               std::string("its prefix belongs to the other mode: in ") +
                   (inspection.run.updateMode ? "update" : "force") + " mode it is marked and skipped");
    AddPlan(inspection, position, PlanAction::SkipByMode, command, evaluated);
}

// What cmd makes of a command that runs: the quotes it removes and a `start`
// that does not wait, in the line and in the text of each `cmd /c` in it,
// which the cmd that starts reads by the same rules.
void CheckCmdText(Inspection& inspection, const PreparedCommand& prepared, std::size_t commandAt) {
    std::string text = prepared.command;
    std::size_t textAt = 0;  // where `text` begins in the command
    for (bool inner = false;; inner = true) {
        const std::string runs = platform::CmdRunsText(text, inner ? ExpandedMayNameProgram : MayNameProgram);
        if (runs != text && !WrappedOnceMore(text, runs)) {
            const std::string head = inner ? "the cmd that 'cmd /c' starts removes the first and the last double "
                                             "quote of its text ("
                                           : "cmd /c removes the first and the last double quote of this line (";
            AddFinding(inspection, "quotes-stripped", Severity::Warning,
                       FilePosition(inspection.run, prepared, commandAt, textAt + text.find('"')),
                       head + WhyQuotesGo(text) + ") and runs " + Quoted(runs) +
                           ": put one more pair of double quotes " +
                           (inner ? "around that text" : "around the whole line") +
                           ", or begin it with 'call ' (under Wine 8 'call' turns every code but 0 into 1)");
            return;
        }
        const std::string called = platform::CmdCalledText(runs);
        const std::size_t calledAt = textAt + PositionInText(text, runs, runs.size() - called.size());
        if (platform::CmdStartsWithoutWaiting(called)) {
            AddFinding(inspection, "start-without-wait", Severity::Warning,
                       FilePosition(inspection.run, prepared, commandAt, calledAt + called.find_first_not_of(" \t")),
                       "'start' without '/wait' returns its own 0 at once, while the program it starts runs on: the "
                       "job goes on beside it, and the program's code never meets the rules. Write 'start \"\" /wait "
                       "PROGRAM', or run the program without 'start'");
        }
        const std::size_t started = platform::CmdStartedTextAt(called);
        if (started == std::string::npos) return;
        text = called.substr(started);
        textAt = calledAt + started;
    }
}

// What the interpreter makes of a command that runs.
void CheckCommandLine(Inspection& inspection, const PreparedCommand& prepared, std::size_t commandAt) {
    const std::string& command = prepared.command;
    // The external variable of the autonomic style is given only when the
    // job starts: the command is at least as long as without it.
    const bool unknownValue = inspection.run.autonomic && prepared.placeholderAt != std::string::npos;
    const std::size_t length = command.size() - (unknownValue ? std::strlen(kPlaceholder) : 0);
    const std::size_t limit = inspection.system.lineLimit;
    if (length > limit) {
        AddFinding(inspection, "command-too-long", Severity::Error, commandAt,
                   "the command is " + std::to_string(length) + " characters long" +
                       (unknownValue ? " without the external variable" : "") + ": the interpreter takes at most " +
                       std::to_string(limit) + ", so nothing of it runs");
    }
    if (inspection.system.interpreter == platform::Interpreter::Cmd) CheckCmdText(inspection, prepared, commandAt);
}

void CheckRecordHead(Inspection& inspection, const SectionLine& line) {
    const char* record = inspection.text.data + line.start;
    if (line.length < kRecordTextPosition) {
        AddFinding(inspection, "record-short", Severity::Warning, line.start,
                   "a record of " + std::to_string(line.length) +
                       " characters has no text: the runner marks it and runs an empty command line");
        return;
    }
    bool head = IsBlank(record[kCodeFieldPosition - 1]) && IsBlank(record[kRecordTextPosition - 1]);
    for (std::size_t i = 0; i < kCodeFieldLength; ++i) {
        const char c = record[kCodeFieldPosition + i];
        head = head && ((c >= '0' && c <= '9') || c == '-');
    }
    if (!head) {
        AddFinding(inspection, "record-head", Severity::Warning, line.start,
                   "the record does not begin with '0 CCC ': the runner still takes its text from the 7th character "
                   "on: " +
                       Quoted(RecordText(record, line.length)));
    }
}

void CheckPrefixWord(Inspection& inspection, const std::string& recordText, const PreparedCommand& prepared,
                     std::size_t textAt) {
    if (!prepared.forcePrefixed && !prepared.updatePrefixed) return;
    const char* prefix = prepared.forcePrefixed ? kForcePrefix : kUpdatePrefix;
    const std::size_t word = std::strlen(prefix);
    if (recordText.size() <= word || IsBlank(recordText[word])) return;
    AddFinding(inspection, "prefix-in-word", Severity::Warning, textAt,
               Quoted(WordAround(recordText, 0)) + " begins with the prefix " + Quoted(prefix) +
                   ": the runner removes it and the character behind it and takes " + Quoted(prepared.command) +
                   (prepared.forcePrefixed ? ", skipped in update mode" : ", skipped in force mode"));
}

void CheckPlaceholders(Inspection& inspection, const std::string& recordText, const PreparedCommand& prepared,
                       std::size_t commandAt) {
    if (prepared.placeholderAt == std::string::npos) return;
    if (!inspection.run.autonomic) {
        AddFinding(inspection, "placeholder-plain", Severity::Warning, commandAt + prepared.placeholderAt,
                   Quoted(kPlaceholder) +
                       " is replaced by nothing in the plain style: only the autonomic style has an external variable");
    }
    const std::string command = recordText.substr(prepared.commandAt);
    const std::size_t second = command.find(kPlaceholder, prepared.placeholderAt + std::strlen(kPlaceholder));
    if (second != std::string::npos) {
        AddFinding(inspection, "placeholder-repeated", Severity::Warning, commandAt + second,
                   "only the first " + Quoted(kPlaceholder) + " of a record is replaced: this one stays as it is");
    }
}

void CheckRecord(Inspection& inspection, const SectionLine& line) {
    CheckRecordHead(inspection, line);
    const std::string recordText = RecordText(inspection.text.data + line.start, line.length);
    const PreparedCommand prepared = PrepareCommand(inspection.run, recordText);
    const std::size_t textAt = line.start + kRecordTextPosition;
    const std::size_t commandAt = textAt + prepared.commandAt;
    CheckPrefixWord(inspection, recordText, prepared, textAt);
    CheckPlaceholders(inspection, recordText, prepared, commandAt);
    CheckUtf8Text(inspection, recordText, textAt, "the record");

    if (prepared.flagCommand) {
        CheckFlagLine(inspection, prepared, commandAt);
        if (prepared.skippedByMode) {
            SkippedByMode(inspection, line.start, prepared.command, false);
        } else {
            AddPlan(inspection, line.start, PlanAction::Flag, prepared.flagText, false);
        }
        return;
    }
    if (prepared.skippedUnderMiniNT) {
        AddFinding(inspection, "skipped-in-preinstallation", Severity::Warning, commandAt,
                   "a preinstallation environment skips this command (code 0): only net commands of the service tool "
                   "run there");
        AddPlan(inspection, line.start, PlanAction::SkipPreinstall, prepared.command, true);
        return;
    }
    if (prepared.skippedByMode) {
        SkippedByMode(inspection, line.start, prepared.command, true);
        return;
    }
    CheckCommandLine(inspection, prepared, commandAt);
    AddPlan(inspection, line.start, PlanAction::Run, prepared.command, true);
}

}  // namespace

void CheckSectionLine(Inspection& inspection, const SectionLine& line) {
    if (line.pending) {
        CheckRecord(inspection, line);
    } else if (inspection.text.data[line.start] == kStatusStarted) {
        AddFinding(inspection, "record-started", Severity::Note, line.start,
                   "started in an earlier run: it does not run again");
        AddPlan(inspection, line.start, PlanAction::Started, RecordText(inspection.text.data + line.start, line.length),
                false);
    }
}

#include "check/inspect.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "argfile/command_record.h"
#include "argfile/section.h"
#include "argfile/step.h"
#include "check/rule_words.h"
#include "check/utf8_sequence.h"
#include "platform/command_interpreter.h"
#include "rules/evaluate.h"
#include "rules/flag_command.h"
#include "rules/rule_slots.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "run/text.h"
#include "run/text_view.h"
#include "staging/staging_set.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The exit code of a run that fails on the argument file, as the messages show it.
std::string ErrArgFileText() {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(ErrArgFile));
    return text;
}

// What an editor saving "UTF-8 with BOM" puts before the text.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The whole word of `text` around position `at`.
std::string WordAround(const std::string& text, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && IsWordCharacter(text[first - 1])) --first;
    std::size_t last = at;
    while (last < text.size() && !IsBlank(text[last])) ++last;
    return text.substr(first, last - first);
}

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
bool ReturnsZero(const std::string& command, const platform::InterpreterRules& system) {
    const std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos || command.find_first_of("<>|&;`", start) != std::string::npos) return false;
    const std::string_view word = platform::FirstWord(std::string_view(command).substr(start), " \t");
    if (system.interpreter != platform::Interpreter::Cmd) return word == "echo";
    return platform::SameIgnoringCase(word, "echo") || platform::SameIgnoringCase(word, "rem");
}

// Whether a restart rule of the table fires for `code`, or, where the code is
// not known, for some code: each comparison fires for its value or next to it.
bool CanRestart(const RuleTable& rules, std::optional<std::int32_t> code) {
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (!rules.slots[slot] || kRuleSlots[slot].action != SlotAction::Restart) continue;
        const std::int32_t value = *rules.slots[slot];
        const auto near = [value](std::uint32_t step) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + step);
        };
        const std::int32_t candidates[] = {value, near(1), near(0xFFFFFFFFu)};
        for (const std::int32_t candidate : candidates) {
            if (ComparisonFires(kRuleSlots[slot].fires, value, code ? *code : candidate)) return true;
        }
    }
    return false;
}

// "line 4", "lines 4, 9".
std::string LinesText(const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    return text;
}

// The RunState the runner would have for the checked style, mode and
// environment. In the autonomic style the external variable stays visible as
// the placeholder, since its value is known only when the job is started.
RunState CheckedRunState(const CheckOptions& options) {
    RunState run;
    run.autonomic = options.autonomic;
    run.updateMode = options.update;
    run.forceMode = !options.update;
    run.inMiniNT = options.preinstall;
    run.hasExternalVariable = options.autonomic;
    if (options.autonomic) run.externalVariable = kPlaceholder;
    return run;
}

class Inspector {
public:
    // The bytes are only read, never written through the text view.
    Inspector(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink)
        : bytes_(bytes),
          lines_(bytes_),
          run_(CheckedRunState(options)),
          system_(options.system),
          file_(options.file),
          sink_(sink) {
        text_ = TextOfBytes(const_cast<char*>(bytes_.data()), bytes_.size());
    }

    void Inspect() {
        if (LooksLikeUtf16()) {
            // The runner's text ends at the first zero byte, within the first
            // characters: every other finding would only restate that.
            Add("utf16", Severity::Error, 0,
                "the file is UTF-16 text (Notepad: 'Unicode'): the runner reads 8-bit text, which ends at the first "
                "zero byte, and finds no header; the run ends with " +
                    ErrArgFileText() + ". Save it as ANSI");
            ReleaseFindings(kNotFound);
            return;
        }
        // An empty file cannot be mapped: the runner fails before it reads a
        // line, and every other finding would only restate that.
        if (bytes_.empty()) {
            Add("file-empty", Severity::Error, 0,
                "the file is empty (0 bytes): the runner cannot map it ('creating file map' fails) and the run ends "
                "with " +
                    ErrArgFileText());
            ReleaseFindings(kNotFound);
            return;
        }
        if (HasUtf8ByteOrderMark()) {
            Add("byte-order-mark", Severity::Warning, 0,
                "the file begins with a UTF-8 byte-order mark (EF BB BF): the runner reads these three bytes as text "
                "of the first line, and every other character beyond ASCII as two or three ANSI characters. Save it "
                "as ANSI, or as UTF-8 without byte-order mark");
        }
        if (text_.size < bytes_.size()) {
            Add("nul-byte", Severity::Warning, text_.size,
                "a zero byte ends the text here: the runner reads nothing behind it");
        }
        if (HasOnlyBareCarriageReturns()) {
            // No line ends before the text's end: the FWPATH line cannot be
            // reached, and what the other findings would say of "lines" is moot.
            Add("line-ends-cr", Severity::Error, FindInText(text_, 0, "\r"),
                "the lines end in a carriage return alone (no line feed): the runner ends a line only at a line feed "
                "and reads the whole file as one line; reading the basic parameters fails and the run ends with " +
                    ErrArgFileText() + ". Save it with Windows line ends (CR LF)");
            ReleaseFindings(kNotFound);
            return;
        }
        CheckFwPath();
        const CommandSection section = FindCommandSection(text_, run_.updateMode);
        CheckHeaders(section);
        if (section.start != kNotFound && section.end != kNotFound) CheckSection(section);
        ReleaseFindings(kNotFound);
    }

private:
    bool HasUtf8ByteOrderMark() const { return bytes_.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0; }

    // Carriage returns end the lines, and no line feed stands in the text the
    // runner reads.
    bool HasOnlyBareCarriageReturns() const {
        return FindInText(text_, 0, "\r") != kNotFound && FindLineFeed(text_, 0) == kNotFound;
    }

    // A UTF-16 byte-order mark, or two characters of ASCII each with its zero byte.
    bool LooksLikeUtf16() const {
        if (bytes_.compare(0, 2, "\xFF\xFE") == 0 || bytes_.compare(0, 2, "\xFE\xFF") == 0) return true;
        if (bytes_.size() < 4) return false;
        const auto zeroAt = [this](std::size_t at) { return bytes_[at] == '\0'; };
        return (zeroAt(1) && zeroAt(3) && !zeroAt(0) && !zeroAt(2)) ||
               (zeroAt(0) && zeroAt(2) && !zeroAt(1) && !zeroAt(3));
    }

    void Add(const char* name, Severity severity, std::size_t position, const std::string& message) {
        Finding finding;
        finding.name = name;
        finding.severity = severity;
        finding.line = lines_.LineOf(position);
        finding.column = lines_.ColumnOf(position);
        finding.message = message;
        findings_.emplace_back(position, std::move(finding));
    }

    // Hands over, in the order of their position, the findings that stand
    // before `position`: the records behind it add none there. Only the few
    // findings of the file as a whole and those of one record wait here.
    // An omit item not yet settled holds back what stands behind it, so that
    // its finding still goes out in order once a later line settles it.
    void ReleaseFindings(std::size_t position) {
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::size_t until = outOfRangeItems_.empty() ? position : std::min(position, outOfRangeItems_.front().at);
        auto released = findings_.begin();
        for (; released != findings_.end() && released->first < until; ++released) {
            if (sink_.finding) sink_.finding(released->second);
        }
        findings_.erase(findings_.begin(), released);
    }

    // Only blanks before it on its line; what follows a header on its line is
    // ignored by the runner.
    bool StartsItsLine(std::size_t at) const {
        while (at > 0 && IsBlank(text_.data[at - 1])) --at;
        if (at == kUtf8ByteOrderMark.size() && HasUtf8ByteOrderMark()) return true;  // reported on its own
        return at == 0 || text_.data[at - 1] == '\n';
    }

    // The runner takes a header's first occurrence anywhere in the text.
    void CheckHeaderPlace(const char* header, std::size_t first) {
        if (first == kNotFound || StartsItsLine(first)) return;
        std::string message = Quoted(header) + " first stands here, inside a line: the runner takes this occurrence";
        for (std::size_t later = FindInText(text_, first + 1, header); later != kNotFound;
             later = FindInText(text_, later + 1, header)) {
            if (StartsItsLine(later)) {
                message += ", not the header on line " + std::to_string(lines_.LineOf(later));
                break;
            }
        }
        Add("header-in-text", Severity::Warning, first, message);
    }

    void CheckHeaders(const CommandSection& section) {
        const SectionMarkers markers = MarkersOfMode(run_.updateMode);
        const std::string mode = run_.updateMode ? " (update mode)" : " (force mode)";
        if (section.start == kNotFound) {
            Add("section-missing", Severity::Error, 0,
                "no " + Quoted(markers.start) + " header" + mode + ": the run ends with " + ErrArgFileText());
            return;
        }
        CheckHeaderPlace(markers.start, section.start);
        if (section.end == kNotFound) {
            Add("section-end-missing", Severity::Error, 0,
                "no " + Quoted(markers.end) + " behind the command section" + mode + ": the run ends with " +
                    ErrArgFileText());
            return;
        }
        CheckHeaderPlace(markers.end, section.end);
        if (section.end < section.start) {
            Add("section-end-first", Severity::Error, section.end,
                Quoted(markers.end) + " stands before " + Quoted(markers.start) + mode +
                    ": no record of the section runs, and the run ends with 0");
        }
    }

    void CheckFwPath() {
        const FwPathReading reading = ReadFwPathLine(text_);
        switch (reading.outcome) {
        case FwPathLine::NoRuntimeSection:
            Add("runtime-missing", Severity::Error, 0,
                "no " + Quoted(kRuntimeHeader) + " header: reading the basic parameters fails, the run ends with " +
                    ErrArgFileText());
            return;
        case FwPathLine::NoLineWithoutComment:
            Add("runtime-missing", Severity::Error, reading.runtimeAt,
                "only comment lines follow " + Quoted(kRuntimeHeader) +
                    " up to the text's end: reading the basic parameters fails, the run ends with " + ErrArgFileText());
            return;
        case FwPathLine::NoKey:
            Add("fwpath-missing", Severity::Error, reading.runtimeAt,
                "no 'FWPATH=' from the first line without comment behind " + Quoted(kRuntimeHeader) +
                    " on: the run ends with " + ErrArgFileText());
            return;
        case FwPathLine::Found: break;
        }
        CheckHeaderPlace(kRuntimeHeader, reading.runtimeAt);
        // The autonomic style stages nothing: its value is the working directory.
        if (run_.autonomic) return;
        const std::string value(text_.data + reading.valueAt, reading.valueLength);
        if (value.empty()) {
            Add("fwpath-empty", Severity::Error, reading.keyAt,
                "the FWPATH value is empty: the run ends with " + ErrArgFileText() + " (plain style)");
            return;
        }
        CheckUtf8Text(value, reading.valueAt, "the FWPATH value");
        const bool blankEnds = IsBlank(value.front()) || IsBlank(value.back());
        const std::size_t quote = value.find('"');
        if (blankEnds || quote != std::string::npos) {
            Add("fwpath-blanks-quotes", Severity::Warning, reading.valueAt,
                "the FWPATH value " + Quoted(value) +
                    " has blanks at an end or quotes: they stay part of the directory name");
        }
        std::vector<std::string> names;
        int listError = 0;
        const auto passOver = [](const char*, PassedOver) {};  // the runner's log line is no finding
        switch (ListStagingDirectory(value, false, &names, passOver, &listError)) {
        case StagingListing::TooMany:
            Add("fwpath-too-many-files", Severity::Error, reading.valueAt,
                "the directory " + Quoted(value) + " holds more than " + std::to_string(kMaxStagedFiles) +
                    " files: the run ends with " + ErrArgFileText());
            break;
        case StagingListing::CannotList:
            Add("fwpath-not-here", Severity::Note, reading.valueAt,
                "the directory " + Quoted(value) +
                    " cannot be listed here; the run fails unless it exists where the job runs");
            break;
        case StagingListing::Listed:
            if (names.size() == kMaxStagedFiles && RunLogWouldBeListed(value)) {
                Add("fwpath-too-many-files", Severity::Error, reading.valueAt,
                    "the directory " + Quoted(value) + " holds " + std::to_string(kMaxStagedFiles) +
                        " files, and the run's own log " + Quoted(kLogFileName) +
                        ", which a run started with the argument file's directory as its directory word creates "
                        "there before it lists, is one more: the run ends with " +
                        ErrArgFileText());
            }
            break;
        case StagingListing::OutOfMemory: break;
        }
    }

    // True when the usual run ("DIR DIR\gf.arg") would create its log in
    // `directory`, the FWPATH directory, before it lists it: it is the argument
    // file's own directory, and no log stands there yet.
    bool RunLogWouldBeListed(const std::string& directory) const {
        const std::optional<std::string> fileDirectory = DirectoryPart(file_.c_str());
        const std::string own = fileDirectory ? *fileDirectory : platform::CurrentDirectory();
        return platform::IsSameFile(own.c_str(), directory.c_str()) &&
               !platform::PathExists(JoinPath(directory, kLogFileName).c_str());
    }

    void CheckSection(const CommandSection& section) {
        const SectionReading reading =
            ReadSectionLines(text_, section.start, section.end, [&](const SectionLine& line) {
                ReleaseFindings(line.start);
                if (line.pending) {
                    CheckRecord(line);
                } else if (text_.data[line.start] == kStatusStarted) {
                    Add("record-started", Severity::Note, line.start,
                        "started in an earlier run: it does not run again");
                    AddPlan(line.start, PlanAction::Started, RecordText(text_.data + line.start, line.length), false);
                }
                return true;
            });
        SettleOutOfRangeItems(kNotFound, "no step is evaluated behind it while its list is in force");
        WarnFlagsWithoutStep(section.end);
        if (reading.end == SectionEnd::RecordWithoutLineEnd) {
            Add("record-without-line-end", Severity::Error, reading.lineAt,
                "the record has no line end: the run stops here with 'corrupted arg file' and " + ErrArgFileText());
        }
    }

    // The section ends at `end` with no evaluated step behind these flag
    // lines: the rules they define are applied to no code. Said at the end,
    // where it is settled, so that nothing behind a flag line waits for it.
    void WarnFlagsWithoutStep(std::size_t end) {
        for (const FlagWithoutStep& flag : flagsWithoutStep_) {
            Add("rules-without-step", Severity::Warning, end,
                "the flag line on line " + std::to_string(flag.line) +
                    " has no step whose code is evaluated behind it in the section (only flag lines, started "
                    "records or none follow): its rules (" +
                    flag.rules +
                    ") never apply, and the run ends as if it were not there. Put it in front of the steps it is "
                    "meant for");
        }
        flagsWithoutStep_.clear();
    }

    // An omit item above 4294967295 ends the run only when an evaluation reads
    // it, so it is an error only once a step is evaluated while its list is in
    // force. `harmless` says why it is not, where it is not.
    void SettleOutOfRangeItems(std::size_t evaluatedAt, const std::string& harmless) {
        for (const OutOfRangeItem& item : outOfRangeItems_) {
            const std::string head = "the omit item " + Quoted(item.shown) + " is above 4294967295";
            if (evaluatedAt != kNotFound) {
                Add("omit-item-out-of-range", Severity::Error, item.at,
                    head + ": the run ends with exit code 1 when the step on line " +
                        std::to_string(lines_.LineOf(evaluatedAt)) +
                        " is evaluated, unless its code matches an item before this one");
            } else {
                Add("omit-item-out-of-range", Severity::Warning, item.at, head + ", harmless here: " + harmless);
            }
        }
        outOfRangeItems_.clear();
    }

    void AddPlan(std::size_t position, PlanAction action, const std::string& command, bool evaluated) {
        PlanEntry entry;
        if (evaluated) {
            SettleOutOfRangeItems(position, "");
            flagsWithoutStep_.clear();
            // A skipped command's code is 0, and so is an echo's; what any
            // other command returns is not known here.
            const bool zero = action != PlanAction::Run || ReturnsZero(command, system_);
            FollowRestarts(position, zero ? std::optional<std::int32_t>(0) : std::nullopt, &entry);
        }
        if (!sink_.plan) return;
        entry.line = lines_.LineOf(position);
        entry.action = action;
        entry.command = command;
        if (evaluated) entry.rules = DescribeRules(rules_, omitCodesText_);
        sink_.plan(entry);
    }

    // The slots in force now that the run after the last restart-capable
    // record would not have: only the flag lines behind that record fill its
    // table, and those fill this one alike.
    std::vector<int> SlotsLostByRestart() const {
        std::vector<int> lost;
        for (int slot = 0; slot < kRuleSlotCount; ++slot) {
            if (rules_.slots[slot] && !afterRestart_->rules.slots[slot]) lost.push_back(slot);
        }
        return lost;
    }

    // The slots of `slots` whose rule fires for `code`: the only ones that
    // can change what the job does with a step that returns it.
    std::vector<int> SlotsFiringFor(const std::vector<int>& slots, std::int32_t code) const {
        std::vector<int> firing;
        for (const int slot : slots) {
            const RuleSlot& rule = kRuleSlots[slot];
            const bool fires =
                rule.fires == SlotFires::InOmitList
                    ? OmitListHolds(code)
                    : rule.fires == SlotFires::Always || ComparisonFires(rule.fires, *rules_.slots[slot], code);
            if (fires) firing.push_back(slot);
        }
        return firing;
    }

    bool OmitListHolds(std::int32_t code) const {
        for (const std::string& item : StoredOmitListItems(omitCodesText_, *rules_.slots[kOmitListSlot])) {
            const OmitItem read = ReadOmitItem(item, 10);
            if (!read.outOfRange && read.value == code) return true;
        }
        return false;
    }

    // A flag line is a record: the run that follows a restart does not apply
    // it again and starts with no rules. For the evaluated step at `position`
    // behind a record that can restart, the rules of that run go into the
    // plan where they differ, and the first such step for which a lost rule
    // can change what the job does (any lost rule where its code is not known;
    // for a known code only one that fires for it) is warned about. A step
    // that can restart starts the next such run.
    void FollowRestarts(std::size_t position, std::optional<std::int32_t> code, PlanEntry* entry) {
        if (afterRestart_) {
            const std::vector<int> lost = SlotsLostByRestart();
            if (!lost.empty() && sink_.plan) {
                entry->restartLine = afterRestart_->restartLine;
                entry->rulesAfterRestart = DescribeRules(afterRestart_->rules, afterRestart_->omitCodesText);
            }
            const std::vector<int> changing = code ? SlotsFiringFor(lost, *code) : lost;
            if (!changing.empty() && !afterRestart_->warned) {
                WarnRulesLost(position, changing);
                afterRestart_->warned = true;
            }
        }
        if (CanRestart(rules_, code)) {
            afterRestart_ = RunAfterRestart();
            afterRestart_->restartLine = lines_.LineOf(position);
        }
    }

    void WarnRulesLost(std::size_t position, const std::vector<int>& lost) {
        RuleTable lostRules;
        std::vector<std::size_t> flagLines;
        for (const int slot : lost) {
            lostRules.slots[slot] = rules_.slots[slot];
            flagLines.push_back(ruleLines_[slot]);
        }
        std::sort(flagLines.begin(), flagLines.end());
        flagLines.erase(std::unique(flagLines.begin(), flagLines.end()), flagLines.end());
        RuleTable restartRules;
        for (const int slot : lost) {
            const RuleSlot& rule = kRuleSlots[slot];
            if (rule.action == SlotAction::Restart || rule.flag == &RunState::delayedReboot) {
                restartRules.slots[slot] = rules_.slots[slot];
            }
        }
        std::string restartWords = "no restart rule among them";
        if (restartRules.slots == lostRules.slots) {
            restartWords = "all of them restart rules";
        } else if (restartRules.slots != RuleTable().slots) {
            restartWords = "the restart rules among them: " + DescribeRules(restartRules, omitCodesText_);
        }
        const std::string restart = std::to_string(afterRestart_->restartLine);
        const std::string flagLinesWord = flagLines.size() == 1 ? "flag line" : "flag lines";
        Add("rules-lost-after-restart", Severity::Warning, position,
            "if the machine restarts at line " + restart +
                ", this record runs in the next run without the rules of the " + flagLinesWord + " on " +
                LinesText(flagLines) + " (" + DescribeRules(lostRules, omitCodesText_) + "; " + restartWords +
                "): a flag line is a record and does not run again. Repeat the " + flagLinesWord + " behind line " +
                restart);
    }

    // Bytes that form UTF-8 where the runner reads them in the ANSI code page,
    // as one character each: a name holding them names another file.
    void CheckUtf8Text(const std::string& text, std::size_t at, const std::string& what) {
        if (system_.textIsUtf8) return;
        const Utf8Sequence sequence = FirstUtf8Sequence(text);
        if (sequence.length == 0) return;
        std::string bytes;
        char hex[8];
        for (std::size_t i = 0; i < sequence.length; ++i) {
            std::snprintf(hex, sizeof hex, "%s%02X", i > 0 ? " " : "",
                          static_cast<unsigned>(static_cast<unsigned char>(text[sequence.at + i])));
            bytes += hex;
        }
        char character[16];
        std::snprintf(character, sizeof character, "U+%04X", static_cast<unsigned>(sequence.character));
        Add("utf8-text", Severity::Warning, at + sequence.at,
            what + " holds the bytes " + bytes + ", the UTF-8 form of " + character +
                ": the runner reads text in the ANSI code page, one character per byte, so a name with them is not "
                "found. Save the file as ANSI");
    }

    // What the interpreter makes of a command that runs.
    void CheckCommandLine(const PreparedCommand& prepared, std::size_t commandAt) {
        const std::string& command = prepared.command;
        // The external variable of the autonomic style is given only when the
        // job starts: the command is at least as long as without it.
        const bool unknownValue = run_.autonomic && prepared.placeholderAt != std::string::npos;
        const std::size_t length = command.size() - (unknownValue ? std::strlen(kPlaceholder) : 0);
        if (length > system_.lineLimit) {
            Add("command-too-long", Severity::Error, commandAt,
                "the command is " + std::to_string(length) + " characters long" +
                    (unknownValue ? " without the external variable" : "") + ": the interpreter takes at most " +
                    std::to_string(system_.lineLimit) + ", so nothing of it runs");
        }
        if (system_.interpreter == platform::Interpreter::Cmd) CheckCmdText(prepared, commandAt);
    }

    // What cmd makes of a command that runs: the quotes it removes and a
    // `start` that does not wait, in the line and in the text of each
    // `cmd /c` in it, which the cmd that starts reads by the same rules.
    void CheckCmdText(const PreparedCommand& prepared, std::size_t commandAt) {
        std::string text = prepared.command;
        std::size_t textAt = 0;  // where `text` begins in the command
        for (bool inner = false;; inner = true) {
            const std::string runs = platform::CmdRunsText(text, inner ? ExpandedMayNameProgram : MayNameProgram);
            if (runs != text && !WrappedOnceMore(text, runs)) {
                const std::string head = inner ? "the cmd that 'cmd /c' starts removes the first and the last double "
                                                 "quote of its text ("
                                               : "cmd /c removes the first and the last double quote of this line (";
                Add("quotes-stripped", Severity::Warning, FilePosition(prepared, commandAt, textAt + text.find('"')),
                    head + WhyQuotesGo(text) + ") and runs " + Quoted(runs) + ": put one more pair of double quotes " +
                        (inner ? "around that text" : "around the whole line") +
                        ", or begin it with 'call ' (under Wine 8 'call' turns every code but 0 into 1)");
                return;
            }
            const std::string called = platform::CmdCalledText(runs);
            const std::size_t calledAt = textAt + PositionInText(text, runs, runs.size() - called.size());
            if (platform::CmdStartsWithoutWaiting(called)) {
                Add("start-without-wait", Severity::Warning,
                    FilePosition(prepared, commandAt, calledAt + called.find_first_not_of(" \t")),
                    "'start' without '/wait' returns its own 0 at once, while the program it starts runs on: the job "
                    "goes on beside it, and the program's code never meets the rules. Write 'start \"\" /wait "
                    "PROGRAM', or run the program without 'start'");
            }
            const std::size_t started = platform::CmdStartedTextAt(called);
            if (started == std::string::npos) return;
            text = called.substr(started);
            textAt = calledAt + started;
        }
    }

    // Where the character at `offset` of the flag text stands in the file.
    struct FlagPositions {
        const Inspector* inspector;
        const PreparedCommand* prepared;
        std::size_t commandAt;
        std::size_t operator()(std::size_t offset) const {
            return inspector->FilePosition(*prepared, commandAt, prepared->flagTextAt + offset);
        }
    };

    // Where the character at `offset` of the prepared command stands in the
    // file: the substituted external variable shifts what follows it.
    std::size_t FilePosition(const PreparedCommand& prepared, std::size_t commandAt, std::size_t offset) const {
        if (prepared.placeholderAt == std::string::npos || offset < prepared.placeholderAt) return commandAt + offset;
        const std::size_t inserted = run_.hasExternalVariable ? run_.externalVariable.size() : 0;
        if (offset < prepared.placeholderAt + inserted) return commandAt + prepared.placeholderAt;
        return commandAt + offset - inserted + std::strlen(kPlaceholder);
    }

    void CheckRecordHead(const SectionLine& line) {
        const char* record = text_.data + line.start;
        if (line.length < kRecordTextPosition) {
            Add("record-short", Severity::Warning, line.start,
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
            Add("record-head", Severity::Warning, line.start,
                "the record does not begin with '0 CCC ': the runner still takes its text from the 7th character on: " +
                    Quoted(RecordText(record, line.length)));
        }
    }

    void CheckPrefixWord(const std::string& recordText, const PreparedCommand& prepared, std::size_t textAt) {
        if (!prepared.forcePrefixed && !prepared.updatePrefixed) return;
        const char* prefix = prepared.forcePrefixed ? kForcePrefix : kUpdatePrefix;
        const std::size_t word = std::strlen(prefix);
        if (recordText.size() <= word || IsBlank(recordText[word])) return;
        Add("prefix-in-word", Severity::Warning, textAt,
            Quoted(WordAround(recordText, 0)) + " begins with the prefix " + Quoted(prefix) +
                ": the runner removes it and the character behind it and takes " + Quoted(prepared.command) +
                (prepared.forcePrefixed ? ", skipped in update mode" : ", skipped in force mode"));
    }

    void CheckPlaceholders(const std::string& recordText, const PreparedCommand& prepared, std::size_t commandAt) {
        if (prepared.placeholderAt == std::string::npos) return;
        if (!run_.autonomic) {
            Add("placeholder-plain", Severity::Warning, commandAt + prepared.placeholderAt,
                Quoted(kPlaceholder) +
                    " is replaced by nothing in the plain style: only the autonomic style has an external variable");
        }
        const std::string command = recordText.substr(prepared.commandAt);
        const std::size_t second = command.find(kPlaceholder, prepared.placeholderAt + std::strlen(kPlaceholder));
        if (second != std::string::npos) {
            Add("placeholder-repeated", Severity::Warning, commandAt + second,
                "only the first " + Quoted(kPlaceholder) + " of a record is replaced: this one stays as it is");
        }
    }

    void CheckRecord(const SectionLine& line) {
        CheckRecordHead(line);
        const std::string recordText = RecordText(text_.data + line.start, line.length);
        const PreparedCommand prepared = PrepareCommand(run_, recordText);
        const std::size_t textAt = line.start + kRecordTextPosition;
        const std::size_t commandAt = textAt + prepared.commandAt;
        CheckPrefixWord(recordText, prepared, textAt);
        CheckPlaceholders(recordText, prepared, commandAt);
        CheckUtf8Text(recordText, textAt, "the record");

        if (prepared.flagCommand) {
            const std::size_t findingsBefore = findings_.size();
            const std::size_t word = std::strlen(kFlagWord);
            if (prepared.command.size() > word && !IsBlank(prepared.command[word])) {
                Add("flag-in-word", Severity::Warning, commandAt,
                    Quoted(WordAround(prepared.command, 0)) + " begins with " + Quoted(kFlagWord) +
                        ": the runner applies it as a flag command with the text " + Quoted(prepared.flagText) +
                        " and runs nothing");
            }
            if (prepared.skippedByMode) {
                SkippedByMode(line.start, prepared.command, false);
                return;
            }
            CheckFlagText(prepared, commandAt, findingsBefore);
            AddPlan(line.start, PlanAction::Flag, prepared.flagText, false);
            return;
        }
        if (prepared.skippedUnderMiniNT) {
            Add("skipped-in-preinstallation", Severity::Warning, commandAt,
                "a preinstallation environment skips this command (code 0): only net commands of the service tool run "
                "there");
            AddPlan(line.start, PlanAction::SkipPreinstall, prepared.command, true);
            return;
        }
        if (prepared.skippedByMode) {
            SkippedByMode(line.start, prepared.command, true);
            return;
        }
        CheckCommandLine(prepared, commandAt);
        AddPlan(line.start, PlanAction::Run, prepared.command, true);
    }

    void SkippedByMode(std::size_t position, const std::string& command, bool evaluated) {
        Add("record-skipped-by-mode", Severity::Note, position,
            std::string("its prefix belongs to the other mode: in ") + (run_.updateMode ? "update" : "force") +
                " mode it is marked and skipped");
        AddPlan(position, PlanAction::SkipByMode, command, evaluated);
    }

    void CheckAgentText(const std::string& flagText, AgentCommand agent, const FlagPositions& flagAt) {
        const std::size_t word = std::strlen(AgentCommandWord(agent));
        if (flagText.size() > word && !IsBlank(flagText[word])) {
            Add("agent-in-word", Severity::Warning, flagAt(0),
                Quoted(WordAround(flagText, 0)) + " begins with the agent command " + Quoted(AgentCommandWord(agent)) +
                    ": the runner carries out that command");
        }
        const KeywordsFound found = ReadKeywords(flagText);
        for (int slot = 0; slot < kRuleSlotCount; ++slot) {
            if (!found.slots[slot]) continue;
            Add("keyword-after-agent", Severity::Warning, flagAt(found.slots[slot]->position),
                Quoted(KeywordName(kRuleSlots[slot].keyword)) +
                    " is ignored: a flag text that begins with an agent command defines no rule");
        }
    }

    void CheckOmitList(const std::string& flagText, const KeywordFound& keyword, const std::string& list,
                       const FlagPositions& flagAt) {
        for (const std::string& item : OmitListItems(list, static_cast<std::size_t>(keyword.value))) {
            const OmitItem read = ReadOmitItem(item, 10);
            const std::string shown = TrimText(item);
            const std::size_t found = flagText.find(shown, keyword.position);
            const std::size_t at = flagAt(found == std::string::npos ? keyword.position : found);
            if (read.outOfRange) {
                outOfRangeItems_.push_back({at, shown});
            } else if (!read.number) {
                Add("omit-item-not-number", Severity::Warning, at,
                    "the omit item " + Quoted(shown) + " is no number: it reads as -1 and matches only code -1");
            }
        }
    }

    void CheckKeyword(const std::string& flagText, int slot, const KeywordFound& keyword, const KeywordsFound& found,
                      const FlagPositions& flagAt) {
        const RuleSlot& rule = kRuleSlots[slot];
        const std::string name = KeywordName(rule.keyword);
        const std::size_t length = std::strlen(rule.keyword);
        const std::size_t at = flagAt(keyword.position);
        const bool bare = rule.keyword[length - 1] != ' ';
        if ((keyword.position > 0 && IsWordCharacter(flagText[keyword.position - 1])) ||
            (bare && keyword.position + length < flagText.size() &&
             IsWordCharacter(flagText[keyword.position + length]))) {
            Add("keyword-in-word", Severity::Warning, at,
                Quoted(name) + " inside the word " + Quoted(WordAround(flagText, keyword.position)) +
                    " counts as the keyword and defines its rule");
        }
        const std::size_t again = flagText.find(rule.keyword, keyword.position + 1);
        if (again != std::string::npos) {
            Add("keyword-repeated", Severity::Warning, flagAt(again),
                Quoted(name) + " stands twice in this flag text: only the first counts");
        }
        if (rule.value == SlotValue::Number) {
            const std::size_t numberAt = flagAt(keyword.numberFrom);
            if (keyword.number.left == flagText.size() - keyword.numberFrom) {
                Add("number-without-digits", Severity::Warning, numberAt,
                    Quoted(name) + " has no number behind it: it reads as 0");
            } else if (keyword.number.outOfRange) {
                Add("number-wraps", Severity::Warning, numberAt,
                    "the number behind " + Quoted(name) + " does not fit in 32 bits: it reads as " +
                        std::to_string(keyword.value));
            }
        }
        if (rule.value == SlotValue::OmitList && found.omitList)
            CheckOmitList(flagText, keyword, *found.omitList, flagAt);
    }

    // Keywords that the runner does not see: one without its blank at the
    // text's end, and the unconditional ones written in lower case.
    void CheckUnseenKeywords(const std::string& flagText, const KeywordsFound& found, const FlagPositions& flagAt) {
        for (int slot = 0; slot < kRuleSlotCount; ++slot) {
            const RuleSlot& rule = kRuleSlots[slot];
            const std::string name = KeywordName(rule.keyword);
            if (found.slots[slot]) continue;
            if (name.size() != std::strlen(rule.keyword) && flagText.size() >= name.size() &&
                flagText.compare(flagText.size() - name.size(), name.size(), name) == 0) {
                Add("keyword-at-end", Severity::Warning, flagAt(flagText.size() - name.size()),
                    Quoted(name) + " is the last word of the flag text and defines no rule");
            }
            if (name.size() != std::strlen(rule.keyword)) continue;
            std::string lower = name;
            for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            for (std::size_t at = flagText.find(lower); at != std::string::npos; at = flagText.find(lower, at + 1)) {
                const std::size_t behind = at + lower.size();
                if ((at > 0 && IsWordCharacter(flagText[at - 1])) ||
                    (behind < flagText.size() && IsWordCharacter(flagText[behind]))) {
                    continue;
                }
                Add("keyword-lower-case", Severity::Warning, flagAt(at),
                    Quoted(lower) + " defines nothing: the keyword is " + Quoted(name));
            }
        }
    }

    // `findingsBefore`: the findings before the record's flag word was looked at.
    void CheckFlagText(const PreparedCommand& prepared, std::size_t commandAt, std::size_t findingsBefore) {
        const std::string& flagText = prepared.flagText;
        const FlagPositions flagAt{this, &prepared, commandAt};
        const AgentCommand agent = ReadAgentCommand(flagText);
        if (agent != AgentCommand::None) {
            CheckAgentText(flagText, agent, flagAt);
            return;
        }
        KeywordsFound found = ReadKeywords(flagText);
        if (found.omitList) {
            SettleOutOfRangeItems(kNotFound, "the omit_ret_codes on line " + std::to_string(lines_.LineOf(commandAt)) +
                                                 " replaces its list before any step is evaluated");
        }
        bool anyKeyword = false;
        for (int slot = 0; slot < kRuleSlotCount; ++slot) {
            if (!found.slots[slot]) continue;
            anyKeyword = true;
            CheckKeyword(flagText, slot, *found.slots[slot], found, flagAt);
        }
        CheckUnseenKeywords(flagText, found, flagAt);
        if (!anyKeyword && findings_.size() == findingsBefore) {
            Add("flag-without-effect", Severity::Warning, flagAt(0),
                "the flag text " + Quoted(flagText) + " holds no agent command and no rule keyword: it does nothing");
        }
        if (anyKeyword) {
            RuleTable own;
            std::optional<std::string> ownOmitCodesText;
            KeywordsFound copy = found;
            ApplyKeywords(own, ownOmitCodesText, copy);
            flagsWithoutStep_.push_back({lines_.LineOf(commandAt), DescribeRules(own, ownOmitCodesText)});
        }
        const std::size_t line = lines_.LineOf(commandAt);
        for (int slot = 0; slot < kRuleSlotCount; ++slot) {
            if (found.slots[slot]) ruleLines_[slot] = line;
        }
        if (afterRestart_) {
            KeywordsFound same = found;
            ApplyKeywords(afterRestart_->rules, afterRestart_->omitCodesText, same);
        }
        ApplyKeywords(rules_, omitCodesText_, found);
    }

    const std::string& bytes_;
    TextView text_;
    LineIndex lines_;
    RunState run_;
    const platform::InterpreterRules system_;
    const std::string file_;  ///< the argument file as the checker was given it
    // The rule table as flag commands leave it, simulated by the runner's reading.
    RuleTable rules_;
    std::optional<std::string> omitCodesText_;
    // Per slot, the line of the flag record that filled it last.
    std::array<std::size_t, kRuleSlotCount> ruleLines_{};
    // The rule table of the run that follows a restart at the last record
    // that can restart the machine; none before such a record.
    struct RunAfterRestart {
        std::size_t restartLine = 0;
        RuleTable rules;
        std::optional<std::string> omitCodesText;
        bool warned = false;  ///< a step behind it was warned about the rules it loses
    };
    std::optional<RunAfterRestart> afterRestart_;
    // The out-of-range items of the omit list in force, not yet settled.
    struct OutOfRangeItem {
        std::size_t at;
        std::string shown;
    };
    std::vector<OutOfRangeItem> outOfRangeItems_;
    // The flag lines that define rules with no evaluated step behind them yet,
    // and their rules in words.
    struct FlagWithoutStep {
        std::size_t line;
        std::string rules;
    };
    std::vector<FlagWithoutStep> flagsWithoutStep_;
    std::vector<std::pair<std::size_t, Finding>> findings_;  ///< not handed over yet
    const InspectionSink& sink_;
};

}  // namespace

const char* PlanActionWord(PlanAction action) {
    switch (action) {
    case PlanAction::Run: return "run";
    case PlanAction::SkipByMode: return "skip-mode";
    case PlanAction::SkipPreinstall: return "skip-preinstall";
    case PlanAction::Started: return "started";
    case PlanAction::Flag: return "flag";
    }
    return "run";
}

void InspectArgumentFile(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink) {
    Inspector(bytes, options, sink).Inspect();
}

CheckReport InspectArgumentFile(const std::string& bytes, const CheckOptions& options) {
    CheckReport report;
    const InspectionSink sink{[&report](const Finding& finding) { report.findings.push_back(finding); },
                              [&report](const PlanEntry& entry) { report.plan.push_back(entry); }};
    InspectArgumentFile(bytes, options, sink);
    return report;
}

std::string CheckedFor(const CheckOptions& options) {
    return std::string(options.autonomic ? "autonomic style" : "plain style") +
           (options.update ? ", update mode" : ", force mode") +
           (options.preinstall ? ", preinstallation environment" : ", normal environment");
}

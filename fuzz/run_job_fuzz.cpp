// A whole job over an argument file held in memory by the recording platform
// stand-in, which runs no command and restarts nothing.
//
// Input: a byte of options (bit 0 autonomic, bit 1 -update, bit 2 -n, bit 3
// preinstallation environment, bit 4 an external variable, bits 5-6 which
// one), a byte whose low four bits count the command results that follow, the
// results (two bytes each, little-endian; runs past them give 0), then the
// argument file.
//
// Afterwards the file must have its size, and only the status and code field
// of records that ran may differ. The records that ran are the first pending
// records of the section, in order, found here from the documented format;
// each holds the code its step gave; the commands run are theirs; and the walk
// stops early only behind a step whose rules can give a verdict.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "job/run_sequence.h"
#include "platform/command_interpreter.h"
#include "run/codes.h"
#include "run/run_state.h"

namespace {

const char kPlaceholder[] = "!{EXTVAR}";
const char kOmitKeyword[] = "omit_ret_codes ";
const char* const kExternalVariables[] = {"", "a.txt", "7", "flag Reboot"};
const char kWorkingDirectory[] = "/fake";

struct Options {
    bool autonomic, update, noReboot, miniNT, hasExternal;
    std::string external;
};

bool StartsWithAnyCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// True when the job's [Runtime] section gives the basic parameters.
bool HasBasicParameters(const std::string& text, const Options& options) {
    const std::size_t section = text.find("[Runtime]");
    if (section == std::string::npos) return false;
    std::size_t lineFeed = text.find('\n', section);
    while (lineFeed != std::string::npos && lineFeed + 1 < text.size() && text[lineFeed + 1] == '#') {
        lineFeed = text.find('\n', lineFeed + 1);
    }
    if (lineFeed == std::string::npos) return false;
    const std::size_t key = text.find("FWPATH=", lineFeed + 1);
    if (key == std::string::npos) return false;
    if (options.autonomic) return true;  // the working directory is the value
    std::size_t end = text.find('\n', key);
    if (end == std::string::npos) end = text.size();
    if (end > key && text[end - 1] == '\r') --end;
    return end > key + 7;
}

struct Record {
    std::size_t start;
    std::size_t length;  // without CR LF (or a bare LF)
};

// The pending records of the section in file order; `corrupted` when the
// walk would reach a pending record without a line end.
std::vector<Record> PendingRecords(const std::string& text, std::size_t sectionStart, std::size_t sectionEnd,
                                   bool* corrupted) {
    std::vector<Record> records;
    *corrupted = false;
    std::size_t lineFeed = text.find('\n', sectionStart);
    while (lineFeed != std::string::npos) {
        const std::size_t start = lineFeed + 1;
        if (start >= sectionEnd) break;
        lineFeed = text.find('\n', start);
        if (start >= text.size() || text[start] != '0') continue;
        if (lineFeed == std::string::npos) {
            *corrupted = true;
            break;
        }
        if (lineFeed > sectionEnd) break;
        records.push_back({start, lineFeed - start - (text[lineFeed - 1] == '\r' ? 1 : 0)});
    }
    return records;
}

// What one record's step does, from its text.
struct Step {
    bool flag = false;  // a flag command: never evaluated, never ends the walk
    bool runs = false;  // goes to the command interpreter
    std::string command;
    std::int32_t code = 0;  // the code the step journals
};

Step ExpectedStep(const std::string& recordText, const Options& options, std::vector<int>& results) {
    Step step;
    bool forcePrefixed = false;
    bool updatePrefixed = false;
    std::string command = recordText;
    if (StartsWith(recordText, "force")) {
        forcePrefixed = true;
        command = recordText.size() > 6 ? recordText.substr(6) : "";
    } else if (StartsWith(recordText, "update")) {
        updatePrefixed = true;
        command = recordText.size() > 7 ? recordText.substr(7) : "";
    }
    const std::size_t placeholder = command.find(kPlaceholder);
    if (placeholder != std::string::npos) {
        command.replace(placeholder, std::strlen(kPlaceholder), options.hasExternal ? options.external : "");
    }
    step.command = command;
    const bool modeSkip = (options.update && forcePrefixed) || (!options.update && updatePrefixed);
    if (StartsWith(command, "flag")) {
        step.flag = true;
        const std::string flagText = command.size() > 5 ? command.substr(5) : "";
        // The stand-in's service obeys; no file to copy exists there.
        if (!modeSkip && StartsWith(flagText, "CopyAgent")) step.code = options.autonomic ? 55 : 2;
        return step;
    }
    const bool netSkip = StartsWithAnyCase(command, "net ") && command.find("Quelmar") == std::string::npos &&
                         command.find("quelmar") == std::string::npos;
    if (modeSkip || (options.miniNT && (netSkip || StartsWithAnyCase(command, "vorqlet")))) return step;
    step.runs = true;
    int result = 0;
    if (!results.empty()) {
        result = results.front();
        results.erase(results.begin());
    }
    // An answer of 1 or the shell's own 127 is looked up: only the shell's
    // built-ins exist in the stand-in (read as the shell runs the line, behind
    // its blanks), and its registry holds no suite directory.
    const bool mayMeanNotFound = result == 1 || result == platform::kShellNotFoundAnswer;
    const std::string runs = platform::ShellRunsText(command);
    const std::string text = runs.substr(std::min(runs.find_first_not_of(" \t"), runs.size()));
    step.code = mayMeanNotFound && !platform::IsShellBuiltin(text) ? 666 : result;
    return step;
}

// True when some omit list of the job could hold an item out of range, which
// ends the run at once. Looked for in the text with every placeholder
// replaced, which holds every digit run of the commands in full.
bool MayEndOnOmitRange(const std::string& text, const Options& options) {
    std::string replaced;
    std::size_t from = 0;
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, from)) {
        replaced += text.substr(from, at - from) + (options.hasExternal ? options.external : "");
        from = at + std::strlen(kPlaceholder);
    }
    replaced += text.substr(from);
    for (const std::string& line : SplitAt(replaced, '\n')) {
        const std::size_t keyword = line.find(kOmitKeyword);
        if (keyword == std::string::npos) continue;
        std::size_t at = keyword;
        while (at < line.size()) {
            if (line[at] < '0' || line[at] > '9') {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
            if (ReadReferenceNumber(line.substr(at, end - at), 10).overflows) return true;
            at = end;
        }
    }
    return false;
}

// A run result that is a step's non-zero verdict.
bool IsVerdict(std::uint32_t result, bool autonomic) {
    return autonomic ? (result == 2 || result == 8 || result == 16)
                     : (result == 2 || result == 5 || result == 6 || result == 16);
}

// An exit code of a run whose result was 0: the autonomic style reports the
// outcome flags instead.
bool EndedWithoutVerdict(std::uint32_t exitCode, bool autonomic) {
    if (!autonomic) return (exitCode & ~DelayedRebootBit) == 0;
    for (std::uint32_t outcome : {0u, 1u, 17u, 21u, 22u, 23u, 24u, 59u, 60u, 63u}) {
        if (exitCode == outcome) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fake().Reset();
    FuzzInput input(data, size);
    const std::uint8_t bits = input.Byte();
    Options options{(bits & 1) != 0, (bits & 2) != 0,  (bits & 4) != 0,
                    (bits & 8) != 0, (bits & 16) != 0, kExternalVariables[(bits >> 5) & 3]};
    std::vector<int> results(input.Byte() & 15);
    for (int& result : results) result = input.Int16();
    const std::string file = input.Rest();
    const std::string text = file.substr(0, file.find('\0'));  // the text ends at a zero byte

    Fake().argumentFile = std::vector<char>(file.begin(), file.end());
    Fake().runResults = results;
    RunState run;
    run.autonomic = options.autonomic;
    run.updateMode = options.update;
    run.forceMode = !options.update;
    run.noReboot = options.noReboot;
    run.inMiniNT = options.miniNT;
    run.hasExternalVariable = options.hasExternal;
    run.externalVariable = options.external;
    run.startDirectory = kWorkingDirectory;
    run.workingDirectory = kWorkingDirectory;
    run.argumentFileName = options.autonomic ? "gf.arg" : "/fake/job/gf.arg";
    run.logFile = kFakeLog;  // every log line is written, and kept until the next input
    const std::uint32_t exitCode = RunJob(run);
    FUZZ_CHECK(run.logFile == platform::kNoLogFile);  // closed by the run
    // An omit item out of range ends the run at once, with exit code 1.
    FUZZ_CHECK(!run.endedAtOnce || (MayEndOnOmitRange(text, options) && exitCode == ExitEndedAtOnce));

    const std::string after(Fake().argumentFile->begin(), Fake().argumentFile->end());
    FUZZ_CHECK(after.size() == file.size());

    // The section and its pending records, as the documented format finds them.
    const std::size_t sectionStart = text.find(options.update ? "[UpdCommands]" : "[Commands]");
    const std::size_t sectionEnd = text.find(options.update ? "[Commands]" : "[Manager]");
    const bool walks = !file.empty() && HasBasicParameters(text, options) && sectionStart != std::string::npos &&
                       sectionEnd != std::string::npos;
    bool corrupted = false;
    const std::vector<Record> pending =
        walks ? PendingRecords(text, sectionStart, sectionEnd, &corrupted) : std::vector<Record>();
    const std::uint32_t runResult = options.autonomic ? exitCode : exitCode & ~DelayedRebootBit;

    std::string expected = file;
    std::vector<std::string> commandsRun;
    std::size_t ran = 0;
    bool lastWasFlag = false;
    for (const Record& record : pending) {
        if (after[record.start] != '1') break;
        const std::string recordText =
            record.length > 6 ? file.substr(record.start + 6, record.length - 6) : std::string();
        const Step step = ExpectedStep(recordText, options, results);
        expected[record.start] = '1';
        const std::string field = ReferenceCodeField(step.code);
        for (std::size_t i = 0; i < 3 && 2 + i < record.length; ++i) expected[record.start + 2 + i] = field[i];
        if (step.runs) commandsRun.push_back("run " + step.command);
        lastWasFlag = step.flag;
        ++ran;
    }
    // The step whose rules ended the run at once is marked started, its code not written.
    if (run.endedAtOnce) {
        FUZZ_CHECK(ran >= 1 && !lastWasFlag);
        const Record& last = pending[ran - 1];
        for (std::size_t i = 0; i < 3 && 2 + i < last.length; ++i)
            expected[last.start + 2 + i] = file[last.start + 2 + i];
    }
    FUZZ_CHECK(after == expected);  // also: no record behind the first one left pending ran

    std::vector<std::string> runCalls;
    for (const std::string& call : Fake().calls) {
        if (StartsWith(call, "run ")) runCalls.push_back(call);
    }
    FUZZ_CHECK(runCalls == commandsRun);

    const bool noVerdict = EndedWithoutVerdict(exitCode, options.autonomic);
    if (run.endedAtOnce) {
        // Checked above: nothing of the run's end happens.
    } else if (!walks) {
        FUZZ_CHECK(ran == 0 && exitCode == ErrArgFile);
    } else if (ran < pending.size()) {
        // The walk ended early: behind a step whose rules gave a verdict.
        FUZZ_CHECK(ran >= 1 && !lastWasFlag);
        FUZZ_CHECK(IsVerdict(runResult, options.autonomic));
    } else if (ran == 0) {
        FUZZ_CHECK(corrupted ? runResult == ErrArgFile : noVerdict);
    } else if (lastWasFlag) {
        // A flag step gives no verdict: the walk went on to the section's end.
        FUZZ_CHECK(corrupted ? runResult == ErrArgFile : noVerdict);
    } else {
        FUZZ_CHECK(IsVerdict(runResult, options.autonomic) || (corrupted ? runResult == ErrArgFile : noVerdict));
    }
    return 0;
}

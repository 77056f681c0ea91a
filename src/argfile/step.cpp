/*
 * Turns one record of the argument file into an action and writes the outcome back into the
 * record's own bytes. PrepareCommand works out the command and the skips without acting;
 * ExecuteCommandRecord then sets the started mark, runs a flag command or an interpreter command,
 * or skips it, and fills in the code field. The mark has to be flushed before anything runs, so
 * that the file on disk shows a record as started even if the run ends during its command.
 */
#include "argfile/step.h"

#include <cstring>
#include <new>

#include "argfile/command_record.h"
#include "argfile/lookup.h"
#include "platform/platform.h"
#include "rules/evaluate.h"
#include "rules/flag_command.h"
#include "run/codes.h"
#include "run/journal.h"
#include "run/run_log.h"
#include "run/text.h"

const char kForcePrefix[] = "force";
const char kUpdatePrefix[] = "update";
const char kPlaceholder[] = "!{EXTVAR}";
const char kFlagWord[] = "flag";

namespace {

const char kNetPrefix[] = "net ";
const char kServiceToolName[] = "Quelmar";
const char kServiceToolNameLower[] = "quelmar";
const char kVorqletPrefix[] = "vorqlet";
const char kSuitePrefix[] = "Quorlix";
const char kSuiteKeyFirst[] = "SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix";
const char kSuiteKeySecond[] = "SOFTWARE\\Brandvik Kelmsworth\\Quorlix";
const char kSuitePathValue[] = "Path";

// Text from `position` on; empty when the text is shorter.
std::string TextFrom(const std::string& text, std::size_t position) {
    // `substr` throws for a position past the end: the record text "force" gives position 6 with a
    // size of 5, and this test makes it an empty command.
    return position < text.size() ? text.substr(position) : std::string();
}

// Commands a preinstallation environment cannot carry out: network commands
// other than the service-control tool's, and the vorqlet tool.
bool SkippedUnderMiniNT(const RunState& run, const std::string& command) {
    if (!run.inMiniNT) return false;
    if (StartsWithAnyCase(command, kNetPrefix)) {
        // The name is searched anywhere in the command but only in these two spellings, while the
        // "net " before it is matched in any case.
        return command.find(kServiceToolName) == std::string::npos &&
               command.find(kServiceToolNameLower) == std::string::npos;
    }
    return StartsWithAnyCase(command, kVorqletPrefix);
}

// Runs the command through the interpreter; an answer that may mean "not
// found" (1, or the interpreter's own) is told apart from a command that
// cannot be found, and suite tools get the registry path retry.
std::int32_t RunCommand(RunState& run, const std::string& command) {
    // Carries the started mark, set by ExecuteCommandRecord, to the disk before the command
    // starts.
    FlushJournal(run);
    int startError = 0;
    std::int32_t code = platform::RunCommandLine(command.c_str(), &startError);
    // -1 goes back as the step's code without a lookup; `startError` tells the log why.
    if (code == -1) {
        LogLine(run, "... returned %d, errno %d\n", code, startError);
    } else if (AnswerMayMeanNotFound(code)) {
        // The lookup may leave the code as it is: a 1 from a tool that exists stays 1 and needs no
        // registry retry.
        code = LookupCommand(command, code);
        if (code == CodeCommandNotFound && StartsWithAnyCase(command, kSuitePrefix)) {
            code = DoItAgain(run, kSuiteKeyFirst, kSuitePathValue, command);
            // The second key is tried only if the retry through the first still ends in
            // CodeCommandNotFound.
            if (code == CodeCommandNotFound) code = DoItAgain(run, kSuiteKeySecond, kSuitePathValue, command);
        }
    }
    return code;
}

}  // namespace

PreparedCommand PrepareCommand(const RunState& run, const std::string& recordText) {
    PreparedCommand prepared;
    if (StartsWith(recordText, kForcePrefix)) {
        prepared.forcePrefixed = true;
        // The character behind the word is dropped whatever it is: "forced.exe" becomes ".exe".
        // Only one prefix is taken, so "force update x" leaves "update x".
        prepared.commandAt = std::strlen(kForcePrefix) + 1;
    } else if (StartsWith(recordText, kUpdatePrefix)) {
        prepared.updatePrefixed = true;
        prepared.commandAt = std::strlen(kUpdatePrefix) + 1;
    }
    prepared.command = TextFrom(recordText, prepared.commandAt);
    prepared.placeholderAt = prepared.command.find(kPlaceholder);
    if (prepared.placeholderAt != std::string::npos) {
        // Without an external variable the placeholder is cut out and the blanks around it stay.
        // The inserted text is not searched again.
        prepared.command.replace(prepared.placeholderAt, std::strlen(kPlaceholder),
                                 run.hasExternalVariable ? run.externalVariable : std::string());
    }
    // A record without a prefix is never skipped by mode.
    prepared.skippedByMode = (run.updateMode && prepared.forcePrefixed) || (run.forceMode && prepared.updatePrefixed);
    // Tested after the replacement, so the word can also come from the external variable.
    prepared.flagCommand = StartsWith(prepared.command, kFlagWord);
    if (prepared.flagCommand) {
        prepared.flagTextAt = std::strlen(kFlagWord) + 1;
        prepared.flagText = TextFrom(prepared.command, prepared.flagTextAt);
    } else {
        prepared.skippedUnderMiniNT = SkippedUnderMiniNT(run, prepared.command);
    }
    return prepared;
}

std::string RecordText(const char* record, std::size_t length) {
    // The lengths are unsigned: without the comparison, a short record would make the subtraction
    // wrap to a huge count.
    return length > kRecordTextPosition ? std::string(record + kRecordTextPosition, length - kRecordTextPosition)
                                        : std::string();
}

std::int32_t ExecuteCommandRecord(RunState& run, char* record, std::size_t length) {
    PreparedCommand prepared;
    try {
        prepared = PrepareCommand(run, RecordText(record, length));
    } catch (const std::bad_alloc&) {
        // Nothing has been written to the record yet, so it stays pending.
        return run.autonomic ? AutonomicAbort : VerdictAbort;
    }
    LogLine(run, "exec command <%s>\n", prepared.command.c_str());
    record[kStatusPosition] = kStatusStarted;

    std::int32_t stepCode = 0;
    std::int32_t verdict = VerdictContinue;
    // Flag commands do not meet the rules: the verdict stays VerdictContinue whatever code they
    // give.
    if (prepared.flagCommand) {
        if (!prepared.skippedByMode) {
            FlushJournal(run);
            stepCode = ApplyFlagCommand(run, prepared.flagText);
            EnsureJournalKeepsItsSize(run);
        }
    } else if (prepared.skippedByMode || prepared.skippedUnderMiniNT) {
        // A skipped command still meets the rules, with code 0, so a rule can end or restart the
        // run here.
        verdict = EvaluateRules(run, stepCode);
    } else {
        stepCode = RunCommand(run, prepared.command);
        EnsureJournalKeepsItsSize(run);
        verdict = EvaluateRules(run, stepCode);
    }

    if (prepared.skippedByMode) LogLine(run, " . . . skipped! (Sysret = %d)\n", stepCode);
    else LogLine(run, " . . . returned %d\n", stepCode);
    // Written after the rules are evaluated; until then the record shows the started mark beside
    // its old code field.
    WriteCodeField(record, length, stepCode);
    return verdict;
}

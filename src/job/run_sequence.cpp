#include "job/run_sequence.h"

#include "argfile/section.h"
#include "argfile/walk.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/program_words.h"
#include "run/run_log.h"
#include "run/text.h"
#include "run/text_view.h"
#include "staging/staging_set.h"

namespace {

const char kCurrentDirectory[] = ".";

// The execution directory: the working directory in the autonomic style, the
// argument file's directory as the system opened it in the plain style. A bare
// name was opened in the current directory, which nothing has changed since;
// never a fixed folder, which on Windows any user could have created and filled.
std::string ExecutionDirectory(const RunState& run) {
    if (run.autonomic) return run.workingDirectory;
    if (std::optional<std::string> directory = DirectoryPart(run.argumentFileName.c_str())) return *directory;
    const std::string current = platform::CurrentDirectory();
    return current.empty() ? kCurrentDirectory : current;
}

// Steps from the mapping to the end of the walk. The run's result: the last
// verdict, or ErrArgFile after a failure that has been logged.
std::uint32_t MapAndWalk(RunState& run, platform::ArgumentFile& file) {
    int error = platform::CreateArgumentFileMapping(&file);
    if (error != 0) {
        LogLine(run, "ERROR %d creating file map\n", error);
        return ErrArgFile;
    }
    error = platform::MapArgumentFileView(&file);
    if (error != 0) {
        LogLine(run, "ERROR %d creating file view\n", error);
        return ErrArgFile;
    }
    run.journal = &file;
    const TextView text = TextOfBytes(file.view, file.size);

    const std::uint32_t basicResult = ReadBasicParameters(run, text, run.workingDirectory);
    if (basicResult != 0) {
        LogLine(run, "ERROR %d reading basic parameters\n", static_cast<int>(basicResult));
        return ErrArgFile;
    }
    run.execPath = ExecutionDirectory(run);
    LogLine(run, "basic parameters:\nExecPath : %s\nFwPath : %s\nNumberOfFiles : %d\n", run.execPath->c_str(),
            run.fwPath ? run.fwPath->c_str() : "", static_cast<int>(run.stagedFiles.size()));

    if (run.autonomic) {
        run.rules.Clear();
    } else {
        const std::uint32_t copyResult = CopyFiles(run);
        if (copyResult != 0) {
            LogLine(run, "ERROR %d copy files\n", static_cast<int>(copyResult));
            return ErrArgFile;
        }
        // The commands expect the staged files beside them, and the cleanup
        // deletes the staged names in the current directory: a run that cannot
        // enter the execution directory (on Windows one too long for a
        // current directory, even by its short name) must not go on elsewhere.
        error = platform::ChangeDirectory(run.execPath->c_str());
        if (error != 0) {
            LogLine(run, "ERROR %d changing into the execution directory %s\n", error, run.execPath->c_str());
            return ErrArgFile;
        }
    }

    const CommandSection section = FindCommandSection(text, run.updateMode);
    if (section.start == kNotFound) {
        LogLine(run, "ERROR : command section not found\n");
        return ErrArgFile;
    }
    if (section.end == kNotFound) {
        LogLine(run, "ERROR : End of command section not found\n");
        return ErrArgFile;
    }
    std::uint32_t lastVerdict = 0;
    if (!WalkCommandSection(run, text, section.start, section.end, &lastVerdict)) return ErrArgFile;
    return lastVerdict;
}

}  // namespace

std::uint32_t ComposeExitCode(const RunState& run, std::uint32_t runResult) {
    if (run.delayedReboot && !run.autonomic) return runResult | DelayedRebootBit;
    if (runResult != 0 || !run.autonomic) return runResult;
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (run.*outcome.flag) return outcome.autonomicExit.code;
    }
    return run.delayedReboot ? ExitAutonomicDelayedRestart : 0;
}

std::uint32_t RunJob(RunState& run) {
    if (run.inexactWord >= 0) {
        LogLine(run, "ERROR %s\n", InexactWordText(run.inexactWord, run.argv[run.inexactWord]).c_str());
        CloseRunLog(run);
        return ErrArgFile;
    }
    LogLine(run, "Open argument file %s\n", run.argumentFileName.c_str());
    platform::ArgumentFile file;
    const int openError = platform::OpenArgumentFile(run.argumentFileName.c_str(), !run.autonomic, &file);
    if (openError != 0) {
        LogLine(run, "open returned error %d\n", openError);
        CloseRunLog(run);
        return ErrArgFile;
    }
    ConsoleLine(run, "Jetzt gehts los\n");

    std::uint32_t runResult = ErrArgFile;
    try {
        runResult = MapAndWalk(run, file);
    } catch (const RunEndsWithCode& end) {
        // A failure of the job itself: logged where it was raised; the end steps follow.
        runResult = end.code;
    } catch (const RunEndsAtOnce&) {
        // The journal is on the disk already; what the run holds is let go,
        // and nothing else of it happens.
        run.endedAtOnce = true;
        run.journal = nullptr;
        platform::CloseArgumentFile(&file);
        CloseRunLog(run);
        return ExitEndedAtOnce;
    }

    if (run.logFile != platform::kNoLogFile) {
        LogLine(run, "Current directory %s\n", platform::CurrentDirectory().c_str());
    }
    CleanupFiles(run, !(runResult < 2 && !run.autonomic));
    platform::ChangeDirectory(run.startDirectory.c_str());
    platform::FlushArgumentFileView(&file);
    run.journal = nullptr;
    platform::CloseArgumentFile(&file);

    const std::uint32_t exitCode = ComposeExitCode(run, runResult);
    LogLine(run, "Ostmerrow returns error 0x%X\n", exitCode);
    CloseRunLog(run);
    return exitCode;
}

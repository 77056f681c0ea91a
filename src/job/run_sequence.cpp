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

// Steps from the mapping to the section found. 0, or ErrArgFile after a
// failure that has been logged.
std::uint32_t PrepareWalk(RunState& run, JobRun& job) {
    platform::ArgumentFile& file = job.file;
    int error = platform::CreateArgumentFileMapping(&file);
    if (error != 0) {
        LogFailure(run, "ERROR %d creating file map\n", error);
        return ErrArgFile;
    }
    error = platform::MapArgumentFileView(&file);
    if (error != 0) {
        LogFailure(run, "ERROR %d creating file view\n", error);
        return ErrArgFile;
    }
    run.journal = &file;
    job.text = TextOfBytes(file.view, file.size);

    const std::uint32_t basicResult = ReadBasicParameters(run, job.text, run.workingDirectory);
    if (basicResult != 0) {
        LogFailure(run, "ERROR %d reading basic parameters\n", static_cast<int>(basicResult));
        return ErrArgFile;
    }
    run.execPath = ExecutionDirectory(run);
    LogLine(run, "basic parameters:\nExecPath : %s\nFwPath : %s\nNumberOfFiles : %d\n",
            ShownOnOneLine(*run.execPath).c_str(), ShownOnOneLine(run.fwPath.value_or("")).c_str(),
            static_cast<int>(run.stagedFiles.size()));

    if (run.autonomic) {
        run.rules.Clear();
    } else {
        const std::uint32_t copyResult = CopyFiles(run);
        if (copyResult != 0) {
            LogFailure(run, "ERROR %d copy files\n", static_cast<int>(copyResult));
            return ErrArgFile;
        }
        // The commands expect the staged files beside them, and the cleanup
        // deletes the staged names in the current directory: a run that cannot
        // enter the execution directory (on Windows one too long for a
        // current directory, even by its short name) must not go on elsewhere.
        error = platform::ChangeDirectory(run.execPath->c_str());
        if (error != 0) {
            LogFailure(run, "ERROR %d changing into the execution directory %s\n", error,
                       ShownOnOneLine(*run.execPath).c_str());
            return ErrArgFile;
        }
    }

    job.section = FindCommandSection(job.text, run.updateMode);
    if (job.section.start == kNotFound) {
        LogFailure(run, "ERROR : command section not found\n");
        return ErrArgFile;
    }
    if (job.section.end == kNotFound) {
        LogFailure(run, "ERROR : End of command section not found\n");
        return ErrArgFile;
    }
    return 0;
}

// The walk from the line behind the line feed at or behind `from`.
JobProgress Walk(RunState& run, const JobRun& job, std::size_t from, const WalkStop& stopBefore) {
    JobProgress progress;
    if (!WalkCommandSection(run, job.text, from, job.section.end, stopBefore, &progress.runResult,
                            &progress.stoppedAt)) {
        progress.runResult = ErrArgFile;
    }
    return progress;
}

// A part of the run: a failure of the job raised in it, logged where it was
// raised, ends the walk with its code.
template <typename Part>
JobProgress EndingOnFailure(Part part) {
    try {
        return part();
    } catch (const RunEndsWithCode& end) {
        JobProgress progress;
        progress.runResult = end.code;
        return progress;
    }
}

bool NeverStop(const SectionLine&) { return false; }

}  // namespace

std::uint32_t ComposeExitCode(const RunState& run, std::uint32_t runResult) {
    if (run.delayedReboot && !run.autonomic) return runResult | DelayedRebootBit;
    if (runResult != 0 || !run.autonomic) return runResult;
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (run.*outcome.flag) return outcome.autonomicExit.code;
    }
    return run.delayedReboot ? ExitAutonomicDelayedRestart : 0;
}

bool OpenJob(RunState& run, JobRun* job, std::uint32_t* exitCode) {
    *exitCode = ErrArgFile;
    if (run.inexactWord >= 0) {
        LogFailure(run, "ERROR %s\n", InexactWordText(run.inexactWord, run.argv[run.inexactWord]).c_str());
        CloseRunLog(run);
        return false;
    }
    LogLine(run, "Open argument file %s\n", ShownOnOneLine(run.argumentFileName).c_str());
    const int openError = platform::OpenArgumentFile(run.argumentFileName.c_str(), !run.autonomic, &job->file);
    if (openError != 0) {
        LogFailure(run, "open returned error %d\n", openError);
        CloseRunLog(run);
        return false;
    }
    ConsoleLine(run, "Jetzt gehts los\n");
    return true;
}

JobProgress WalkJob(RunState& run, JobRun& job, const WalkStop& stopBefore) {
    return EndingOnFailure([&] {
        JobProgress progress;
        progress.runResult = PrepareWalk(run, job);
        return progress.runResult != 0 ? progress : Walk(run, job, job.section.start, stopBefore);
    });
}

JobProgress WalkJobOn(RunState& run, JobRun& job, std::size_t recordAt, const WalkStop& stopBefore) {
    // The record's line follows a line feed: the walk goes on behind it.
    return EndingOnFailure([&] {
        return Walk(run, job, recordAt - 1,
                    [&](const SectionLine& line) { return line.start != recordAt && stopBefore(line); });
    });
}

std::uint32_t EndJob(RunState& run, JobRun& job, std::uint32_t runResult) {
    if (run.logFile != platform::kNoLogFile) {
        LogLine(run, "Current directory %s\n", ShownOnOneLine(platform::CurrentDirectory()).c_str());
    }
    CleanupFiles(run, !(runResult < 2 && !run.autonomic));
    platform::ChangeDirectory(run.startDirectory.c_str());
    platform::FlushArgumentFileView(&job.file);
    run.journal = nullptr;
    platform::CloseArgumentFile(&job.file);

    const std::uint32_t exitCode = ComposeExitCode(run, runResult);
    LogLine(run, "Ostmerrow returns error 0x%X\n", exitCode);
    CloseRunLog(run);
    return exitCode;
}

std::uint32_t EndJobAtOnce(RunState& run, JobRun& job) {
    // The journal is on the disk already; what the run holds is let go, and
    // nothing else of it happens.
    run.endedAtOnce = true;
    run.journal = nullptr;
    platform::CloseArgumentFile(&job.file);
    CloseRunLog(run);
    return ExitEndedAtOnce;
}

std::uint32_t RunJob(RunState& run) {
    JobRun job;
    std::uint32_t exitCode = ErrArgFile;
    if (!OpenJob(run, &job, &exitCode)) return exitCode;
    JobProgress progress;
    try {
        progress = WalkJob(run, job, NeverStop);
    } catch (const RunEndsAtOnce&) {
        return EndJobAtOnce(run, job);
    }
    return EndJob(run, job, progress.runResult);
}

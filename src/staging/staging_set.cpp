#include "staging/staging_set.h"

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "run/text.h"
#include "staging/marked_file_copier.h"

const char kRuntimeHeader[] = "[Runtime]";

namespace {

const char kFwPathKey[] = "FWPATH=";

// Files of the program's own directory that the autonomic style never counts.
const char* const kReservedNames[] = {"gf.arg", "Ostmerrow.log", "Ostmerrow.exe", "setup.log", "QuorlixUnzip.exe"};

bool IsReservedName(const char* name) {
    for (const char* reserved : kReservedNames) {
        if (std::strcmp(name, reserved) == 0) return true;
    }
    return false;
}

// Lists the files of `fwPath` into `stagedFiles`, `fwPath` made absolute
// first: the cleanup runs after the run has entered the execution directory,
// and the copy, its same-file check and the cleanup must all mean the
// directory listed. 0; ErrRuntimeSection when the listing cannot start or the
// directory holds more files than the set; ErrOutOfMemory.
std::uint32_t ListStagedFiles(RunState& run) {
    std::string directory;
    int error = platform::AbsolutePath(run.fwPath->c_str(), &directory);
    if (error != 0) {
        LogFailure(run, "ERROR %d listing %s\n", error, ShownOnOneLine(*run.fwPath).c_str());
        return ErrRuntimeSection;
    }
    run.fwPath = directory;
    // A device, FIFO or socket would never end or never open as a copy's
    // source, and a name that a path would read as another (a separator, a
    // drive colon, a Windows device name) would stage and delete elsewhere:
    // neither is staged, and the log says so.
    const auto passOver = [&run](const char* name, PassedOver why) {
        LogLine(run,
                why == PassedOver::NotARegularFile ? "Skip %s, it is not a regular file\n"
                                                   : "Skip %s, a path would read its name as another\n",
                ShownOnOneLine(JoinPath(*run.fwPath, name)).c_str());
    };
    switch (ListStagingDirectory(*run.fwPath, run.autonomic, &run.stagedFiles, passOver, &error)) {
    case StagingListing::Listed: return 0;
    case StagingListing::CannotList:
        // Also a listing that breaks off: part of the update is no update.
        LogFailure(run, "ERROR %d listing %s\n", error, ShownOnOneLine(*run.fwPath).c_str());
        return ErrRuntimeSection;
    case StagingListing::OutOfMemory: return ErrOutOfMemory;
    case StagingListing::TooMany: break;
    }
    // Staging only part of an update would let its commands run with files
    // missing: the run fails instead, and the log says why.
    LogFailure(run, "ERROR more than %d files in %s\n", static_cast<int>(kMaxStagedFiles),
               ShownOnOneLine(*run.fwPath).c_str());
    return ErrRuntimeSection;
}

// Checks the FWPATH value, keeps it as `fwPath` and lists its directory's files.
std::uint32_t SetFwPathAndListFiles(RunState& run, const std::string& value) {
    if (value.empty()) {
        ConsoleLine(run, "Can't find FWPATHKEY\n");
        return ErrRuntimeSection;
    }
    run.fwPath = value;
    return ListStagedFiles(run);
}

// Copies each listed file and notes in `staged` what became of it: the
// cleanup deletes only the copies made here.
void CopyEachFile(RunState& run) {
    MarkedFileCopier copier;
    run.staged.assign(run.stagedFiles.size(), Staged::NotCopied);
    for (std::size_t i = 0; i < run.stagedFiles.size(); ++i) {
        const std::string source = JoinPath(*run.fwPath, run.stagedFiles[i]);
        const std::string destination = JoinPath(*run.execPath, run.stagedFiles[i]);
        // With the execution directory being the FWPATH directory, opening the
        // destination for writing would empty the source.
        if (platform::IsSameFile(source.c_str(), destination.c_str())) {
            LogDeferred(run, "Keep %s, source and destination are the same file\n", ShownOnOneLine(source).c_str());
            run.staged[i] = Staged::SourceItself;
            continue;
        }
        LogDeferred(run, "Copy file from %s to %s\n", ShownOnOneLine(source).c_str(),
                    ShownOnOneLine(destination).c_str());
        // A file that cannot be staged does not stop the others, but the log
        // names it: the command that needs it will fail.
        const std::int32_t result = copier.Copy(source.c_str(), destination.c_str(), 0);
        if (result == 0) run.staged[i] = Staged::Copied;
        else {
            LogFailure(run, "ERROR %d copying file %s\n", static_cast<int>(result),
                       ShownOnOneLine(destination).c_str());
        }
    }
}

}  // namespace

StagingListing ListStagingDirectory(const std::string& directory, bool autonomic, std::vector<std::string>* names,
                                    const std::function<void(const char* name, PassedOver why)>& passOver,
                                    int* listError) {
    bool tooMany = false;
    bool outOfMemory = false;
    const auto visit = [&](const char* name, bool isDirectory) {
        if (isDirectory || (autonomic && IsReservedName(name))) return true;
        if (!platform::NameStaysAsListed(directory.c_str(), name)) {
            passOver(name, PassedOver::NotAPlainName);
            return true;
        }
        if (names->size() == kMaxStagedFiles) {
            tooMany = true;
            return false;
        }
        try {
            names->emplace_back(name);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return false;
        }
        return true;
    };
    const auto notRegular = [&passOver](const char* name) { passOver(name, PassedOver::NotARegularFile); };
    *listError = platform::ListDirectory(directory.c_str(), visit, notRegular);
    if (*listError != 0) return StagingListing::CannotList;
    if (outOfMemory) return StagingListing::OutOfMemory;
    return tooMany ? StagingListing::TooMany : StagingListing::Listed;
}

FwPathReading ReadFwPathLine(const TextView& text) {
    FwPathReading reading;
    reading.runtimeAt = FindInText(text, 0, kRuntimeHeader);
    if (reading.runtimeAt == kNotFound) return reading;
    std::size_t lineFeed = FindLineFeed(text, reading.runtimeAt);
    while (lineFeed != kNotFound && lineFeed + 1 < text.size && text.data[lineFeed + 1] == '#') {
        lineFeed = FindLineFeed(text, lineFeed + 1);
    }
    if (lineFeed == kNotFound) {
        reading.outcome = FwPathLine::NoLineWithoutComment;
        return reading;
    }
    reading.keyAt = FindInText(text, lineFeed + 1, kFwPathKey);
    if (reading.keyAt == kNotFound) {
        reading.outcome = FwPathLine::NoKey;
        return reading;
    }
    reading.outcome = FwPathLine::Found;
    reading.valueAt = reading.keyAt + sizeof kFwPathKey - 1;
    const std::size_t valueLineFeed = FindLineFeed(text, reading.valueAt);
    std::size_t end = valueLineFeed == kNotFound ? text.size : valueLineFeed;
    if (end > reading.valueAt && text.data[end - 1] == '\r') --end;
    reading.valueLength = end - reading.valueAt;
    return reading;
}

std::uint32_t ReadBasicParameters(RunState& run, const TextView& text, const std::string& workingDirectory) {
    run.stagedFiles.clear();
    run.staged.clear();
    const FwPathReading reading = ReadFwPathLine(text);
    switch (reading.outcome) {
    case FwPathLine::NoRuntimeSection: ConsoleLine(run, "Can not find RUNTIMESECTION\n"); return ErrRuntimeSection;
    case FwPathLine::NoLineWithoutComment:
        ConsoleLine(run, "Can't find line without comment\n");
        return ErrRuntimeSection;
    case FwPathLine::NoKey: return ErrFwPathKey;
    case FwPathLine::Found: break;
    }

    std::uint32_t result = 0;
    try {
        result = SetFwPathAndListFiles(
            run, run.autonomic ? workingDirectory : std::string(text.data + reading.valueAt, reading.valueLength));
    } catch (const std::bad_alloc&) {
        result = ErrOutOfMemory;
    }
    if (result != 0) {
        run.stagedFiles.clear();
        run.staged.clear();
        run.fwPath.reset();
        return run.autonomic ? static_cast<std::uint32_t>(CodeAutonomicFailure) : result;
    }
    return 0;
}

std::uint32_t CopyFiles(RunState& run) {
    run.rules.Clear();
    if (!run.fwPath || !run.execPath) return ErrArgFile;
    try {
        CopyEachFile(run);
    } catch (const std::bad_alloc&) {
        return ErrOutOfMemory;
    }
    return 0;
}

std::uint32_t CleanupFiles(RunState& run, bool keepFiles) {
    if (!keepFiles) {
        for (std::size_t i = 0; i < run.stagedFiles.size(); ++i) {
            const char* name = run.stagedFiles[i].c_str();
            const std::string shown = ShownOnOneLine(run.stagedFiles[i]);
            switch (i < run.staged.size() ? run.staged[i] : Staged::NotCopied) {
            case Staged::Copied:
                LogDeferred(run, "delete file %s returns %d\n", shown.c_str(), platform::RemoveFile(name));
                break;
            case Staged::SourceItself:
                LogDeferred(run, "Keep %s, it is the source file itself\n", shown.c_str());
                break;
            case Staged::NotCopied: LogDeferred(run, "Keep %s, this run did not stage it\n", shown.c_str()); break;
            }
        }
    }
    run.stagedFiles.clear();
    run.staged.clear();
    run.execPath.reset();
    run.fwPath.reset();
    return 0;
}

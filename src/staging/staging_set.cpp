#include "staging/staging_set.h"

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "staging/marked_file_copier.h"

namespace {

const char kRuntimeSection[] = "[Runtime]";
const char kFwPathKey[] = "FWPATH=";

// Files of the program's own directory that the autonomic style never counts.
const char* const kReservedNames[] = {"gf.arg", "Ostmerrow.log", "Ostmerrow.exe", "setup.log",
                                      "QuorlixUnzip.exe"};

bool IsReservedName(const char* name) {
    for (const char* reserved : kReservedNames) {
        if (std::strcmp(name, reserved) == 0) return true;
    }
    return false;
}

// The FWPATH value: from behind the key to the line's end, a carriage return
// before the line feed not included. A line that ends in a bare line feed, or
// the text's end without any, ends the value as well.
std::string FwPathValue(const TextView& text, std::size_t keyAt) {
    const std::size_t start = keyAt + sizeof kFwPathKey - 1;
    const std::size_t lineFeed = FindLineFeed(text, start);
    std::size_t end = lineFeed == kNotFound ? text.size : lineFeed;
    if (end > start && text.data[end - 1] == '\r') --end;
    return std::string(text.data + start, end - start);
}

// Lists the files of `fwPath` into `stagedFiles`. 0; ErrRuntimeSection when the
// listing cannot start or the directory holds more files than the set;
// ErrOutOfMemory.
std::uint32_t ListStagedFiles(RunState& run) {
    bool tooMany = false;
    bool outOfMemory = false;
    const auto visit = [&](const char* name, bool isDirectory) {
        if (isDirectory || (run.autonomic && IsReservedName(name))) return true;
        if (run.stagedFiles.size() == kMaxStagedFiles) {
            tooMany = true;
            return false;
        }
        try {
            run.stagedFiles.emplace_back(name);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return false;
        }
        return true;
    };
    // A device, FIFO or socket would never end or never open as a copy's
    // source: it is not staged, and the log says so.
    const auto passOver = [&run](const char* name) {
        LogLine(run, "Skip %s%c%s, it is not a regular file\n", run.fwPath->c_str(), platform::kPathSeparator, name);
    };
    const int error = platform::ListDirectory(run.fwPath->c_str(), visit, passOver);
    if (error != 0) {
        // Also a listing that breaks off: part of the update is no update.
        LogLine(run, "ERROR %d listing %s\n", error, run.fwPath->c_str());
        return ErrRuntimeSection;
    }
    if (outOfMemory) return ErrOutOfMemory;
    if (tooMany) {
        // Staging only part of an update would let its commands run with files
        // missing: the run fails instead, and the log says why.
        LogLine(run, "ERROR more than %d files in %s\n", static_cast<int>(kMaxStagedFiles),
                run.fwPath->c_str());
        return ErrRuntimeSection;
    }
    return 0;
}

// The steps from the value check on.
std::uint32_t TakeFwPathAndList(RunState& run, const std::string& value) {
    if (value.empty()) {
        ConsoleLine(run, "Can't find FWPATHKEY\n");
        return ErrRuntimeSection;
    }
    run.fwPath = value;
    return ListStagedFiles(run);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    return directory + platform::kPathSeparator + name;
}

void CopyEachFile(const RunState& run) {
    MarkedFileCopier copier;
    for (const std::string& name : run.stagedFiles) {
        const std::string source = JoinPath(*run.fwPath, name);
        const std::string destination = JoinPath(*run.execPath, name);
        // With the execution directory being the FWPATH directory, opening the
        // destination for writing would empty the source.
        if (platform::IsSameFile(source.c_str(), destination.c_str())) {
            LogDeferred(run, "Keep %s, source and destination are the same file\n", source.c_str());
            continue;
        }
        LogDeferred(run, "Copy file from %s to %s\n", source.c_str(), destination.c_str());
        // A file that cannot be staged does not stop the others, but the log
        // names it: the command that needs it will fail.
        const std::int32_t result = copier.Copy(source.c_str(), destination.c_str(), 0);
        if (result != 0) LogLine(run, "ERROR %d copying file %s\n", static_cast<int>(result), destination.c_str());
    }
}

// True when `name` in the current directory is the FWPATH file itself, which
// was never staged and is not ours to delete. When that cannot be told, the
// file counts as the source and stays.
bool IsSourceFile(const RunState& run, const std::string& name) {
    if (!run.fwPath) return false;
    try {
        return platform::IsSameFile(JoinPath(*run.fwPath, name).c_str(), name.c_str());
    } catch (const std::bad_alloc&) {
        return true;
    }
}

}  // namespace

std::uint32_t ReadBasicParameters(RunState& run, const TextView& text, const std::string& workingDirectory) {
    run.stagedFiles.clear();
    const std::size_t section = FindInText(text, 0, kRuntimeSection);
    if (section == kNotFound) {
        ConsoleLine(run, "Can not find RUNTIMESECTION\n");
        return ErrRuntimeSection;
    }
    std::size_t lineFeed = FindLineFeed(text, section);
    while (lineFeed != kNotFound && lineFeed + 1 < text.size && text.data[lineFeed + 1] == '#') {
        lineFeed = FindLineFeed(text, lineFeed + 1);
    }
    if (lineFeed == kNotFound) {
        ConsoleLine(run, "Can't find line without comment\n");
        return ErrRuntimeSection;
    }
    const std::size_t key = FindInText(text, lineFeed + 1, kFwPathKey);
    if (key == kNotFound) return ErrFwPathKey;

    std::uint32_t result = 0;
    try {
        result = TakeFwPathAndList(run, run.autonomic ? workingDirectory : FwPathValue(text, key));
    } catch (const std::bad_alloc&) {
        result = ErrOutOfMemory;
    }
    if (result != 0) {
        run.stagedFiles.clear();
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
    for (const std::string& name : run.stagedFiles) {
        if (keepFiles) continue;
        if (IsSourceFile(run, name)) {
            LogDeferred(run, "Keep %s, it is the source file itself\n", name.c_str());
        } else {
            LogDeferred(run, "delete file %s returns %d\n", name.c_str(), platform::RemoveFile(name.c_str()));
        }
    }
    run.stagedFiles.clear();
    run.execPath.reset();
    run.fwPath.reset();
    return 0;
}

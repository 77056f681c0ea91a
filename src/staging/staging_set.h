// The update's files: listed from the FWPATH directory, staged into the
// execution directory before the walk, deleted after a successful plain run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "run/text_view.h"

/// The header of the section that holds the FWPATH line.
extern const char kRuntimeHeader[];

/// How far the reading of the FWPATH line came.
enum class FwPathLine {
    Found,
    NoRuntimeSection,      ///< no "[Runtime]" in the text
    NoLineWithoutComment,  ///< only comment lines behind it, up to a line without a line feed
    NoKey,                 ///< no "FWPATH=" from the first line without comment on
};
/// Where the FWPATH value stands: behind the key's first occurrence from the
/// first line without comment behind "[Runtime]" on, up to the end of its line
/// (a carriage return before the line feed not included; a bare line feed or
/// the text's end ends it as well). Blanks and quotes stay in the value.
struct FwPathReading {
    FwPathLine outcome = FwPathLine::NoRuntimeSection;
    std::size_t runtimeAt = kNotFound;  ///< where "[Runtime]" stands
    std::size_t keyAt = kNotFound;      ///< where "FWPATH=" stands
    std::size_t valueAt = 0;
    std::size_t valueLength = 0;
};
FwPathReading ReadFwPathLine(const TextView& text);

/// What listing the FWPATH directory gave.
enum class StagingListing { Listed, CannotList, TooMany, OutOfMemory };
/// Why the listing passed a file over.
enum class PassedOver {
    NotARegularFile,  ///< a device, FIFO or socket (POSIX)
    NotAPlainName,    ///< joined to a directory, the name would name another path
};
/// Lists the files of `directory` into `names` as the staging set takes them:
/// directories passed over, and in the autonomic style the program's reserved
/// names too; at most kMaxStagedFiles names, TooMany when more are there.
/// Entries that are no regular file, and names that would not name the entry
/// in a path (platform::NameStaysAsListed), go to `passOver`; `*listError` is
/// the listing's error code.
StagingListing ListStagingDirectory(const std::string& directory, bool autonomic, std::vector<std::string>* names,
                                    const std::function<void(const char* name, PassedOver why)>& passOver,
                                    int* listError);

/// Finds the FWPATH value behind [Runtime], sets `fwPath` (a relative value
/// made absolute once, here) and lists the directory's files into `stagedFiles`. 0, ErrRuntimeSection, ErrOutOfMemory,
/// ErrFwPathKey, or CodeAutonomicFailure; on failure nothing is held.
std::uint32_t ReadBasicParameters(RunState& run, const TextView& text, const std::string& workingDirectory);
/// Empties the rule table and copies every listed file from `fwPath` into
/// `execPath` through one marked-file copier, noting in `staged` what became
/// of each. 0 when the list was gone through.
std::uint32_t CopyFiles(RunState& run);
/// Deletes the copies this run staged unless `keepFiles`, then releases the
/// names, `execPath` and `fwPath`. Always 0.
std::uint32_t CleanupFiles(RunState& run, bool keepFiles);

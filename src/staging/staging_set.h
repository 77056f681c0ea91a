// The update's files: listed from the FWPATH directory, staged into the
// execution directory before the walk, deleted after a successful plain run.
#pragma once

#include <cstdint>
#include <string>

#include "run/text_view.h"
#include "run/run_state.h"

/// Finds the FWPATH value behind [Runtime], sets `fwPath` and lists the
/// directory's files into `stagedFiles`. 0, ErrRuntimeSection, ErrOutOfMemory,
/// ErrFwPathKey, or CodeAutonomicFailure; on failure nothing is held.
std::uint32_t ReadBasicParameters(RunState& run, const TextView& text,
                                  const std::string& workingDirectory);
/// Empties the rule table and copies every listed file from `fwPath` into
/// `execPath` through one marked-file copier. 0 when the list was gone through.
std::uint32_t CopyFiles(RunState& run);
/// Deletes the staged copies unless `keepFiles`, then releases the names,
/// `execPath` and `fwPath`. Always 0.
std::uint32_t CleanupFiles(RunState& run, bool keepFiles);

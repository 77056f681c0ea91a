// The entry's front: version request, preinstallation probe, invocation style,
// options, external variable and directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_state.h"

/// True (after printing the version) when any word, the program path included,
/// is "-version"; the entry then ends with 0.
bool PrintVersion(int argc, char** argv);
/// The key whose presence marks a preinstallation environment (HKEY_LOCAL_MACHINE).
extern const char kMiniNTKey[];
/// True when the MiniNT key of a preinstallation environment can be opened.
bool DetectMiniNT();
/// Fills the style, options and directories of `run` and changes the current
/// directory. `exactWords` tells per word whether it is the caller's word
/// exactly (empty: all are). When a word the run reads is not (the program
/// path counts in the autonomic style only, which enters its directory), no
/// directory is entered and `inexactWord` names it. 0, or ErrArgFile when
/// there are too few arguments.
std::uint32_t ParseCommandLine(RunState& run, int argc, char** argv, const std::vector<bool>& exactWords = {});

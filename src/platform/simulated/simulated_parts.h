// What the simulated platform's files share beside the machine itself.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// The state of one run that only the platform calls use.
struct SimulatedRunParts {
    bool logOpened = false;
    std::string logKey;  ///< the run log's path key
    /// The environment as the run changed it, over the process's own.
    std::map<std::string, std::string> environment;
    /// The records pending when the argument file was opened: position of the
    /// status character and line number, in file order.
    std::vector<std::pair<std::size_t, std::size_t>> pendingLines;
    std::size_t nextPending = 0;  ///< the first of them not yet known as started
    std::size_t runningLine = 0;  ///< line of the record started last; 0 for none
};

SimulatedRunParts& RunParts();

/// A path or key as the system compares it: folded to lower case on Windows.
std::string FoldCase(std::string text);

/// The journal the run has open, or null.
std::vector<char>* OpenJournalBytes();

}  // namespace platform

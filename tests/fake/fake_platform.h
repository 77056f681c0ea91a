// A recording stand-in for the platform layer, for unit tests of cases the real
// layers cannot produce: an interpreter that cannot start, a privilege step
// that fails, the order of journal flushes and the calls they must precede,
// and any one call failing. The fuzz targets run whole jobs over it: it never
// runs a command and restarts nothing, and it touches no file unless a test
// asks for real files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakePlatform {
    /// Every call, in order: "flush <view text>", "run <command>", "token",
    /// "lookup privilege", "enable privilege", "restart", "disable privilege",
    /// "close token", "open manager", "open service", "close service" ...
    std::vector<std::string> calls;

    // Results the next calls give.
    int runResult = 0;
    std::vector<int> runResults;  ///< answered in turn by the command runs; then runResult
    int runStartError = 0;
    int tokenResult = 0;
    int lookupPrivilegeResult = 0;
    int enablePrivilegeResult = 0;
    int restartResult = 0;
    int disablePrivilegeResult = 0;
    int openManagerResult = 0;
    int openServiceResult = 0;
    std::vector<platform::ServiceState> serviceStates;  ///< answered in turn; then Running
    int startServiceResult = 0;
    int stopServiceResult = 0;
    std::map<std::string, bool> existingPaths;
    std::vector<std::string> listedFiles;  ///< what a listing visits, as files
    int listResult = 0;                    ///< what the listing gives after them
    /// An argument file held in memory: when set, opening it succeeds and the
    /// mapped view is these bytes, written through in place (exactly as many as
    /// the file has, so a sanitizer sees any access past its end); an empty file
    /// cannot be mapped (EINVAL), as on the host layer.
    std::optional<std::vector<char>> argumentFile;
    /// What the run wrote to its log (kFakeLog), whether opened by the run or
    /// handed to it.
    std::string log;
    /// Registry values ("Path") by key path; any other key is missing.
    std::map<std::string, std::string> registryPaths;

    /// When set, the file calls (probes, the same-file test, streams, the
    /// copy destination, deletes) act on real files, and a relative path is
    /// taken in the directory the last change of directory named. Off, they
    /// touch no file (streams but OpenFileStream excepted).
    bool realFiles = false;
    std::string currentDirectory;  ///< where relative paths lead with realFiles

    /// The number (from 1) of the platform call that fails, with an error that
    /// call can give; 0 for none. Every call counts, recorded in `calls` or not.
    std::size_t failingCall = 0;
    std::size_t callCount = 0;  ///< the platform calls made so far
    std::string failedCall;     ///< the name of the call that failed, once it has

    /// Back to no calls and every result 0.
    void Reset() { *this = FakePlatform(); }
};

/// The run log the fake opens: what is written to it goes to Fake().log.
constexpr platform::LogFile kFakeLog = 5;

/// The one fake every platform function of the test binary reports to.
FakePlatform& Fake();

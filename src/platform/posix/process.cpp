// Commands run through /bin/sh -c, started with posix_spawn: it reports a
// shell that cannot start (a command line past the system's limit gives
// E2BIG) as an error instead of a child that exits 127, and it needs no copy
// of the program's address space.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

// Starts the shell on the command line and waits for it. 0 with its wait
// status, or the error that kept it from starting or from being awaited.
int SpawnShellAndWait(const char* commandLine, int* status) {
    // As system() does: while a command runs, an interrupt or quit from the
    // terminal ends the command, not the run; the shell gets the defaults.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction savedInterrupt = {};
    struct sigaction savedQuit = {};
    sigaction(SIGINT, &ignore, &savedInterrupt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_t attributes;
    int error = posix_spawnattr_init(&attributes);
    if (error == 0) {
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(commandLine),
                                   nullptr};
        pid_t child = 0;
        error = posix_spawn(&child, "/bin/sh", nullptr, &attributes, arguments, environ);
        posix_spawnattr_destroy(&attributes);
        while (error == 0 && waitpid(child, status, 0) < 0) {
            if (errno != EINTR) error = errno;
        }
    }
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    return error;
}

}  // namespace

void LetWritesFailAtFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }
int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return ReadOwnCommandLine(argc, argv, line); }

// /bin/sh runs each line as it is. It is started with the line as one word,
// and Linux takes no word of more than 32 pages, its terminating zero byte
// included (E2BIG). File names are bytes, which the host's names spell in UTF-8.
SystemTextRules TextRulesOfThisSystem() {
    SystemTextRules rules;
    rules.name = "host";
    rules.interpreterStripsQuotes = false;
    rules.interpreterLineLimit = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) * 32 - 1;
    rules.textIsUtf8 = true;
    return rules;
}

int RunCommandLine(const char* commandLine, int* startError) {
    std::fflush(nullptr);  // keep our own output ahead of the child's
    int status = 0;
    const int error = SpawnShellAndWait(commandLine, &status);
    if (error != 0) {
        *startError = error;
        return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int PutEnvironmentEntry(const std::string& entry) {
    // setenv keeps a copy of its own, and the C library keeps every copy it
    // made reachable: a replaced value is neither freed under a reader nor
    // lost as a leak, as a replaced putenv text would be.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) return EINVAL;
    const std::string name = entry.substr(0, equals);
    return setenv(name.c_str(), entry.c_str() + equals + 1, 1) == 0 ? 0 : errno;
}

}  // namespace platform

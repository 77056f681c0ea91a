/*
 * Answers for the Windows build, where exit codes keep all 32 bits and the runner is started
 * directly.
 */
#include "simulate_build.h"

#include <filesystem>

#include "wide_process.h"

// cmd runs its own exit: no second interpreter to start for it.
std::string CommandEndingWith(std::int32_t code) { return "exit " + std::to_string(code); }

std::vector<std::int32_t> CodesCarriedWhole() {
    return {0, 1, 2, 3, 5, 7, 16, 42, 3010, 1641, -2, static_cast<std::int32_t>(0x80070643u)};
}

std::uint32_t RunRunnerAlone(const std::string& program, const std::string& words) {
    // The quotes keep a program path with spaces in one word.
    const std::filesystem::path commandLine("\"" + program + "\" " + words);
    return RunAndWait(commandLine.wstring(), std::filesystem::current_path());
}

bool ProcessStartsAreDear() { return true; }

bool GivenBackWhole(std::uint32_t) { return true; }

std::int32_t NotFoundAnswer() { return 9009; }

// The job generator takes the empty string as no machine record and writes an ordinary command
// instead.
std::string CommandPastTheLineLimit() { return std::string(); }

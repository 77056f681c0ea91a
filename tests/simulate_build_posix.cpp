/*
 * Answers for the host build, where a shell runs the commands and an exit code keeps only its low
 * byte: 256 would come back as 0.
 */
#include "simulate_build.h"

#include "platform/command_interpreter.h"
#include "platform/platform.h"

std::string CommandEndingWith(std::int32_t code) { return "exit " + std::to_string(code); }

std::vector<std::int32_t> CodesCarriedWhole() { return {0, 1, 2, 3, 5, 7, 16, 42, 200, 255}; }

std::uint32_t RunRunnerAlone(const std::string& program, const std::string& words) {
    int startError = 0;
    return static_cast<std::uint32_t>(platform::RunCommandLine((program + " " + words).c_str(), &startError));
}

bool ProcessStartsAreDear() { return false; }

bool GivenBackWhole(std::uint32_t code) { return code <= 255; }

std::int32_t NotFoundAnswer() { return 127; }

std::string CommandPastTheLineLimit() {
    // The x's alone fill the limit, so the line exceeds it by the eight characters of "exit 0 #".
    return CommandEndingWith(0) + " #" + std::string(platform::InterpreterOfThisSystem().lineLimit, 'x');
}

#include "simulate_build.h"

#include "platform/command_interpreter.h"
#include "platform/platform.h"

std::string CommandEndingWith(std::int32_t code) { return "exit " + std::to_string(code); }

std::vector<std::int32_t> CodesCarriedWhole() { return {0, 1, 2, 3, 5, 7, 16, 42, 200, 255}; }

std::int32_t NotFoundAnswer() { return 127; }

std::string CommandPastTheLineLimit() {
    return CommandEndingWith(0) + " #" + std::string(platform::InterpreterOfThisSystem().lineLimit, 'x');
}

#include "simulate_build.h"

std::string CommandEndingWith(std::int32_t code) { return "cmd /c exit " + std::to_string(code); }

std::vector<std::int32_t> CodesCarriedWhole() {
    return {0, 1, 2, 3, 5, 7, 16, 42, 3010, 1641, -2, static_cast<std::int32_t>(0x80070643u)};
}

std::int32_t NotFoundAnswer() { return 9009; }

std::string CommandPastTheLineLimit() { return std::string(); }

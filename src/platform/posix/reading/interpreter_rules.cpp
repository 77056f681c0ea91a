// Which command lines the system starts the interpreter on: the interpreter
// that reads them, and the longest line the system hands to it.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/command_interpreter.h"
#include "platform/real_machine.h"

namespace platform {

// /bin/sh is started with the line as one word, and Linux takes no word of
// more than 32 pages, its terminating zero byte included (E2BIG).
const InterpreterRules& InterpreterOfThisSystem() {
    static const InterpreterRules rules = HostRules(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) * 32 - 1);
    return rules;
}

int real::CommandLineStartError(const char* commandLine) {
    return std::strlen(commandLine) > InterpreterOfThisSystem().lineLimit ? E2BIG : 0;
}

}  // namespace platform

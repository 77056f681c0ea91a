// Which command lines the system starts the interpreter on: the interpreter
// that reads them, and the longest line the system hands to it.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/real_machine.h"

namespace platform {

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

int real::CommandLineStartError(const char* commandLine) {
    return std::strlen(commandLine) > TextRulesOfThisSystem().interpreterLineLimit ? E2BIG : 0;
}

}  // namespace platform

/*
 * Keeps one table that ties a return code to whoever gives it and to a short meaning, and looks
 * codes up in it. The table is built once and then only read, so a lookup can hand out a pointer
 * to a row instead of a copy. Codes are held unsigned, which is why signed values are cast on
 * their way in. A lookup goes by the number alone, so a second row with the same code would never
 * be found.
 */
#include "simulate/named_codes.h"

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "run/codes.h"

namespace {

// -1 seen as an unsigned 32-bit number, 4294967295.
constexpr std::uint32_t kFailedStart = 0xFFFFFFFF;

}  // namespace

const std::vector<NamedCode>& NamedCodes() {
    // Built on first use: the interpreter's answer is the platform layer's.
    static const std::vector<NamedCode> codes = {
        {0, CodeSource::Msiexec, "installed"},
        {1602, CodeSource::Msiexec, "cancelled by the user"},
        {1603, CodeSource::Msiexec, "the installation failed"},
        {1605, CodeSource::Msiexec, "the product is not installed"},
        {1618, CodeSource::Msiexec, "another installation is in progress"},
        {1619, CodeSource::Msiexec, "the package cannot be opened"},
        {1620, CodeSource::Msiexec, "the package is not valid"},
        {1624, CodeSource::Msiexec, "a transform cannot be applied"},
        {1625, CodeSource::Msiexec, "forbidden by the system's policy"},
        {1633, CodeSource::Msiexec, "the package is not for this processor"},
        {1638, CodeSource::Msiexec, "another version of the product is installed"},
        {1639, CodeSource::Msiexec, "a wrong command line"},
        {1641, CodeSource::Msiexec, "installed; the installer has started a restart"},
        {3010, CodeSource::Msiexec, "installed; a restart is needed to finish"},
        {1, CodeSource::Nsis, "cancelled (by the user, or a silent install that stopped)"},
        {2, CodeSource::Nsis, "aborted by the installer's script"},
        {static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer), CodeSource::Interpreter,
         "the interpreter cannot find the command"},
        {kFailedStart, CodeSource::Runner, "the interpreter cannot be started"},
        {static_cast<std::uint32_t>(CodeCommandNotFound), CodeSource::Runner,
         "the command cannot be found (the runner's lookup)"},
    };
    return codes;
}

// The row belongs to the static table: callers may keep the pointer and must not free it.
const NamedCode* FindNamedCode(std::uint32_t code) {
    for (const NamedCode& named : NamedCodes()) {
        if (named.code == code) return &named;
    }
    return nullptr;
}

const char* CodeSourceName(CodeSource source) {
    switch (source) {
    case CodeSource::Msiexec: return "msiexec";
    case CodeSource::Nsis: return "NSIS";
    case CodeSource::Interpreter: return "interpreter";
    // Runner leaves the switch for the return below, so the function has a result on every path.
    case CodeSource::Runner: break;
    }
    return "runner";
}

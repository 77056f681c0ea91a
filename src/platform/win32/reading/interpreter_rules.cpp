// How cmd.exe takes the command lines it is started on.
#include <windows.h>

#include "platform/command_interpreter.h"
#include "platform/real_machine.h"

namespace platform {

// cmd.exe: see command_interpreter.h. The code page is the one every 8-bit
// text of the program is converted with.
const InterpreterRules& InterpreterOfThisSystem() {
    static const InterpreterRules rules = [] {
        InterpreterRules own = WindowsProductRules();
        own.textIsUtf8 = GetACP() == CP_UTF8;
        return own;
    }();
    return rules;
}

// cmd.exe starts whatever the line, and answers a line past its limit itself.
int real::CommandLineStartError(const char* /*commandLine*/) { return 0; }

}  // namespace platform

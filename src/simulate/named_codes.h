// The return codes packagers meet, each with its meaning in a few words: those
// of msiexec and of NSIS installers, the interpreter's answer for a command it
// cannot find, a failed start and the runner's own not-found code. The
// explorer takes them as the codes it tries; the reports name them.
#pragma once

#include <cstdint>
#include <vector>

/// Who gives a named code.
enum class CodeSource {
    Msiexec,      ///< msiexec, for Windows Installer packages
    Nsis,         ///< installers made with NSIS
    Interpreter,  ///< the command interpreter (cmd.exe, /bin/sh)
    Runner,       ///< the runner's command step
};

struct NamedCode {
    std::uint32_t code;  ///< as the rules compare it: -1 is 4294967295
    CodeSource source;
    const char* meaning;
};

/// Every named code, each once: msiexec's, then NSIS's, then the
/// interpreter's not-found answer of this build (9009 from cmd.exe, 127 from
/// /bin/sh), a failed start (-1) and the lookup's 666.
const std::vector<NamedCode>& NamedCodes();
/// The named code `code`; null when it has no name.
const NamedCode* FindNamedCode(std::uint32_t code);
/// "msiexec", "NSIS", "interpreter" or "runner".
const char* CodeSourceName(CodeSource source);

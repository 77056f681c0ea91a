// The program-part split of the command lookup. Input: one byte saying which
// candidate names exist (bit 0 the name, bit 1 the name with ".exe"), then
// the command. The split, the lookup's result and the names it probes are
// held against the documented rules.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "argfile/lookup.h"
#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "platform/command_path.h"
#include "run/codes.h"

namespace {

// For a quoted command the text between its first two quotes (or all after
// the first); otherwise the text before the first " -", or else before the
// first blank, or all.
std::string ReferenceProgramPart(const std::string& command) {
    if (!command.empty() && command[0] == '"') {
        const std::size_t closing = command.find('"', 1);
        return closing == std::string::npos ? command.substr(1) : command.substr(1, closing - 1);
    }
    std::size_t end = command.find(" -");
    if (end == std::string::npos) end = command.find(' ');
    return end == std::string::npos ? command : command.substr(0, end);
}

// Absolute by the host rule: "/" at the start.
bool ReferenceIsAbsolute(const std::string& part) { return !part.empty() && part[0] == '/'; }

std::set<std::string> ProbedNames() {
    std::set<std::string> names;
    for (const auto& entry : Fake().existingPaths) names.insert(entry.first);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fake().Reset();
    FuzzInput input(data, size);
    const std::uint8_t existing = input.Byte();
    // A command is text of the argument file, which ends at a zero byte.
    std::string command = input.Rest();
    command.resize(std::strlen(command.c_str()));

    const std::string part = ReferenceProgramPart(command);
    FUZZ_CHECK(ProgramPart(command) == part);
    FUZZ_CHECK(IsAbsoluteProgramPath(part) == ReferenceIsAbsolute(part));

    // The host's built-ins are found without a probe.
    if (platform::IsShellBuiltin(command)) {
        FUZZ_CHECK(LookupCommand(command, 1) == 1);
        FUZZ_CHECK(Fake().existingPaths.empty() && Fake().calls.empty());
        return 0;
    }
    const std::string& name = part;
    const std::string exeName = name + ".exe";
    const bool nameExists = (existing & 1) != 0;
    const bool exeExists = (existing & 2) != 0;
    Fake().existingPaths[name] = nameExists;
    Fake().existingPaths[exeName] = exeExists;
    FUZZ_CHECK(LookupCommand(command, 1) == (nameExists || exeExists ? 1 : CodeCommandNotFound));
    FUZZ_CHECK(ProbedNames() == (std::set<std::string>{name, exeName}));
    FUZZ_CHECK(Fake().calls.empty());  // nothing runs, nothing else is touched
    return 0;
}

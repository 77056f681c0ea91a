// The program-part split of the command lookup. Input: one byte saying which
// candidate names exist (bit 0 the program part, bit 1 the program part with
// ".exe", bits 2 and 3 the same for the first word), then the command. The
// split, the lookup's result and the names it probes are held against the
// documented rules.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "argfile/lookup.h"
#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "platform/command_interpreter.h"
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

// The text up to the first blank or tab; for a quoted command its program part.
std::string ReferenceFirstWord(const std::string& command) {
    if (!command.empty() && command[0] == '"') return ReferenceProgramPart(command);
    return command.substr(0, command.find_first_of(" \t"));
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

    FUZZ_CHECK(ProgramPart(command) == ReferenceProgramPart(command));
    FUZZ_CHECK(CommandFirstWord(command) == ReferenceFirstWord(command));

    // The lookup reads what the shell runs (its own table checks that
    // reading), behind the blanks and tabs before it.
    const std::string runs = platform::ShellRunsText(command);
    const std::string text = runs.substr(std::min(runs.find_first_not_of(" \t"), runs.size()));
    const std::string part = ReferenceProgramPart(text);
    FUZZ_CHECK(IsAbsoluteProgramPath(part) == ReferenceIsAbsolute(part));

    // The host's built-ins are found without a probe.
    if (platform::IsShellBuiltin(text)) {
        FUZZ_CHECK(LookupCommand(command, 1) == 1);
        FUZZ_CHECK(Fake().existingPaths.empty() && Fake().calls.empty());
        return 0;
    }
    const std::string word = ReferenceFirstWord(text);
    Fake().existingPaths[word] = (existing & 4) != 0;
    Fake().existingPaths[word + ".exe"] = (existing & 8) != 0;
    Fake().existingPaths[part] = (existing & 1) != 0;
    Fake().existingPaths[part + ".exe"] = (existing & 2) != 0;
    const std::set<std::string> known = ProbedNames();
    const bool partFound = Fake().existingPaths[part] || Fake().existingPaths[part + ".exe"];
    const bool wordFound = Fake().existingPaths[word] || Fake().existingPaths[word + ".exe"];
    FUZZ_CHECK(LookupCommand(command, 1) == (partFound || wordFound ? 1 : CodeCommandNotFound));
    FUZZ_CHECK(ProbedNames() == known);  // no other name is probed
    FUZZ_CHECK(Fake().calls.empty());    // nothing runs, nothing else is touched
    return 0;
}

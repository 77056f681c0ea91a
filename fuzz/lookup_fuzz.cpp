// The program-part split of the command lookup. Input: one byte saying which
// candidate names exist (bit 0 the name, bit 1 the name with ".exe"), then
// the command. The split, the absolute name and the lookup's result and the
// names it probes are held against the documented rules.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "argfile/lookup.h"
#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "run/codes.h"

namespace {

// The text before the first " -", or else before the first blank, or all.
std::string ReferenceProgramPart(const std::string& command) {
    std::size_t end = command.find(" -");
    if (end == std::string::npos) end = command.find(' ');
    return end == std::string::npos ? command : command.substr(0, end);
}

// Absolute by the host rule: "/" at the start, or behind an opening quote.
bool ReferenceIsAbsolute(const std::string& part) {
    return (!part.empty() && part[0] == '/') || (part.size() >= 2 && part[0] == '"' && part[1] == '/');
}

// Without the opening quote and from the last quote on; a lone opening quote
// leaves the rest.
std::string ReferenceAbsoluteName(const std::string& part) {
    if (part.empty() || part[0] != '"') return part;
    const std::size_t last = part.find_last_of('"');
    return last == 0 ? part.substr(1) : part.substr(1, last - 1);
}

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
    FUZZ_CHECK(AbsoluteProgramName(part) == ReferenceAbsoluteName(part));

    // Absolute parts are tested without their quotes, other parts as written.
    const std::string name = ReferenceIsAbsolute(part) ? ReferenceAbsoluteName(part) : part;
    const std::string exeName = name + ".exe";
    const bool nameExists = (existing & 1) != 0;
    const bool exeExists = (existing & 2) != 0;
    Fake().existingPaths[name] = nameExists;
    Fake().existingPaths[exeName] = exeExists;
    FUZZ_CHECK(LookupCommand(command) == (nameExists || exeExists ? 1 : CodeCommandNotFound));
    FUZZ_CHECK(ProbedNames() == (std::set<std::string>{name, exeName}));
    FUZZ_CHECK(Fake().calls.empty());  // nothing runs, nothing else is touched
    return 0;
}

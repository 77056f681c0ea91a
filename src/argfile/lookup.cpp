#include "argfile/lookup.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"

namespace {

const char kExeSuffix[] = ".exe";
// What separates the words of a command line for either interpreter.
const char kBlanks[] = " \t";
const char kPathVariable[] = "PATH";
// A command's own failure, or, for some interpreters, a command not found.
const std::int32_t kAnswerOfFailure = 1;

bool Exists(const std::string& name) { return platform::PathExists(name.c_str()); }

bool OnSearchPath(const std::string& name) {
    std::string fullPath;
    return platform::SearchEnvironmentPath(name.c_str(), &fullPath);
}

// True when `name` names an existing program: as it stands or with ".exe";
// an absolute name where it is, any other in the current directory or along
// PATH.
bool NamesProgram(const std::string& name) {
    if (platform::IsAbsoluteCommandPath(name.c_str())) return Exists(name) || Exists(name + kExeSuffix);
    return OnSearchPath(name) || OnSearchPath(name + kExeSuffix);
}

// The value of an environment variable that is set, for cmd's expansion.
bool EnvironmentVariable(const std::string& name, std::string* value) {
    return platform::GetEnvironmentValue(name.c_str(), value);
}

// The data of a registry value, held as read.
struct ValueData {
    std::unique_ptr<char[]> bytes;
    std::uint32_t size = 0;
};

// Reads HKLM\keyPath\valueName, each failure logged; false when it failed.
bool ReadSuiteValue(const RunState& run, const char* keyPath, const char* valueName, ValueData* value) {
    platform::RegistryKey key = 0;
    int error = platform::OpenMachineKey(keyPath, platform::kKeyQueryValue, &key);
    // A 32-bit program on 64-bit Windows sees the 32-bit view of the registry
    // first, while the suite's key may be only in the 64-bit one.
    if (error != 0) {
        error = platform::OpenMachineKey(keyPath, platform::kKeyQueryValue | platform::kKeyWow64View64, &key);
    }
    if (error != 0) {
        LogLine(run, "Unknown registry key %s, error %d\n", keyPath, error);
        return false;
    }
    error = platform::QueryKeyValue(key, valueName, nullptr, &value->size);
    if (error != 0) {
        platform::CloseMachineKey(key);
        LogLine(run, "Unknown registry value %s, error %d\n", valueName, error);
        return false;
    }
    value->bytes.reset(new (std::nothrow) char[value->size]);
    error = value->bytes == nullptr ? platform::LastErrorCode()
                                    : platform::QueryKeyValue(key, valueName, value->bytes.get(), &value->size);
    platform::CloseMachineKey(key);
    if (value->bytes == nullptr || error != 0) {
        LogLine(run, "Wrong registry entry %s, error %d\n", valueName, error);
        return false;
    }
    return true;
}

}  // namespace

std::string ProgramPart(const std::string& command) {
    // A quoted program part ends at its closing quote, blanks and all.
    if (!command.empty() && command[0] == '"') {
        const std::size_t closing = command.find('"', 1);
        return command.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
    }
    std::size_t end = command.find(" -");
    if (end == std::string::npos) end = command.find(' ');
    return command.substr(0, end);
}

bool IsAbsoluteProgramPath(const std::string& programPart) {
    return platform::IsAbsoluteCommandPath(programPart.c_str());
}

bool AnswerMayMeanNotFound(std::int32_t answer) {
    return answer == kAnswerOfFailure || answer == platform::InterpreterOfThisSystem().notFoundAnswer;
}

std::string CommandFirstWord(const std::string& command) {
    if (!command.empty() && command[0] == '"') return ProgramPart(command);
    return command.substr(0, command.find_first_of(kBlanks));
}

bool CommandCanBeFound(const std::string& command) {
    // The command the interpreter runs: cmd strips the quotes of some lines,
    // `call` and `cmd /c` run what follows them, the shell removes its quoting;
    // both pass over the blanks and tabs before it.
    const platform::InterpreterRules& interpreter = platform::InterpreterOfThisSystem();
    const std::string runs = platform::InterpreterRunsText(interpreter, command, NamesProgram, EnvironmentVariable);
    const std::string text = runs.substr(std::min(runs.find_first_not_of(kBlanks), runs.size()));
    if (platform::IsInterpreterCommand(interpreter, text)) return true;
    const std::string part = ProgramPart(text);
    if (NamesProgram(part)) return true;
    // The interpreter runs the first word, also where the program part runs
    // on to a " -" behind other words or over a tab.
    const std::string word = CommandFirstWord(text);
    return word != part && NamesProgram(word);
}

std::int32_t LookupCommand(const std::string& command, std::int32_t answer) {
    return CommandCanBeFound(command) ? answer : CodeCommandNotFound;
}

std::int32_t DoItAgain(const RunState& run, const char* keyPath, const char* valueName, const std::string& command) {
    LogLine(run, "DoItAgain: try to get Quorlix-Path from registry ...\n");
    ValueData value;
    if (!ReadSuiteValue(run, keyPath, valueName, &value)) return CodeCommandNotFound;
    // The suite's directory is the value's text up to its first string end; a
    // value without one ends with its data.
    const char* directory = value.bytes.get();
    const std::size_t directoryLength =
        static_cast<std::size_t>(std::find(directory, directory + value.size, '\0') - directory);
    std::string previous;
    std::string entry;
    try {
        platform::GetEnvironmentValue(kPathVariable, &previous);  // unset counts as empty
        entry = std::string(kPathVariable) + "=" + previous;
        // The separator only ever stands between two entries: an empty entry
        // would put the current directory on a POSIX search path, and ends
        // the search of some interpreters.
        if (!previous.empty() && previous.back() != platform::kPathListSeparator && directoryLength > 0) {
            entry += platform::kPathListSeparator;
        }
        entry.append(directory, directoryLength);
    } catch (const std::bad_alloc&) {
        LogLine(run, "No memory for path, erro %d", platform::LastErrorCode());
        return CodeCommandNotFound;
    }
    LogLine(run, "DoItAgain: set path from %s to %s\n", previous.c_str(), entry.c_str());
    if (platform::PutEnvironmentEntry(entry) != 0) {
        LogLine(run, "DoItAgain: putenv returned error %d\n", platform::LastErrorCode());
        return CodeCommandNotFound;
    }
    int startError = 0;
    const std::int32_t result = platform::RunCommandLine(command.c_str(), &startError);
    LogLine(run, "DoItAgain: System(<%s>) returned %d\n", command.c_str(), result);
    return AnswerMayMeanNotFound(result) ? LookupCommand(command, result) : result;
}

/*
 * Turns a parsed command line into a SimulateOptions and describes the options the tool accepts.
 * The description and the enum of option numbers share one order, and that order links them: a
 * parsed option arrives as an index and is cast to the enum to pick its case. Each value is
 * checked as it is taken, and the first complaint ends the work with the earlier options already
 * stored. Complaints travel as strings, an empty one meaning success.
 */
#include "simulate/simulate_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The order of SimulateTool()'s options.
enum SimulateOption {
    // Must stay in step with the list in SimulateTool(): Program is 0 and --program stands first
    // there, MaxStates is 10 and --max-states stands last. An option inserted in one place only
    // would shift the cases after it.
    Program,
    Code,
    NotFound,
    Preinstall,
    Registry,
    Service,
    ServiceBinary,
    NoRestartPrivilege,
    Runs,
    Explore,
    MaxStates,
};

// The agent service each word of --service stands for.
struct ServiceStateWord {
    const char* word;
    bool present;
    platform::ServiceState state;
    bool stopPending;
};
// "stopped" and "stop_pending" share the Stopped state; the last column alone tells them apart.
const ServiceStateWord kServiceStates[] = {
    {"missing", false, platform::ServiceState::Stopped, false},
    {"stopped", true, platform::ServiceState::Stopped, false},
    {"running", true, platform::ServiceState::Running, false},
    {"stop_pending", true, platform::ServiceState::Stopped, true},
};

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool ReadCount(const std::string& text, int* count) {
    // At most six digits, so atoi cannot overflow an int: 999999 passes, 1000000 does not.
    if (!AllDigits(text) || text.size() > 6) return false;
    *count = std::atoi(text.c_str());
    return *count > 0;
}

bool ReadLargeCount(const std::string& text, std::size_t* count) {
    // Nine digits fit even a 32-bit unsigned long, so strtoul cannot overflow.
    if (!AllDigits(text) || text.size() > 9) return false;
    *count = static_cast<std::size_t>(std::strtoul(text.c_str(), nullptr, 10));
    return *count > 0;
}

// Takes the value of one option into `options`. Empty, or what is wrong.
std::string TakeOption(SimulateOption option, const std::string& value, SimulateOptions* options) {
    switch (option) {
    case Program:
        if (value.empty()) return "--program needs a path";
        options->program = value;
        break;
    case Code: {
        // The last '=' splits, so the selector may hold others: "setup.exe /D=x=5" gives the
        // selector "setup.exe /D=x" and code 5.
        const std::size_t equals = value.rfind('=');
        CodeChoice choice;
        if (equals == std::string::npos || equals == 0 || !ReadReturnCode(value.substr(equals + 1), &choice.code)) {
            return "--code needs SELECTOR=N with a 32-bit N: " + value;
        }
        choice.selector = value.substr(0, equals);
        options->codes.push_back(choice);
        break;
    }
    case NotFound:
        if (value.empty()) return "--not-found needs a selector";
        options->notFound.push_back(value);
        break;
    case Preinstall: options->preinstall = true; break;
    case Registry: {
        const std::size_t equals = value.find('=');
        // Searching backwards from the first '=' ignores backslashes in the data:
        // HKLM\App\Dir=C:\a=b splits into HKLM\App\Dir and C:\a=b. A backslash at position 0 would
        // mean an empty key.
        const std::size_t backslash = value.rfind('\\', equals);
        if (equals == std::string::npos || backslash == std::string::npos || backslash == 0) {
            return "--registry needs KEY\\NAME=DATA: " + value;
        }
        options->registry.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        break;
    }
    case Service: {
        const ServiceStateWord* named = nullptr;
        for (const ServiceStateWord& state : kServiceStates) {
            if (value == state.word) named = &state;
        }
        if (named == nullptr) return "--service: unknown state " + value;
        // The binary field is left alone, so --service and --service-binary may come in either
        // order.
        options->service.present = named->present;
        options->service.state = named->state;
        options->service.stopPending = named->stopPending;
        break;
    }
    case ServiceBinary:
        if (value.empty()) return "--service-binary needs a path";
        options->service.binary = value;
        break;
    case NoRestartPrivilege: options->noRestartPrivilege = true; break;
    case Runs:
        if (!ReadCount(value, &options->runs)) return "--runs needs a number from 1 on";
        options->runsGiven = true;
        break;
    case Explore: options->explore = true; break;
    case MaxStates:
        if (!ReadLargeCount(value, &options->maxStates)) return "--max-states needs a number from 1 to 999999999";
        break;
    }
    return std::string();
}

}  // namespace

bool ReadReturnCode(const std::string& text, std::int32_t* code) {
    // "0x" alone is too short for hexadecimal and then fails as decimal at the x. So does "-0x10",
    // because a leading minus rules hexadecimal out.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool negative = !hex && !text.empty() && text[0] == '-';
    std::string digits = hex ? text.substr(2) : negative ? text.substr(1) : text;
    // Leading zeros count for nothing; the digits that remain fit 32 bits or not.
    const std::size_t significant = digits.find_first_not_of('0');
    if (significant != std::string::npos && significant > 0) digits.erase(0, significant);
    else if (significant == std::string::npos && !digits.empty()) digits = "0";
    // 4294967295 has ten digits, and ten hexadecimal digits still fit strtoull, so the exact
    // limits can be checked on the value below.
    if (digits.empty() || digits.size() > 10) return false;
    for (const char c : digits) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexDigit)) return false;
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (negative) {
        // The magnitude may reach 2147483648, one more than int32_t holds on the positive side.
        // Negating in unsigned arithmetic avoids signed overflow: for -1, 0 - 1 wraps to
        // 0xFFFFFFFF.
        if (value > 0x80000000ull) return false;
        *code = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
        return true;
    }
    // Values without a minus may use all 32 bits, so 4294967295 and -1 give the same code.
    if (value > 0xFFFFFFFFull) return false;
    *code = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool SelectorPicks(const std::string& selector, std::size_t line, const std::string& commandLine) {
    if (AllDigits(selector)) return std::strtoull(selector.c_str(), nullptr, 10) == line;
    // A command line shorter than the selector does not match, and case counts. An empty selector
    // would match every command, which is why TakeOption refuses one for --code and --not-found.
    return commandLine.compare(0, selector.size(), selector) == 0;
}

const ToolDescription& SimulateTool() {
    static const ToolDescription tool = {
        "ostmerrow-simulate",
        {"[OPTIONS] -- WORD..."},
        "Shows what the runner does with its words and the codes its commands return,\n"
        "by the runner's own code on a simulated machine; nothing is changed or run.\n"
        "WORD...: the runner's words after its program path, as the caller passes them.",
        {
            {"--program", "PATH", "the runner's own path (default: its file in the current directory)"},
            {"--code", "SELECTOR=N",
             "the return code of the commands SELECTOR picks (repeatable; the\n"
             "first that picks wins; others return 0). SELECTOR: a line number\n"
             "of the argument file, or a text the command line begins with.\n"
             "N: 32 bits, decimal (may be negative) or 0x hexadecimal"},
            {"--not-found", "SELECTOR", "the interpreter cannot find the commands SELECTOR picks"},
            {"--preinstall", nullptr, "the preinstallation environment's key is present"},
            {"--registry", "KEY\\NAME=DATA", "a registry value of the machine (repeatable)"},
            {"--service", "STATE", "the agent service: missing (default), stopped, running, stop_pending"},
            {"--service-binary", "PATH", "the agent service's program path"},
            {"--no-restart-privilege", nullptr, "a restart fails for want of the privilege"},
            {"--runs", "N",
             "at most N runs, a run after each immediate restart (default 10;\n"
             "with --explore 3 runs on each path)"},
            {"--explore", nullptr,
             "every way the job can go: for each command, the classes of codes\n"
             "its rules treat alike, tried one by one, run after run"},
            {"--max-states", "N", "with --explore: stop after N distinct states (default 1000000)"},
        },
        "the report's form (default text)",
        {
            {kSimulateExitSimulated, "the job was simulated, whatever its outcome"},
            {kSimulateExitReportFailed, "the report is incomplete: standard output failed, or memory ran out"},
            {kSimulateExitTooManyStates, "--explore met more distinct states than --max-states allows"},
        },
        kSimulateExitReportFailed,
    };
    return tool;
}

std::string TakeSimulateOptions(const ToolCommandLine& line, SimulateOptions* options) {
    for (const GivenOption& given : line.options) {
        // Options are taken in the order given: a repeated --program keeps its last value, while
        // repeated --code values add up.
        const std::string wrong = TakeOption(static_cast<SimulateOption>(given.option), given.value, options);
        if (!wrong.empty()) return wrong;
    }
    options->json = line.json;
    if (line.operandsBeforeDoubleDash > 0) return "the runner's words go behind --: " + line.operands[0];
    if (line.operands.empty()) return "no runner words: give them behind --";
    options->words = line.operands;
    return std::string();
}

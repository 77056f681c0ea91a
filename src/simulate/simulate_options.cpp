#include "simulate/simulate_options.h"

#include <cerrno>
#include <cstdlib>

const char kSimulateUsage[] =
    "usage: ostmerrow-simulate [OPTIONS] -- WORD...\n"
    "Shows what the runner does with its words and the codes its commands return,\n"
    "by the runner's own code on a simulated machine; nothing is changed or run.\n"
    "  WORD...                   the runner's words after its program path, as the caller passes them\n"
    "  --program PATH            the runner's own path (default: its file in the current directory)\n"
    "  --code SELECTOR=N         the return code of the commands SELECTOR picks (repeatable; the\n"
    "                            first that picks wins; others return 0). SELECTOR: a line number\n"
    "                            of the argument file, or a text the command line begins with.\n"
    "                            N: 32 bits, decimal (may be negative) or 0x hexadecimal\n"
    "  --not-found SELECTOR      the interpreter cannot find the commands SELECTOR picks\n"
    "  --preinstall              the preinstallation environment's key is present\n"
    "  --registry KEY\\NAME=DATA  a registry value of the machine (repeatable)\n"
    "  --service STATE           the agent service: missing (default), stopped, running, stop_pending\n"
    "  --service-binary PATH     the agent service's program path\n"
    "  --no-restart-privilege    a restart fails for want of the privilege\n"
    "  --runs N                  at most N runs, a run after each immediate restart (default 10)\n"
    "  --format=text|json        the report's form (default text)\n"
    "  --help, --version\n"
    "Exit code: 0 when the job was simulated, whatever its outcome; 2 for a wrong command line.\n";

namespace {

const char* const kServiceStates[] = {"missing", "stopped", "running", "stop_pending"};

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool ReadCount(const std::string& text, int* count) {
    if (!AllDigits(text) || text.size() > 6) return false;
    *count = std::atoi(text.c_str());
    return *count > 0;
}

}  // namespace

bool ReadReturnCode(const std::string& text, std::int32_t* code) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool negative = !hex && !text.empty() && text[0] == '-';
    std::string digits = hex ? text.substr(2) : negative ? text.substr(1) : text;
    // Leading zeros count for nothing; the digits that remain fit 32 bits or not.
    const std::size_t significant = digits.find_first_not_of('0');
    if (significant != std::string::npos && significant > 0) digits.erase(0, significant);
    else if (significant == std::string::npos && !digits.empty()) digits = "0";
    if (digits.empty() || digits.size() > 10) return false;
    for (const char c : digits) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexDigit)) return false;
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (negative) {
        if (value > 0x80000000ull) return false;
        *code = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
        return true;
    }
    if (value > 0xFFFFFFFFull) return false;
    *code = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool SelectorPicks(const std::string& selector, std::size_t line, const std::string& commandLine) {
    if (AllDigits(selector)) return std::strtoull(selector.c_str(), nullptr, 10) == line;
    return commandLine.compare(0, selector.size(), selector) == 0;
}

std::string ParseSimulateOptions(int argc, const char* const* argv, SimulateOptions* options) {
    bool wordsFollow = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (wordsFollow) {
            options->words.push_back(word);
            continue;
        }
        // Options that take a value have it in the next word.
        const auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        std::string text;
        if (word == "--") {
            wordsFollow = true;
        } else if (word == "--program") {
            if (!value(&options->program) || options->program.empty()) return "--program needs a path";
        } else if (word == "--code") {
            if (!value(&text)) return "--code needs SELECTOR=N";
            const std::size_t equals = text.rfind('=');
            CodeChoice choice;
            if (equals == std::string::npos || equals == 0 || !ReadReturnCode(text.substr(equals + 1), &choice.code)) {
                return "--code needs SELECTOR=N with a 32-bit N: " + text;
            }
            choice.selector = text.substr(0, equals);
            options->codes.push_back(choice);
        } else if (word == "--not-found") {
            if (!value(&text) || text.empty()) return "--not-found needs a selector";
            options->notFound.push_back(text);
        } else if (word == "--preinstall") {
            options->preinstall = true;
        } else if (word == "--registry") {
            if (!value(&text)) return "--registry needs KEY\\NAME=DATA";
            const std::size_t equals = text.find('=');
            const std::size_t backslash = text.rfind('\\', equals);
            if (equals == std::string::npos || backslash == std::string::npos || backslash == 0) {
                return "--registry needs KEY\\NAME=DATA: " + text;
            }
            options->registry.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        } else if (word == "--service") {
            if (!value(&options->service)) return "--service needs a state";
            bool known = false;
            for (const char* state : kServiceStates) known = known || options->service == state;
            if (!known) return "--service: unknown state " + options->service;
        } else if (word == "--service-binary") {
            if (!value(&options->serviceBinary) || options->serviceBinary.empty()) {
                return "--service-binary needs a path";
            }
        } else if (word == "--no-restart-privilege") {
            options->noRestartPrivilege = true;
        } else if (word == "--runs") {
            if (!value(&text) || !ReadCount(text, &options->runs)) return "--runs needs a number from 1 on";
        } else if (word == "--format=json") {
            options->json = true;
        } else if (word == "--format=text") {
            options->json = false;
        } else if (word == "--help" || word == "-h") {
            options->help = true;
        } else if (word == "--version") {
            options->version = true;
        } else {
            return "unknown option: " + word;
        }
    }
    const bool asked = options->help || options->version;
    if (!asked && (!wordsFollow || options->words.empty())) return "no runner words: give them behind --";
    return std::string();
}

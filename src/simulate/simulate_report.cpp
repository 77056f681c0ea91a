#include "simulate/simulate_report.h"

#include <cstdio>

#include "run/json_text.h"

namespace {

const char* RestartWord(MachineRestart restart) {
    switch (restart) {
    case MachineRestart::Now: return "now";
    case MachineRestart::Pending: return "pending";
    case MachineRestart::None: break;
    }
    return "none";
}

const char* RestartWords(MachineRestart restart) {
    switch (restart) {
    case MachineRestart::Now: return "restarts now";
    case MachineRestart::Pending: return "restart pending";
    case MachineRestart::None: break;
    }
    return "none";
}

std::string HexCode(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", code);
    return text;
}

// A text block under its heading, ending with a line end; "(none)" when empty.
std::string Block(const char* heading, const std::string& text) {
    std::string out = std::string("-- ") + heading + "\n";
    if (text.empty()) return out + "(none)\n";
    out += text;
    if (text.back() != '\n') out += '\n';
    return out;
}

}  // namespace

std::string FormatSimulationText(const SimulationReport& report) {
    std::string out;
    for (std::size_t i = 0; i < report.runs.size(); ++i) {
        const SimulatedRunReport& run = report.runs[i];
        out += "== run " + std::to_string(i + 1) + ":";
        for (const std::string& word : run.words) out += " " + word;
        out += "\n";
        out += Block("log", run.log);
        out += Block("console", run.console);
        std::string journal;
        for (const JournalChange& change : run.journal) {
            journal += run.journalName + ":" + std::to_string(change.line) + ": " + change.before + " -> " +
                       change.after + "\n";
        }
        out += Block("journal", journal);
        out += "-- exit code " + std::to_string(run.exitCode) + " (" + HexCode(run.exitCode) +
               "): " + ExitCodeMeaning(run.exitCode, run.autonomic) + "\n";
        out += std::string("-- machine: ") + RestartWords(run.restart) + "\n";
    }
    return out;
}

std::string FormatSimulationJson(const SimulationReport& report) {
    std::string out = "{\"runs\":[";
    const char* runSeparator = "";
    for (const SimulatedRunReport& run : report.runs) {
        out += runSeparator;
        out += "{\"words\":[";
        const char* separator = "";
        for (const std::string& word : run.words) {
            out += separator + JsonString(word);
            separator = ",";
        }
        out += "],\"log\":" + JsonString(run.log) + ",\"console\":" + JsonString(run.console) + ",\"journal\":[";
        separator = "";
        for (const JournalChange& change : run.journal) {
            out += separator;
            out += "{\"line\":" + std::to_string(change.line) + ",\"before\":" + JsonString(change.before) +
                   ",\"after\":" + JsonString(change.after) + "}";
            separator = ",";
        }
        out += "],\"exitCode\":" + std::to_string(run.exitCode) + ",\"restart\":\"" + RestartWord(run.restart) + "\"}";
        runSeparator = ",";
    }
    out += "],\"journal\":" + (report.journal ? JsonString(*report.journal) : std::string("null")) + "}\n";
    return out;
}

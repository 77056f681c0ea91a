// The simulator's report: text for a reader, or one JSON document. Both are
// written as the simulation goes, the run log and the console as the runs
// write them: a long job's report is never held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "simulate/simulation.h"

/// A journal line a run changed.
struct JournalChange {
    std::size_t line = 0;  ///< 1-based
    std::string before;    ///< without its line end
    std::string after;
};

/// Hands each line that differs between two texts of the same size to
/// `visit`, in order: its number from 1, and both forms without their line end.
void VisitChangedLines(const std::vector<char>& before, const std::vector<char>& after,
                       const std::function<void(const JournalChange&)>& visit);

/// The exit code in words, for the style the run had and whether an omit
/// item out of range ended it at once.
std::string ExitCodeMeaning(std::uint32_t exitCode, bool autonomic, bool endedAtOnce);

/// Bytes shown line by line as ShownOnOneLine shows a line, whatever pieces
/// they come in: each line ends with a line end, the carriage return before a
/// line end (and at the very end) is left out.
class ShownLines {
public:
    void Put(std::FILE* out, const char* bytes, std::size_t size);
    /// Ends the block: "(none)" when no byte was put, else the last line's end.
    void End(std::FILE* out);

private:
    bool any_ = false;
    bool heldReturn_ = false;  ///< a carriage return that a line end may follow
    bool atLineStart_ = true;
};

/// For each run: a heading with its words, the run log, the console lines, the
/// journal lines it changed, the exit code in words and what the machine does;
/// at the end a line when the --runs limit stopped the job.
class SimulationText : public SimulationWriter {
public:
    explicit SimulationText(std::FILE* out) : out_(out) {}
    void BeginRun(const std::vector<std::string>& words) override;
    void Log(const char* bytes, std::size_t size) override;
    void EndLog() override;
    void Console(const char* bytes, std::size_t size) override;
    void EndRun(const SimulatedRunReport& run) override;
    void End(const std::vector<char>* journal, bool stoppedByLimit) override;

private:
    std::FILE* out_;
    std::size_t runs_ = 0;
    ShownLines lines_;
};

/// {"runs":[{"words","log","console","journal","exitCode","restart"}],
///  "journal","stoppedByLimit"}.
class SimulationJson : public SimulationWriter {
public:
    explicit SimulationJson(std::FILE* out) : out_(out) {}
    void BeginRun(const std::vector<std::string>& words) override;
    void Log(const char* bytes, std::size_t size) override;
    void EndLog() override;
    void Console(const char* bytes, std::size_t size) override;
    void EndRun(const SimulatedRunReport& run) override;
    void End(const std::vector<char>* journal, bool stoppedByLimit) override;

private:
    std::FILE* out_;
    std::size_t runs_ = 0;
};

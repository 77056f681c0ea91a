// The runner's whole sequence from its words to its exit code, callable by any
// program that carries out the job code.
#pragma once

#include <cstdint>

#include "run/program_words.h"
#include "run/run_state.h"

/// Prints the version or carries out the job the words name, with `run` as
/// the run's record, and gives the exit code. The run log is closed on return.
/// Nothing in it ends the process: a run ended at once by an omit item out of
/// range returns ExitEndedAtOnce with `run.endedAtOnce` set.
std::uint32_t RunProgram(RunState& run, int argc, char** argv);
/// The front of RunProgram, for a caller that carries out the job in its
/// parts (run_sequence.h): reads the words into `words`, which must outlive
/// the run's start, then prints the version, or reads the command line and
/// opens the log. True when the job is to be carried out; false with
/// `*exitCode` when the run has ended.
bool StartProgram(RunState& run, int argc, char** argv, ProgramWords* words, std::uint32_t* exitCode);

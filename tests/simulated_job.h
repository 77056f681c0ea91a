// A job in a scratch directory for the simulator's unit tests: gf.arg with
// FWPATH naming its fw/ directory, which holds one update file.
#pragma once

#include <string>
#include <vector>

#include "scratch_directory.h"
#include "simulate/simulate_options.h"

class SimulatedJobTest : public ScratchDirectoryTest {
protected:
    /// Writes the job's gf.arg with `records` in [Commands] (CR LF line ends)
    /// and gives the options that simulate it with the runner's `words`
    /// behind the job directory; the runner's program path is in the job.
    SimulateOptions JobOptions(const std::vector<std::string>& records, const std::vector<std::string>& words) {
        std::string text = "[Runtime]\r\nFWPATH=" + PathOf("fw") + "\r\n[Commands]\r\n";
        for (const std::string& record : records) text += record + "\r\n";
        WriteFile("fw/update.txt", "update\n");
        WriteFile("gf.arg", text + "[Manager]\r\n");
        SimulateOptions options;
        options.program = PathOf("Ostmerrow.exe");
        options.words = {dir_.string()};
        options.words.insert(options.words.end(), words.begin(), words.end());
        return options;
    }
};

// The simulator's black-box fixture: the simulator's JSON report on a job and
// the real runner's runs on the same job, compared.
#pragma once

#include <string>
#include <vector>

#include "json_value.h"
#include "service_fixture.h"

/// The log with the date of its header line left out, line ends as LF.
std::string WithoutDate(std::string log);

class SimulateTest : public MachineFixture {
protected:
    static std::string SimulatePath();

    struct RealRun {
        std::string log;  ///< the run's own block of the run log
        std::uint32_t exitCode;
        bool restarted;
        std::string errors;  ///< what it wrote to standard error
    };

    /// The real runner on the job as it stands, started again after each
    /// restart it carried out, at most `mostRuns` times; each run's block of
    /// the run log `log` (relative to the job directory).
    std::vector<RealRun> RunRealRunner(const std::string& words, int mostRuns,
                                       const std::string& log = "Ostmerrow.log");

    /// The simulator's JSON report on the job as it stands; `errors` gets
    /// what it wrote to standard error.
    JsonValue Simulate(const std::string& options, const std::string& words, std::string* errors = nullptr);

    /// Expects the simulated runs to be the real ones: each run's log but its
    /// date, exit code and restart, and the argument file `journal` (relative
    /// to the job directory; empty when the runs could not open one) as the
    /// last run left it.
    void ExpectSameRuns(const JsonValue& simulated, const std::vector<RealRun>& realRuns, bool autonomic,
                        const std::string& journal, const std::string& context);

    /// Simulates the job as it stands with the options (the runner's path
    /// given), then runs it for real: expects the same runs as ExpectSameRuns,
    /// and the runner's own lines on standard error. Gives the simulator's report.
    JsonValue ExpectSimulatedAsRun(const std::string& options, const std::string& words, const std::string& journal,
                                   const std::string& log = "Ostmerrow.log");

    /// Words put before the runner and the simulator wherever the fixture
    /// starts them: a user to run them as, variables of their environment.
    std::string startedThrough_;
};

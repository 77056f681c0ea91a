// Black-box fixture for the machine around a job: the agent service
// "Tessavane" and the restart, as each build has them. The host build uses the
// simulations of its platform layer; the Windows build registers a real
// service program and watches the real shutdown call under Wine. The registry
// of the machine is the registry fixture's.
#pragma once

#include <string>
#include <vector>

#include "registry_fixture.h"

class MachineFixture : public RegistryFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes "gf.arg" with the command records (an empty FWPATH directory)
    /// and runs it in the plain style, or in the autonomic style in the job
    /// directory, with the options.
    Run RunPlainJob(const std::vector<std::string>& records, const std::string& options = "");
    Run RunAutonomicJob(const std::vector<std::string>& records, const std::string& options = "");
    /// The codes of the log's " . . . returned " lines, in order.
    std::vector<std::string> ReturnedCodes() const;
    /// Status and code field ("1 003") of each line between [Commands] and [Manager].
    std::vector<std::string> JournalCodes() const;

    /// Registers the agent service, stopped, with AgentProgramPath() as its program file.
    void InstallAgent();
    /// Stops the agent service if it runs and removes it; a missing one is no failure.
    void RemoveAgentService();
    /// Writes a program the agent service can run from, as a new program for it.
    void WriteAgentProgram(const fs::path& file) const;
    /// Starts the installed agent and waits until it runs.
    void StartAgentNow();
    /// Asks the running agent to stop and returns while the stop is pending.
    void BeginAgentStop();
    /// "running", "stopped", "missing", or the state's own text or number. A
    /// stop that finishes by itself (Windows) is waited for.
    std::string AgentState() const;
    /// Makes the service configuration name `programPath` as its program file.
    void SetAgentProgramPath(const std::string& programPath);
    /// The agent's program file, in the job directory.
    std::string AgentProgramPath() const { return (JobDir() / "agent" / "Tessavane.exe").string(); }

    /// Lets the runs that follow record each restart they start.
    void RecordRestarts();
    /// How many restarts the runs started since the last call; each is checked to
    /// be immediate, without message, with applications closed, and a restart.
    int TakeRestarts();
    /// False where a started restart would restart this machine.
    static bool RestartsAreHarmless();
};

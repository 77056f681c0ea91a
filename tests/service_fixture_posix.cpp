// The host build's machine: the service manager directory OSTMERROW_SERVICES
// and the restart record OSTMERROW_RESTART_LOG of its platform layer.
#include <fstream>

#include "service_fixture.h"

namespace {

const char kServicesDirectory[] = "services";
const char kAgentStateFile[] = "services/Tessavane/state";
const char kAgentBinaryFile[] = "services/Tessavane/binary";
const char kRestartLog[] = "restart.log";

}  // namespace

void MachineFixture::SetUp() {
    RegistryFixture::SetUp();
    fs::create_directories(JobDir() / kServicesDirectory);
    SetEnv("OSTMERROW_SERVICES", (JobDir() / kServicesDirectory).string().c_str());
    // Each test begins without a path for the restart log; RecordRestarts gives one.
    SetEnv("OSTMERROW_RESTART_LOG", nullptr);
}

void MachineFixture::TearDown() { RegistryFixture::TearDown(); }

void MachineFixture::InstallAgent() {
    WriteFile("agent/Tessavane.exe", "old agent\n");
    // The state file alone makes the service exist for AgentState, which answers "missing" without
    // it. The program path lies in a second file beside it.
    WriteFile(kAgentStateFile, "stopped\n");
    SetAgentProgramPath(AgentProgramPath());
}

// remove_all accepts a directory that is not there, so this can be called before any agent was
// installed.
void MachineFixture::RemoveAgentService() { fs::remove_all(JobDir() / kServicesDirectory / "Tessavane"); }

// The host's service stand-in runs no program.
void MachineFixture::WriteAgentProgram(const fs::path& file) const {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "new agent\n";
}

// No process has to come up here: the state holds as soon as the file is written, so there is
// nothing to wait for.
void MachineFixture::StartAgentNow() { WriteFile(kAgentStateFile, "running\n"); }

// Nothing in this fixture completes the stop, so AgentState gives "stop_pending" until the file is
// written again.
void MachineFixture::BeginAgentStop() { WriteFile(kAgentStateFile, "stop_pending\n"); }

std::string MachineFixture::AgentState() const {
    if (!Exists(kAgentStateFile)) return "missing";
    std::string state = ReadFile(kAgentStateFile);
    // The state is written with a line end, so "stopped\n" becomes "stopped". The empty check must
    // come first, since back() on an empty string is undefined.
    if (!state.empty() && state.back() == '\n') state.pop_back();
    return state;
}

void MachineFixture::SetAgentProgramPath(const std::string& programPath) {
    WriteFile(kAgentBinaryFile, programPath + "\n");
}

void MachineFixture::RecordRestarts() { SetEnv("OSTMERROW_RESTART_LOG", (JobDir() / kRestartLog).string().c_str()); }

int MachineFixture::TakeRestarts() {
    // Without a log the stream fails to open, the loop reads no line and the count stays 0.
    std::ifstream in(JobDir() / kRestartLog);
    int restarts = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line, "restart");
        ++restarts;
    }
    in.close();
    // Removing the log makes the next call count from zero; a log that does not exist is no error
    // for fs::remove.
    fs::remove(JobDir() / kRestartLog);
    return restarts;
}

bool MachineFixture::RestartsAreHarmless() { return true; }

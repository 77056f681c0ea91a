// The Windows build's machine: the agent is the service program built from
// agent_service_program.cpp, registered as "Tessavane" with sc and deleted
// again after each test. Restarts are seen in Wine's trace of the real
// shutdown call, which scripts/wine-run.sh keeps in a file beside this test
// program; outside Wine a restart would be real.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "service_fixture.h"

namespace {

const char kAgentName[] = "Tessavane";
const char kAgentProgramFile[] = "agent_service_program.exe";
// What Wine prints for InitiateSystemShutdownA(NULL, NULL, 0, TRUE, TRUE).
const char kRestartTrace[] = "fixme:advapi:InitiateSystemShutdownExA (null) (null) 0 1 1 ";
constexpr auto kStateWaitLimit = std::chrono::seconds(10);

// How much of the trace file the restarts counted so far have read.
std::streamoff traceRead = 0;

// Where scripts/wine-run.sh keeps the Wine traces of this program and of every
// program it starts.
fs::path TracePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const fs::path program(path);
    return program.parent_path() / ("wine-stderr-" + program.filename().string() + ".log");
}

// The trace written since the last call.
std::string NewTrace() {
    std::ifstream in(TracePath(), std::ios::binary);
    in.seekg(traceRead);
    std::ostringstream text;
    text << in.rdbuf();
    traceRead += static_cast<std::streamoff>(text.str().size());
    return text.str();
}

int RunCommand(const std::string& command) {
    int startError = 0;
    return platform::RunCommandLine((command + " >NUL 2>&1").c_str(), &startError);
}

// The agent service opened with full access, or null handles when it is missing.
class AgentService {
public:
    AgentService() {
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager_ != nullptr) service_ = OpenServiceA(manager_, kAgentName, SERVICE_ALL_ACCESS);
    }
    ~AgentService() {
        if (service_ != nullptr) CloseServiceHandle(service_);
        if (manager_ != nullptr) CloseServiceHandle(manager_);
    }
    AgentService(const AgentService&) = delete;
    AgentService& operator=(const AgentService&) = delete;

    SC_HANDLE Handle() const { return service_; }
    DWORD State() const {
        SERVICE_STATUS status = {};
        return service_ != nullptr && QueryServiceStatus(service_, &status) ? status.dwCurrentState : 0;
    }
    // Waits until the state is no longer `state`; false after the limit.
    bool WaitWhile(DWORD state) const {
        const auto end = std::chrono::steady_clock::now() + kStateWaitLimit;
        while (State() == state) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

bool AgentRegistered() { return AgentService().Handle() != nullptr; }

// Stops the agent if it runs and deletes it, when it is registered. The
// manager removes a deleted service once its process and handles are gone.
void RemoveAgent() {
    {
        AgentService agent;
        if (agent.Handle() == nullptr) return;
        SERVICE_STATUS status = {};
        if (agent.State() == SERVICE_RUNNING) ControlService(agent.Handle(), SERVICE_CONTROL_STOP, &status);
        agent.WaitWhile(SERVICE_STOP_PENDING);
    }
    RunCommand(std::string("sc delete ") + kAgentName);
    const auto end = std::chrono::steady_clock::now() + kStateWaitLimit;
    while (AgentRegistered() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(AgentRegistered()) << "the agent service could not be deleted";
}

}  // namespace

void MachineFixture::SetUp() {
    RegistryFixture::SetUp();
    RemoveAgent();
}

void MachineFixture::TearDown() {
    RemoveAgent();
    RegistryFixture::TearDown();
}

void MachineFixture::InstallAgent() {
    const fs::path program = fs::path(ProgramPath()).parent_path() / kAgentProgramFile;
    fs::create_directories(fs::path(AgentProgramPath()).parent_path());
    fs::copy_file(program, AgentProgramPath(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunCommand(std::string("sc create ") + kAgentName + " binPath= \"" + AgentProgramPath() + "\""), 0);
}

void MachineFixture::RemoveAgentService() { RemoveAgent(); }

void MachineFixture::WriteAgentProgram(const fs::path& file) const {
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(ProgramPath()).parent_path() / kAgentProgramFile, file,
                  fs::copy_options::overwrite_existing);
}

void MachineFixture::StartAgentNow() {
    AgentService agent;
    ASSERT_TRUE(StartServiceA(agent.Handle(), 0, nullptr)) << GetLastError();
    ASSERT_TRUE(agent.WaitWhile(SERVICE_START_PENDING));
    ASSERT_EQ(agent.State(), static_cast<DWORD>(SERVICE_RUNNING));
}

void MachineFixture::BeginAgentStop() {
    AgentService agent;
    SERVICE_STATUS status = {};
    ASSERT_TRUE(ControlService(agent.Handle(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    ASSERT_EQ(agent.State(), static_cast<DWORD>(SERVICE_STOP_PENDING));
}

std::string MachineFixture::AgentState() const {
    AgentService agent;
    if (agent.Handle() == nullptr) return "missing";
    // A stop still pending from the program's last request is waited for.
    agent.WaitWhile(SERVICE_STOP_PENDING);
    switch (agent.State()) {
    case SERVICE_RUNNING: return "running";
    case SERVICE_STOPPED: return "stopped";
    default: return std::to_string(agent.State());
    }
}

void MachineFixture::SetAgentProgramPath(const std::string& programPath) {
    AgentService agent;
    ASSERT_TRUE(ChangeServiceConfigA(agent.Handle(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                     programPath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        << GetLastError();
}

void MachineFixture::RecordRestarts() {
    ASSERT_TRUE(fs::exists(TracePath())) << "run the suite through scripts/wine-run.sh";
    SetEnv("WINEDEBUG", "-all,fixme+advapi");
    traceRead = static_cast<std::streamoff>(fs::file_size(TracePath()));
}

int MachineFixture::TakeRestarts() {
    const std::string trace = NewTrace();
    int restarts = 0;
    for (std::size_t at = trace.find(kRestartTrace); at != std::string::npos; at = trace.find(kRestartTrace, at + 1)) {
        ++restarts;
    }
    return restarts;
}

bool MachineFixture::RestartsAreHarmless() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

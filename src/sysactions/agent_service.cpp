#include "sysactions/agent_service.h"

#include <functional>
#include <memory>
#include <new>

#include "platform/platform.h"
#include "platform/windows_errors.h"
#include "run/codes.h"

namespace {

const char kAgentServiceName[] = "Tessavane";
constexpr unsigned kStopPendingPollMilliseconds = 100;
constexpr std::uint32_t kConfigBufferSize = 512;

// A failure gives CodeAutonomicFailure in the autonomic style, its own code otherwise.
std::int32_t WithAutonomicFailureCode(const RunState& run, std::int32_t result) {
    return run.autonomic && result != 0 ? CodeAutonomicFailure : result;
}

// Opens the manager and the agent service with full access, lets `act` work on
// the service and closes the service, then the manager. The first failure is
// the result.
int WithAgentService(const std::function<int(platform::ServiceHandle)>& act) {
    platform::ServiceHandle manager = 0;
    int result = platform::OpenServiceManager(&manager);
    if (result != 0) return result;
    platform::ServiceHandle service = 0;
    result = platform::OpenNamedService(manager, kAgentServiceName, &service);
    if (result == 0) {
        result = act(service);
        platform::CloseServiceHandle(service);
    }
    platform::CloseServiceHandle(manager);
    return result;
}

// Waits at least one interval, and on while a stop is pending, then starts.
int StartAfterPendingStop(platform::ServiceHandle service) {
    platform::ServiceState state = platform::ServiceState::Other;
    do {
        platform::SleepMilliseconds(kStopPendingPollMilliseconds);
        const int result = platform::QueryServiceState(service, &state);
        if (result != 0) return result;
    } while (state == platform::ServiceState::StopPending);
    return platform::StartNamedService(service);
}

// The configured program path is used as it stands, quotes or arguments included.
int CopyOverProgramFile(platform::ServiceHandle service, const std::string& fileName) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kConfigBufferSize]);
    if (!buffer) return platform::kErrorNotEnoughMemory;
    const char* programFile = nullptr;
    const int result = platform::QueryServiceBinaryPath(service, buffer.get(), kConfigBufferSize, &programFile);
    if (result != 0) return result;
    return platform::CopyFileReplacing(fileName.c_str(), programFile);
}

}  // namespace

std::int32_t ControlAgentService(const RunState& run, bool start) {
    const int result = WithAgentService([start](platform::ServiceHandle service) {
        return start ? StartAfterPendingStop(service) : platform::StopNamedService(service);
    });
    return WithAutonomicFailureCode(run, result);
}

std::int32_t CopyAgentBinary(const RunState& run, const std::string& fileName) {
    if (!platform::PathExists(fileName.c_str())) return WithAutonomicFailureCode(run, platform::kErrorFileNotFound);
    const int result = WithAgentService(
        [&fileName](platform::ServiceHandle service) { return CopyOverProgramFile(service, fileName); });
    return WithAutonomicFailureCode(run, result);
}

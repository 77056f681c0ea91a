// The agent service of the simulated machine: missing, or present in the state
// the simulator gave, which its start and stop then change. A stop is still
// pending right after the stop control where the build's service manager
// leaves it so; a pending stop is reported once and then counts as finished.
// While it runs, its program is held where the build's service holds it.
// Nothing waits.

#include "platform/real_machine.h"
#include "platform/service_configuration.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

constexpr ServiceHandle kManagerHandle = 1;
constexpr ServiceHandle kServiceHandle = 2;

std::string& OpenedServiceName() {
    static std::string name;
    return name;
}

// The configured program path; empty: "<name>.exe".
std::string ServiceProgram() {
    const SimulatedService& service = Machine().service;
    return service.binary.empty() ? OpenedServiceName() + ".exe" : service.binary;
}

}  // namespace

int OpenServiceManager(ServiceHandle* manager) {
    *manager = kManagerHandle;
    return 0;
}

int OpenNamedService(ServiceHandle /*manager*/, const char* name, ServiceHandle* service) {
    if (!Machine().service.present) return kErrorServiceDoesNotExist;
    OpenedServiceName() = name;
    *service = kServiceHandle;
    return 0;
}

int QueryServiceState(ServiceHandle /*service*/, ServiceState* state) {
    SimulatedService& service = Machine().service;
    if (service.stopPending) {
        service.stopPending = false;
        service.state = ServiceState::Stopped;
        *state = ServiceState::StopPending;
        return 0;
    }
    *state = service.state;
    return 0;
}

int StartNamedService(ServiceHandle /*service*/) {
    SimulatedService& service = Machine().service;
    if (service.stopPending || service.state == ServiceState::Running) {
        return kErrorServiceAlreadyRunning;
    }
    service.state = ServiceState::Running;
    return 0;
}

int StopNamedService(ServiceHandle /*service*/) {
    SimulatedService& service = Machine().service;
    if (service.stopPending) return kErrorServiceCannotAcceptControl;
    if (service.state != ServiceState::Running) return kErrorServiceNotActive;
    service.state = ServiceState::Stopped;
    service.stopPending = real::kServiceStopStaysPending;
    return 0;
}

int QueryServiceBinaryPath(ServiceHandle /*service*/, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    return WriteServiceConfiguration(ServiceProgram(), buffer, bufferSize, binaryPath);
}

bool HeldByRunningService(const std::string& key) {
    const SimulatedService& service = Machine().service;
    return real::kRunningServiceHoldsItsProgram && service.present && service.state == ServiceState::Running &&
           SimulatedPathKey(ServiceProgram()) == key;
}

void CloseServiceHandle(ServiceHandle) {}

void SleepMilliseconds(unsigned) {}

}  // namespace platform

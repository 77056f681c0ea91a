// The agent service of the simulated machine: missing, or present in the state
// the simulator gave, which its start and stop then change. A stop is still
// pending right after the stop control where the build's service manager
// leaves it so; a pending stop is reported once and then counts as finished.
// Nothing waits.

#include "platform/real_machine.h"
#include "platform/service_configuration.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

constexpr ServiceHandle kManagerHandle = 1;
constexpr ServiceHandle kServiceHandle = 2;

std::string& OpenedServiceName() {
    static std::string name;
    return name;
}

}  // namespace

int OpenServiceManager(ServiceHandle* manager) {
    *manager = kManagerHandle;
    return 0;
}

int OpenNamedService(ServiceHandle /*manager*/, const char* name, ServiceHandle* service) {
    if (!Machine().servicePresent) return kErrorServiceDoesNotExist;
    OpenedServiceName() = name;
    *service = kServiceHandle;
    return 0;
}

int QueryServiceState(ServiceHandle /*service*/, ServiceState* state) {
    SimulatedMachine& machine = Machine();
    if (machine.serviceStopPending) {
        machine.serviceStopPending = false;
        machine.serviceState = ServiceState::Stopped;
        *state = ServiceState::StopPending;
        return 0;
    }
    *state = machine.serviceState;
    return 0;
}

int StartNamedService(ServiceHandle /*service*/) {
    SimulatedMachine& machine = Machine();
    if (machine.serviceStopPending || machine.serviceState == ServiceState::Running) {
        return kErrorServiceAlreadyRunning;
    }
    machine.serviceState = ServiceState::Running;
    return 0;
}

int StopNamedService(ServiceHandle /*service*/) {
    SimulatedMachine& machine = Machine();
    if (machine.serviceStopPending) return kErrorServiceCannotAcceptControl;
    if (machine.serviceState != ServiceState::Running) return kErrorServiceNotActive;
    machine.serviceState = ServiceState::Stopped;
    machine.serviceStopPending = real::kServiceStopStaysPending;
    return 0;
}

int QueryServiceBinaryPath(ServiceHandle /*service*/, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    const SimulatedMachine& machine = Machine();
    const std::string path = machine.serviceBinary.empty() ? OpenedServiceName() + ".exe" : machine.serviceBinary;
    return WriteServiceConfiguration(path, buffer, bufferSize, binaryPath);
}

void CloseServiceHandle(ServiceHandle) {}

void SleepMilliseconds(unsigned) {}

}  // namespace platform

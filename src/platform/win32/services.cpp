/*
 * Wraps the Windows service control calls. The functions that return int give 0 on success and
 * LastError's code otherwise, and they write their out-parameters only on success.
 * OpenServiceManager gives the handle that OpenNamedService needs, whose own handle the query,
 * start and stop functions take; the caller closes both with CloseServiceHandle.
 */
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/reading/last_error.h"

namespace platform {
namespace {

SC_HANDLE AsServiceHandle(ServiceHandle handle) { return reinterpret_cast<SC_HANDLE>(handle); }

}  // namespace

int OpenServiceManager(ServiceHandle* manager) {
    const SC_HANDLE opened = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (opened == nullptr) return LastError();
    *manager = reinterpret_cast<ServiceHandle>(opened);
    return 0;
}

int OpenNamedService(ServiceHandle manager, const char* name, ServiceHandle* service) {
    const SC_HANDLE opened = OpenServiceA(AsServiceHandle(manager), name, SERVICE_ALL_ACCESS);
    if (opened == nullptr) return LastError();
    *service = reinterpret_cast<ServiceHandle>(opened);
    return 0;
}

int QueryServiceState(ServiceHandle service, ServiceState* state) {
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(AsServiceHandle(service), &status)) return LastError();
    switch (status.dwCurrentState) {
    case SERVICE_STOPPED: *state = ServiceState::Stopped; break;
    case SERVICE_STOP_PENDING: *state = ServiceState::StopPending; break;
    case SERVICE_RUNNING: *state = ServiceState::Running; break;
    // Starting, pausing, paused and continuing land here, so a service on its way up is not yet
    // Running.
    default: *state = ServiceState::Other; break;
    }
    return 0;
}

int StartNamedService(ServiceHandle service) {
    return StartServiceA(AsServiceHandle(service), 0, nullptr) ? 0 : LastError();
}

int StopNamedService(ServiceHandle service) {
    SERVICE_STATUS status = {};
    // Success means that the stop request was accepted; the service may still be StopPending, so
    // its end shows only through QueryServiceState.
    return ControlService(AsServiceHandle(service), SERVICE_CONTROL_STOP, &status) ? 0 : LastError();
}

// On success the path points into `buffer`, so it lasts only as long as that memory.
int QueryServiceBinaryPath(ServiceHandle service, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    auto* config = static_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    DWORD needed = 0;
    if (!QueryServiceConfigA(AsServiceHandle(service), config, bufferSize, &needed)) return LastError();
    *binaryPath = config->lpBinaryPathName;
    return 0;
}

void CloseServiceHandle(ServiceHandle handle) { ::CloseServiceHandle(AsServiceHandle(handle)); }

void SleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace platform

// The agent service "Tessavane" for the black-box tests of the Windows build.
// It runs until it is told to stop and then takes a moment to stop, so that a
// start right after a stop finds the stop still pending.
#include <windows.h>

namespace {

const char kServiceName[] = "Tessavane";
constexpr DWORD kStoppingMilliseconds = 300;

SERVICE_STATUS_HANDLE statusHandle = nullptr;
SERVICE_STATUS status = {};
HANDLE stopRequested = nullptr;

void Report(DWORD state) {
    status.dwCurrentState = state;
    status.dwWaitHint = state == SERVICE_STOP_PENDING ? 2 * kStoppingMilliseconds : 0;
    SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
        SetEvent(stopRequested);
        return NO_ERROR;
    }
    return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, char**) {
    statusHandle = RegisterServiceCtrlHandlerExA(kServiceName, Control, nullptr);
    if (statusHandle == nullptr) return;
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    stopRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Report(SERVICE_RUNNING);
    WaitForSingleObject(stopRequested, INFINITE);
    Sleep(kStoppingMilliseconds);
    CloseHandle(stopRequested);
    status.dwControlsAccepted = 0;
    Report(SERVICE_STOPPED);
}

}  // namespace

int main() {
    char name[sizeof kServiceName];
    lstrcpyA(name, kServiceName);
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}

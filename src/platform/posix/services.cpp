// The service control manager of the host build: a directory named by
// OSTMERROW_SERVICES in which service NAME is the directory NAME/ with a file
// "state" (running, stopped or stop_pending; any other text, or no readable
// file, counts as stopped) and a file "binary" (its program path). Errors are
// the Windows numbers the real manager gives.
#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"
#include "platform/service_configuration.h"
#include "platform/windows_errors.h"

namespace platform {
namespace {


const char kRunning[] = "running";
const char kStopped[] = "stopped";
const char kStopPending[] = "stop_pending";

// A manager handle holds the services directory (empty without one), a service
// handle the service's own directory.
struct StandInHandle {
    std::string directory;
};

const std::string& DirectoryOf(ServiceHandle handle) {
    return reinterpret_cast<const StandInHandle*>(handle)->directory;
}

// The file's text without one trailing line feed. 0 or the errno value.
int ReadServiceFile(const std::string& path, std::string* text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return errno;
    text->clear();
    char chunk[512];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, count);
    const int result = std::ferror(file) ? EIO : 0;
    std::fclose(file);
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return result;
}

std::string ReadState(ServiceHandle service) {
    std::string state;
    if (ReadServiceFile(DirectoryOf(service) + "/state", &state) != 0) return kStopped;
    return state;
}

int WriteState(ServiceHandle service, const char* state) {
    std::FILE* file = std::fopen((DirectoryOf(service) + "/state").c_str(), "wb");
    if (file == nullptr) return errno;
    const bool written = std::fprintf(file, "%s\n", state) > 0;
    return std::fclose(file) == 0 && written ? 0 : EIO;
}

}  // namespace

int OpenServiceManager(ServiceHandle* manager) {
    const char* directory = std::getenv("OSTMERROW_SERVICES");
    *manager = reinterpret_cast<ServiceHandle>(new StandInHandle{directory != nullptr ? directory : ""});
    return 0;
}

int OpenNamedService(ServiceHandle manager, const char* name, ServiceHandle* service) {
    const std::string& root = DirectoryOf(manager);
    if (root.empty() || name[0] == '\0' || std::strchr(name, '/') != nullptr) return kErrorServiceDoesNotExist;
    const std::string directory = root + "/" + name;
    struct stat info = {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kErrorServiceDoesNotExist;
    *service = reinterpret_cast<ServiceHandle>(new StandInHandle{directory});
    return 0;
}

// A pending stop is reported once and then counts as finished.
int QueryServiceState(ServiceHandle service, ServiceState* state) {
    const std::string text = ReadState(service);
    if (text == kStopPending) {
        *state = ServiceState::StopPending;
        return WriteState(service, kStopped);
    }
    *state = text == kRunning ? ServiceState::Running : ServiceState::Stopped;
    return 0;
}

int StartNamedService(ServiceHandle service) {
    const std::string text = ReadState(service);
    if (text == kRunning || text == kStopPending) return kErrorServiceAlreadyRunning;
    return WriteState(service, kRunning);
}

int StopNamedService(ServiceHandle service) {
    const std::string text = ReadState(service);
    if (text == kStopPending) return kErrorServiceCannotAcceptControl;
    if (text != kRunning) return kErrorServiceNotActive;
    return WriteState(service, kStopped);
}

int QueryServiceBinaryPath(ServiceHandle service, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    std::string path;
    const int result = ReadServiceFile(DirectoryOf(service) + "/binary", &path);
    if (result != 0) return result;
    return WriteServiceConfiguration(path, buffer, bufferSize, binaryPath);
}

void CloseServiceHandle(ServiceHandle handle) { delete reinterpret_cast<StandInHandle*>(handle); }

void SleepMilliseconds(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform

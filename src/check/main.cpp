// ostmerrow-check: reports what the runner will make of an argument file,
// without running, changing or locking anything.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "check/check_options.h"
#include "check/inspect.h"
#include "check/report.h"
#include "ostmerrow_version.h"
#include "platform/platform.h"

namespace {

// The whole file, opened for reading only and shared fully; nothing is held
// on it afterwards. A directory, or any read error, counts as unreadable.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::FILE* file = platform::OpenFileStream(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    const std::string wrong = ParseCheckOptions(argc, argv, &options);
    if (options.help) {
        std::fputs(kCheckUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", OSTMERROW_VERSION_TEXT);
        return 0;
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "ostmerrow-check: %s\n%s", wrong.c_str(), kCheckUsage);
        return kExitUsage;
    }
    std::string bytes;
    errno = 0;
    if (!ReadWholeFile(options.file, &bytes)) {
        const int error = errno;
        std::fprintf(stderr, "%s: error: cannot be read: %s\n", options.file.c_str(),
                     error != 0 ? std::strerror(error) : "read failed");
        return kExitUnreadable;
    }
    const CheckReport report = InspectArgumentFile(bytes, options);
    const std::string out = options.json ? FormatJson(report, options) : FormatText(report, options);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return CheckExitCode(report);
}

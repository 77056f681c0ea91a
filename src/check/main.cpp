// ostmerrow-check: reports what the runner will make of an argument file,
// without running, changing or locking anything.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "check/check_options.h"
#include "check/inspect.h"
#include "check/report.h"
#include "platform/platform.h"
#include "tools/front_door.h"

namespace {

// The whole file, opened for reading only and shared fully; nothing is held
// on it afterwards. Only a regular file is read, and only as many bytes as it
// had when it was opened, as the runner maps it: a FIFO, a device or a file
// that grows would never end. The message says why it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why) {
    std::uint64_t size = 0;
    bool notRegular = false;
    std::FILE* file = platform::OpenRegularFile(path.c_str(), &size, &notRegular);
    if (file == nullptr) {
        *why = notRegular ? "not a regular file" : platform::ErrorText(platform::LastErrorCode());
        return false;
    }
    bool read = false;
    try {
        bytes->resize(static_cast<std::size_t>(size));
        read = size == 0 || platform::ReadStream(file, &(*bytes)[0], bytes->size()) == bytes->size();
        if (!read) *why = std::ferror(file) != 0 && errno != 0 ? std::strerror(errno) : "it ended early";
    } catch (const std::bad_alloc&) {
        *why = "too large to be held in memory";
    }
    std::fclose(file);
    return read;
}

// Reads the file and writes its report: the exit code of the findings, or of
// a file that cannot be read.
int CheckFile(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    std::string bytes;
    std::string why;
    if (!ReadWholeFile(options.file, &bytes, &why)) {
        std::fprintf(err, "%s: error: cannot be read: %s\n", options.file.c_str(), why.c_str());
        return kExitUnreadable;
    }
    // Written piece by piece: the report of a large job is never held whole.
    // Once a write has failed the rest is not tried: the report is lost.
    const ReportOutput write = [out](const std::string& piece) {
        if (std::ferror(out) == 0) std::fwrite(piece.data(), 1, piece.size(), out);
    };
    const ReportParts parts = PartsOfFile(bytes, options);
    return options.json ? WriteJson(parts, options, write) : WriteText(parts, options, write);
}

}  // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    return RunToolProcess(
        CheckTool(), argc, argv, [&options](const ToolCommandLine& line) { return TakeCheckOptions(line, &options); },
        [&options](std::FILE* out, std::FILE* err) { return CheckFile(options, out, err); });
}

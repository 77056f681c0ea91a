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
#include "ostmerrow_version.h"
#include "platform/platform.h"
#include "run/program_words.h"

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

}  // namespace

int main(int argc, char** argv) {
    ProgramWords words;
    if (!ReadToolWords("ostmerrow-check", argc, argv, &words)) return kExitUsage;
    CheckOptions options;
    const std::string wrong = ParseCheckOptions(words.Count(), words.argv.data(), &options);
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
    std::string why;
    if (!ReadWholeFile(options.file, &bytes, &why)) {
        std::fprintf(stderr, "%s: error: cannot be read: %s\n", options.file.c_str(), why.c_str());
        return kExitUnreadable;
    }
    // Written piece by piece: the report of a large job is never held whole.
    const ReportOutput out = [](const std::string& piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); };
    const ReportParts parts = PartsOfFile(bytes, options);
    return options.json ? WriteJson(parts, options, out) : WriteText(parts, options, out);
}

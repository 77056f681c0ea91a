#include "scramble/scramble_tool.h"

#include "platform/platform.h"
#include "staging/marked_file_copier.h"

namespace {

constexpr const char* kProgram = "ostmerrow-scramble";

// The order of ScrambleTool()'s options: one of them is the action.
enum ScrambleOption { Type, Unscramble, Info };

// Temporary names tried beside OUT before giving up; another run writing the
// same OUT at the same moment is the only reason a name is taken.
constexpr int kTemporaryNames = 100;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Line(const std::string& text) { return std::string(kProgram) + ": " + text + "\n"; }

std::string WithError(const std::string& text, int error) { return text + " (" + platform::ErrorText(error) + ")"; }

std::string CannotRead(const std::string& path, int error) {
    return Line(WithError("cannot read " + Quoted(path), error));
}

// Creates a new file beside `output` for the result, named `output` plus a
// suffix, exclusively: a name that exists, a link there included, is passed
// over, so nothing is ever written where a link points.
std::FILE* CreateTemporaryBeside(const std::string& output, std::string* temporary) {
    for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
        *temporary = output + ".scramble-" + std::to_string(attempt) + ".tmp";
        bool nameTaken = false;
        std::FILE* stream = platform::CreateNewFileStream(temporary->c_str(), &nameTaken);
        if (stream != nullptr || !nameTaken) return stream;
    }
    return nullptr;
}

// True when the stream's file still has `size` bytes: an input that grew or
// shrank while it was read gave no whole copy of one state of it.
bool StillOfSize(std::FILE* stream, std::uint64_t size) {
    if (platform::SeekStream(stream, 0, SEEK_END) != 0) return false;
    const std::int64_t end = platform::TellStream(stream);
    return end >= 0 && static_cast<std::uint64_t>(end) == size;
}

// Writes the first `count` bytes of IN (of `size` bytes in all) through the
// type's transform (and, when scrambling, its marker) into a temporary file
// beside OUT, and renames that into place only when every byte was read and
// written and IN kept its size. The temporary is removed on every failure,
// so OUT is either complete or as it was.
int WriteTransformed(const ScrambleRequest& request, std::uint64_t size, std::uint64_t count, std::uint32_t type,
                     std::string* message) {
    const bool scramble = request.action == ScrambleAction::Scramble;
    std::FILE* input = platform::OpenFileStream(request.input.c_str(), "rb");
    if (input == nullptr) {
        *message += CannotRead(request.input, platform::StreamErrorCode());
        return kScrambleExitFailure;
    }
    std::string temporary;
    std::FILE* output = CreateTemporaryBeside(request.output, &temporary);
    if (output == nullptr) {
        *message +=
            Line(WithError("cannot create a file beside " + Quoted(request.output), platform::StreamErrorCode()));
        std::fclose(input);
        return kScrambleExitFailure;
    }

    // An empty body gives 6 and writes nothing, which is right for a marker
    // alone. A body whose input ends early (a file that shrank or could not be
    // read) gives 5 and a failed write 10.
    const std::int32_t body = MarkedFileCopier::TransformBody(input, output, count, type);
    const int readError = body == kCopyCannotOpen && std::ferror(input) != 0 ? platform::StreamErrorCode() : 0;
    int writeError = body == kCopyTransformFailed ? platform::StreamErrorCode() : 0;
    if (writeError == 0 && scramble && body == kCopyDone && !MarkedFileCopier::WriteMarker(output, type)) {
        writeError = platform::StreamErrorCode();
    }
    const bool changed = readError == 0 && body != kCopyCannotOpen && !StillOfSize(input, size);
    std::fclose(input);
    if ((std::fflush(output) != 0 || std::ferror(output) != 0) && writeError == 0)
        writeError = platform::StreamErrorCode();
    if (std::fclose(output) != 0 && writeError == 0) writeError = platform::StreamErrorCode();

    int renameError = 0;
    if (writeError != 0) {
        *message += Line(WithError("cannot write " + Quoted(temporary), writeError));
    } else if (readError != 0) {
        *message += CannotRead(request.input, readError);
    } else if (body == kCopyCannotOpen) {
        *message += Line(Quoted(request.input) + " ended early: it changed while it was read");
    } else if (changed) {
        *message += Line(Quoted(request.input) + " changed its size while it was read");
    } else if ((renameError = platform::RenameFileReplacing(temporary.c_str(), request.output.c_str())) != 0) {
        *message += Line(WithError("cannot put " + Quoted(request.output) + " in place", renameError));
    } else {
        return kScrambleExitOk;
    }
    platform::RemoveFile(temporary.c_str());
    return kScrambleExitFailure;
}

}  // namespace

const ToolDescription& ScrambleTool() {
    static const ToolDescription tool = {
        kProgram,
        {"--type 1|2 IN OUT", "--unscramble IN OUT", "--info FILE"},
        "Scrambles, unscrambles and inspects the marked files of an update, as staging reads them.",
        {
            {"--type", "1|2", "scramble IN into OUT with that type, marked, for staging"},
            {"--unscramble", nullptr, "unscramble a marked IN into OUT, as staging does"},
            {"--info", nullptr, "tell whether FILE is marked, and with which type"},
        },
        nullptr,
        {
            {kScrambleExitOk, "done"},
            {kScrambleExitFailure, "failed (OUT left as it was)"},
        },
        kScrambleExitFailure,
    };
    return tool;
}

std::string TakeScrambleRequest(const ToolCommandLine& line, ScrambleRequest* request) {
    if (line.options.size() != 1) return "give one of --type, --unscramble and --info";
    const GivenOption& given = line.options.front();
    const ScrambleOption option = static_cast<ScrambleOption>(given.option);
    const std::size_t operands = option == Info ? 1 : 2;
    if (line.operands.size() != operands) {
        return std::string(ScrambleTool().options[given.option].name) +
               (operands == 1 ? " takes one operand, FILE" : " takes two operands, IN and OUT");
    }
    for (const std::string& operand : line.operands) {
        if (operand.empty()) return "an operand is empty";
    }
    if (option == Type) {
        if (given.value != "1" && given.value != "2") return "scramble type " + Quoted(given.value) + " is neither 1 nor 2";
        request->type = given.value == "1" ? 1 : 2;
    }
    request->action = option == Type ? ScrambleAction::Scramble
                      : option == Unscramble ? ScrambleAction::Unscramble
                                             : ScrambleAction::Info;
    request->input = line.operands[0];
    if (operands == 2) request->output = line.operands[1];
    return std::string();
}

int ReadMarkInfo(const char* path, MarkInfo* info) {
    const int error = platform::ProbeFileSize(path, false, &info->size);
    if (error != 0) return error;
    info->marker = 0;
    if (info->size < kMarkerLength) return 0;
    std::FILE* file = platform::OpenFileStream(path, "rb");
    if (file == nullptr) return platform::StreamErrorCode();
    const bool read = MarkedFileCopier::ReadTrailerMarker(file, info->size, &info->marker);
    const int readError = read ? 0 : platform::StreamErrorCode();
    std::fclose(file);
    return readError;
}

int TransformFile(const ScrambleRequest& request, std::string* message) {
    const std::string& in = request.input;
    // Writing OUT would destroy IN before it is read whole, whatever the
    // spelling or link that names it twice.
    if (platform::IsSameFile(in.c_str(), request.output.c_str())) {
        *message += Line(Quoted(in) + " and " + Quoted(request.output) + " are the same file");
        return kToolExitUsage;
    }
    // A device, FIFO or directory at OUT is the machine's, not an old result:
    // the rename would put a plain file in its place.
    if (platform::IsSpecialFile(request.output.c_str())) {
        *message += Line(Quoted(request.output) + " is not a regular file: it is left as it is");
        return kScrambleExitFailure;
    }
    if (platform::IsSpecialFile(in.c_str())) {
        *message += Line(Quoted(in) + " is not a regular file");
        return kScrambleExitFailure;
    }
    MarkInfo info;
    const int error = ReadMarkInfo(in.c_str(), &info);
    if (error != 0) {
        *message += CannotRead(in, error);
        return kScrambleExitFailure;
    }
    if (request.action == ScrambleAction::Scramble) {
        // The copier stages a marker alone only through its failure path.
        if (info.size == 0) {
            *message += Line(Quoted(in) + " is empty: ship it as it is, staging copies it unchanged");
            return kScrambleExitFailure;
        }
        if (info.marker != 0) {
            *message += Line("note: " + Quoted(in) + " is marked already (type " + std::to_string(info.marker) +
                             "); it is scrambled once more, so staging gives back the marked file");
        }
        return WriteTransformed(request, info.size, info.size, request.type, message);
    }
    if (info.marker == 0) {
        *message += Line(Quoted(in) + " is not marked: staging copies it unchanged, there is nothing to unscramble");
        return kScrambleExitFailure;
    }
    return WriteTransformed(request, info.size, info.size - kMarkerLength, info.marker, message);
}

int DoScrambleRequest(const ScrambleRequest& request, std::FILE* out, std::FILE* err) {
    if (request.action == ScrambleAction::Info) {
        if (platform::IsSpecialFile(request.input.c_str())) {
            std::fprintf(out, "%s: not a regular file, staging passes it over\n", request.input.c_str());
            return kScrambleExitOk;
        }
        MarkInfo info;
        const int readError = ReadMarkInfo(request.input.c_str(), &info);
        if (readError != 0) {
            std::fputs(CannotRead(request.input, readError).c_str(), err);
            return kScrambleExitFailure;
        }
        const std::string description =
            info.marker == 0 ? "not marked (" + std::to_string(info.size) + " bytes), staging copies it unchanged"
                             : "marked, type " + std::to_string(info.marker) + ", " +
                                   std::to_string(info.size - kMarkerLength) + " bytes of content";
        std::fprintf(out, "%s: %s\n", request.input.c_str(), description.c_str());
        return kScrambleExitOk;
    }
    std::string message;
    const int exitCode = TransformFile(request, &message);
    std::fputs(message.c_str(), err);
    return exitCode;
}

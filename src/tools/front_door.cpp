#include "tools/front_door.h"

#include <new>

#include "ostmerrow_version.h"
#include "platform/platform.h"
#include "run/program_words.h"

namespace {

int Answer(const ToolDescription& tool, int argc, const char* const* argv, std::FILE* out, std::FILE* err,
           const TakeToolCommandLine& take, const DoToolWork& work) {
    ToolCommandLine line;
    std::string wrong = ReadToolCommandLine(tool, argc, argv, &line);
    // What the tool needs besides the options (its operands) may be missing
    // when only the help or the version is asked for.
    if (wrong.empty() && !line.help && !line.version) wrong = take(line);
    if (!wrong.empty()) {
        std::fprintf(err, "%s: %s\n%s", tool.program, wrong.c_str(), ToolHelpText(tool).c_str());
        return kToolExitUsage;
    }
    if (line.help) {
        std::fputs(ToolHelpText(tool).c_str(), out);
        return 0;
    }
    if (line.version) {
        std::fprintf(out, "%s\n", OSTMERROW_VERSION_TEXT);
        return 0;
    }
    return work(out, err);
}

}  // namespace

int RunTool(const ToolDescription& tool, int argc, const char* const* argv, std::FILE* out, std::FILE* err,
            const TakeToolCommandLine& take, const DoToolWork& work) {
    int exitCode = tool.failureCode;
    try {
        exitCode = Answer(tool, argc, argv, out, err, take, work);
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "%s: out of memory\n", tool.program);
        exitCode = tool.failureCode;
    }
    // The answer's exit code must never stand for an answer that was lost.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fprintf(err, "%s: cannot write the standard output (%s)\n", tool.program,
                     platform::ErrorText(platform::StreamErrorCode()).c_str());
        exitCode = tool.failureCode;
    }
    return exitCode;
}

int RunToolProcess(const ToolDescription& tool, int argc, char** argv, const TakeToolCommandLine& take,
                   const DoToolWork& work) {
    // Before any file is opened, so that none takes the number of a closed
    // standard stream and receives the answer or the errors.
    if (platform::OpenMissingStandardStreams() != 0) return tool.failureCode;
    platform::LetFailedWritesReturn();
    ProgramWords words;
    if (!ReadToolWords(tool.program, argc, argv, &words)) return kToolExitUsage;
    return RunTool(tool, words.Count(), words.argv.data(), stdout, stderr, take, work);
}

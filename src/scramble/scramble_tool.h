// ostmerrow-scramble: prepares the marked files an update carries. It scrambles
// a plain file with type 1 or 2 and appends the marker, so that staging gives
// back the plain file; it unscrambles a marked file as staging does, and tells
// whether a file is marked. The bytes go through the runner's own copier
// transform, so the tool and staging cannot disagree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/tool_command_line.h"

/// Exit code: the request was carried out.
constexpr int kScrambleExitOk = 0;
/// Exit code: the request failed (input unreadable or unsuitable, output not
/// written, the answer not written); OUT is left as it was. A wrong command
/// line (also IN and OUT the same file) gives kToolExitUsage, as with every
/// tool.
constexpr int kScrambleExitFailure = 1;

enum class ScrambleAction { Scramble, Unscramble, Info };

struct ScrambleRequest {
    ScrambleAction action = ScrambleAction::Info;
    std::uint32_t type = 0;  ///< 1 or 2 for Scramble
    std::string input;       ///< IN, or FILE for Info
    std::string output;      ///< OUT for Scramble and Unscramble
};

/// The scrambler's options, usage and exit codes.
const ToolDescription& ScrambleTool();

/// Takes a command line read against ScrambleTool() into `request`: one of
/// its actions with that action's operands, none of them empty. Empty on
/// success; otherwise what is wrong, in one line.
std::string TakeScrambleRequest(const ToolCommandLine& line, ScrambleRequest* request);

/// What `--info` says about a file.
struct MarkInfo {
    std::uint64_t size = 0;    ///< the file's size in bytes
    std::uint32_t marker = 0;  ///< 1 or 2 when the file ends in that type's marker, 0 unmarked
};
/// Reads a file's size and its marker. 0 or the platform error code.
int ReadMarkInfo(const char* path, MarkInfo* info);

/// Carries out a Scramble or Unscramble request: writes OUT through a
/// temporary file beside it that is renamed into place only when complete.
/// Gives the exit code; `message` gets what is to be said on the error
/// stream (failures and notes), each line ending in a line feed.
int TransformFile(const ScrambleRequest& request, std::string* message);

/// Carries out a request, the answer of --info to `out`, what goes wrong to
/// `err`. Gives the exit code.
int DoScrambleRequest(const ScrambleRequest& request, std::FILE* out, std::FILE* err);

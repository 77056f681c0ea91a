// ostmerrow-scramble: prepares the marked files an update carries. It scrambles
// a plain file with type 1 or 2 and appends the marker, so that staging gives
// back the plain file; it unscrambles a marked file as staging does, and tells
// whether a file is marked. The bytes go through the runner's own copier
// transform, so the tool and staging cannot disagree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

/// Exit code: the request was carried out.
constexpr int kScrambleExitOk = 0;
/// Exit code: the request failed (input unreadable or unsuitable, output not
/// written); OUT is left as it was.
constexpr int kScrambleExitFailure = 1;
/// Exit code: the command line is wrong (unknown option, missing or extra
/// operand, type not 1 or 2, IN and OUT the same file).
constexpr int kScrambleExitUsage = 2;

enum class ScrambleAction { Scramble, Unscramble, Info, Help, Version };

struct ScrambleRequest {
    ScrambleAction action = ScrambleAction::Help;
    std::uint32_t type = 0;  ///< 1 or 2 for Scramble
    std::string input;       ///< IN, or FILE for Info
    std::string output;      ///< OUT for Scramble and Unscramble
};

/// Reads the command line (argv[0] is the program). True with `request`
/// filled; false with a one-line reason in `error`.
bool ParseScrambleCommandLine(int argc, const char* const* argv, ScrambleRequest* request, std::string* error);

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

/// The whole program: parses, carries out the request, writes to `out` and
/// `err`, and gives the exit code.
int RunScrambleTool(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// A program's command line as 8-bit words that the program can take as they
// are: every program of the suite reads its own as the runner does.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

/// The words, and an argv of them for the option readers.
struct ProgramWords {
    platform::CommandLineWords line;
    std::vector<char*> argv;  ///< into `line.words`, then a null pointer
    int Count() const { return static_cast<int>(line.words.size()); }
};

/// `line` and an argv of its words. The words stay where they are: `words`
/// keeps pointers into them.
void TakeWords(platform::CommandLineWords line, ProgramWords* words);

/// "word N of the command line has no exact ANSI form: WORD", as the runner
/// logs the word it refuses.
std::string InexactWordText(int word, const std::string& text);

/// Reads a tool's own words as the runner reads its own (wide on Windows).
/// False after writing to standard error, behind "TOOL: ", why they cannot be
/// taken: the command line cannot be read, or a word behind the program's
/// name has no exact form in the ANSI code page, so that it would stand for a
/// look-alike of what the caller wrote.
bool ReadToolWords(const char* tool, int argc, char** argv, ProgramWords* words);

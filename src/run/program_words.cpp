/*
 * Turns a command line into words and a null-terminated argv that points into them. ReadToolWords
 * reads the line, stores it through TakeWords and only then checks the words.
 */
#include "run/program_words.h"

#include <cstdio>
#include <utility>

void TakeWords(platform::CommandLineWords line, ProgramWords* words) {
    words->line = std::move(line);
    words->argv.clear();
    // These pointers are taken after the move, from the words' final place. A copied ProgramWords
    // would still point into the original's words.
    for (std::string& word : words->line.words) words->argv.push_back(&word[0]);
    words->argv.push_back(nullptr);
}

std::string InexactWordText(int word, const std::string& text) {
    return "word " + std::to_string(word) + " of the command line has no exact ANSI form: " + text;
}

bool ReadToolWords(const char* tool, int argc, char** argv, ProgramWords* words) {
    platform::CommandLineWords line;
    const int error = platform::ReadOwnCommandLine(argc, argv, &line);
    if (error != 0) {
        std::fprintf(stderr, "%s: the command line cannot be read: %s\n", tool, platform::ErrorText(error).c_str());
        return false;
    }
    TakeWords(std::move(line), words);
    // `words` is already filled when this check fails, so callers must go by the result.
    for (int word = 1; word < words->Count(); ++word) {
        if (words->line.exact[static_cast<std::size_t>(word)]) continue;
        std::fprintf(stderr, "%s: %s\n", tool, InexactWordText(word, words->line.words[static_cast<std::size_t>(word)]).c_str());
        return false;
    }
    return true;
}

/*
 * Reads the program's words into the run state: the style, the options, the directories and the
 * name of the argument file. ParseCommandLine settles the style first, because the number of words
 * needed, the directory to enter and the words examined as options all depend on it. It notes the
 * start directory before it changes to another. The version request and the MiniNT test stand
 * apart and touch no run state.
 */
#include "job/command_line.h"

#include <algorithm>
#include <cstring>

#include "ostmerrow_version.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/text.h"

const char kMiniNTKey[] = "SYSTEM\\CurrentControlSet\\Control\\MiniNT";

namespace {

const char kVersionWord[] = "-version";
const char kAutonomicWord[] = "autonomic";
const char kOrbModeWord[] = "orbmode";
const char kExternalVariableOption[] = "-external-variable";
const char kUnfilledPlaceholder[] = "<ExternalVariable>";

// The bound is tested first, so callers may ask for a word the command line does not have.
bool IsWord(int argc, char** argv, int index, const char* word) {
    return index < argc && std::strcmp(argv[index], word) == 0;
}

// Options match by their beginning, so any word that starts with "-n" counts as that option.
bool HasPrefix(const char* word, const char* prefix) { return std::strncmp(word, prefix, std::strlen(prefix)) == 0; }

// Which words are read as options, by style and argument count.
struct OptionWords {
    int first = 0;            // first examined word
    int last = -1;            // last examined word; none when below `first`
    bool modeOptions = true;  // -force and -update are recognised
    int externalAt = -1;      // position of -external-variable, or -1
};

OptionWords ExaminedWords(bool autonomic, int argc) {
    OptionWords words;
    if (autonomic) {
        // With 5 words, words 2 to 4 are examined and the external variable option is looked for
        // at 3. With 8, examination stops at 6, so the value in word 7 is not taken for an option.
        if (argc == 3) words = {2, 2, true, -1};
        else if (argc >= 4 && argc <= 8) words = {2, argc < 8 ? argc - 1 : 6, true, argc - 2};
    } else {
        // With 6 words, word 3 is passed over. Counts not listed leave `last` below `first`, so no
        // option is read.
        if (argc == 4) words = {3, 3, false, -1};
        else if (argc == 5) words = {3, 4, true, -1};
        else if (argc == 6) words = {4, 5, true, -1};
    }
    return words;
}

bool AnyWordHasPrefix(char** argv, const OptionWords& words, const char* option) {
    for (int i = words.first; i <= words.last; ++i) {
        if (HasPrefix(argv[i], option)) return true;
    }
    return false;
}

void ApplyOptions(RunState& run, int argc, char** argv) {
    const OptionWords words = ExaminedWords(run.autonomic, argc);
    if (AnyWordHasPrefix(argv, words, "-n")) run.noReboot = true;
    if (AnyWordHasPrefix(argv, words, "-d")) run.verbose = true;
    if (words.modeOptions && AnyWordHasPrefix(argv, words, "-force")) {
        run.forceMode = true;
        run.updateMode = false;
    }
    // Tested after -force, so -update wins when both are given.
    if (words.modeOptions && AnyWordHasPrefix(argv, words, "-update")) {
        run.forceMode = false;
        run.updateMode = true;
    }
    if (words.externalAt >= 0 && HasPrefix(argv[words.externalAt], kExternalVariableOption)) {
        run.hasExternalVariable = true;
        // The option is looked for in the last word but one, so a word always follows it.
        run.externalVariable = TrimText(argv[words.externalAt + 1]);
        // A placeholder nobody filled in leaves the value empty, while the variable still counts
        // as given.
        if (HasPrefix(run.externalVariable.c_str(), kUnfilledPlaceholder)) run.externalVariable.clear();
    }
}

void ChangeToProgramDirectory(const RunState& run, char* programPath) {
    // A program path without a directory part falls back to the start directory, which must
    // therefore be set before this call.
    const std::optional<std::string> programDirectory = DirectoryPart(programPath);
    platform::ChangeDirectory(programDirectory ? programDirectory->c_str() : run.startDirectory.c_str());
}

}  // namespace

// Looks at all words, the program's own included, and takes only a whole match.
bool PrintVersion(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], kVersionWord) == 0) {
            platform::WriteConsole(OSTMERROW_VERSION_TEXT "\n");
            return true;
        }
    }
    return false;
}

// The key's presence is the whole answer; any failure to open it reads as false.
bool DetectMiniNT() {
    platform::RegistryKey key = 0;
    if (platform::OpenMachineKey(kMiniNTKey, platform::kKeyAllAccess, &key) != 0) return false;
    platform::CloseMachineKey(key);
    return true;
}

namespace {

// The first word the run reads that is not the caller's word exactly, or -1.
int FirstInexactWord(const RunState& run, int argc, const std::vector<bool>& exactWords) {
    const int count = std::min(argc, static_cast<int>(exactWords.size()));
    // A plain run does not use word 0, whereas an autonomic one may take its directory from it.
    for (int i = run.autonomic ? 0 : 1; i < count; ++i) {
        if (!exactWords[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

}  // namespace

std::uint32_t ParseCommandLine(RunState& run, int argc, char** argv, const std::vector<bool>& exactWords) {
    run.argc = argc;
    run.argv = argv;
    // A keyword in word 2 leaves word 1 free to name a directory, as in "program DIR autonomic".
    const bool keywordInSecond = IsWord(argc, argv, 2, kOrbModeWord) || IsWord(argc, argv, 2, kAutonomicWord);
    if (IsWord(argc, argv, 2, kOrbModeWord) || IsWord(argc, argv, 1, kOrbModeWord)) {
        run.orbMode = true;
        run.autonomic = true;
    } else if (IsWord(argc, argv, 2, kAutonomicWord) || IsWord(argc, argv, 1, kAutonomicWord)) {
        run.autonomic = true;
    }
    // A plain run needs a directory and a file name behind the program; an autonomic one needs
    // only its keyword.
    if (argc < (run.autonomic ? 2 : 3)) return ErrArgFile;

    run.startDirectory = platform::CurrentDirectory();
    // A word changed on its way in names another directory: the run is
    // refused (run sequence), and nothing is entered meanwhile.
    run.inexactWord = FirstInexactWord(run, argc, exactWords);
    const bool enter = run.inexactWord < 0;
    const bool keywordInFirst = IsWord(argc, argv, 1, kOrbModeWord) || IsWord(argc, argv, 1, kAutonomicWord);
    // When word 1 is itself a keyword it names no directory, so the program's own is entered, even
    // if word 2 is a keyword too.
    if (enter && (!run.autonomic || (keywordInSecond && !keywordInFirst))) {
        platform::ChangeDirectory(argv[1]);
    } else if (enter) {
        ChangeToProgramDirectory(run, argv[0]);
    }

    ApplyOptions(run, argc, argv);

    // A plain run ends here and leaves `workingDirectory` as it was.
    if (!run.autonomic) {
        run.argumentFileName = argv[2];
        return 0;
    }
    // Orb mode ends in the program's directory even if word 1 named another; a program path
    // without a directory part leaves the one entered above.
    if (enter && run.orbMode && DirectoryPart(argv[0])) ChangeToProgramDirectory(run, argv[0]);
    // Read after the last change, so it holds the directory finally entered, or the start
    // directory when an inexact word kept the run from entering any.
    run.workingDirectory = platform::CurrentDirectory();
    run.argumentFileName = "gf.arg";
    return 0;
}

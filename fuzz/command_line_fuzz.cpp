// The program's command line. Input: the words, cut at zero bytes (at most
// ten; the first is the program path). The run state and the directory
// changes are held against the documented styles, option positions and
// external variable rules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "job/command_line.h"
#include "run/codes.h"
#include "run/run_state.h"

namespace {

constexpr std::size_t kMostWords = 10;
const char kFakeDirectory[] = "/fake";  // the stand-in's current directory

bool IsKeyword(const std::string& word, const char* keyword) { return word == keyword; }
bool HasPrefix(const std::string& word, const char* prefix) { return word.rfind(prefix, 0) == 0; }

// The words examined for options, by style and count, as documented.
struct Examined {
    int first = 0;
    int last = -1;
    bool modeOptions = true;
    int externalAt = -1;
};

Examined ExaminedWords(bool autonomic, int argc) {
    if (autonomic) {
        if (argc == 3) return {2, 2, true, -1};
        if (argc >= 4 && argc <= 7) return {2, argc - 1, true, argc - 2};
        if (argc == 8) return {2, 6, true, 6};
        return {};
    }
    if (argc == 4) return {3, 3, false, -1};
    if (argc == 5) return {3, 4, true, -1};
    if (argc == 6) return {4, 5, true, -1};
    return {};
}

// A file at a root ("/x", "D:/x") lies in the root, separator included.
std::optional<std::string> ReferenceDirectoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) return std::nullopt;
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fake().Reset();
    FuzzInput input(data, size);
    std::vector<std::string> words = SplitAt(input.Rest(), '\0');
    if (words.size() > kMostWords) words.resize(kMostWords);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    const std::vector<std::string> before = words;

    RunState run;
    const std::uint32_t result = ParseCommandLine(run, argc, argv.data());

    FUZZ_CHECK(words == before);  // the words are read, never changed
    const auto word = [&](int i) { return i < argc ? words[static_cast<std::size_t>(i)] : std::string(); };
    const bool orb = (argc >= 3 && IsKeyword(word(2), "orbmode")) || (argc >= 2 && IsKeyword(word(1), "orbmode"));
    const bool autonomic =
        orb || (argc >= 3 && IsKeyword(word(2), "autonomic")) || (argc >= 2 && IsKeyword(word(1), "autonomic"));
    FUZZ_CHECK(run.orbMode == orb);
    FUZZ_CHECK(run.autonomic == autonomic);
    if (argc < (autonomic ? 2 : 3)) {
        FUZZ_CHECK(result == ErrArgFile);
        FUZZ_CHECK(Fake().calls.empty());  // the current directory is left alone
        return 0;
    }
    FUZZ_CHECK(result == 0);

    const Examined examined = ExaminedWords(autonomic, argc);
    const auto any = [&](const char* option) {
        for (int i = examined.first; i <= examined.last; ++i) {
            if (HasPrefix(word(i), option)) return true;
        }
        return false;
    };
    // -update is applied after -force, so it wins when both are given.
    const bool update = examined.modeOptions && any("-update");
    FUZZ_CHECK(run.noReboot == any("-n"));
    FUZZ_CHECK(run.verbose == any("-d"));
    FUZZ_CHECK(run.updateMode == update);
    FUZZ_CHECK(run.forceMode == !update);
    const bool external = examined.externalAt >= 0 && HasPrefix(word(examined.externalAt), "-external-variable");
    FUZZ_CHECK(run.hasExternalVariable == external);
    if (external) {
        const std::string value = ReferenceTrim(word(examined.externalAt + 1));
        FUZZ_CHECK(run.externalVariable == (HasPrefix(value, "<ExternalVariable>") ? std::string() : value));
    } else {
        FUZZ_CHECK(run.externalVariable.empty());
    }

    // Directory changes: plain style and a keyword behind a directory enter
    // argv[1]; a leading keyword enters the program's own directory; orbmode
    // enters it once more at the end.
    std::vector<std::string> expectedCalls;
    const bool keywordFirst = IsKeyword(word(1), "orbmode") || IsKeyword(word(1), "autonomic");
    const std::optional<std::string> own = ReferenceDirectoryPart(word(0));
    if (!autonomic || !keywordFirst) expectedCalls.push_back("cd " + word(1));
    else expectedCalls.push_back("cd " + (own ? *own : std::string(kFakeDirectory)));
    if (orb && own) expectedCalls.push_back("cd " + *own);
    FUZZ_CHECK(Fake().calls == expectedCalls);
    FUZZ_CHECK(run.startDirectory == kFakeDirectory);
    FUZZ_CHECK(run.argumentFileName == (autonomic ? "gf.arg" : word(2)));
    FUZZ_CHECK(run.workingDirectory == (autonomic ? kFakeDirectory : ""));
    return 0;
}

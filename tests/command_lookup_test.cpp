// Commands that the interpreter answers with 1 or with its own "not found":
// told apart from commands it cannot find, and the suite's registry path retry
// with its two locations.
#include <functional>
#include <string>
#include <vector>

#include "job_fixture_system.h"
#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "registry_fixture.h"

namespace {

const char kFirstKey[] = "SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix";
const char kSecondKey[] = "SOFTWARE\\Brandvik Kelmsworth\\Quorlix";
const char kValueName[] = "Path";
const char kTryLine[] = "DoItAgain: try to get Quorlix-Path from registry ...\n";
// Ends a command line so that the interpreter answers 1 whatever the program
// part did: a pipe answers with its last command in /bin/sh and in cmd.exe.
// ("|| {probe} exit 1" would not do: Wine's cmd.exe answers 9009 for a command
// it cannot find and runs the right side of || and && after a success too.)
const char kThenOne[] = " | {probe} exit 1";

class CommandLookup : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        static bool cleared = false;  // keys that an interrupted earlier run may have left
        if (!cleared) ClearSuiteKeys();
        cleared = true;
        fs::create_directories(JobDir() / "fw");
        // A PATH of known text, so that the log lines can be checked whole.
        std::string path;
        platform::GetEnvironmentValue("PATH", &path);
        SetEnv("PATH", (InJob("bin") + platform::kPathListSeparator + path).c_str());
        platform::GetEnvironmentValue("PATH", &startPath_);
    }

    std::string InJob(const std::string& relative) const { return (JobDir() / relative).string(); }
    /// Copies the probe to `relative` in the job directory, with the build's
    /// program extension or, with `exe`, with ".exe" on every build.
    void InstallTool(const std::string& relative, bool exe = false) const {
        const std::string extension = exe ? ".exe" : fs::path(ProbePath()).extension().string();
        const fs::path target = JobDir() / (relative + extension);
        fs::create_directories(target.parent_path());
        fs::copy_file(ProbePath(), target, fs::copy_options::overwrite_existing);
    }
    void ClearSuiteKeys() {
        const std::vector<RegistryView> views =
            HasSeparateViews() ? std::vector<RegistryView>{RegistryView::Bits32, RegistryView::Bits64}
                               : std::vector<RegistryView>{RegistryView::Native};
        for (RegistryView view : views) {
            DeleteMachineKey(kFirstKey, view);
            DeleteMachineKey(kSecondKey, view);
        }
    }
    /// Runs the records in the plain style and gives the new part of the log.
    std::string RunRecords(const std::vector<std::string>& records) {
        const std::size_t logBefore = LogText().size();
        WriteArgFile("{dir}/fw", records);
        const Run run = RunPlain();
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        return LogText().substr(logBefore);
    }
    /// Status and code field of the record whose text is `command` ("1 666").
    std::string JournalCode(const std::string& command) const {
        const std::string journal = ReadFile("gf.arg");
        const std::string text = Expand(command);
        for (std::size_t line = 0; line < journal.size();) {
            std::size_t end = journal.find("\r\n", line);
            if (end == std::string::npos) end = journal.size();
            if (end - line == text.size() + 6 && journal.compare(line + 6, text.size(), text) == 0) {
                return journal.substr(line, 5);
            }
            line = end + 2;
        }
        return "missing";
    }
    /// `path` with `directory` appended as its last entry.
    static std::string Appended(const std::string& path, const std::string& directory) {
        return path + platform::kPathListSeparator + directory;
    }
    /// The lines of a retry that sets PATH from `pathBefore` to `pathAfter`
    /// and of its rerun's answer.
    std::string RetryLines(const std::string& pathBefore, const std::string& pathAfter, const std::string& command,
                           int answer = 1) const {
        return std::string(kTryLine) + "DoItAgain: set path from " + pathBefore + " to PATH=" + pathAfter +
               "\nDoItAgain: System(<" + Expand(command) + ">) returned " + std::to_string(answer) + "\n";
    }
    static std::string UnknownKeyLines(const char* keyPath) {
        return std::string(kTryLine) + "Unknown registry key " + keyPath + ", error 2\n";
    }
    std::string startPath_;
};

// An answer of 1, or the interpreter's own "not found" answer (9009 from
// cmd.exe, 127 from /bin/sh), stays when the program exists, the
// interpreter's own commands included; otherwise the step's code is 666.
TEST_F(CommandLookup, AnAnswerThatMayMeanNotFoundStaysOnlyWhenTheProgramExists) {
    InstallTool("tool");
    InstallTool("sub/tool");
    InstallTool("bin/ptool");
    InstallTool("flash", true);
    InstallTool("my tools/tool");
    InstallTool("Setup Tool 1.0");
    fs::create_directories(JobDir() / "adir");
    const std::int32_t notFound = platform::InterpreterOfThisSystem().notFoundAnswer;
    const std::string then1 = kThenOne;
    const struct {
        std::string command;
        std::int32_t returned;
    } cases[] = {
        {"{probe} exit 1", 1},                                   // absolute
        {"nosuchtool /q" + then1, 666},                          // bare, nowhere
        {"nosuchtool /q", 666},                                  // the interpreter's own answer
        {"{probe} exit " + std::to_string(notFound), notFound},  // the same answer from a program
        {"tool exit 1" + then1, 1},                              // bare, current directory
        {"sub/tool exit 1" + then1, 1},                          // relative
        {"ptool exit 1" + then1, 1},                             // bare, on PATH
        {"{dir}/flash -a" + then1, 1},                           // absolute, found as flash.exe
        {"{dir}/missing -a" + then1, 666},                       // absolute, nowhere
        {"\"{dir}/my tools/tool\" -y" + then1, 1},
        {"\"{dir}/my tools/tool\" y" + then1, 1},  // the quoted part ends at its closing quote
        {"\"{dir}/my tools/missing\" y" + then1, 666},
        {"\"tool\" exit 1" + then1, 1},  // a quoted bare name is searched
        {"\"Setup Tool 1.0\" exit 1" + then1, 1},
        {FailingInterpreterCommand(), 1},  // the interpreter's own command
        {"adir" + then1, 1},               // a directory counts
        {"{dir}/adir -x" + then1, 1},
        {std::string(2000, 'x') + then1, 666},  // longer than the search result
    };
    std::vector<std::string> records;
    for (const auto& c : cases) records.push_back("0 000 " + c.command);
    const std::string log = RunRecords(records);
    for (const auto& c : cases) {
        const std::string returned = std::to_string(c.returned);
        const std::string field =
            returned.size() >= 3 ? returned.substr(0, 3) : std::string(3 - returned.size(), '0') + returned;
        EXPECT_EQ(JournalCode(c.command), "1 " + field) << c.command;
        EXPECT_NE(log.find("exec command <" + Expand(c.command) + ">\n . . . returned " + returned + "\n"),
                  std::string::npos)
            << c.command << "\n"
            << log;
    }
    EXPECT_EQ(log.find("DoItAgain"), std::string::npos) << log;
}

// The interpreter runs a line's first word, behind the blanks and tabs before
// it: a program that ran keeps its code where the program part (up to the
// first " -") names no file, so `omit_ret_codes 1` lets the job go on. The
// shell's quoting of the first word is its own (host build).
TEST_F(CommandLookup, AProgramThatRanKeepsItsCodeWhateverFollowsItsFirstWord) {
    InstallTool("tool");
    const bool shell = platform::InterpreterOfThisSystem().interpreter == platform::Interpreter::Shell;
    std::vector<std::string> commands = {
        "{probe} exit 1 /q -x",  // the program part ends at " -": "{probe} exit 1 /q"
        "{probe} exit 1 -x",    "{probe}\texit 1", " {probe} exit 1", "\t tool exit 1" + std::string(kThenOne),
    };
    if (shell) {
        for (const char* command : {"'{probe}' exit 1 -x", "\"{probe}\" exit 1", "FOO=1 {probe} exit 1 -x",
                                    "FOO='a b' {probe} exit 1", "(false)", " false", "'false'"}) {
            commands.push_back(command);
        }
    }
    std::vector<std::string> records = {"0 000 flag abort_ne 0 omit_ret_codes 1"};
    for (const std::string& command : commands) records.push_back("0 000 " + command);
    records.push_back("0 000 {probe} write after.txt ran");
    RunRecords(records);
    for (const std::string& command : commands) EXPECT_EQ(JournalCode(command), "1 001") << command;
    EXPECT_TRUE(Exists("after.txt"));
    // A first word that names no program is not found, as before.
    RunRecords(
        {"0 000 nosuchtool\t-x" + std::string(kThenOne), "0 000 {dir}/missing exit 1 -x" + std::string(kThenOne)});
    EXPECT_EQ(JournalCode("nosuchtool\t-x" + std::string(kThenOne)), "1 666");
    EXPECT_EQ(JournalCode("{dir}/missing exit 1 -x" + std::string(kThenOne)), "1 666");
}

// The suite tool's rerun answers 1 too (the pipe), and the lookup after it
// finds the tool on the longer PATH: the step keeps 1.
TEST_F(CommandLookup, TheRetryExtendsPathForEveryLaterCommandAndAgainForEachRetry) {
    InstallTool("suite/QuorlixTool");
    const std::string suite = InJob("suite");
    SetMachineString(kFirstKey, kValueName, suite);
    const std::string found = "QuorlixTool write ran.txt yes" + std::string(kThenOne);
    const std::string nowhere = "QuorlixMissing" + std::string(kThenOne);
    const std::string log = RunRecords(
        {"0 000 " + found, "0 000 {probe} env PATH path1.txt", "0 000 " + nowhere, "0 000 {probe} env PATH path2.txt"});

    EXPECT_EQ(JournalCode(found), "1 001");
    EXPECT_TRUE(Exists("ran.txt"));
    const std::string once = Appended(startPath_, suite);
    EXPECT_EQ(ReadFile("path1.txt"), once + "\n");
    EXPECT_EQ(JournalCode(nowhere), "1 666");
    EXPECT_EQ(ReadFile("path2.txt"), Appended(once, suite) + "\n");

    const std::string first =
        "exec command <" + Expand(found) + ">\n" + RetryLines(startPath_, once, found) + " . . . returned 1\n";
    EXPECT_NE(log.find(first), std::string::npos) << first << "\n---\n" << log;
    const std::string second = "exec command <" + Expand(nowhere) + ">\n" +
                               RetryLines(once, Appended(once, suite), nowhere) + UnknownKeyLines(kSecondKey) +
                               " . . . returned 666\n";
    EXPECT_NE(log.find(second), std::string::npos) << second << "\n---\n" << log;
}

// The suite's directory is joined to PATH by one separator, never making an
// empty entry: on POSIX that would be the current directory.
TEST_F(CommandLookup, TheSuiteDirectoryIsJoinedWithoutAnEmptyEntry) {
    InstallTool("suite/QuorlixTool");
    const std::string suite = InJob("suite");
    SetMachineString(kFirstKey, kValueName, suite);
    const std::string tool = "QuorlixTool write ran.txt yes" + std::string(kThenOne);
    const std::string endingInSeparator = startPath_ + platform::kPathListSeparator;
    const struct {
        const char* name;
        const char* path;  // null: unset
        std::string pathBefore;
        std::string pathAfter;
    } cases[] = {
        {"ending in a separator", endingInSeparator.c_str(), endingInSeparator, endingInSeparator + suite},
        {"unset", nullptr, "", suite},
    };
    for (const auto& c : cases) {
        SetEnv("PATH", c.path);
        fs::remove(JobDir() / "ran.txt");
        const std::string log = RunRecords({"0 000 " + tool, "0 000 {probe} env PATH path.txt"});
        EXPECT_EQ(JournalCode(tool), "1 001") << c.name;
        EXPECT_TRUE(Exists("ran.txt")) << c.name;
        EXPECT_EQ(ReadFile("path.txt"), c.pathAfter + "\n") << c.name;
        EXPECT_NE(log.find(RetryLines(c.pathBefore, c.pathAfter, tool)), std::string::npos) << c.name << "\n" << log;
    }
}

// The interpreter's own "not found" answer starts the retry, whose rerun's
// answer is the step's code.
TEST_F(CommandLookup, TheRerunsOwnAnswerIsTheStepsCode) {
    InstallTool("suite/QuorlixTool");
    SetMachineString(kFirstKey, kValueName, InJob("suite"));
    const std::string log = RunRecords({"0 000 QuorlixTool exit 7"});
    EXPECT_EQ(JournalCode("QuorlixTool exit 7"), "1 007");
    const std::string lines =
        RetryLines(startPath_, Appended(startPath_, InJob("suite")), "QuorlixTool exit 7", 7) + " . . . returned 7\n";
    EXPECT_NE(log.find(lines), std::string::npos) << lines << "\n---\n" << log;
}

TEST_F(CommandLookup, BothRegistryLocationsAreTriedInTurn) {
    InstallTool("suite/QuorlixTool");
    InstallTool("suite/quorlixlower");
    const std::string suite = InJob("suite");
    const std::string elsewhere = InJob("elsewhere");
    fs::create_directories(elsewhere);
    const std::string tool = "QuorlixTool write ran.txt yes" + std::string(kThenOne);
    const std::string lower = "quorlixlower write ran.txt yes" + std::string(kThenOne);
    const std::string longName = "Quorlix" + std::string(2000, 'x') + kThenOne;
    const std::string huge(3000, 'v');
    const std::string withSuite = Appended(startPath_, suite);
    const std::string withElsewhere = Appended(startPath_, elsewhere);
    const std::string bothDirectories = Appended(withElsewhere, suite);

    const struct {
        const char* name;
        std::function<void()> registry;
        std::string command;
        const char* code;
        std::string lines;  // from the first retry to the step's result line
    } cases[] = {
        {"no keys", [] {}, tool, "666", UnknownKeyLines(kFirstKey) + UnknownKeyLines(kSecondKey)},
        {"no value in either key",
         [&] {
             CreateMachineKey(kFirstKey);
             SetMachineString(kSecondKey, "Other", suite);
         },
         tool, "666",
         std::string(kTryLine) + "Unknown registry value Path, error 2\n" + kTryLine +
             "Unknown registry value Path, error 2\n"},
        {"second key only", [&] { SetMachineString(kSecondKey, kValueName, suite); }, tool, "001",
         UnknownKeyLines(kFirstKey) + RetryLines(startPath_, withSuite, tool)},
        {"first key names a directory without the tool",
         [&] {
             SetMachineString(kFirstKey, kValueName, elsewhere);
             SetMachineString(kSecondKey, kValueName, suite);
         },
         tool, "001", RetryLines(startPath_, withElsewhere, tool) + RetryLines(withElsewhere, bothDirectories, tool)},
        {"the prefix in any case", [&] { SetMachineString(kFirstKey, kValueName, suite); }, lower, "001",
         RetryLines(startPath_, withSuite, lower)},
        {"a value without a terminator", [&] { SetMachineBytes(kFirstKey, kValueName, suite); }, tool, "001",
         RetryLines(startPath_, withSuite, tool)},
        {"a value with a string end inside",
         [&] { SetMachineBytes(kFirstKey, kValueName, suite + std::string(1, '\0') + "rest"); }, tool, "001",
         RetryLines(startPath_, withSuite, tool)},
        {"an empty value", [&] { SetMachineBytes(kFirstKey, kValueName, ""); }, tool, "666",
         RetryLines(startPath_, startPath_, tool) + UnknownKeyLines(kSecondKey)},
        {"a value longer than any path", [&] { SetMachineString(kFirstKey, kValueName, huge); }, tool, "666",
         RetryLines(startPath_, Appended(startPath_, huge), tool) + UnknownKeyLines(kSecondKey)},
        {"a program part longer than the search result", [&] { SetMachineString(kFirstKey, kValueName, suite); },
         longName, "666", RetryLines(startPath_, withSuite, longName) + UnknownKeyLines(kSecondKey)},
    };
    for (const auto& c : cases) {
        DeleteCreatedKeys();
        c.registry();
        fs::remove(JobDir() / "ran.txt");
        const std::string log = RunRecords({"0 000 " + c.command});
        EXPECT_EQ(JournalCode(c.command), std::string("1 ") + c.code) << c.name;
        EXPECT_EQ(Exists("ran.txt"), c.code == std::string("001")) << c.name;
        const std::string expected = "exec command <" + Expand(c.command) + ">\n" + c.lines + " . . . returned " +
                                     std::to_string(std::stoi(c.code)) + "\n";
        EXPECT_NE(log.find(expected), std::string::npos) << c.name << "\n" << expected << "\n---\n" << log;
    }
}

// A 32-bit program on 64-bit Windows opens the 32-bit view first and finds a
// key of the 64-bit view only through the retry with that view; a 64-bit
// program opens the 64-bit view at once and never sees the 32-bit one.
TEST_F(CommandLookup, TheSuiteKeyIsFoundInTheSixtyFourBitViewFromEitherProgram) {
    InstallTool("suite/QuorlixTool");
    const std::string suite = InJob("suite");
    const std::string tool = "QuorlixTool write ran.txt yes" + std::string(kThenOne);
    const bool programIs32Bit = sizeof(void*) == 4;
    const struct {
        const char* view;
        RegistryView written;
        bool found;
    } cases[] = {
        {"64-bit view", RegistryView::Bits64, true},
        {"32-bit view", RegistryView::Bits32, programIs32Bit || !HasSeparateViews()},
    };
    for (const auto& c : cases) {
        DeleteCreatedKeys();
        SetMachineString(kFirstKey, kValueName, suite, c.written);
        fs::remove(JobDir() / "ran.txt");
        const std::string log = RunRecords({"0 000 " + tool});
        EXPECT_EQ(JournalCode(tool), c.found ? "1 001" : "1 666") << c.view;
        EXPECT_EQ(Exists("ran.txt"), c.found) << c.view;
        const std::string lines = c.found ? RetryLines(startPath_, Appended(startPath_, suite), tool)
                                          : UnknownKeyLines(kFirstKey) + UnknownKeyLines(kSecondKey);
        EXPECT_NE(log.find(lines), std::string::npos) << c.view << "\n" << lines << "\n---\n" << log;
    }
}

}  // namespace

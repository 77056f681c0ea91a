// The checker run as a program: its plan agrees with what the runner does,
// it reads a file that the runner holds, the demo job checks clean, and its
// exit codes and formats.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ostmerrow_version.h"
#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "registry_fixture.h"

namespace {

const char kMiniNTKey[] = "SYSTEM\\CurrentControlSet\\Control\\MiniNT";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(WithoutCarriageReturns(text));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CheckProgram : public RegistryFixture {
protected:
    // Runs the checker in the job directory with `args`.
    Run Check(const std::string& args) const { return RunProgram(CheckPath(), args); }

    // Commands of the plan's "run" lines, by their last word (the tag that the
    // probe appends to ran.txt), and the lines of records the runner will mark.
    void ReadPlan(const std::string& options, std::vector<std::string>* tags, std::set<std::size_t>* marked) const {
        const Run plan = Check("--plan " + options + " gf.arg");
        ASSERT_LE(plan.exitCode, 2u) << plan.output << plan.errors;
        for (const std::string& line : Lines(plan.output)) {
            const std::size_t colon = line.find(':', std::string("gf.arg:").size());
            if (line.rfind("gf.arg:", 0) != 0 || colon == std::string::npos || colon == 7 ||
                line.find_first_not_of("0123456789", 7) != colon) {
                continue;  // the summary and the plan's closing line
            }
            const std::string rest = line.substr(colon + 2);
            const std::size_t number = std::stoul(line.substr(7, colon - 7));
            if (rest.rfind("run: ", 0) == 0) tags->push_back(rest.substr(rest.rfind(' ') + 1));
            for (const char* action : {"run: ", "skip-mode: ", "skip-preinstall: ", "flag: "}) {
                if (rest.rfind(action, 0) == 0) marked->insert(number);
            }
        }
    }

    // Lines of the argument file whose status went from 0 to 1.
    static std::set<std::size_t> MarkedLines(const std::string& before, const std::string& after) {
        const std::vector<std::string> old = Lines(before);
        const std::vector<std::string> now = Lines(after);
        std::set<std::size_t> marked;
        for (std::size_t i = 0; i < old.size() && i < now.size(); ++i) {
            if (old[i].rfind("0", 0) == 0 && now[i].rfind("1", 0) == 0) marked.insert(i + 1);
        }
        return marked;
    }
};

TEST_F(CheckProgram, ThePlanListsTheCommandsTheRunnerRuns) {
    // Every command succeeds and appends its tag to ran.txt once. Where a line
    // begins with a program that fails or does not exist here (no service x or
    // Quelmar, no vorqlet), the probe behind || appends the tag.
    const std::vector<std::vector<std::string>> jobs = {
        {"[UpdCommands]", "0 000 update {probe} append ran.txt upd-update",
         "0 000 force {probe} append ran.txt upd-force", "1 000 {probe} append ran.txt upd-started",
         "0 000 flag abort_ne 0", "0 000 {probe} append ran.txt upd-plain", "[Commands]",
         "0 000 flag abort_ne 0 omit_ret_codes 3", "0 000 {probe} append ran.txt plain",
         "1 000 {probe} append ran.txt started", "0 000 force {probe} append ran.txt force",
         "0 000 update {probe} append ran.txt update", "; a comment {probe} append ran.txt comment",
         "0 000 update flag abort_eq 0", "0 000 NET STOP x || {probe} append ran.txt net",
         "0 000 vorqlet.exe || {probe} append ran.txt vorqlet",
         "0 000 net start Quelmar || {probe} append ran.txt quelmar",
         "0 000 forced.exe || {probe} append ran.txt forced", "[Manager]"},
        // The walk ends at a record that holds the end marker's text.
        {"[Commands]", "0 000 {probe} append ran.txt first", "0 000 {probe} append ran.txt [Manager] second",
         "0 000 {probe} append ran.txt third", "[Manager]"},
    };
    struct Mode {
        const char* checkOptions;
        const char* runOptions;
        bool miniNT;
    };
    // The plain style reads -update only as the third or fourth word of its
    // options; -n beside it changes nothing here.
    const Mode modes[] = {{"", "", false}, {"--update", "-n -update", false}, {"--preinstall", "", true}};
    WriteFile("fw/none", "");
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        std::vector<std::string> lines = {"[Runtime]", "FWPATH=" + Expand("{dir}/fw"), ""};
        for (const std::string& line : jobs[job]) lines.push_back(Expand(line));
        const std::string argFile = CrLfLines(lines);
        for (const Mode& mode : modes) {
            SCOPED_TRACE("job " + std::to_string(job) + " " + mode.checkOptions);
            if (mode.miniNT) CreateMachineKey(kMiniNTKey);
            WriteFile("gf.arg", argFile);
            fs::remove(JobDir() / "ran.txt");
            std::vector<std::string> planned;
            std::set<std::size_t> plannedMarks;
            ReadPlan(mode.checkOptions, &planned, &plannedMarks);
            EXPECT_EQ(ReadFile("gf.arg"), argFile) << "the checker changed the file";

            RunPlain(mode.runOptions);
            EXPECT_EQ(Lines(ReadFile("ran.txt")), planned);
            EXPECT_EQ(MarkedLines(argFile, ReadFile("gf.arg")), plannedMarks);
            if (mode.miniNT) DeleteCreatedKeys();
        }
    }
}

TEST_F(CheckProgram, ReadsTheFileWhileTheRunnerHoldsIt) {
    WriteFile("fw/none", "");
    WriteArgFile("{dir}/fw", {
                                 "0 000 " + CheckPath() + " --plan gf.arg > during.txt",
                                 "0 000 {probe} exit 0",
                             });
    const Run run = RunPlain();
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    const std::string during = WithoutCarriageReturns(ReadFile("during.txt"));
    // The checker saw the running record as started and the next as pending.
    EXPECT_NE(during.find("gf.arg:5: started: "), std::string::npos) << during;
    EXPECT_NE(during.find("gf.arg:6: run: "), std::string::npos) << during;
    // Its code (0: notes only) was journalled.
    EXPECT_NE(ReadFile("gf.arg").find("1 000 " + CheckPath()), std::string::npos);
}

TEST_F(CheckProgram, TheDemoJobChecksClean) {
    std::ifstream in(std::string(OSTMERROW_SOURCE_DIR) + "/examples/demo/gf.arg.in", std::ios::binary);
    ASSERT_TRUE(in);
    std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // As scripts/demo.sh prepares it: the files' directory filled in, CR LF line ends.
    const std::size_t at = demo.find("@FILES@");
    ASSERT_NE(at, std::string::npos);
    demo.replace(at, 7, (JobDir() / "files").string());
    WriteFile("files/readme.txt", "x");
    WriteFile("gf.arg", CrLfLines(Lines(demo)));
    const Run run = Check("gf.arg");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("gf.arg: 0 errors, 0 warnings"), std::string::npos) << run.output;
}

// The runner ends with exit code 1 on an omit item above 4294967295 only when
// a step's evaluation reads that list: the checker's error and warning follow it.
TEST_F(CheckProgram, AnOmitItemOutOfRangeIsAnErrorExactlyWhereTheRunnerEndsOnIt) {
    WriteFile("fw/none", "");
    const std::string bad = "0 000 flag abort_ne 0 omit_ret_codes 4294967296";
    struct Case {
        std::vector<std::string> records;
        std::uint32_t checkExitCode;
        std::uint32_t runExitCode;
    };
    const Case cases[] = {
        {{bad, "0 000 {probe} exit 0"}, 2, 1},
        {{bad, "0 000 flag abort_ne 0", "0 000 {probe} exit 0"}, 2, 1},
        {{bad, "0 000 flag omit_ret_codes 5", "0 000 {probe} exit 0"}, 1, 0},
        {{"0 000 {probe} exit 0", bad}, 1, 0},
        {{bad, "1 000 {probe} exit 0"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.back());
        WriteArgFile("{dir}/fw", c.records);
        const Run check = Check("gf.arg");
        EXPECT_EQ(check.exitCode, c.checkExitCode) << check.output;
        EXPECT_NE(check.output.find(c.checkExitCode == 2 ? "error: the omit item '4294967296'"
                                                         : "warning: the omit item '4294967296'"),
                  std::string::npos)
            << check.output;
        const Run run = RunPlain();
        EXPECT_EQ(run.exitCode, c.runExitCode) << run.errors;
        EXPECT_EQ(run.errors.rfind("strtoul: ", 0) == 0, c.runExitCode == 1) << run.errors;
    }
}

// What the findings on the file as a whole say the runner does: a file behind
// a UTF-8 byte-order mark runs; a UTF-16 file has no header the runner can
// find, an empty one cannot be mapped, and one whose lines end in a carriage
// return alone is one line without the FWPATH line.
TEST_F(CheckProgram, FindingsOnTheWholeFileAgreeWithTheRunner) {
    WriteFile("fw/none", "");
    WriteArgFile("{dir}/fw", {"0 000 {probe} append ran.txt ran"});
    const std::string ansi = ReadFile("gf.arg");
    std::string utf16 = "\xFF\xFE";
    for (const char c : ansi) utf16 += std::string{c, '\0'};
    std::string bareCarriageReturns;
    for (const char c : ansi) {
        if (c != '\n') bareCarriageReturns += c;
    }
    const struct {
        std::string bytes;
        std::uint32_t checkExitCode;
        const char* finding;
        std::uint32_t loggedExitCode;
        bool ran;
    } cases[] = {
        {"\xEF\xBB\xBF" + ansi, 1, "gf.arg:1:1: warning: the file begins with a UTF-8 byte-order mark", 0, true},
        {"", 2, "gf.arg:1:1: error: the file is empty", 0x22030003, false},
        {bareCarriageReturns, 2, "gf.arg:1:10: error: the lines end in a carriage return alone", 0x22030003, false},
        {utf16, 2, "gf.arg:1:1: error: the file is UTF-16 text", 0x22030003, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding);
        fs::remove(JobDir() / "ran.txt");
        WriteFile("gf.arg", c.bytes);
        const Run check = Check("gf.arg");
        EXPECT_EQ(check.exitCode, c.checkExitCode) << check.output;
        EXPECT_EQ(check.output.rfind(c.finding, 0), 0u) << check.output;
        RunPlain();
        EXPECT_EQ(LoggedExitCode(), c.loggedExitCode) << LogText();
        EXPECT_EQ(Exists("ran.txt"), c.ran);
    }
    EXPECT_NE(LogText().find("ERROR 570621956 reading basic parameters"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find(" creating file map\n"), std::string::npos) << LogText();
}

// The shipped Windows example job checks clean from its own folder, where its
// relative FWPATH is found, and its update carries one marked file.
TEST_F(CheckProgram, TheWindowsExampleJobChecksClean) {
    const fs::path example = fs::path(OSTMERROW_SOURCE_DIR) / "examples" / "windows" / "job";
    fs::copy(example, JobDir(), fs::copy_options::recursive);
    EXPECT_NE(ReadFile("gf.arg").find("[Commands]\r\n"), std::string::npos) << "CR LF lines";
    const Run run = Check("gf.arg");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("gf.arg: 0 errors, 0 warnings"), std::string::npos) << run.output;
    const Run info = RunProgram((fs::path(ProgramPath()).parent_path() / OSTMERROW_SCRAMBLE_FILE).string(),
                                "--info update/settings.ini");
    EXPECT_EQ(info.exitCode, 0u) << info.errors;
    EXPECT_NE(info.output.find(": marked, type 2,"), std::string::npos) << info.output;
}

// A flag line is a record: the run after a restart does not apply it again,
// and a failing command behind the restart then ends the job with 0. The
// checker warns there, and says which rules hold in that run, unless the flag
// line stands again behind the record that restarted.
TEST_F(CheckProgram, RulesLostAfterARestartAgreeWithTheRunAfterIt) {
    WriteFile("fw/none", "");
    const std::string rules = "0 000 flag reboot_eq 7 abort_ne 0";
    struct Case {
        std::vector<std::string> records;
        const char* plan;  ///< what the plan says of the failing command's rules after the restart
        std::uint32_t exitCodeAfterRestart;
    };
    const Case cases[] = {
        {{rules, "0 000 {probe} exit 7", "0 000 {probe} exit 9"},
         "gf.arg:7: rules-after-restart: if line 6 restarts the machine: no rules: every code goes on\n",
         0},
        {{rules, "0 000 {probe} exit 7", rules, "0 000 {probe} exit 9"}, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.size());
        WriteArgFile("{dir}/fw", c.records);
        const Run check = Check("--plan gf.arg");
        const std::size_t failing = 4 + c.records.size();  // the records begin on line 5
        const std::string warning = "gf.arg:" + std::to_string(failing) +
                                    ":1: warning: if the machine restarts at line 6, this record runs in the next run "
                                    "without the rules of the flag line on line 5 (abort when the code is not 0; "
                                    "restart now when the code is 7; the restart rules among them: restart now "
                                    "when the code is 7)";
        EXPECT_EQ(check.output.find(warning) != std::string::npos, c.plan != nullptr) << check.output;
        EXPECT_EQ(check.output.find("rules-after-restart: ") != std::string::npos, c.plan != nullptr) << check.output;
        if (c.plan != nullptr) {
            EXPECT_NE(WithoutCarriageReturns(check.output).find(c.plan), std::string::npos) << check.output;
        }
        // Under -n the restart is not carried out: the run ends with 6, and the
        // job goes on with the next run.
        EXPECT_EQ(RunPlain("-n").exitCode, 6u) << LogText();
        const Run afterRestart = RunPlain("-n");
        EXPECT_EQ(afterRestart.exitCode, c.exitCodeAfterRestart) << LogText();
        EXPECT_NE(ReadFile("gf.arg").find("1 009 " + Expand("{probe}")), std::string::npos) << ReadFile("gf.arg");
    }
}

// A flag line's rules apply to the steps behind it: a restart rule with no
// step behind it restarts nothing (under -n a fired one ends the run with 6).
TEST_F(CheckProgram, AFlagLineWithoutAStepBehindItAgreesWithTheRun) {
    WriteFile("fw/none", "");
    const struct {
        std::vector<std::string> records;
        bool warned;
        std::uint32_t exitCode;
    } cases[] = {
        {{"0 000 {probe} exit 0", "0 000 flag Reboot"}, true, 0},
        {{"0 000 {probe} exit 0", "0 000 flag Reboot", "1 000 {probe} exit 0"}, true, 0},
        {{"0 000 {probe} exit 0", "0 000 flag Reboot", "0 000 {probe} exit 0"}, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records.size());
        WriteArgFile("{dir}/fw", c.records);
        const Run check = Check("gf.arg");
        EXPECT_EQ(check.output.find("the flag line on line 6 has no step whose code is evaluated behind it") !=
                      std::string::npos,
                  c.warned)
            << check.output;
        EXPECT_EQ(RunPlain("-n").exitCode, c.exitCode) << LogText();
    }
}

// A command longer than the interpreter takes runs nothing: the checker's
// error stands on such a command, and not on one it takes. (Wine's cmd.exe
// takes one character more than the 8,191 of Windows; the lengths step over it.)
TEST_F(CheckProgram, ACommandLongerThanTheInterpreterTakesIsAnErrorWhereNothingRuns) {
    WriteFile("fw/none", "");
    const std::size_t limit = platform::InterpreterOfThisSystem().lineLimit;
    const std::string command = Expand("{probe} append ran.txt ran");
    for (const std::size_t length : {limit, limit + 2}) {
        SCOPED_TRACE(length);
        fs::remove(JobDir() / "ran.txt");
        // Blanks behind the last word make the command as long as asked.
        WriteArgFile("{dir}/fw", {"0 000 " + command + std::string(length - command.size(), ' ')});
        const Run check = Check("gf.arg");
        const bool tooLong = check.output.find("gf.arg:5:7: error: the command is " + std::to_string(length) +
                                               " characters long") != std::string::npos;
        EXPECT_EQ(tooLong, length > limit) << check.output;
        RunPlain();
        EXPECT_EQ(Exists("ran.txt"), !tooLong) << LogText();
    }
}

// The update directory spelt in UTF-8 and in the ANSI code page: the checker
// says the directory is not found where the runner cannot list it, by the
// UTF-8 bytes where the system reads ANSI text.
TEST_F(CheckProgram, Utf8TextFindingAgreesWithTheListing) {
    const bool ansi = !platform::InterpreterOfThisSystem().textIsUtf8;
    // The directory "café" as the system names it.
    fs::create_directories(JobDir() / fs::u8path("caf\xC3\xA9"));
    for (const std::string& spelling : {std::string("caf\xC3\xA9"), std::string("caf\xE9")}) {
        SCOPED_TRACE(spelling.size());
        WriteFile("gf.arg", CrLfLines({"[Runtime]", "FWPATH=" + Expand("{dir}/") + spelling, "[Commands]",
                                       Expand("0 000 {probe} exit 0"), "[Manager]"}));
        const Run check = Check("gf.arg");
        const bool utf8Warning = check.output.find("[utf8-text]") != std::string::npos;
        const bool notHere = check.output.find("[fwpath-not-here]") != std::string::npos;
        const Run run = RunPlain();
        EXPECT_EQ(run.exitCode == 0, !utf8Warning && !notHere) << check.output << LogText();
        EXPECT_EQ(utf8Warning, ansi && spelling.size() == 5) << check.output;
    }
}

TEST_F(CheckProgram, ExitCodesAndFormats) {
    WriteFile("fw/none", "");
    struct Case {
        std::vector<std::string> records;
        std::uint32_t exitCode;
        const char* found;
    };
    const Case cases[] = {
        {{"0 000 {probe} exit 0", "1 000 done"}, 0, "note: started in an earlier run"},
        {{"0 000 flag abort_ne"}, 1, "gf.arg:5:12: warning: 'abort_ne' is the last word"},
        {{"0 000 flag omit_ret_codes 4294967296", "0 000 {probe} exit 0"}, 2, "[omit-item-out-of-range]"},
    };
    for (const Case& c : cases) {
        WriteArgFile("{dir}/fw", c.records);
        const Run text = Check("gf.arg");
        EXPECT_EQ(text.exitCode, c.exitCode) << text.output;
        EXPECT_NE(text.output.find(c.found), std::string::npos) << text.output;
        const Run json = Check("--format=json gf.arg");
        EXPECT_EQ(json.exitCode, c.exitCode) << json.output;
        EXPECT_EQ(json.output.rfind("{\"file\":\"gf.arg\",\"checked\":{\"style\":\"plain\"", 0), 0u) << json.output;
    }
    const Run missing = Check("missing.arg");
    EXPECT_EQ(missing.exitCode, 3u);
    EXPECT_NE(WithoutCarriageReturns(missing.errors)
                  .find("missing.arg: error: cannot be read: " + platform::ErrorText(2) + "\n"),
              std::string::npos)
        << missing.errors;
    EXPECT_EQ(Check("--no-such-option gf.arg").exitCode, 4u);
    const Run version = Check("--version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_EQ(WithoutCarriageReturns(version.output), std::string(OSTMERROW_VERSION_TEXT) + "\n");
}

}  // namespace

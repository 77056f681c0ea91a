// The run from the command line to the exit code: journal, sections, log,
// failures of the argument file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "job_fixture.h"
#include "job_fixture_system.h"
#include "ostmerrow_version.h"
#include "platform/platform.h"

namespace {

// The version as the log's header writes it: minor and patch in two digits.
std::string LoggedVersion() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.%02d", OSTMERROW_VERSION_MAJOR, OSTMERROW_VERSION_MINOR,
                  OSTMERROW_VERSION_PATCH);
    return text;
}

class RunJob : public JobFixture {
protected:
    // An argument file with an empty FWPATH directory and the given sections.
    void WriteJob(const std::string& sections, const std::string& name = "gf.arg") {
        WriteFile("fw/.keep-dir/none", "");
        WriteFile(name, CrLfLines({"[Runtime]", "# comment", "FWPATH=" + Expand("{dir}/fw")}) + Expand(sections));
    }
};

TEST_F(RunJob, JournalsEachRecordAndRunsOnlyPendingOnes) {
    WriteJob(CrLfLines({
        "[Commands]",
        "1 000 {probe} write started-before.txt x",
        "; a comment line",
        "0 000 {probe} exit 7",
        "0 000 force {probe} write forced.txt f",
        "0 000 update {probe} write updated.txt u",
        "",
        "0 000 {probe} exit 250",
        "[Manager]",
        "0 000 {probe} write manager.txt m",
    }));
    const Run first = RunPlain();
    ExpectExit(first, 0);
    EXPECT_FALSE(Exists("started-before.txt"));
    EXPECT_TRUE(Exists("forced.txt"));
    EXPECT_FALSE(Exists("updated.txt"));
    EXPECT_FALSE(Exists("manager.txt"));
    const std::string journal = ReadFile("gf.arg");
    EXPECT_NE(journal.find(Expand("1 007 {probe} exit 7\r\n")), std::string::npos) << journal;
    EXPECT_NE(journal.find(Expand("1 000 force {probe} write forced.txt f\r\n")), std::string::npos);
    EXPECT_NE(journal.find(Expand("1 000 update {probe} write updated.txt u\r\n")), std::string::npos);
    EXPECT_NE(journal.find(Expand("1 250 {probe} exit 250\r\n")), std::string::npos);
    EXPECT_NE(journal.find(Expand("0 000 {probe} write manager.txt m\r\n")), std::string::npos);

    const std::string log = LogText();
    EXPECT_NE(log.find(Expand("exec command <{probe} exit 7>\n . . . returned 7\n")), std::string::npos) << log;
    EXPECT_NE(log.find(Expand("exec command <{probe} write updated.txt u>\n . . . skipped! (Sysret = 0)\n")),
              std::string::npos);

    // The journal makes a second run a no-op.
    const Run second = RunPlain();
    ExpectExit(second, 0);
    EXPECT_EQ(ReadFile("gf.arg"), journal);
    EXPECT_EQ(LogText().find("exec command", log.size()), std::string::npos);
}

TEST_F(RunJob, UpdateModeRunsTheUpdateSectionOnly) {
    WriteJob(CrLfLines({
        "[UpdCommands]",
        "0 000 {probe} write upd.txt u",
        "0 000 force {probe} write forced.txt f",
        "0 000 update {probe} write prefixed.txt p",
        "[Commands]",
        "0 000 {probe} write normal.txt n",
        "[Manager]",
    }));
    ExpectExit(RunPlain("-n -update"), 0);
    EXPECT_TRUE(Exists("upd.txt"));
    EXPECT_TRUE(Exists("prefixed.txt"));
    EXPECT_FALSE(Exists("forced.txt"));
    EXPECT_FALSE(Exists("normal.txt"));
}

TEST_F(RunJob, WritesThePlainHeaderAndTheRunLinesToTheLog) {
    WriteJob(CrLfLines({"[Commands]", "0 000 {probe} exit 0", "[Manager]"}));
    RunPlain();
    RunPlain();
    const std::string log = LogText();
    const std::string separator =
        "\n*********+*********+*********+*********+*********+**********+**********+******\n"
        "**       Ostmerrow Log ";
    const std::size_t firstBlock = log.find(separator);
    ASSERT_NE(firstBlock, std::string::npos) << log;
    EXPECT_NE(log.find(separator, firstBlock + 1), std::string::npos) << "two runs, two blocks";
    EXPECT_NE(log.find(std::string(78, '*') + "\nOpen argument file "), std::string::npos);
    EXPECT_NE(log.find("basic parameters:\nExecPath : " + JobDir().string() + "\nFwPath : " + JobDir().string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("NumberOfFiles : 0\n"), std::string::npos);
    EXPECT_NE(log.find("Current directory " + JobDir().string() + "\n"), std::string::npos);
    EXPECT_NE(log.find("Ostmerrow returns error 0x0\n"), std::string::npos);
}

TEST_F(RunJob, AutonomicStyleLogsOnlyUnderDebugWithItsOwnHeader) {
    WriteJob(CrLfLines({"[Commands]", "0 000 {probe} write out.txt !{EXTVAR} !{EXTVAR}", "[Manager]"}));
    const Run quiet = RunOstmerrow("{dir} autonomic -external-variable \" value\"");
    EXPECT_EQ(quiet.exitCode, 0u) << quiet.errors;
    EXPECT_FALSE(Exists("Ostmerrow.log"));
    EXPECT_EQ(ReadFile("out.txt").substr(0, 15), "value !{EXTVAR}");

    WriteJob(CrLfLines({"[Commands]", "0 000 {probe} exit 3", "[Manager]"}));
    const Run verbose = RunOstmerrow("{dir} autonomic -d -external-variable \"<ExternalVariable>\"");
    EXPECT_EQ(verbose.exitCode, 0u);
    EXPECT_NE(verbose.output.find("Jetzt gehts los\n"), std::string::npos) << verbose.output;
    const std::string log = LogText();
    EXPECT_NE(log.find("** argc: 6 (0): "), std::string::npos) << log;
    EXPECT_NE(log.find(" (1): " + JobDir().string() +
                       " (2): autonomic (3): -d (4): -external-variable\n"
                       "**          (5): <ExternalVariable>\n"
                       "** version: Ostmerrow Version " +
                       LoggedVersion() +
                       "\n"
                       "** working directory " +
                       JobDir().string() +
                       "\n"
                       "** external option: ><\n" +
                       std::string(78, '*') + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Open argument file gf.arg\n"), std::string::npos);
}

// A log that cannot be opened (here a directory of its name) leaves the run
// unchanged but not silent: one line on standard error names it and why, and
// the failure lines the log would have held follow it there, so that a file
// that was not staged or an argument file that could not be opened is said.
TEST_F(RunJob, RunLogThatCannotBeOpenedIsNamedOnStandardErrorWithTheFailures) {
    fs::create_directory(JobDir() / "Ostmerrow.log");
    // A directory of an update file's name: that file cannot be staged.
    fs::create_directory(JobDir() / "one.txt");
    const std::string notStaged =
        "Ostmerrow: ERROR 5 copying file " + JobDir().string() + platform::kPathSeparator + "one.txt\n";
    const struct {
        const char* args;
        std::uint32_t exitCode;
        std::string failures;  // standard error behind the line about the log
    } cases[] = {
        {"{dir} {dir}/gf.arg", 0, notStaged},
        {"{dir} {dir}/gf.arg -d", 0, notStaged},
        {"{dir} {dir}/missing.arg", kErrArgFile, "Ostmerrow: open returned error 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(JobDir() / "out.txt");
        WriteJob(CrLfLines({"[Commands]", "0 000 {probe} write out.txt ran", "[Manager]"}));
        WriteFile("fw/one.txt", "one\n");
        const Run run = RunOstmerrow(c.args);
        EXPECT_EQ(run.exitCode, ProcessExitCode(c.exitCode));
        EXPECT_EQ(Exists("out.txt"), c.exitCode == 0);
        const std::string line = "Ostmerrow: the run log " + (JobDir() / "Ostmerrow.log").string() +
                                 " cannot be opened, the run goes on without it: ";
        EXPECT_EQ(run.errors.rfind(line, 0), 0u) << run.errors;
        const std::size_t lineEnd = run.errors.find('\n');
        EXPECT_EQ(lineEnd == std::string::npos ? "" : run.errors.substr(lineEnd + 1), c.failures);
    }
}

TEST_F(RunJob, VersionIsAnsweredBeforeAnythingElse) {
    for (const char* args : {"-version", "{dir} -version", "autonomic -n -version", "a b c d e f g h -version"}) {
        const Run run = RunOstmerrow(args);
        EXPECT_EQ(run.exitCode, 0u) << args;
        EXPECT_EQ(run.output, std::string(OSTMERROW_VERSION_TEXT) + "\n") << args;
    }
    EXPECT_FALSE(Exists("Ostmerrow.log"));
}

TEST_F(RunJob, TooFewArgumentsEndAtOnceWithoutALog) {
    const Run run = RunOstmerrow("{dir}");
    EXPECT_EQ(run.exitCode, ProcessExitCode(kErrArgFile));
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(Exists("Ostmerrow.log"));
}

TEST_F(RunJob, MissingArgumentFileLogsTheOpenErrorOnly) {
    const Run run = RunPlain("", "missing.arg");
    EXPECT_EQ(run.exitCode, ProcessExitCode(kErrArgFile));
    const std::string log = LogText();
    const std::size_t open = log.find("Open argument file ");
    ASSERT_NE(open, std::string::npos) << log;
    const std::string tail = log.substr(open);
    EXPECT_NE(tail.find("missing.arg\nopen returned error 2\n"), std::string::npos) << tail;
    EXPECT_EQ(tail.find("Current directory"), std::string::npos);
    EXPECT_EQ(tail.find("returns error"), std::string::npos);
}

// Argument files the run refuses: each ends through the end steps with the
// run failure and its own log line; records before the fault keep their marks.
TEST_F(RunJob, FaultyArgumentFilesEndWithTheRunFailure) {
    const struct {
        const char* name;
        std::string sections;
        const char* logLine;
    } cases[] = {
        {"no end marker", CrLfLines({"[Commands]", "0 000 {probe} write ran.txt r"}),
         "ERROR : End of command section not found\n"},
        {"no section", CrLfLines({"[Manager]"}), "ERROR : command section not found\n"},
        {"record without line end", CrLfLines({"[Commands]", "0 000 {probe} write ran.txt r"}) + "0 000 x [Manager]",
         "ERROR : corrupted arg file\n"},
        {"marker behind a zero byte",
         CrLfLines({"[Commands]", "0 000 {probe} write ran.txt r"}) + std::string(1, '\0') + "[Manager]\r\n",
         "ERROR : End of command section not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(JobDir() / "ran.txt");
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteJob(c.sections);
        const Run run = RunPlain();
        ExpectExit(run, kErrArgFile);
        const std::string log = LogText();
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_NE(log.find("Current directory "), std::string::npos);
        EXPECT_EQ(Exists("ran.txt"), std::string(c.name) == "record without line end");
    }
}

TEST_F(RunJob, EmptyArgumentFileCannotBeMapped) {
    WriteFile("gf.arg", "");
    const Run run = RunPlain();
    ExpectExit(run, kErrArgFile);
    EXPECT_NE(LogText().find(" creating file map\n"), std::string::npos) << LogText();
}

// Records shorter than their text position, a bare line feed, a 1 MB line.
TEST_F(RunJob, OddRecordsAreHandledWithoutReadingOrWritingOutsideThem) {
    const std::string longArgument(1 << 20, 'a');
    WriteFile("fw/none", "");
    WriteFile("gf.arg", "[Runtime]\nFWPATH=" + Expand("{dir}/fw") +
                            "\n[Commands]\n"
                            "0\n"
                            "0 00\r\n"
                            "0 000 \r\n" +
                            Expand("0 000 {probe} exit 5\n") +  // a bare line feed keeps the last character
                            "; " + longArgument + "\r\n" + Expand("0 000 update {probe} print ") + longArgument +
                            "\r\n"
                            "[Manager]");
    const Run run = RunPlain();
    ExpectExit(run, 0);
    const std::string journal = ReadFile("gf.arg");
    EXPECT_NE(journal.find("\n1\n1 00\r\n1 000 \r\n"), std::string::npos) << journal.substr(0, 200);
    EXPECT_NE(journal.find(Expand("1 005 {probe} exit 5\n")), std::string::npos);
    EXPECT_NE(journal.find(Expand("1 000 update {probe} print aaa")), std::string::npos);
    EXPECT_NE(LogText().find(" . . . skipped! (Sysret = 0)\n"), std::string::npos);
}

TEST_F(RunJob, EndMarkerBeforeTheSectionRunsNothing) {
    WriteJob(CrLfLines({"[Manager]", "[Commands]", "0 000 {probe} write ran.txt r"}));
    ExpectExit(RunPlain(), 0);
    EXPECT_FALSE(Exists("ran.txt"));
}

TEST_F(RunJob, RecordHoldingTheEndMarkerIsNotRun) {
    WriteJob(
        CrLfLines({"[Commands]", "0 000 {probe} write first.txt", "0 000 {probe} write x.txt [Manager]", "[Manager]"}));
    ExpectExit(RunPlain(), 0);
    EXPECT_TRUE(Exists("first.txt"));
    EXPECT_FALSE(Exists("x.txt"));
}

// A bare argument file name, or one with forward slashes on Windows, runs in
// the argument file's own directory: its files are staged and its commands run
// there, and nothing goes to a fixed folder elsewhere.
TEST_F(RunJob, ArgumentFileRunsInTheDirectoryItWasOpenedIn) {
    WriteFile("fw/staged.txt", "s");
    const std::string forwardSlashes = Expand("{dir}/gf.arg");
    for (const std::string& name : {std::string("gf.arg"), forwardSlashes}) {
        std::remove((JobDir() / "ran.txt").string().c_str());
        WriteFile("gf.arg", CrLfLines({"[Runtime]", "FWPATH=" + Expand("{dir}/fw"), "[Commands]",
                                       Expand("0 000 {probe} write ran.txt r"), "[Manager]"}));
        const Run run = RunOstmerrow("{dir} " + name + " -n");
        EXPECT_EQ(run.exitCode, 0u) << name;
        EXPECT_TRUE(Exists("ran.txt")) << name << LogText();
        // The staged copy was made here and removed after the successful run.
        EXPECT_NE(LogText().find("staged.txt"), std::string::npos) << name;
        EXPECT_FALSE(Exists("staged.txt")) << name;
        EXPECT_EQ(LogText().find("ExecPath : /tmp\n"), std::string::npos) << LogText();
    }
}

// The plain style shares the argument file for reading only: a program that
// holds it open for writing keeps the run from starting.
TEST_F(RunJob, ArgumentFileHeldByAnotherWriterIsRefused) {
    WriteJob(CrLfLines({"[Commands]", "0 000 {probe} write ran.txt", "[Manager]"}));
    platform::ArgumentFile held;
    ASSERT_EQ(platform::OpenArgumentFile((JobDir() / "gf.arg").string().c_str(), true, &held), 0);
    const Run run = RunPlain();
    platform::CloseArgumentFile(&held);
    EXPECT_EQ(run.exitCode, ProcessExitCode(kErrArgFile));
    EXPECT_NE(LogText().find("open returned error "), std::string::npos) << LogText();
    EXPECT_FALSE(Exists("ran.txt"));
}

// A second run on a job that a run holds cannot open the argument file: it
// appends its block with the open error to the log the first run holds, and
// the first run's lines before and after it stay whole.
TEST_F(RunJob, SecondRunOnAHeldJobLeavesItsBlockInTheLog) {
    const std::string argumentFile = (JobDir() / "gf.arg").string();
    WriteJob(CrLfLines({"[Commands]", "0 000 " + ProgramPath() + " " + JobDir().string() + " " + argumentFile,
                        "0 000 {probe} exit 4", "[Manager]"}));
    ExpectExit(RunPlain(), 0);
    const std::string log = LogText();
    const std::string open = "Open argument file " + argumentFile + "\n";
    const std::size_t firstOpen = log.find(open);
    const std::size_t firstCommand = log.find("exec command <" + ProgramPath());
    const std::size_t secondHeader = log.find("Ostmerrow Log", firstCommand);
    const std::size_t secondOpen = log.find(open, firstCommand);
    const std::size_t refused = log.find("open returned error ", secondOpen);
    const std::size_t firstResult = log.find(" . . . returned ", refused);
    const std::size_t laterCommand = log.find("exec command <" + Expand("{probe} exit 4>"), firstResult);
    EXPECT_LT(firstOpen, firstCommand) << log;
    EXPECT_LT(firstCommand, secondHeader) << log;
    EXPECT_LT(secondHeader, secondOpen) << log;
    EXPECT_NE(refused, std::string::npos) << log;
    EXPECT_NE(firstResult, std::string::npos) << log;
    EXPECT_NE(laterCommand, std::string::npos) << log;
    EXPECT_NE(log.find(" . . . returned 4\nCurrent directory ", laterCommand), std::string::npos) << log;
    EXPECT_EQ(log.find("Ostmerrow returns error 0x22030003\n"), std::string::npos) << "the refused run wrote an end";
}

// A command may leave a program running that inherited every handle it
// could: the run log is not among them, so once the run has ended nobody holds
// the log, and it can be taken alone and renamed.
TEST_F(RunJob, ProgramThatACommandLeavesRunningDoesNotHoldTheLog) {
    WriteJob(CrLfLines({"[Commands]", "0 000 {probe} spawn-sleep 60000 sleeper.txt", "[Manager]"}));
    ExpectExit(RunPlain(), 0);
    const long sleeper = std::strtol(ReadFile("sleeper.txt").c_str(), nullptr, 10);
    EXPECT_GT(sleeper, 0);
    const fs::path log = JobDir() / "Ostmerrow.log";
    EXPECT_FALSE(HeldOpenBy(sleeper, log));
    std::error_code renamed;
    fs::rename(log, JobDir() / "Ostmerrow.old.log", renamed);
    EXPECT_FALSE(renamed) << renamed.message();
    if (sleeper > 0) EndProcess(sleeper);
}

}  // namespace

// Staging: the update's files copied from FWPATH into the execution directory
// (marked files unscrambled), deleted after a successful plain run, kept
// otherwise; reading FWPATH and its failures.
#include <algorithm>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "platform/platform.h"
#include "staging/marked_file_copier.h"

namespace {

std::string AllByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

// The file an update carries for `plain` scrambled with `type`.
std::string Scrambled(std::uint32_t type, const std::string& plain) {
    std::string bytes = plain;
    for (char& c : bytes) c = static_cast<char>(TransformByte(type, static_cast<unsigned char>(c)));
    const unsigned char* marker = type == 1 ? kMarkerType1 : kMarkerType2;
    return bytes + std::string(marker, marker + kMarkerLength);
}

class Staging : public JobFixture {
protected:
    // The update: one plain file and one marked file of each type.
    void WriteUpdate(const std::string& directory) const {
        WriteFile(directory + "/plain.txt", kPlain);
        WriteFile(directory + "/one.bin", Scrambled(1, kBodyOne));
        WriteFile(directory + "/two.bin", Scrambled(2, kBodyTwo));
    }
    void ExpectStaged() const {
        EXPECT_EQ(ReadFile("plain.txt"), kPlain);
        EXPECT_EQ(ReadFile("one.bin"), kBodyOne);
        EXPECT_EQ(ReadFile("two.bin"), kBodyTwo);
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    static std::string Joined(const std::string& directory, const std::string& name) {
        return directory + platform::kPathSeparator + name;
    }

    // A directory below the job directory, in parts of up to 50 characters,
    // whose full path has `total` characters.
    std::string NestedDirectory(std::size_t total) const {
        std::string relative;
        std::size_t length = JobDir().string().size();
        for (char letter = 'a'; length + 1 < total; ++letter) {
            // A part may not leave one character over: no part fits it.
            const std::size_t left = total - length;
            const std::size_t part = left == 52 ? 40 : std::min<std::size_t>(50, left - 1);
            if (!relative.empty()) relative += '/';
            relative += std::string(part, letter);
            length += 1 + part;
        }
        return relative;
    }

    const std::string kPlain = "#VRIM_LIC# at the start is no marker\r\n" + AllByteValues();
    const std::string kBodyOne = "type one\r\n" + AllByteValues();
    const std::string kBodyTwo = AllByteValues() + "type two";
};

TEST_F(Staging, StagesPlainAndMarkedFilesAndDeletesThemAfterSuccess) {
    WriteUpdate("fw");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);

    const std::string fw = Expand("{dir}/fw");
    const std::string dir = JobDir().string();
    for (const char* name : {"plain.txt", "one.bin", "two.bin"}) {
        EXPECT_TRUE(LogHas("Copy file from " + Joined(fw, name) + " to " + Joined(dir, name) + "\n")) << LogText();
        EXPECT_TRUE(LogHas(std::string("delete file ") + name + " returns 0\n")) << name;
        EXPECT_FALSE(Exists(name)) << name;
    }
    EXPECT_TRUE(LogHas("NumberOfFiles : 3\n"));
    EXPECT_EQ(ReadFile("fw/one.bin"), Scrambled(1, kBodyOne)) << "the source changed";
}

// A result of 2 or more keeps the staged copies: an abort verdict, and a run
// failure after the copy.
TEST_F(Staging, KeepsTheStagedCopiesAfterAnAbortOrAFailure) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::uint32_t exitCode;
    } cases[] = {
        {"abort",
         {"[Runtime]", "FWPATH={dir}/fw", "[Commands]", "0 000 flag abort_ne 0", "0 000 {probe} exit 3", "[Manager]"},
         2},
        {"no end marker", {"[Runtime]", "FWPATH={dir}/fw", "[Commands]", "0 000 {probe} exit 0"}, kErrArgFile},
    };
    WriteUpdate("fw");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (const std::string& line : c.lines) lines.push_back(Expand(line));
        WriteFile("gf.arg", CrLfLines(lines));
        ExpectExit(RunPlain(), c.exitCode);
        ExpectStaged();
        EXPECT_FALSE(LogHas("delete file")) << LogText();
        for (const char* name : {"plain.txt", "one.bin", "two.bin"}) fs::remove(JobDir() / name);
    }
}

TEST_F(Staging, CopyRemovedByACommandIsReportedAndTheOthersStillDeleted) {
    WriteUpdate("fw");
    WriteArgFile("{dir}/fw", {"0 000 {probe} remove one.bin"});
    ExpectExit(RunPlain(), 0);
    EXPECT_TRUE(LogHas("delete file one.bin returns 2\n")) << LogText();
    EXPECT_TRUE(LogHas("delete file two.bin returns 0\n"));
    EXPECT_FALSE(Exists("two.bin"));
}

// The autonomic style works on the program's own directory: it only counts
// the files there (not the reserved ones), copies nothing and deletes nothing.
TEST_F(Staging, AutonomicStyleCountsButNeitherCopiesNorDeletes) {
    const std::string program = CopyProgramIntoJob();
    WriteFile("setup.log", "s");
    WriteFile("QuorlixUnzip.exe", "q");
    WriteFile("one.bin", Scrambled(1, kBodyOne));
    WriteFile("extra.dat", "e");
    WriteArgFile("ignored", {"0 000 {probe} exit 0"});
    const Run run = RunProgram(program, "autonomic -d");
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    // The host build's program file is not named like the reserved executable.
    const int counted = std::string(OSTMERROW_PROGRAM_FILE) == "Ostmerrow.exe" ? 2 : 3;
    EXPECT_TRUE(LogHas("FwPath : " + JobDir().string() + "\nNumberOfFiles : " + std::to_string(counted) + "\n"))
        << LogText();
    EXPECT_FALSE(LogHas("Copy file"));
    EXPECT_FALSE(LogHas("delete file"));
    EXPECT_EQ(ReadFile("one.bin"), Scrambled(1, kBodyOne));
    EXPECT_TRUE(Exists("extra.dat"));
}

TEST_F(Staging, BasicParameterFailuresEndTheRun) {
    std::vector<std::string> fiftyOne;
    for (int i = 0; i < 51; ++i) fiftyOne.push_back("many/f" + std::to_string(i));
    const struct {
        const char* name;
        std::string runtime;  // the text in front of the command section
        std::vector<std::string> files;
        bool autonomic;
        const char* logLine;
    } cases[] = {
        {"no [Runtime]", "[Runtimes]\r\n", {}, false, "ERROR 570621956 reading basic parameters\n"},
        {"no key", "[Runtime]\r\nFW_PATH={dir}/fw\r\n", {}, false, "ERROR 570621959 reading basic parameters\n"},
        {"empty value", "[Runtime]\r\nFWPATH=\r\n", {}, false, "ERROR 570621956 reading basic parameters\n"},
        {"missing directory",
         "[Runtime]\r\nFWPATH={dir}/missing\r\n",
         {},
         false,
         "ERROR 570621956 reading basic parameters\n"},
        {"51 files", "[Runtime]\r\nFWPATH={dir}/many\r\n", fiftyOne, false,
         "ERROR 570621956 reading basic parameters\n"},
        {"51 files, autonomic", "[Runtime]\r\nFWPATH=x\r\n", fiftyOne, true, "ERROR 55 reading basic parameters\n"},
    };
    WriteUpdate("fw");
    const std::string program = CopyProgramIntoJob();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(JobDir() / "Ostmerrow.log");
        for (const std::string& file : c.files) WriteFile(c.autonomic ? file.substr(5) : file, "x");
        WriteFile("gf.arg",
                  Expand(c.runtime) + CrLfLines({"[Commands]", Expand("0 000 {probe} write ran.txt"), "[Manager]"}));
        ExpectExit(c.autonomic ? RunProgram(program, "autonomic -d") : RunPlain(), kErrArgFile);
        EXPECT_TRUE(LogHas(c.logLine)) << LogText();
        EXPECT_FALSE(LogHas("Copy file"));
        EXPECT_FALSE(Exists("ran.txt"));
        EXPECT_EQ(LogHas("ERROR more than 50 files in "), !c.files.empty());
    }
}

// FWPATH naming the argument file's own directory: each file would be copied
// onto itself. The originals stay untouched and are not deleted afterwards.
// FWPATH names the execution directory, absolute or as "."; both read as the
// directory itself in the log, on every build.
TEST_F(Staging, ExecutionDirectoryThatIsTheFwPathDirectoryKeepsTheOriginals) {
    for (const char* fwPath : {"{dir}", "."}) {
        SCOPED_TRACE(fwPath);
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteUpdate(".");
        WriteArgFile(fwPath, {"0 000 {probe} exit 0"});
        ExpectExit(RunPlain(), 0);
        EXPECT_TRUE(LogHas("FwPath : " + JobDir().string() + "\n")) << LogText();
        EXPECT_EQ(ReadFile("plain.txt"), kPlain);
        EXPECT_EQ(ReadFile("one.bin"), Scrambled(1, kBodyOne));
        EXPECT_EQ(ReadFile("two.bin"), Scrambled(2, kBodyTwo));
        EXPECT_NE(ReadFile("gf.arg").find(Expand("1 000 {probe} exit 0\r\n")), std::string::npos);
        EXPECT_TRUE(
            LogHas("Keep " + Joined(JobDir().string(), "one.bin") + ", source and destination are the same file\n"))
            << LogText();
        EXPECT_TRUE(LogHas("Keep one.bin, it is the source file itself\n"));
        EXPECT_FALSE(LogHas("Copy file"));
        EXPECT_FALSE(LogHas("delete file"));
    }
}

// A relative FWPATH means the directory it names from the directory the
// command line names, for the whole run: here the execution directory itself,
// whose files the copy keeps as the sources they are, and so does the
// cleanup, long after the run has entered that directory.
TEST_F(Staging, RelativeFwPathMeansTheSameDirectoryForTheWholeRun) {
    WriteUpdate("T/job");
    WriteFile("T/job/gf.arg", CrLfLines({"[Runtime]", "FWPATH=job", "[Commands]",
                                         Expand("0 000 {probe} copy plain.txt seen.txt"), "[Manager]"}));
    const Run run = RunOstmerrow("T " + Joined("job", "gf.arg"));
    const std::string log = WithoutCarriageReturns(ReadFile("T/Ostmerrow.log"));
    EXPECT_EQ(run.exitCode, 0u) << run.errors << log;
    EXPECT_NE(log.find("FwPath : " + Joined(Joined(JobDir().string(), "T"), "job") + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Keep plain.txt, it is the source file itself\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("delete file"), std::string::npos) << log;
    EXPECT_EQ(ReadFile("T/job/seen.txt"), kPlain);
    EXPECT_EQ(ReadFile("T/job/plain.txt"), kPlain);
    EXPECT_EQ(ReadFile("T/job/one.bin"), Scrambled(1, kBodyOne));
    EXPECT_EQ(ReadFile("T/job/two.bin"), Scrambled(2, kBodyTwo));
}

// An update that carries a file named like the argument file: the journal is
// open for the run and is neither overwritten nor deleted.
TEST_F(Staging, UpdateFileNamedLikeTheArgumentFileLeavesTheJournalAlone) {
    WriteUpdate("fw");
    WriteFile("fw/gf.arg", "not the journal");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);
    EXPECT_NE(ReadFile("gf.arg").find(Expand("1 000 {probe} exit 0\r\n")), std::string::npos) << ReadFile("gf.arg");
    EXPECT_TRUE(LogHas("Keep gf.arg, this run did not stage it\n")) << LogText();
    EXPECT_TRUE(LogHas("delete file one.bin returns 0\n"));
}

// The same for a file named like the run log: the open log is neither
// overwritten nor deleted, and it holds the whole run.
TEST_F(Staging, UpdateFileNamedLikeTheRunLogLeavesTheLogAlone) {
    WriteUpdate("fw");
    WriteFile("fw/Ostmerrow.log", "not the log\n");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);
    EXPECT_FALSE(LogHas("not the log")) << LogText();
    EXPECT_TRUE(LogHas("Copy file from " + Joined(Expand("{dir}/fw"), "Ostmerrow.log") + " to ")) << LogText();
    EXPECT_TRUE(LogHas("Keep Ostmerrow.log, this run did not stage it\n"));
    EXPECT_TRUE(LogHas("delete file one.bin returns 0\n"));
}

// FWPATH lines that do not end in CR LF, and a source path longer than 255
// characters. (It stays below the 260 of the Windows calls that take
// 8-bit paths: longer ones fail the listing there, which the run reports.)
TEST_F(Staging, FwPathValueEndsAtAnyLineEndAndPathsMayExceed255Characters) {
    const std::size_t longLength = 250;  // the source path adds "/one.bin"
    const std::string longDirectory = "fw/" + std::string(longLength - Expand("{dir}/fw/").size(), 'd');
    const struct {
        const char* name;
        std::string directory;
        std::string argumentFile;
    } cases[] = {
        {"bare line feed", "fw", "[Runtime]\nFWPATH={dir}/fw\n\r\n[Commands]\r\n0 000 {probe} exit 0\r\n[Manager]\r\n"},
        {"value ends the text", "fw",
         "[Runtime]\r\n\r\n[Commands]\r\n0 000 {probe} exit 0\r\n[Manager]\r\nFWPATH={dir}/fw"},
        {"long path", longDirectory,
         "[Runtime]\r\nFWPATH={dir}/" + longDirectory + "\r\n[Commands]\r\n0 000 {probe} exit 0\r\n[Manager]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(JobDir() / "fw");
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteUpdate(c.directory);
        WriteFile("gf.arg", Expand(c.argumentFile));
        ExpectExit(RunPlain("-d"), 0);
        const std::string source = Joined(Expand("{dir}/" + c.directory), "one.bin");
        EXPECT_TRUE(LogHas("FwPath : " + Expand("{dir}/" + c.directory) + "\n")) << LogText();
        EXPECT_TRUE(LogHas("Copy file from " + source + " to ")) << LogText();
        EXPECT_TRUE(LogHas("delete file one.bin returns 0\n"));
    }
    EXPECT_GT(Joined(Expand("{dir}/" + longDirectory), "one.bin").size(), 255u);
}

// A file that cannot be staged (a directory of its name stands in the way)
// does not stop the others, and the log names it.
TEST_F(Staging, FileThatCannotBeStagedIsNamedInTheLog) {
    WriteUpdate("fw");
    fs::create_directory(JobDir() / "one.bin");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);
    EXPECT_TRUE(LogHas("ERROR 5 copying file " + Joined(JobDir().string(), "one.bin") + "\n")) << LogText();
    EXPECT_FALSE(LogHas("ERROR 5 copying file " + Joined(JobDir().string(), "two.bin")));
    EXPECT_TRUE(LogHas("delete file two.bin returns 0\n"));
}

// A read-only file of an update file's name is not the run's to replace: the
// copy is refused as opening it for writing is (5), and the file keeps its
// bytes and stays after the run, which did not stage it.
TEST_F(Staging, ReadOnlyFileOfAnUpdateFilesNameIsNeitherReplacedNorDeleted) {
    WriteUpdate("fw");
    WriteFile("plain.txt", "older\n");
    const fs::path readOnly = JobDir() / "plain.txt";
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);
    EXPECT_EQ(ReadFile("plain.txt"), "older\n");
    EXPECT_TRUE(LogHas("ERROR 5 copying file " + Joined(JobDir().string(), "plain.txt") + "\n")) << LogText();
    EXPECT_TRUE(LogHas("Keep plain.txt, this run did not stage it\n")) << LogText();
    EXPECT_TRUE(LogHas("delete file one.bin returns 0\n"));
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

// Paths past the 260 characters of the Windows 8-bit calls: a destination
// longer than that, and a job whose every directory lies deeper than 300
// characters. The files arrive, the commands run in the execution directory
// and find them there, and the staged copies are deleted afterwards.
TEST_F(Staging, PathsPastTheClassicLimitAreStagedRunAndCleanedUp) {
    const std::string name = "update-" + std::string(40, 'u') + ".txt";
    const struct {
        const char* name;
        std::size_t execLength;  // of the execution directory's full path
    } cases[] = {
        {"destination past 260", 230},
        {"all directories past 300", 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string exec = NestedDirectory(c.execLength);
        const std::string execPath = (JobDir() / exec).make_preferred().string();
        ASSERT_EQ(execPath.size(), c.execLength);
        WriteFile(exec + "/fw/" + name, kPlain);
        WriteFile(exec + "/fw/one.bin", Scrambled(1, kBodyOne));
        WriteFile(exec + "/gf.arg", CrLfLines({"[Runtime]", "FWPATH=" + Joined(execPath, "fw"), "", "[Commands]",
                                               Expand("0 000 {probe} copy " + name + " arrived.txt"),
                                               Expand("0 000 {probe} copy one.bin arrived-one.bin"), "[Manager]"}));

        const Run run = RunOstmerrow(execPath + " " + Joined(execPath, "gf.arg"));
        const std::string log = WithoutCarriageReturns(ReadFile(exec + "/Ostmerrow.log"));
        EXPECT_EQ(run.exitCode, 0u) << run.errors << log;
        EXPECT_EQ(ReadFile(exec + "/arrived.txt"), kPlain) << log;
        EXPECT_EQ(ReadFile(exec + "/arrived-one.bin"), kBodyOne);
        EXPECT_NE(log.find("delete file " + name + " returns 0\n"), std::string::npos) << log;
        EXPECT_NE(log.find("delete file one.bin returns 0\n"), std::string::npos);
        EXPECT_TRUE(Exists(exec + "/gf.arg")) << "the fixture cannot see this deep";
        EXPECT_FALSE(Exists(exec + "/" + name));
        EXPECT_FALSE(Exists(exec + "/one.bin"));
        EXPECT_EQ(ReadFile(exec + "/fw/" + name), kPlain) << "the source changed";
        EXPECT_GT(Joined(execPath, name).size(), 260u);
    }
}

}  // namespace

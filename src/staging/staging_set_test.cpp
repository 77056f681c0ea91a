/*
 * Checks reading, listing, copying and cleanup of the staging set against real files in a scratch
 * directory. The fixture lays down a small "fw" and "work" tree. Tests then pass configuration
 * text to ReadBasicParameters, or fill a RunState by hand and call CopyFiles or CleanupFiles.
 * Results are judged by return code, the fields left in the RunState, console or log text and the
 * files on disk.
 */
#include "staging/staging_set.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run/codes.h"
#include "scratch_directory.h"

namespace {

// "fw" and "work" start with one differently named file each, so the listed name alone tells which
// directory a run took.
class StagingSetTest : public ScratchDirectoryTest {
protected:
    // The base must run first: it sets the directory that WriteFile writes below.
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        WriteFile("fw/a.bin", "a");
        WriteFile("work/w.bin", "w");
        WriteFile("plain-file", "not a directory");
    }

    /// `text` with "{fw}", "{work}", "{missing}" and "{file}" replaced by paths
    /// in the test's directory.
    std::string Expand(std::string text) const {
        const std::pair<std::string, std::string> names[] = {{"{fw}", PathOf("fw")},
                                                             {"{work}", PathOf("work")},
                                                             {"{missing}", PathOf("missing")},
                                                             {"{file}", PathOf("plain-file")}};
        for (const auto& [from, to] : names) {
            // The search resumes behind the inserted path, so a path that itself holds a
            // placeholder is not expanded again and the loop ends.
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
                text.replace(at, from.size(), to);
            }
        }
        return text;
    }

    /// What the run log `name` holds, each line end as a line feed (the log
    /// is written in text mode).
    std::string Logged(const std::string& name) const {
        std::string text = ReadFile(name);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    /// Runs ReadBasicParameters on the expanded text with "{work}" as working directory.
    std::uint32_t Read(RunState& run, const std::string& text) const {
        // The view only points into `bytes`, which must therefore live until the call returns.
        // ReadBasicParameters copies the value into its own string, so nothing in `run` refers to
        // `bytes` afterwards.
        std::string bytes = Expand(text);
        return ReadBasicParameters(run, TextView{bytes.data(), bytes.size()}, PathOf("work"));
    }

    // Directory order is not fixed, so names are compared in sorted order.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StagingSetTest, ReadBasicParametersFindsTheValue) {
    struct Case {
        const char* name;
        std::string text;
        bool autonomic;
        std::uint32_t result;
        // No value means that the read must fail and leave neither `fwPath` nor staged names.
        std::optional<std::string> fwPath;  // expanded
        std::string console;
    };
    const std::uint32_t kAutonomicFailure = static_cast<std::uint32_t>(CodeAutonomicFailure);
    // In the first case the line feeds behind "[Runtime]" and the first comment are each followed
    // by '#', the one behind "#x" by a carriage return, so the key search starts at the empty
    // line. In "value ends the text" the header's line feed is at 10, the key at 11 and the value
    // at 18, running to the text's end. A missing section, uncommented line or key returns its own
    // code even in the autonomic style, because these returns come before the mapping to
    // CodeAutonomicFailure.
    const std::vector<Case> cases = {
        {"comments, then an empty line", "[Runtime]\r\n#FWPATH={missing}\r\n#x\r\n\r\nFWPATH={fw}\r\n[Commands]\r\n",
         false, 0, "{fw}", ""},
        {"key in a later section", "[Runtime]\r\nX=1\r\n[Other]\r\nFWPATH={fw}\r\n", false, 0, "{fw}", ""},
        {"bare line feed", "[Runtime]\nFWPATH={fw}\n[Commands]\n", false, 0, "{fw}", ""},
        {"value ends the text", "[Runtime]\r\nFWPATH={fw}", false, 0, "{fw}", ""},
        {"value and a carriage return end the text", "[Runtime]\r\nFWPATH={fw}\r", false, 0, "{fw}", ""},
        {"no [Runtime]", "FWPATH={fw}\r\n", false, ErrRuntimeSection, std::nullopt, "Can not find RUNTIMESECTION\n"},
        {"only comments behind [Runtime]", "[Runtime]\r\n#a\r\n#FWPATH={fw}", true, ErrRuntimeSection, std::nullopt,
         "Can't find line without comment\n"},
        {"[Runtime] ends the text", "[Runtime]", false, ErrRuntimeSection, std::nullopt,
         "Can't find line without comment\n"},
        {"no key behind [Runtime]", "FWPATH={fw}\r\n[Runtime]\r\nX=1\r\n", true, ErrFwPathKey, std::nullopt, ""},
        {"empty value", "[Runtime]\r\nFWPATH=\r\n[Commands]\r\n", false, ErrRuntimeSection, std::nullopt,
         "Can't find FWPATHKEY\n"},
        {"empty value, bare line feed", "[Runtime]\r\nFWPATH=\n", false, ErrRuntimeSection, std::nullopt,
         "Can't find FWPATHKEY\n"},
        {"empty value, autonomic", "[Runtime]\r\nFWPATH=\r\n", true, 0, "{work}", ""},
        {"autonomic takes the working directory", "[Runtime]\r\nFWPATH={missing}\r\n", true, 0, "{work}", ""},
        {"missing directory", "[Runtime]\r\nFWPATH={missing}\r\n", false, ErrRuntimeSection, std::nullopt, ""},
        {"a file, not a directory", "[Runtime]\r\nFWPATH={file}\r\n", false, ErrRuntimeSection, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        RunState run;
        run.verbose = true;
        run.autonomic = c.autonomic;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Read(run, c.text), c.result) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console) << c.name;
        if (c.fwPath) {
            EXPECT_EQ(run.fwPath, Expand(*c.fwPath)) << c.name;
            EXPECT_EQ(run.stagedFiles, std::vector<std::string>{c.autonomic ? "w.bin" : "a.bin"}) << c.name;
        } else {
            EXPECT_FALSE(run.fwPath) << c.name;
            EXPECT_TRUE(run.stagedFiles.empty()) << c.name;
        }
    }

    // Called directly, since Read always passes the existing "work". The listing error becomes
    // CodeAutonomicFailure, and the `fwPath` set before listing must be reset.
    RunState run;
    run.autonomic = true;
    std::string text = "[Runtime]\r\nFWPATH=x\r\n";
    EXPECT_EQ(ReadBasicParameters(run, TextView{text.data(), text.size()}, PathOf("missing")), kAutonomicFailure)
        << "autonomic, missing working directory";
    EXPECT_FALSE(run.fwPath);
}

TEST_F(StagingSetTest, ListingSkipsDirectoriesAndReservedNamesOfTheAutonomicStyle) {
    for (const char* name :
         {"gf.arg", "Ostmerrow.log", "Ostmerrow.exe", "setup.log", "QuorlixUnzip.exe", "b.bin", "sub/inner.bin"}) {
        // "sub/inner.bin" also creates the directory "sub"; neither it nor the file inside may
        // show up in the list.
        WriteFile(std::string("fw/") + name, "x");
    }
    // Reserved names are compared case-sensitively, so "GF.ARG" counts as an ordinary file. It has
    // its own directory because a file system that ignores case would merge it with "gf.arg".
    WriteFile("upper/GF.ARG", "x");
    WriteFile("upper/c.bin", "x");
    WriteFile("subdirs-only/one/x", "x");
    WriteFile("subdirs-only/two/y", "x");
    struct Case {
        const char* directory;
        bool autonomic;
        std::vector<std::string> names;
    };
    // Expected names stand in byte order, capitals before small letters, to match Sorted. The
    // directory holding only subdirectories gives an empty list, which is still a success.
    const std::vector<Case> cases = {
        {"fw", false, {"Ostmerrow.exe", "Ostmerrow.log", "QuorlixUnzip.exe", "a.bin", "b.bin", "gf.arg", "setup.log"}},
        {"fw", true, {"a.bin", "b.bin"}},
        {"upper", false, {"GF.ARG", "c.bin"}},
        {"upper", true, {"GF.ARG", "c.bin"}},
        {"subdirs-only", false, {}},
    };
    for (const Case& c : cases) {
        RunState run;
        run.autonomic = c.autonomic;
        std::string text = "[Runtime]\r\nFWPATH=" + PathOf(c.directory) + "\r\n";
        // The plain style lists the FWPATH value, the autonomic style the working directory;
        // giving both the same path lets one table serve both.
        std::string workingDirectory = PathOf(c.directory);
        EXPECT_EQ(ReadBasicParameters(run, TextView{text.data(), text.size()}, workingDirectory), 0u) << c.directory;
        EXPECT_EQ(Sorted(run.stagedFiles), c.names) << c.directory << (c.autonomic ? " autonomic" : " plain");
    }
}

// The set holds 50 names. A 51st file fails the run rather than being left
// behind unstaged.
TEST_F(StagingSetTest, FiftyFilesFitAndAFiftyFirstFailsTheRun) {
    // Makes 49 files, which with "a.bin" from SetUp gives exactly 50.
    for (int i = 1; i < 50; ++i) WriteFile("fw/f" + std::to_string(i), "x");
    const std::string text = "[Runtime]\r\nFWPATH={fw}\r\n";
    {
        RunState run;
        EXPECT_EQ(Read(run, text), 0u);
        EXPECT_EQ(run.stagedFiles.size(), 50u);
    }
    // With 50 names held, the next file stops the listing as TooMany, and the names already
    // collected must be dropped.
    WriteFile("fw/f50", "x");
    for (bool autonomic : {false, true}) {
        RunState run;
        run.autonomic = autonomic;
        const std::string log = autonomic ? "autonomic.log" : "plain.log";
        run.logFile = platform::OpenLogFile(PathOf(log).c_str());
        ASSERT_NE(run.logFile, platform::kNoLogFile);
        std::string bytes = Expand(text);
        EXPECT_EQ(ReadBasicParameters(run, TextView{bytes.data(), bytes.size()}, PathOf("fw")),
                  autonomic ? static_cast<std::uint32_t>(CodeAutonomicFailure) : ErrRuntimeSection);
        // Closed before the log is read back below.
        platform::CloseLogFile(run.logFile);
        EXPECT_FALSE(run.fwPath);
        EXPECT_TRUE(run.stagedFiles.empty());
        EXPECT_EQ(Logged(log), "ERROR more than 50 files in " + PathOf("fw") + "\n");
    }
}

TEST_F(StagingSetTest, CopyFilesNeedsBothDirectoriesAndEmptiesTheRules) {
    RunState run;
    // Fills each slot, so that one left uncleared would show.
    run.rules.slots.fill(7);
    run.fwPath = PathOf("fw");
    run.stagedFiles = {"a.bin"};
    // `execPath` is still unset. The rules are emptied before the directories are checked, so even
    // this refused call clears them, while `stagedFiles` stays for the second call.
    EXPECT_EQ(CopyFiles(run), ErrArgFile);
    for (const auto& slot : run.rules.slots) EXPECT_FALSE(slot);

    run.execPath = PathOf("work");
    EXPECT_EQ(CopyFiles(run), 0u);
    EXPECT_EQ(ReadFile("work/a.bin"), "a");
}

TEST_F(StagingSetTest, CleanupReleasesEverythingAlsoWhenKeeping) {
    RunState run;
    run.fwPath = PathOf("fw");
    run.execPath = PathOf("work");
    // `staged` stays empty, which the cleanup loop would treat as NotCopied and report as kept.
    // The empty log expected below thus shows that `keepFiles` skips the loop altogether.
    run.stagedFiles = {"w.bin"};
    run.logFile = platform::OpenLogFile(PathOf("log").c_str());
    ASSERT_NE(run.logFile, platform::kNoLogFile);
    EXPECT_EQ(CleanupFiles(run, true), 0u);
    platform::CloseLogFile(run.logFile);
    EXPECT_EQ(ReadFile("log"), "");
    EXPECT_TRUE(Exists("work/w.bin"));
    EXPECT_FALSE(run.fwPath);
    EXPECT_FALSE(run.execPath);
    EXPECT_TRUE(run.stagedFiles.empty());
}

}  // namespace

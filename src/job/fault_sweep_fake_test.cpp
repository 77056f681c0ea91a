// Whole jobs over the recording platform with each platform call failing in
// turn, with an error that call can give. Whichever call fails, the run ends
// with one of its exit codes, the journal holds only the status and code of
// records the walk reached (each with the code its step gave), nothing is
// deleted that the run did not stage, no staged file holds part of its
// content, and the log names the failing step where the run has a line for it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "job/run_sequence.h"
#include "run/codes.h"
#include "run/run_state.h"
#include "scratch_directory.h"
#include "staging/marked_file_copier.h"

namespace {

struct Job {
    const char* name;
    bool autonomic;
    std::vector<std::string> records;  ///< pending records of [Commands]
    std::vector<int> runResults;
};

// The code field as the step writes it: decimal, padded with 0 to three
// characters, cut to its first three.
std::string CodeField(int code) {
    std::string text = std::to_string(code);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text.substr(0, 3);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The log line that names a failing call, where the run has one. (A failed
// first opening of a registry key is retried in the other view: no line.)
const std::map<std::string, std::string> kLoggedFailures = {
    {"open argument file", "open returned error "},
    {"map", "ERROR 12 creating file map"},
    {"view", "ERROR 12 creating file view"},
    {"list", "ERROR 5 listing "},
    {"probe", " copying file "},
    {"open stream", " copying file "},
    {"open destination", " copying file "},
    {"read", " copying file "},
    {"write", " copying file "},
    {"remove", " returns 13"},
    {"run", "returned -1"},  // the step's errno line, or the path retry's rerun line
    {"query value", "registry "},
    {"putenv", "DoItAgain: putenv returned error "},
    {"size now", "reading the size of the argument file"},
};

class FaultSweep : public ScratchDirectoryTest {
protected:
    std::string Exec() const { return (dir_ / "exec").generic_string(); }
    std::string Fw() const { return (dir_ / "fw").generic_string(); }

    std::string ArgumentFile(const Job& job) const {
        std::string text = "[Runtime]\r\nFWPATH=" + Fw() + "\r\n[Commands]\r\n";
        for (const std::string& record : job.records) text += "0 000 " + record + "\r\n";
        return text + "[Manager]\r\n";
    }

    // One run of the job with call `failing` failing (0: none); checks it and
    // gives the number of platform calls it made.
    std::size_t RunWithFault(const Job& job, std::size_t failing) {
        fs::remove_all(dir_ / "exec");
        fs::create_directories(dir_ / "exec");
        const std::string text = ArgumentFile(job);
        Fake().Reset();
        Fake().realFiles = true;
        Fake().failingCall = failing;
        Fake().argumentFile = std::vector<char>(text.begin(), text.end());
        Fake().listedFiles = {"plain.txt", "marked.bin"};
        Fake().runResults = job.runResults;
        Fake().registryPaths["SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix"] = "/suite";

        RunState run;
        run.autonomic = job.autonomic;
        run.startDirectory = dir_.generic_string();
        run.workingDirectory = Exec();
        run.argumentFileName = job.autonomic ? "gf.arg" : Exec() + "/gf.arg";
        run.logFile = kFakeLog;
        const std::uint32_t exitCode = RunJob(run);
        const std::string log = Fake().log;
        const std::string failed = Fake().failedCall;
        SCOPED_TRACE("failing call " + std::to_string(failing) + " (" + failed + ")\n" + log);

        EXPECT_EQ(run.logFile, platform::kNoLogFile);
        EXPECT_NE(FindExitCode(job.autonomic ? exitCode : exitCode & ~DelayedRebootBit, job.autonomic), nullptr)
            << exitCode;

        CheckJournal(job, text, log);
        for (const std::string& call : Fake().calls) {
            if (call.rfind("remove ", 0) != 0) continue;
            EXPECT_FALSE(job.autonomic) << call;
            const std::string name = call.substr(7);
            EXPECT_TRUE(name == "plain.txt" || name == "marked.bin") << call;
        }
        for (const auto& staged : {std::make_pair("plain.txt", kPlain), std::make_pair("marked.bin", kPlain)}) {
            const std::string content = ReadFile(std::string("exec/") + staged.first);
            EXPECT_TRUE(content.empty() || content == staged.second) << staged.first << " holds " << content.size();
        }
        const auto line = kLoggedFailures.find(failed);
        if (line != kLoggedFailures.end()) {
            EXPECT_NE(log.find(line->second), std::string::npos) << line->second;
        }
        return Fake().callCount;
    }

    // Only status characters and code fields of records the walk reached
    // differ, in walk order, each with the code its step logged.
    void CheckJournal(const Job& job, const std::string& before, const std::string& log) {
        const std::string after(Fake().argumentFile->begin(), Fake().argumentFile->end());
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::string> returned;
        for (const std::string& line : Lines(log)) {
            if (line.rfind(" . . . returned ", 0) == 0) returned.push_back(line.substr(16));
            if (line.rfind(" . . . skipped! (Sysret = ", 0) == 0) returned.push_back(line.substr(26));
        }
        std::size_t at = before.find("[Commands]\r\n") + 12;
        std::string expected = before;
        std::size_t reached = 0;
        for (const std::string& record : job.records) {
            if (after[at] == '1') {
                EXPECT_EQ(reached, static_cast<std::size_t>(&record - &job.records[0])) << "a record was passed over";
                expected[at] = '1';
                if (reached < returned.size()) expected.replace(at + 2, 3, CodeField(std::stoi(returned[reached])));
                ++reached;
            }
            at += 6 + record.size() + 2;
        }
        EXPECT_LE(returned.size(), reached);
        EXPECT_EQ(after, expected);
    }

    void Sweep(const Job& job) {
        WriteFile("fw/plain.txt", kPlain);
        std::string marked = kPlain;
        for (char& c : marked) c = static_cast<char>(TransformByte(2, static_cast<unsigned char>(c)));
        WriteFile("fw/marked.bin", marked + std::string(reinterpret_cast<const char*>(kMarkerType2), kMarkerLength));
        const std::size_t calls = RunWithFault(job, 0);
        EXPECT_GT(calls, 10u);
        for (std::size_t failing = 1; failing <= calls && !HasFatalFailure(); ++failing) RunWithFault(job, failing);
    }

    const std::string kPlain = std::string(3000, 'p') + "\r\nend";
};

std::vector<std::string> Records(const std::string& fw) {
    return {"flag abort_ne 0 not_supported_OS 7 omit_ret_codes 1,3",
            "setup.exe /s",
            "flag StopAgent",
            "flag CopyAgent " + fw + "/plain.txt",
            "flag StartAgent",
            "Quorlix tool -x",
            "update skipped.exe",
            "flag Delayed",
            "flag Reboot",
            "last.exe"};
}

TEST_F(FaultSweep, PlainJobWithStagingAgentRulesPathRetryAndRestart) {
    Sweep({"plain", false, Records(Fw()), {0, 1, 0, 0}});
}

TEST_F(FaultSweep, AutonomicJobWithAgentRulesPathRetryAndRestart) {
    Sweep({"autonomic", true, Records(Fw()), {0, 1, 1, 0}});
}

}  // namespace

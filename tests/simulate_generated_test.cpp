// The simulator against the runner on generated jobs: each job and the
// machine it meets (the agent service in any state, its program where it can
// or cannot be written, the suite's registry path, the preinstallation
// environment, marked update files, a command line the system does not start,
// an execution directory that holds the update, holds a read-only file or a
// link to a directory of its name, or is named through a link)
// run through both with the same return codes must give the same logs, exit
// codes, restarts and final journal.
#include <algorithm>
#include <map>
#include <random>

#include "platform/platform.h"
#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

const char kMiniNTKey[] = "SYSTEM\\CurrentControlSet\\Control\\MiniNT";

// Where a generated job runs.
enum class ExecutionDirectory {
    JobItself,          ///< the job's directory, the update in fw/ beside it
    HoldsTheUpdate,     ///< FWPATH names the execution directory itself
    ReadOnlyCopyThere,  ///< a read-only file of the update's name stands in it already
    ThroughALink,       ///< named through a link to the directory that holds the job
    LinkInTheCopysWay,  ///< a link of the update's name to a directory stands in it
};

// A generated job: the argument file's lines, the runner's words, the return
// code of each command's line, and the machine it runs on.
struct GeneratedJob {
    std::vector<std::string> lines;  ///< "{exec}" and "{fw}" stand for the directories
    std::string words;               ///< behind the program path
    std::map<std::size_t, std::int32_t> codes;
    std::vector<std::string> notFound;  ///< selectors of commands no interpreter here finds
    bool autonomic = false;
    ExecutionDirectory exec = ExecutionDirectory::JobItself;
    std::string service = "missing";  ///< missing, stopped, running or stop_pending
    bool agentReachable = true;       ///< the agent's program lies in a directory that exists
    bool suitePath = false;           ///< the registry holds the suite's path
    bool preinstall = false;          ///< the preinstallation environment's key exists
    bool markedFile = false;          ///< the update holds a marked file
};

class JobGenerator {
public:
    explicit JobGenerator(unsigned seed) : random_(seed) {}

    GeneratedJob Next() {
        GeneratedJob job;
        job.autonomic = Below(4) == 0;
        job.exec = static_cast<ExecutionDirectory>(Below(5));
        // The autonomic style stages nothing: FWPATH is its working directory.
        if (job.autonomic && job.exec == ExecutionDirectory::HoldsTheUpdate) job.exec = ExecutionDirectory::JobItself;
        static const char* const kServiceStates[] = {"missing", "stopped", "running", "stop_pending"};
        job.service = kServiceStates[Below(4)];
        job.agentReachable = Below(3) != 0;
        job.suitePath = Below(2) == 0;
        job.preinstall = Below(4) == 0;
        job.markedFile = Below(2) == 0;
        const bool external = job.autonomic && Below(2) == 0;

        job.lines = {"[Runtime]", job.exec == ExecutionDirectory::HoldsTheUpdate ? "FWPATH={exec}" : "FWPATH={fw}",
                     "[UpdCommands]"};
        AddRecords(&job, 1 + Below(3));
        job.lines.push_back("[Commands]");
        AddRecords(&job, 2 + Below(5));
        std::string externalValue;
        if (external) {
            const std::int32_t code = AnyCode();
            externalValue = std::to_string(code);
            const std::string command = CommandEndingWith(0);
            job.lines.push_back("0 000 " + command.substr(0, command.size() - 1) + "!{EXTVAR}");
            job.codes[job.lines.size()] = code;
        }
        job.lines.push_back("[Manager]");

        std::vector<std::string> options = {"-d", "-update", "-force"};
        if (Below(3) == 0) options.push_back("-n");
        std::shuffle(options.begin(), options.end(), random_);
        // -external-variable stands in the word before the last, of at most 7.
        options.resize(Below(external ? 3 : options.size() + 1));
        job.words = job.autonomic ? "{exec} autonomic" : "{exec} {exec}/gf.arg";
        for (const std::string& option : options) job.words += " " + option;
        if (external) job.words += " -external-variable " + externalValue;
        else if (job.autonomic && Below(2) == 0) job.words += " -d";
        return job;
    }

private:
    std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

    std::int32_t AnyCode() {
        const std::vector<std::int32_t> codes = CodesCarriedWhole();
        return codes[Below(codes.size())];
    }

    // Restart rules come up most, so that many jobs run again after a restart.
    std::string Rule() {
        static const char* const kRestarts[] = {"reboot_eq ", "reboot_ne ", "reboot_lt ", "reboot_gt "};
        static const char* const kOthers[] = {"abort_ne ",     "abort_eq ",    "abort_gt ",       "delayed_eq ",
                                              "no_downgrade ", "pkg_missing ", "no_adequate_HW ", "omit_update_eq "};
        switch (Below(8)) {
        case 0: return "Delayed";
        case 1: return "omit_ret_codes " + std::to_string(AnyCode()) + "," + std::to_string(AnyCode()) + ";";
        case 2: return Below(2) == 0 ? "not_omit_flags " : "Reboot";
        case 3:
        case 4: return kOthers[Below(std::size(kOthers))] + std::to_string(AnyCode());
        default: return kRestarts[Below(std::size(kRestarts))] + std::to_string(AnyCode());
        }
    }

    // A record of the agent words, a suite tool or a tool the preinstallation
    // environment skips, neither of which any interpreter here finds, a
    // command line the system does not start; or none.
    std::string MachineRecord(GeneratedJob* job) {
        switch (Below(12)) {
        case 0: return "flag StopAgent";
        // A service whose program is missing does not start on Windows.
        case 1: return job->agentReachable ? "flag StartAgent" : "flag StopAgent";
        case 2: return "flag CopyAgent {fw}" + std::string(1, platform::kPathSeparator) + "newagent.exe";
        case 3: job->notFound.push_back("Quorlix"); return "Quorlix-tool -x";
        case 4: job->notFound.push_back("vorqlet"); return "vorqlet-tool -x";
        case 5: return CommandPastTheLineLimit();
        default: return std::string();
        }
    }

    void AddRecords(GeneratedJob* job, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (Below(3) == 0) {
                std::string flag = "0 000 flag " + Rule();
                if (Below(2) == 0) flag += " " + Rule();
                job->lines.push_back(flag);
                continue;
            }
            const std::string machine = MachineRecord(job);
            if (!machine.empty()) {
                job->lines.push_back("0 000 " + machine);
                continue;
            }
            const char* prefixes[] = {"", "", "force ", "update "};
            const std::int32_t code = AnyCode();
            job->lines.push_back(std::string("0 000 ") + prefixes[Below(4)] + CommandEndingWith(code));
            job->codes[job->lines.size()] = code;
        }
    }

    std::mt19937 random_;
};

class GeneratedJobs : public SimulateTest {
protected:
    // A job's places: its own directory (relative to the test's job
    // directory), the update's and the execution directory as its words name
    // them, and where its argument file and log lie (relative).
    struct Places {
        std::string directory;
        std::string fw;
        std::string exec;
        std::string files;
    };

    // The machine of job `n`, and its files.
    void Prepare(int n, const GeneratedJob& job, Places* places) {
        RemoveAgentService();
        if (job.service != "missing") {
            InstallAgent();
            if (job.service != "stopped") StartAgentNow();
            if (job.service == "stop_pending") BeginAgentStop();
            if (!job.agentReachable) SetAgentProgramPath(UnreachableAgent());
        }
        DeleteCreatedKeys();
        places->directory = "j" + std::to_string(n);
        const fs::path directory = JobDir() / places->directory;
        if (job.suitePath) SetMachineString(kSuiteKey, "Path", (directory / "suite").string());
        if (job.preinstall) CreateMachineKey(kMiniNTKey);

        fs::create_directories(directory / "suite");
        const bool holdsUpdate = job.exec == ExecutionDirectory::HoldsTheUpdate;
        const std::string fw = holdsUpdate ? places->directory : places->directory + "/fw";
        places->fw = (JobDir() / fw).string();
        WriteFile(fw + "/update.txt", "update\n");
        WriteAgentProgram(JobDir() / fw / "newagent.exe");
        if (job.markedFile) {
            WriteFile(places->directory + "/plain.bin", std::string(3000, 'm') + "\r\nend");
            const Run scrambled = RunProgram(ScramblerPath(), "--type 2 " + (directory / "plain.bin").string() + " " +
                                                                  (JobDir() / fw / "marked.bin").string());
            EXPECT_EQ(scrambled.exitCode, 0u) << scrambled.errors;
            fs::remove(directory / "plain.bin");
        }
        if (job.exec == ExecutionDirectory::ReadOnlyCopyThere) {
            WriteFile(places->directory + "/update.txt", "an older update\n");
            SetWritable(directory / "update.txt", false);
        }
        places->exec = directory.string();
        places->files = places->directory;
        // Where this system makes no directory link, the job goes without it.
        std::error_code error;
        if (job.exec == ExecutionDirectory::LinkInTheCopysWay) {
            fs::create_directories(directory / "elsewhere");
            fs::create_directory_symlink(directory / "elsewhere", directory / "update.txt", error);
        }
        if (job.exec == ExecutionDirectory::ThroughALink) {
            fs::create_directories(directory / "real");
            fs::create_directory_symlink(directory / "real", directory / "link", error);
            places->exec = (directory / (error ? "real" : "link")).string();
            places->files = places->directory + "/real";
        }
        std::string text;
        for (const std::string& line : job.lines) text += Placed(line, *places) + "\r\n";
        WriteFile(places->files + "/gf.arg", text);
    }

    // Job `n` removed again, so that it can be set up anew.
    void Remove(int n) {
        const fs::path directory = JobDir() / ("j" + std::to_string(n));
        if (fs::is_regular_file(fs::symlink_status(directory / "update.txt"))) {
            SetWritable(directory / "update.txt", true);
        }
        fs::remove_all(directory);
    }

    static void SetWritable(const fs::path& file, bool writable) {
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        writable ? fs::perm_options::add : fs::perm_options::remove);
    }

    static std::string Placed(std::string text, const Places& places) {
        for (const auto& [name, value] : {std::make_pair("{exec}", &places.exec), std::make_pair("{fw}", &places.fw)}) {
            const std::string key = name;
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value->size())) {
                text.replace(at, key.size(), *value);
            }
        }
        return text;
    }

    std::string UnreachableAgent() const { return (JobDir() / "missing" / "Tessavane.exe").string(); }

    static std::string ScramblerPath() {
        return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SCRAMBLE_FILE).string();
    }

    // The simulator's options for the job's machine and codes.
    std::string Options(const GeneratedJob& job, const Places& places) const {
        std::string options;
        if (job.service != "missing") {
            options += " --service " + job.service + " --service-binary " +
                       (job.agentReachable ? AgentProgramPath() : UnreachableAgent());
        }
        if (job.suitePath) {
            options += " --registry \"" + std::string(kSuiteKey) +
                       "\\Path=" + (JobDir() / places.directory / "suite").string() + "\"";
        }
        if (job.preinstall) options += " --preinstall";
        for (const std::string& selector : job.notFound) options += " --not-found " + selector;
        for (const auto& [line, code] : job.codes)
            options += " --code " + std::to_string(line) + "=" + std::to_string(code);
        return options;
    }
};

TEST_F(GeneratedJobs, GiveWhatTheRunnerGives) {
    if (!RestartsAreHarmless()) GTEST_SKIP() << "a restart here would be real";
    constexpr int kJobs = 32;
    constexpr int kMostRuns = 10;
    JobGenerator generator(20240611);
    int restartedJobs = 0;
    for (int n = 0; n < kJobs; ++n) {
        const GeneratedJob job = generator.Next();
        Places places;
        Prepare(n, job, &places);
        const std::string words = Placed(job.words, places);
        std::string context = "job " + std::to_string(n) + ": " + words + "\n" + Options(job, places) + "\n";
        for (const std::string& line : job.lines) context += Placed(line, places) + "\n";

        const JsonValue simulated = Simulate("--program " + ProgramPath() + Options(job, places), words);

        // The real runner, started again after each restart it carried out. A
        // command that the system could not start at all ("returned -1, errno")
        // is a fault of the test machine, not an answer of the job (no
        // generated code is -1): Wine's process start fails now and then under
        // load, so such a job is run again from the start.
        std::vector<RealRun> realRuns;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                Remove(n);
                Prepare(n, job, &places);
            }
            realRuns = RunRealRunner(words, kMostRuns, places.files + "/Ostmerrow.log");
            const bool startFailed = std::any_of(realRuns.begin(), realRuns.end(), [](const RealRun& real) {
                return real.log.find("returned -1, errno") != std::string::npos;
            });
            if (!startFailed) break;
        }
        if (!realRuns.empty() && realRuns.front().restarted) ++restartedJobs;
        ExpectSameRuns(simulated, realRuns, job.autonomic, places.files + "/gf.arg", context);
        Remove(n);
    }
    // The generated jobs cover runs after a restart.
    EXPECT_GT(restartedJobs, 2);
}

}  // namespace

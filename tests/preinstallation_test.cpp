// Inside a preinstallation environment (the MiniNT key exists) network and
// vorqlet commands are skipped; the service-control tool still runs.
#include "registry_fixture.h"

namespace {

const char kMiniNTKey[] = "SYSTEM\\CurrentControlSet\\Control\\MiniNT";

class Preinstallation : public RegistryFixture {
protected:
    // Each command is a probe call behind a word the skip rules look at; the
    // probe leaves a file when the command really ran.
    void WriteCommands() {
        WriteFile("fw/none", "");
        WriteArgFile("{dir}/fw", {
            "0 000 NET {probe} write net.txt",
            "0 000 net {probe} write quelmar.txt Quelmar",
            "0 000 net {probe} write lower.txt quelmar",
            "0 000 VORQLET.EXE {probe} write vorqlet.txt",
            "0 000 {probe} write plain.txt",
        });
    }
};

TEST_F(Preinstallation, SkipsNetAndVorqletCommandsOnlyUnderMiniNT) {
    WriteCommands();
    RunPlain();
    const std::string outside = LogText();
    // Outside a preinstallation environment every command is handed to the
    // interpreter (where NET and VORQLET.EXE are no programs of the job).
    EXPECT_TRUE(Exists("plain.txt"));
    EXPECT_EQ(ReadFile("gf.arg").find("1 000 NET"), std::string::npos) << ReadFile("gf.arg");

    CreateMachineKey(kMiniNTKey);
    fs::remove(JobDir() / "Ostmerrow.log");
    fs::remove(JobDir() / "plain.txt");
    WriteCommands();
    const Run run = RunPlain();
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    const std::string journal = ReadFile("gf.arg");
    EXPECT_NE(journal.find(Expand("1 000 NET {probe} write net.txt\r\n")), std::string::npos) << journal;
    EXPECT_NE(journal.find(Expand("1 000 VORQLET.EXE {probe} write vorqlet.txt\r\n")), std::string::npos);
    EXPECT_TRUE(Exists("plain.txt"));
    const std::string log = LogText();
    EXPECT_NE(log.find(Expand("exec command <NET {probe} write net.txt>\n . . . returned 0\n")), std::string::npos)
        << log;
    // The service-control tool is named: those lines go to the interpreter.
    EXPECT_EQ(journal.find(Expand("1 000 net {probe} write quelmar.txt Quelmar")), std::string::npos);
    EXPECT_EQ(journal.find(Expand("1 000 net {probe} write lower.txt quelmar")), std::string::npos);
}

}  // namespace

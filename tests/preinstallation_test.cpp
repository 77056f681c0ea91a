// Inside a preinstallation environment (the MiniNT key exists) network and
// vorqlet commands are skipped; the service-control tool still runs.
#include "registry_fixture.h"

namespace {

const char kMiniNTKey[] = "SYSTEM\\CurrentControlSet\\Control\\MiniNT";

class Preinstallation : public RegistryFixture {
protected:
    // Each command begins with a word the skip rules look at and leaves its
    // file whether that word's program succeeds, fails or does not exist, on
    // either interpreter: the file shows that the line was run at all.
    void RunCommands() {
        for (const char* name : {"net.txt", "quelmar.txt", "lower.txt", "vorqlet.txt", "Ostmerrow.log"}) {
            fs::remove(JobDir() / name);
        }
        WriteFile("fw/none", "");
        WriteArgFile("{dir}/fw", {
                                     "0 000 NET STOP x && {probe} write net.txt || {probe} write net.txt",
                                     "0 000 net Quelmar && {probe} write quelmar.txt || {probe} write quelmar.txt",
                                     "0 000 net quelmar && {probe} write lower.txt || {probe} write lower.txt",
                                     "0 000 VORQLET.EXE -x && {probe} write vorqlet.txt || {probe} write vorqlet.txt",
                                 });
        const Run run = RunPlain();
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
    }
};

TEST_F(Preinstallation, SkipsNetAndVorqletCommandsOnlyUnderMiniNT) {
    RunCommands();
    for (const char* name : {"net.txt", "quelmar.txt", "lower.txt", "vorqlet.txt"}) {
        EXPECT_TRUE(Exists(name)) << name << " outside a preinstallation environment";
    }

    CreateMachineKey(kMiniNTKey);
    RunCommands();
    EXPECT_FALSE(Exists("net.txt"));
    EXPECT_FALSE(Exists("vorqlet.txt"));
    EXPECT_TRUE(Exists("quelmar.txt"));
    EXPECT_TRUE(Exists("lower.txt"));
    const std::string journal = ReadFile("gf.arg");
    EXPECT_NE(journal.find("1 000 NET STOP x"), std::string::npos) << journal;
    EXPECT_NE(journal.find("1 000 VORQLET.EXE -x"), std::string::npos);
    // A skip under MiniNT is logged like a command that returned 0.
    EXPECT_NE(LogText().find(Expand("exec command <NET STOP x && {probe} write net.txt || {probe} write net.txt>\n"
                                    " . . . returned 0\n")),
              std::string::npos)
        << LogText();
}

}  // namespace

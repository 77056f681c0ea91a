/*
 * Prepares and starts a job in either style, then reads back what it left: return codes from the
 * run log and status fields from the argument file. Both readers scan plain text and keep file
 * order, so a test can compare the whole list at once.
 */
#include "service_fixture.h"

#include <algorithm>

namespace {

const char kCommandsHeader[] = "[Commands]\r\n";
const char kManagerHeader[] = "[Manager]";
const char kReturnedLine[] = " . . . returned ";

}  // namespace

JobFixture::Run MachineFixture::RunPlainJob(const std::vector<std::string>& records, const std::string& options) {
    fs::create_directories(JobDir() / "fw");
    WriteArgFile((JobDir() / "fw").string(), records);
    return RunPlain(options);
}

JobFixture::Run MachineFixture::RunAutonomicJob(const std::vector<std::string>& records, const std::string& options) {
    fs::create_directories(JobDir() / "fw");
    WriteArgFile((JobDir() / "fw").string(), records);
    return RunOstmerrow(options.empty() ? "{dir} autonomic" : "{dir} autonomic " + options);
}

std::vector<std::string> MachineFixture::ReturnedCodes() const {
    std::vector<std::string> codes;
    const std::string log = LogText();
    const std::size_t length = sizeof kReturnedLine - 1;
    for (std::size_t at = log.find(kReturnedLine); at != std::string::npos; at = log.find(kReturnedLine, at + 1)) {
        // For a last line without a newline, find gives npos; the huge count that results is cut
        // by substr to the rest of the log.
        codes.push_back(log.substr(at + length, log.find('\n', at) - at - length));
    }
    return codes;
}

std::vector<std::string> MachineFixture::JournalCodes() const {
    std::vector<std::string> codes;
    const std::string text = ReadFile("gf.arg");
    std::size_t line = text.find(kCommandsHeader);
    if (line == std::string::npos) return codes;
    for (line += sizeof kCommandsHeader - 1; text.compare(line, sizeof kManagerHeader - 1, kManagerHeader) != 0;) {
        // For "1 003 exit 3" this gives "1 003". The min keeps the start inside the text, as
        // substr throws beyond its end.
        codes.push_back(text.substr(line, 1) + " " + text.substr(std::min(line + 2, text.size()), 3));
        const std::size_t end = text.find("\r\n", line);
        if (end == std::string::npos) break;
        line = end + 2;
    }
    return codes;
}

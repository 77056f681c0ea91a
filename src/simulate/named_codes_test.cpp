#include "simulate/named_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace {

// The rows "| CODE | MEANING | ..." of the tables under the page's "### "
// headings, by heading: each numeric code with its meaning.
std::map<std::string, std::map<std::uint32_t, std::string>> PageTables(const std::string& page) {
    std::map<std::string, std::map<std::uint32_t, std::string>> tables;
    std::istringstream lines(page);
    std::string heading;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) heading = line.substr(line.find(' ') + 1);
        if (line.rfind("| ", 0) != 0) continue;
        const std::size_t codeEnd = line.find(" | ", 2);
        if (codeEnd == std::string::npos) continue;
        const std::string code = line.substr(2, codeEnd - 2);
        char* end = nullptr;
        const long long value = std::strtoll(code.c_str(), &end, 10);
        if (code.empty() || *end != '\0') continue;
        const std::size_t meaningEnd = line.find(" |", codeEnd + 3);
        tables[heading][static_cast<std::uint32_t>(value)] = line.substr(codeEnd + 3, meaningEnd - codeEnd - 3);
    }
    return tables;
}

TEST(NamedCodes, EachCodeIsNamedOnceAndFoundByItsValue) {
    std::set<std::uint32_t> seen;
    for (const NamedCode& named : NamedCodes()) {
        EXPECT_TRUE(seen.insert(named.code).second) << named.code;
        EXPECT_EQ(FindNamedCode(named.code), &named);
    }
    EXPECT_EQ(FindNamedCode(3010)->source, CodeSource::Msiexec);
    EXPECT_EQ(FindNamedCode(2)->source, CodeSource::Nsis);
    EXPECT_EQ(FindNamedCode(static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer))->source,
              CodeSource::Interpreter);
    EXPECT_EQ(FindNamedCode(0xFFFFFFFF)->meaning, std::string("the interpreter cannot be started"));
    EXPECT_EQ(FindNamedCode(666)->source, CodeSource::Runner);
    EXPECT_EQ(FindNamedCode(3), nullptr);
}

// docs/installers.md lists every named code with the meaning the reports give
// it: the msiexec and NSIS tables their own, the interpreter's table the
// rest, the not-found answer as cmd.exe gives it (9009).
TEST(NamedCodes, TheInstallersPageListsTheSameCodesAndMeanings) {
    const auto tables =
        PageTables(ScratchDirectory::BytesOf(fs::path(OSTMERROW_SOURCE_DIR) / "docs" / "installers.md"));
    const std::map<CodeSource, std::string> headings = {{CodeSource::Msiexec, "msiexec"},
                                                        {CodeSource::Nsis, "NSIS installers"},
                                                        {CodeSource::Interpreter, "The interpreter and the runner"},
                                                        {CodeSource::Runner, "The interpreter and the runner"}};
    const NamedCode* interpreter = nullptr;
    for (const NamedCode& named : NamedCodes()) {
        SCOPED_TRACE(named.code);
        if (named.source == CodeSource::Interpreter) interpreter = &named;
        const std::string& heading = headings.at(named.source);
        ASSERT_EQ(tables.count(heading), 1u) << heading;
        const std::uint32_t shownAs = named.source == CodeSource::Interpreter ? 9009 : named.code;
        const auto row = tables.at(heading).find(shownAs);
        ASSERT_NE(row, tables.at(heading).end()) << heading;
        EXPECT_EQ(row->second, named.meaning);
    }
    // No row names a code the source does not (NSIS's 0 is msiexec's, with the
    // same meaning), nor gives a named code another meaning.
    ASSERT_NE(interpreter, nullptr);
    for (const auto& [source, heading] : headings) {
        for (const auto& [code, meaning] : tables.at(heading)) {
            const NamedCode* named = code == 9009 ? interpreter : FindNamedCode(code);
            ASSERT_NE(named, nullptr) << heading << ": " << code;
            EXPECT_EQ(meaning, named->meaning) << heading << ": " << code;
        }
    }
}

}  // namespace

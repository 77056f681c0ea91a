#include "check/check_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Parse(std::vector<const char*> words, CheckOptions* options) {
    words.insert(words.begin(), "ostmerrow-check");
    return ParseCheckOptions(static_cast<int>(words.size()), words.data(), options);
}

TEST(CheckOptions, ReadsEveryOptionAndOneFile) {
    CheckOptions options;
    EXPECT_EQ(Parse({"--update", "--autonomic", "--preinstall", "--plan", "--format=json", "gf.arg"}, &options), "");
    EXPECT_TRUE(options.update && options.autonomic && options.preinstall && options.plan && options.json);
    EXPECT_EQ(options.file, "gf.arg");

    CheckOptions dashed;
    EXPECT_EQ(Parse({"--", "--odd-name"}, &dashed), "");
    EXPECT_EQ(dashed.file, "--odd-name");
}

TEST(CheckOptions, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<const char*> words;
        const char* wrong;
    };
    const std::vector<Case> cases = {
        {{}, "no file named"},
        {{"--plan"}, "no file named"},
        {{"a", "b"}, "more than one file: b"},
        {{"--format=xml", "a"}, "unknown option: --format=xml"},
        {{"-update", "a"}, "unknown option: -update"},
    };
    for (const Case& c : cases) {
        CheckOptions options;
        EXPECT_EQ(Parse(c.words, &options), c.wrong);
    }
    CheckOptions help;
    EXPECT_EQ(Parse({"--help"}, &help), "");
    EXPECT_TRUE(help.help);
}

}  // namespace

/*
 * These tests pin down how the simulator's command line becomes its options. Most go through
 * Parse, which runs the two reading steps as the program does and returns an empty string or the
 * message for the user. They compare the filled options field by field, or the message letter for
 * letter. The last two tests call ReadReturnCode and SelectorPicks directly, because their number
 * ranges and matching rules have more edge cases than a command line shows well.
 */
#include "simulate/simulate_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the front door does with the words: read them against the
// simulator's table, then take them into its options.
std::string Parse(std::vector<const char*> words, SimulateOptions* options) {
    // The reader expects an argv, so a program name must stand first; without it the first word of
    // a case would be taken for the name. The list is a copy, so the tables of the tests stay as
    // they are.
    words.insert(words.begin(), "ostmerrow-simulate");
    ToolCommandLine line;
    const std::string wrong = ReadToolCommandLine(SimulateTool(), static_cast<int>(words.size()), words.data(), &line);
    // An empty string means success in both steps. When the first step fails its message is the
    // result, and the options are left untouched.
    return wrong.empty() ? TakeSimulateOptions(line, options) : wrong;
}

TEST(SimulateOptions, ReadsEveryOptionAndTakesTheWordsBehindTheSeparatorAsTheyStand) {
    SimulateOptions options;
    // The words mix both ways to give a value, "--runs 3" and "--format=json". A second "--code"
    // stands behind the separator, where it must not be read as an option again.
    EXPECT_EQ(Parse({"--program",
                     "C:\\job\\Ostmerrow.exe",
                     "--code",
                     "7=3010",
                     "--code",
                     "setup.exe=0x80000000",
                     "--not-found",
                     "Quorlix",
                     "--preinstall",
                     "--registry",
                     "SOFTWARE\\Suite\\Path=C:\\S=1",
                     "--service",
                     "stop_pending",
                     "--service-binary",
                     "C:\\agent.exe",
                     "--no-restart-privilege",
                     "--runs",
                     "3",
                     "--explore",
                     "--max-states",
                     "5000",
                     "--format=json",
                     "--",
                     "autonomic",
                     "--code",
                     "-d"},
                    &options),
              "");
    EXPECT_EQ(options.program, "C:\\job\\Ostmerrow.exe");
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(options.codes.size(), 2u);
    EXPECT_EQ(options.codes[0].selector, "7");
    EXPECT_EQ(options.codes[0].code, 3010);
    EXPECT_EQ(options.codes[1].selector, "setup.exe");
    // 0x80000000 is 2147483648 without a sign; the same 32 bits read as a signed number are
    // -2147483648.
    EXPECT_EQ(options.codes[1].code, INT32_MIN);
    EXPECT_EQ(options.notFound, std::vector<std::string>{"Quorlix"});
    EXPECT_TRUE(options.preinstall && options.noRestartPrivilege && options.json);
    ASSERT_EQ(options.registry.size(), 1u);
    EXPECT_EQ(options.registry[0].first, "SOFTWARE\\Suite\\Path");
    // The text is split at its first equals sign, so a later one stays in the data.
    EXPECT_EQ(options.registry[0].second, "C:\\S=1");
    EXPECT_TRUE(options.service.present && options.service.stopPending);
    // A pending stop is not a state of its own here: it is Stopped together with the stopPending
    // flag.
    EXPECT_EQ(options.service.state, platform::ServiceState::Stopped);
    EXPECT_EQ(options.service.binary, "C:\\agent.exe");
    EXPECT_EQ(options.runs, 3);
    EXPECT_TRUE(options.runsGiven && options.explore);
    EXPECT_EQ(options.maxStates, 5000u);
    // Fresh options show that the values checked above came from the words and not from the
    // defaults.
    SimulateOptions defaults;
    EXPECT_FALSE(defaults.runsGiven || defaults.explore);
    EXPECT_EQ(defaults.maxStates, kDefaultMaxStates);
    EXPECT_EQ(options.words, (std::vector<std::string>{"autonomic", "--code", "-d"}));
}

// No option and "missing" must give the same absent service, and only "stop_pending" may set the
// flag.
TEST(SimulateOptions, EachServiceWordSetsTheAgentServiceOnce) {
    const struct {
        std::vector<const char*> words;
        bool present;
        platform::ServiceState state;
        bool stopPending;
    } cases[] = {
        {{"--", "x"}, false, platform::ServiceState::Stopped, false},
        {{"--service", "missing", "--", "x"}, false, platform::ServiceState::Stopped, false},
        {{"--service", "stopped", "--", "x"}, true, platform::ServiceState::Stopped, false},
        {{"--service", "running", "--", "x"}, true, platform::ServiceState::Running, false},
        {{"--service", "stop_pending", "--", "x"}, true, platform::ServiceState::Stopped, true},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        // Each case has at least two words, so index 1 is valid; it names the service word, or "x"
        // in the case without one. A command line that fails to parse ends the whole test, as its
        // options would mean nothing.
        ASSERT_EQ(Parse(c.words, &options), "") << c.words[1];
        EXPECT_EQ(options.service.present, c.present) << c.words[1];
        EXPECT_EQ(options.service.state, c.state) << c.words[1];
        EXPECT_EQ(options.service.stopPending, c.stopPending) << c.words[1];
    }
}

// Whole messages are compared, since they are what the user sees. The values sit at the edges of
// the ranges: 4294967296 is one more than 32 bits hold, and 0 and 1000000000 lie just outside the
// range for --max-states. A missing and an empty path get different messages.
TEST(SimulateOptions, AWrongCommandLineIsNamed) {
    const struct {
        std::vector<const char*> words;
        const char* wrong;
    } cases[] = {
        {{"gf.arg"}, "the runner's words go behind --: gf.arg"},
        {{"C:\\job", "--", "gf.arg"}, "the runner's words go behind --: C:\\job"},
        {{"--code", "7", "--", "x"}, "--code needs SELECTOR=N with a 32-bit N: 7"},
        {{"--code", "=1", "--", "x"}, "--code needs SELECTOR=N with a 32-bit N: =1"},
        {{"--code", "7=4294967296", "--", "x"}, "--code needs SELECTOR=N with a 32-bit N: 7=4294967296"},
        {{"--code", "7=12ab", "--", "x"}, "--code needs SELECTOR=N with a 32-bit N: 7=12ab"},
        {{"--service", "paused", "--", "x"}, "--service: unknown state paused"},
        {{"--registry", "NoKey=1", "--", "x"}, "--registry needs KEY\\NAME=DATA: NoKey=1"},
        {{"--runs", "0", "--", "x"}, "--runs needs a number from 1 on"},
        {{"--max-states", "0", "--", "x"}, "--max-states needs a number from 1 to 999999999"},
        {{"--max-states", "1000000000", "--", "x"}, "--max-states needs a number from 1 to 999999999"},
        {{"--program", "", "--", "x"}, "--program needs a path"},
        {{"--code", "7=1", "--"}, "no runner words: give them behind --"},
        {{"--code", "7=1"}, "no runner words: give them behind --"},
        {{"--program"}, "--program needs PATH"},
        {{"--bogus", "--", "x"}, "unknown option: --bogus"},
        {{"--format=xml", "--", "x"}, "--format takes text or json: --format=xml"},
    };
    for (const auto& c : cases) {
        SimulateOptions options;
        EXPECT_EQ(Parse(c.words, &options), c.wrong) << c.words[0];
    }
}

// Accepted values run from -2147483648 to 4294967295, and those above 2147483647 wrap to negative
// ones, so 4294967295 gives -1. The limit is on the value and not on the number of digits, and a
// minus sign goes with decimal only.
TEST(SimulateOptions, ReturnCodesAreThirtyTwoBitsInDecimalOrHex) {
    const struct {
        const char* text;
        bool valid;
        std::int32_t code;
    } cases[] = {
        {"0", true, 0},
        {"3010", true, 3010},
        {"-1", true, -1},
        {"-2147483648", true, INT32_MIN},
        {"4294967295", true, -1},
        {"0xFFFFFFFF", true, -1},
        {"0x80070643", true, static_cast<std::int32_t>(0x80070643u)},
        {"-2147483649", false, 0},
        {"0x100000000", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {"-", false, 0},
        {"1e3", false, 0},
        {"-0x1", false, 0},
        {"00000000005", true, 5},  // leading zeros count for nothing
        {"0x000000000005", true, 5},
        {"-000000000001", true, -1},
        {"000004294967296", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t code = 0;
        EXPECT_EQ(ReadReturnCode(c.text, &code), c.valid) << c.text;
        // For refused text only the result is checked; what the code then holds is left open.
        if (c.valid) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

TEST(SimulateOptions, ASelectorOfDigitsNamesALineAnyOtherTheCommandsBeginning) {
    EXPECT_TRUE(SelectorPicks("12", 12, "setup.exe /s"));
    EXPECT_FALSE(SelectorPicks("12", 13, "12 monkeys"));
    EXPECT_TRUE(SelectorPicks("setup", 3, "setup.exe /s"));
    // A selector longer than the command cannot be its beginning, and the comparison heeds upper
    // and lower case.
    EXPECT_FALSE(SelectorPicks("setup.exe /s /q", 3, "setup.exe /s"));
    EXPECT_FALSE(SelectorPicks("Setup", 3, "setup.exe"));
}

}  // namespace

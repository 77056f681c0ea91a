// What the inspection's tests share: argument files around a few records in
// a job directory of each test's own, and the systems the runner may run on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/inspect.h"
#include "platform/command_interpreter.h"
#include "scratch_directory.h"

// A job directory of its own for each test, holding `files` plain files.
class InspectTest : public ScratchDirectoryTest {
protected:
    void MakeFiles(int count) const {
        for (int i = 0; i < count; ++i) WriteFile("f" + std::to_string(i), "x");
    }

    // [Runtime] with FWPATH= this test's directory, then [Commands] whose
    // records begin on line 4, then [Manager]; CR LF line ends.
    std::string Job(const std::vector<std::string>& records) const {
        std::string text = "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[Commands]\r\n";
        for (const std::string& record : records) text += record + "\r\n";
        return text + "[Manager]\r\n";
    }

    static std::vector<std::string> Found(const std::string& text, const CheckOptions& options = CheckOptions()) {
        std::vector<std::string> found;
        for (const Finding& finding : InspectArgumentFile(text, options).findings) {
            found.push_back(finding.name + ":" + std::to_string(finding.line));
        }
        return found;
    }

    // A whole argument file, checked with `options`, and its findings as Found gives them.
    struct TextCase {
        const char* label;
        std::string text;
        std::vector<std::string> expected;
        CheckOptions options;
    };

    static void ExpectFindings(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) EXPECT_EQ(Found(c.text, c.options), c.expected) << c.label;
    }
};

inline CheckOptions With(bool update, bool autonomic, bool preinstall) {
    CheckOptions options;
    options.update = update;
    options.autonomic = autonomic;
    options.preinstall = preinstall;
    return options;
}

// A runner on Windows: cmd.exe, and 8-bit text in an ANSI code page.
inline platform::InterpreterRules WindowsSystem() { return platform::WindowsProductRules(); }

// A runner on the host: /bin/sh, and names in UTF-8.
inline platform::InterpreterRules HostSystem() { return platform::HostRules(131071); }

inline CheckOptions On(const platform::InterpreterRules& system, bool autonomic = false) {
    CheckOptions options = With(false, autonomic, false);
    options.system = system;
    return options;
}

// Test support for the staging tests: a fresh directory per test and file
// helpers on it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// Gives each test its own directory below the system's temporary one; the helpers take paths
// relative to it and work only after SetUp.
class ScratchDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts on across the tests of one process, keeping directories apart even when two names
        // agree in their first 60 characters.
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            // Test names may hold characters such as '/', which would split the path.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        }
        dir_ = fs::temp_directory_path() / ("ostmerrow-staging-" + name.substr(0, 60) + "-" + std::to_string(++counter));
        // Clears what an earlier process may have left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal there instead of throwing.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    /// Path of a file below the test's directory.
    std::string PathOf(const std::string& relative) const { return (dir_ / relative).string(); }

    void WriteFile(const std::string& relative, const std::string& bytes) const {
        const fs::path path = dir_ / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends exactly as given.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    /// The file's bytes; empty when missing.
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(dir_ / relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    bool Exists(const std::string& relative) const { return fs::exists(dir_ / relative); }

    fs::path dir_;
};

// A fresh directory for one test, unique across processes (several builds may
// run their suites at once), with file helpers on it. Removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

class ScratchDirectory {
public:
    /// Makes the directory under the system's temporary directory; `label`
    /// (e.g. the test's name) goes into its name to tell it apart.
    explicit ScratchDirectory(const std::string& label) {
        std::random_device seed;
        std::mt19937_64 random(seed());
        std::string prefix = "ostmerrow-" + label.substr(0, 40);
        for (char& c : prefix) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '-';
        }
        // Creating the directory is the test of uniqueness: it fails when it exists.
        do {
            path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(random()));
        } while (!fs::create_directory(path_));
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const fs::path& Path() const { return path_; }
    /// Path of a file below the directory.
    std::string PathOf(const std::string& relative) const { return (path_ / relative).string(); }

    /// Writes bytes to a file below the directory (directories made as needed).
    void WriteFile(const std::string& relative, const std::string& bytes) const {
        const fs::path path = path_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    /// The file's bytes; empty when missing.
    std::string ReadFile(const std::string& relative) const { return BytesOf(path_ / relative); }
    bool Exists(const std::string& relative) const { return fs::exists(path_ / relative); }

    /// The whole content of any file; empty when it is missing.
    static std::string BytesOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    fs::path path_;
};

/// The name of the running test, for a scratch directory's label.
inline std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "-" + info->name();
}

/// A test with its own scratch directory.
class ScratchDirectoryTest : public ::testing::Test {
protected:
    ScratchDirectoryTest() : scratch_(CurrentTestName()), dir_(scratch_.Path()) {}

    std::string PathOf(const std::string& relative) const { return scratch_.PathOf(relative); }
    void WriteFile(const std::string& relative, const std::string& bytes) const { scratch_.WriteFile(relative, bytes); }
    std::string ReadFile(const std::string& relative) const { return scratch_.ReadFile(relative); }
    bool Exists(const std::string& relative) const { return scratch_.Exists(relative); }

    ScratchDirectory scratch_;
    const fs::path& dir_;
};

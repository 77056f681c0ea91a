// A small helper that fixture commands call instead of shell built-ins, so one
// argument file works under /bin/sh and under cmd.exe.
//
//   probe exit N              exit with code N
//   probe write FILE TEXT...  write the texts (blank-separated) and a line feed to FILE
//   probe append FILE TEXT... append the same
//   probe remove FILE         remove FILE
//   probe sleep MS            sleep MS milliseconds
//   probe print TEXT...       print the texts to standard output
//   probe env NAME FILE       write the value of environment variable NAME to FILE
//   probe resize FILE SIZE    cut or extend FILE to SIZE bytes
//   probe copy FROM TO        copy the bytes of FROM to TO
//   probe spawn-sleep MS FILE start "probe sleep MS" detached, inheriting every
//                             inheritable handle as a careless program would,
//                             write its process id to FILE and return at once
// Any word may be followed by nothing more; an unknown verb exits with 99.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string JoinWords(int argc, char** argv, int first) {
    std::string text;
    for (int i = first; i < argc; ++i) {
        if (i > first) text += ' ';
        text += argv[i];
    }
    return text;
}

int WriteText(const char* path, const char* mode, const std::string& text) {
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) return 98;
    std::fprintf(file, "%s\n", text.c_str());
    return std::fclose(file) == 0 ? 0 : 98;
}

int CopyBytes(const char* from, const char* to) {
    std::FILE* input = std::fopen(from, "rb");
    if (input == nullptr) return 98;
    std::FILE* output = std::fopen(to, "wb");
    if (output == nullptr) {
        std::fclose(input);
        return 98;
    }
    char block[4096];
    std::size_t got;
    bool written = true;
    while (written && (got = std::fread(block, 1, sizeof block, input)) > 0) {
        written = std::fwrite(block, 1, got, output) == got;
    }
    std::fclose(input);
    return std::fclose(output) == 0 && written ? 0 : 98;
}

}  // namespace

// probe_win32.cpp or probe_posix.cpp: starts a probe that sleeps the given
// milliseconds as a detached process that inherits every inheritable handle;
// its process id, or 0 when it cannot start.
long StartDetachedSleeper(const char* milliseconds);

int main(int argc, char** argv) {
    if (argc < 2) return 99;
    const std::string verb = argv[1];
    if (verb == "exit" && argc >= 3) return static_cast<int>(std::strtol(argv[2], nullptr, 10));
    if (verb == "write" && argc >= 3) return WriteText(argv[2], "wb", JoinWords(argc, argv, 3));
    if (verb == "append" && argc >= 3) return WriteText(argv[2], "ab", JoinWords(argc, argv, 3));
    if (verb == "remove" && argc >= 3) return std::remove(argv[2]) == 0 ? 0 : 98;
    if (verb == "sleep" && argc >= 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (verb == "print") {
        std::printf("%s\n", JoinWords(argc, argv, 2).c_str());
        return 0;
    }
    if (verb == "env" && argc >= 4) {
        const char* value = std::getenv(argv[2]);
        return WriteText(argv[3], "wb", value != nullptr ? value : "");
    }
    if (verb == "resize" && argc >= 4) {
        std::error_code error;
        std::filesystem::resize_file(argv[2], std::strtoull(argv[3], nullptr, 10), error);
        return error ? 98 : 0;
    }
    if (verb == "copy" && argc >= 4) return CopyBytes(argv[2], argv[3]);
    if (verb == "spawn-sleep" && argc >= 4) {
        const long sleeper = StartDetachedSleeper(argv[2]);
        return sleeper != 0 ? WriteText(argv[3], "wb", std::to_string(sleeper)) : 98;
    }
    return 99;
}

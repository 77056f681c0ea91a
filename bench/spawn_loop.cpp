// The yardstick of bench/commands.sh: what running N commands costs at the
// least. It maps a file and, N times, changes a byte of it, flushes the
// mapping with msync and starts /bin/sh -c COMMAND with posix_spawn, waiting
// for each: the work of a job's walk without reading records and logging.
//
//   spawn_loop N MAPPED_FILE COMMAND
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: spawn_loop N MAPPED_FILE COMMAND\n");
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const int file = open(argv[2], O_RDWR | O_CLOEXEC);
    struct stat info = {};
    if (file < 0 || fstat(file, &info) != 0 || info.st_size <= 0) {
        std::perror(argv[2]);
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    char* view = static_cast<char*>(mapped);
    char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), argv[3], nullptr};
    int result = 0;
    for (long i = 0; i < count && result == 0; ++i) {
        // A byte that really changes, as the journal's do: the flush has a page to write.
        view[static_cast<std::size_t>(i) % size] = static_cast<char>('0' + i % 10);
        if (msync(view, size, MS_SYNC) != 0) result = errno;
        pid_t child = 0;
        int status = 0;
        if (result == 0) result = posix_spawn(&child, "/bin/sh", nullptr, nullptr, arguments, environ);
        while (result == 0 && waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) result = errno;
        }
        if (result == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) result = -1;
    }
    munmap(mapped, size);
    close(file);
    if (result != 0) std::fprintf(stderr, "spawn_loop: %s\n", result > 0 ? std::strerror(result) : "command failed");
    return result == 0 ? 0 : 1;
}

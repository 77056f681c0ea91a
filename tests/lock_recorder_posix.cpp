// Loaded into a program under test (LD_PRELOAD), it notes every lock the
// program takes on a file, so that a test can show that a program that must
// never lock takes none: each as one line, the call and the file, appended to
// the file that OSTMERROW_LOCK_RECORD names. The call itself then goes on as
// the C library makes it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* call, int descriptor) {
    const char* record = std::getenv("OSTMERROW_LOCK_RECORD");
    if (record == nullptr) return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char file[PATH_MAX] = "";
    const ssize_t length = readlink(link, file, sizeof file - 1);
    file[length > 0 ? length : 0] = '\0';
    if (std::FILE* out = std::fopen(record, "ae")) {
        std::fprintf(out, "%s %s\n", call, file);
        std::fclose(out);
    }
}

bool TakesLock(int command, void* argument) {
    const bool setsLock =
        command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
    return setsLock && static_cast<struct flock*>(argument)->l_type != F_UNLCK;
}

template <typename Call>
Call Next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

using Control = int (*)(int, int, ...);

// fcntl's third argument is an int or a pointer, as the command says; both
// travel alike through the variable arguments, as the C library takes them.
int ForwardControl(Control control, const char* name, int descriptor, int command, void* argument) {
    if (TakesLock(command, argument)) Record(name, descriptor);
    return control(descriptor, command, argument);
}

}  // namespace

extern "C" int flock(int descriptor, int operation) {
    if ((operation & (LOCK_SH | LOCK_EX)) != 0) Record("flock", descriptor);
    static const auto call = Next<int (*)(int, int)>("flock");
    return call(descriptor, operation);
}

extern "C" int lockf(int descriptor, int command, off_t length) {
    if (command == F_LOCK || command == F_TLOCK) Record("lockf", descriptor);
    static const auto call = Next<int (*)(int, int, off_t)>("lockf");
    return call(descriptor, command, length);
}

extern "C" int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static const Control control = Next<Control>("fcntl");
    return ForwardControl(control, "fcntl", descriptor, command, argument);
}

extern "C" int fcntl64(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static const Control control = Next<Control>("fcntl64");
    return ForwardControl(control, "fcntl64", descriptor, command, argument);
}

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// A child of the probe keeps every descriptor the probe has; it sleeps in a
// session of its own, as a daemon would.
long StartDetachedSleeper(const char* milliseconds) {
    const pid_t child = fork();
    if (child != 0) return child > 0 ? static_cast<long>(child) : 0;
    setsid();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(milliseconds)));
    _exit(0);
}

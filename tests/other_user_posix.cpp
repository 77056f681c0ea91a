/*
 * Builds the command prefix that drops root's rights, and opens a job's directory and journal to
 * the user it switches to.
 */
#include "other_user_posix.h"

#include <unistd.h>

#include "platform/platform.h"

std::optional<std::string> AsUserOtherThanRoot(uid_t user) {
    if (geteuid() != 0) return std::string();
    std::string setpriv;
    if (!platform::SearchEnvironmentPath("setpriv", &setpriv)) return std::nullopt;
    // The trailing space lets a program name follow directly.
    return setpriv + " --reuid=" + std::to_string(user) + " --regid=" + std::to_string(user) + " --clear-groups ";
}

void LetAnyUserRunTheJob(const std::filesystem::path& jobDirectory, const std::filesystem::path& journal) {
    std::filesystem::permissions(jobDirectory, std::filesystem::perms::all);
    std::filesystem::permissions(journal, std::filesystem::perms::all);
}

// Runs as a user whose permissions the system checks, which root passes
// whatever they say.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

/// Words put before a program to start it as a user other than root: where the
/// test runs as root, setpriv as `user` (a group of its own, none of the
/// test's groups); where it runs as another user already, none. Nothing where
/// root has no setpriv.
std::optional<std::string> AsUserOtherThanRoot(uid_t user);

/// Lets any user run the job of `jobDirectory`: write its journal `journal`
/// and make files there, the run log among them.
void LetAnyUserRunTheJob(const std::filesystem::path& jobDirectory, const std::filesystem::path& journal);

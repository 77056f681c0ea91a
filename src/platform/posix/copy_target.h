// The destination of a copy on POSIX, opened one way for the agent copy and
// the staged copy alike.
#pragma once

#include <sys/types.h>

namespace platform {

/// What a copy does with a symbolic link that its destination names.
enum class LinkAtTarget {
    Follow,   ///< writes the file the link points to
    Replace,  ///< a new file in place of the link, and of a file with more links
};

/// Makes a new file (`mode`) under a name of its own beside `path`, opened
/// with `flags`, and renames it over `path`: whatever held the name, a link
/// or a file with other links, is replaced in one step and nothing is written
/// where it led. The descriptor, or -1 with errno on failure (the name as it
/// was).
int ReplaceByNewFile(const char* path, int flags, mode_t mode);

/// Opens `path` with `flags` and without following a symbolic link in its last
/// part: a link there is replaced by a new file (ReplaceByNewFile), so that
/// nothing is read or written where it pointed. -1 with errno on failure.
int OpenReplacingLink(const char* path, int flags, mode_t mode);

/// Opens `path` for writing as a copy's destination: created with `mode` when
/// missing, held under the share lock while the copy writes, and emptied (with
/// LinkAtTarget::Replace a file with more than one link is replaced). 0
/// with `*descriptor`; 5 for anything but a regular file and for a read-only
/// one (with LinkAtTarget::Follow, what a link there leads to), 32 for a file
/// another holds (the run's argument file or log), otherwise the errno.
int OpenCopyTarget(const char* path, mode_t mode, LinkAtTarget links, int* descriptor);

}  // namespace platform

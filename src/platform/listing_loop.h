// The loop of a directory listing without its system calls, so that the rule
// for a listing that breaks off is checked on every build.
#pragma once

namespace platform {

/// Hands the entries of a listing whose first entry is read already to
/// `visit`, reading each next one with `next`, until `visit` returns false or
/// `next` answers anything but 0. `next` gives 0 for another entry,
/// `endOfListing` when every entry has been read, or an error code. 0 when the
/// listing was gone through or `visit` stopped it; otherwise the error code of
/// `next`: a listing that breaks off fails as one that cannot start, so that
/// nobody takes part of a directory for all of it.
template <typename Visit, typename Next>
int VisitListing(Visit visit, Next next, int endOfListing) {
    for (;;) {
        if (!visit()) return 0;
        const int error = next();
        if (error == endOfListing) return 0;
        if (error != 0) return error;
    }
}

}  // namespace platform

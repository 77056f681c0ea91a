// Windows error numbers: the core gives some of them itself, and the host layer
// reports them where the program writes them into the journal or the log, so
// both builds give the same codes.
#pragma once

namespace platform {

constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorInsufficientBuffer = 122;
constexpr int kErrorMoreData = 234;
constexpr int kErrorServiceAlreadyRunning = 1056;
constexpr int kErrorServiceDoesNotExist = 1060;
constexpr int kErrorServiceCannotAcceptControl = 1061;
constexpr int kErrorServiceNotActive = 1062;
constexpr int kErrorPrivilegeNotHeld = 1314;

}  // namespace platform

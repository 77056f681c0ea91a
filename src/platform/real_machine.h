// The real machine as it stands, read without changing it. Each real layer
// keeps these functions, and the parts of platform.h that only read, in its
// reading/ folder (posix/reading/, win32/reading/; reading/ for what is the same
// on every system). The real layer answers its platform calls through them,
// and the simulated machine links the same reading files and asks them what
// the runner's own calls would meet, beneath what the simulated runs changed.
// Every platform fact (error numbers, the null device, how paths compare)
// stays in the real layers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform::real {

/// True when the path names an existing file or directory (as PathExists).
bool PathExists(const char* path);
/// The entries of a directory as ListDirectory gives them.
int ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& passOver);
/// True when both paths name the same existing file (as IsSameFile).
bool IsSameFile(const char* first, const char* second);
/// A variable of the process's environment; false when it is not set.
bool EnvironmentValue(const char* name, std::string* value);

/// The one form of the path under which the system knows the directory entry
/// it names: absolute, its directory resolved through links as the system
/// resolves it, its last part as given (a link there is an entry of its own),
/// in the case the system compares names in (folded on Windows). Two paths
/// name the same entry when their forms are equal.
std::string PathIdentity(const std::string& path);
/// True when a service is still stopping right after StopNamedService sent
/// it the stop control, as a service of the Windows manager is; false where
/// the stop takes effect at once (the host layer's stand-in).
extern const bool kServiceStopStaysPending;
/// True when a running service keeps its program file open, so that a copy
/// over it is refused with a sharing violation (32), as a Windows service's
/// process does; false where no program runs (the host layer's stand-in).
extern const bool kRunningServiceHoldsItsProgram;
/// What a line end written to a stream in text mode stands as in its file:
/// "\r\n" on Windows, "\n" on POSIX.
extern const char kTextModeLineEnd[];

/// How the system compares registry key and value names: the form of `name`
/// that equals the form of every name the system takes for the same.
std::string RegistryNameForm(const std::string& name);

/// The error an opening of `path` meets once no file stands there (one a
/// run deleted, or one that never was): the file or its directory missing.
int MissingError(const char* path);
/// Size of an existing file, read as ProbeFileSize reads it without creating
/// anything. 0 or the error code ProbeFileSize gives.
int ProbeFileSize(const char* path, std::uint64_t* size);
/// Whether ProbeFileSize with `createIfMissing` makes a new empty file at
/// `path` rather than opening what stands there: `*createsFile` set when no
/// file stands there, or a link the layer replaces (any symbolic link on
/// POSIX; on Windows one that leads nowhere), and then 0 or the error code
/// making it meets. 0 with `*createsFile` clear otherwise (ProbeFileSize
/// tells the rest).
int ProbeCreateRefusal(const char* path, bool* createsFile);

// What the runner's calls that write would meet, asked without writing: 0
// when the call would succeed, otherwise the error code it would give.

/// Creating a new file at `path`, where none stands: its directory must exist
/// and let the process add an entry.
int CreateRefusal(const char* path);
/// OpenArgumentFile on an existing file: opened for reading and writing, with
/// the share mode the runner asks for.
int ArgumentFileRefusal(const char* path, bool shareRead);
/// A stream opened for writing on `path`, created when missing (where a link
/// there leads, as the system's open follows it): OpenFileStream with "w" or
/// "a".
int WriteOpenRefusal(const char* path);
/// OpenLogFile on `path`: a regular file of one link, never opened through a
/// link, created when missing.
int LogOpenRefusal(const char* path);
/// CopyFileReplacing's source: an existing regular file, opened for reading.
int CopySourceRefusal(const char* path);
/// OpenCopyDestination on `path`: written from its start, created when
/// missing, a link there replaced (see OpenCopyDestination).
int CopyDestinationRefusal(const char* path);
/// CopyFileReplacing's destination `path`: the file it names written from
/// its start, created when missing (where a link there leads, as the system's
/// open follows it).
int CopyFileTargetRefusal(const char* path);
/// RemoveFile on an existing file.
int DeleteRefusal(const char* path);

/// What RunCommandLine meets before the interpreter runs any of
/// `commandLine`: 0 when it starts, otherwise the start error with which it
/// gives -1 (on POSIX E2BIG for a line longer than the system hands to a
/// program it starts, the line limit of InterpreterOfThisSystem; cmd.exe answers a line
/// past its own limit itself).
int CommandLineStartError(const char* commandLine);

/// The bytes the runner's mapping of the argument file `path` would hold:
/// exactly as many as the system gives the file as its size, read without
/// waiting on a pipe or device. 0, or the error code CreateArgumentFileMapping
/// gives for the file (an empty file, a pipe, a device), or the read's.
int ReadMappedBytes(const char* path, std::vector<char>* bytes);

/// A stream on the file `path` for reading, as OpenFileStream with "rb".
std::FILE* OpenFileToRead(const char* path);
/// A stream on the system's null device: reads as empty, takes every write.
std::FILE* OpenNullDevice(const char* mode);
/// Sets the calling thread's last error code, which LastErrorCode gives.
void SetLastErrorCode(int code);

}  // namespace platform::real

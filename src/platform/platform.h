// The one interface between the job logic and the operating system.
//
// Every function here has a Windows implementation in win32/ (the product) and a
// host implementation in posix/ that stands in for the registry, the service
// manager and the restart with small file-backed simulations (see README).
// Results are 0 or an error code: a Windows error number on Windows, an errno
// value on POSIX, except where a comment names the Windows number the host layer
// reports as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Separator between the directories of a path: '\\' on Windows, '/' on POSIX.
extern const char kPathSeparator;
/// Every character that ends a directory part: "\\/" on Windows, "/" on POSIX.
extern const char kPathSeparators[];
/// Separator between the entries of PATH: ';' on Windows, ':' on POSIX.
extern const char kPathListSeparator;

/// The calling thread's last error code (GetLastError, or errno).
int LastErrorCode();
/// An error code of this layer in words ("Is a directory"), without a line end.
std::string ErrorText(int code);

/// The words of the program's command line as 8-bit texts.
struct CommandLineWords {
    std::vector<std::string> words;
    /// Per word: false when it holds a character that has no exact form in the
    /// ANSI code page (a '?' then stands in its place in `words`).
    std::vector<bool> exact;
};
/// Reads the command line of the run: in the real layers this process's own
/// (ReadOwnCommandLine); the simulated machine gives a simulated run the
/// words it was asked to run. 0 or the error code.
int ReadCommandLine(int argc, char** argv, CommandLineWords* line);
/// Reads the words this process was started with. On Windows they are read as
/// the system holds them (wide) and converted without "best fit", so that no
/// word is changed into a look-alike (a fullwidth letter into its ASCII
/// letter); on POSIX the words are argv's. 0 or the error code.
int ReadOwnCommandLine(int argc, char** argv, CommandLineWords* line);
/// First thing in every program: a standard stream the process was started
/// without (a closed descriptor 0, 1 or 2 on POSIX) is opened on the null
/// device, so that no file the program opens later takes its number and
/// receives what is written to the stream. Windows needs nothing: its
/// standard handles are not numbers that a new file takes over, and the
/// runtime keeps descriptors 0 to 2 in use even without a handle. 0, or the
/// error code when the null device cannot be opened (the program must then
/// open nothing).
int OpenMissingStandardStreams();
/// For the tools, on their own process: a write that the system would answer
/// by ending the process (to a pipe whose reader has gone, past the file-size
/// limit) fails as a write instead, so that the tool can say that its answer
/// was lost and clean up. Windows ends no process for a failed write.
void LetFailedWritesReturn();

// ---------------------------------------------------------------------------
// The argument file: opened with a share mode, mapped whole for reading and
// writing, flushed to disk, released.

struct ArgumentFile {
    std::intptr_t file = -1;    ///< file handle or descriptor; -1 when closed
    std::intptr_t mapping = 0;  ///< mapping handle (Windows); 0 when none
    char* view = nullptr;       ///< the mapped bytes; null when not mapped
    std::size_t size = 0;       ///< the file's size in bytes
};

/// Opens an existing file for reading and writing. With `shareRead` others may
/// read it meanwhile; without it nobody may open it. 0 or the error code.
int OpenArgumentFile(const char* path, bool shareRead, ArgumentFile* file);
/// Creates a read-write mapping of the whole file. An empty file fails
/// (ERROR_FILE_INVALID on Windows, EINVAL on POSIX). 0 or the error code.
int CreateArgumentFileMapping(ArgumentFile* file);
/// Maps a writable view of the whole mapping into `file->view`. 0 or the error code.
int MapArgumentFileView(ArgumentFile* file);
/// Writes the view's changes through to the disk and waits for it. 0 or the error code.
int FlushArgumentFileView(ArgumentFile* file);
/// The open file's size now, which a command may have changed. 0 or the error code.
int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size);
/// Releases the view, the mapping and the file, each only if it exists.
void CloseArgumentFile(ArgumentFile* file);

// ---------------------------------------------------------------------------
// Directories and files.

/// The current directory, or an empty text when it cannot be read.
std::string CurrentDirectory();
/// Changes the current directory. 0 or the error code.
int ChangeDirectory(const char* path);
/// True when the path names an existing file or directory (GetFileAttributesA).
bool PathExists(const char* path);
/// The absolute form of a directory path: an absolute path as it stands, a
/// relative one joined to the current directory now (on Windows also "\x" and
/// "D:x", which depend on the current drive) without its "." parts, as
/// Windows spells it ("." is the current directory itself). 0 or the error code.
int AbsolutePath(const char* path, std::string* absolute);
/// True when `name`, as a listing of `directory` gave it, names that same
/// entry again once joined to the directory: it holds no path separator and
/// no drive colon, and the system's path rules do not rewrite it (on Windows
/// device names such as NUL, nul.txt or LPT1, and trailing dots and blanks,
/// which Win32 maps to another path).
bool NameStaysAsListed(const char* directory, const char* name);
/// Calls `visit` for each entry of `directory` in the order the system lists
/// them, "." and ".." included, until `visit` returns false. An entry that is
/// neither a file nor a directory (a device, FIFO or socket, which only a
/// POSIX listing holds) is not visited but named to `passOver`. 0 when the
/// listing could start (also when it was stopped early), otherwise the error code.
int ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& passOver);
/// Deletes a file. 0 or the error code (2 for a missing file, 32 for a file
/// the run holds open, as the argument file and the run log).
int RemoveFile(const char* path);
/// Opens a file for reading with shared read access, only when it exists or,
/// with `createIfMissing`, creating it empty (a symbolic link there counts as
/// missing and is replaced: nothing is made where it points), reads its size
/// and closes it.
/// 0 or the error code (32 for a file the run holds open).
int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size);
/// True when both paths name the same existing file (same volume, same file).
bool IsSameFile(const char* first, const char* second);
/// Copies a file over another, replacing it (CopyFileA). 0 or the error code
/// (32 for a destination the run holds open).
int CopyFileReplacing(const char* source, const char* destination);
/// Renames a file, replacing an existing file of the new name in one step
/// (MoveFileExA with MOVEFILE_REPLACE_EXISTING, or rename). Both names must be
/// on the same volume. 0 or the error code.
int RenameFileReplacing(const char* source, const char* destination);
/// Opens a file stream as std::fopen does with `mode` ("r", "w" or "a", then
/// "+" and "b" as needed), for any path the system can hold. Others may read
/// and write the file meanwhile (and delete it, when the stream only reads).
/// No command the program starts inherits it. Null when it cannot be opened.
std::FILE* OpenFileStream(const char* path, const char* mode);
/// Moves `stream` to `offset` bytes from `origin` (SEEK_SET, SEEK_CUR or
/// SEEK_END) with 64-bit offsets on every build, so that files above 2 GiB
/// seek correctly where `long` holds 32 bits. 0, or -1 when it cannot.
int SeekStream(std::FILE* stream, std::int64_t offset, int origin);
/// The position of `stream` as a 64-bit offset; -1 when it cannot be told.
std::int64_t TellStream(std::FILE* stream);
/// Opens a file for reading only, as OpenFileStream does with "rb", when it is
/// a regular file, and gives its size. Null with `*notRegular` set for
/// anything else (a directory, FIFO, device or socket), which is not waited
/// on; null with it clear when the file cannot be opened (errno, or the last
/// error, tells why).
std::FILE* OpenRegularFile(const char* path, std::uint64_t* size, bool* notRegular);
/// Creates `path` as a new, empty file and opens it for writing ("wb"), never
/// over an existing name and never through a link standing there, a dangling
/// one included (O_CREAT|O_EXCL|O_NOFOLLOW; CREATE_NEW on Windows). Null when
/// it cannot be created, with `*nameTaken` set when the name exists already.
std::FILE* CreateNewFileStream(const char* path, bool* nameTaken);
/// True when `path` names an existing entry, also through a link, that is no
/// regular file: a directory, device, FIFO or socket. Nothing is opened for
/// reading or writing to tell.
bool IsSpecialFile(const char* path);
/// Why the last C stream call on a file failed, as a code of this layer that
/// ErrorText reads (on Windows the system's code, not the runtime's errno);
/// never 0.
int StreamErrorCode();
/// Reads up to `size` bytes of a stream into `data` (fread). The count read:
/// fewer than `size` at the end of the file or on a read error.
std::size_t ReadStream(std::FILE* stream, void* data, std::size_t size);
/// Writes `size` bytes of `data` to a stream (fwrite). The count written:
/// fewer than `size` on a write error (a full disk, a file-size limit).
std::size_t WriteStream(std::FILE* stream, const void* data, std::size_t size);
/// Opens a copy's destination for writing from its start: created when
/// missing, emptied when it holds bytes. A link there is replaced by a new
/// file, so nothing is written where it pointed: a symbolic link on both
/// systems, on Windows also a hard link. Null when it cannot be opened (also
/// for a file the run holds open).
std::FILE* OpenCopyDestination(const char* path);
/// The run log as a layer holds it open; kNoLogFile when none is open.
using LogFile = std::intptr_t;
constexpr LogFile kNoLogFile = 0;
/// Opens the run log `name` for appending in text mode (as "a+"), creating it
/// when missing. Others may read it, and another run may append its own block
/// to it meanwhile, but no copy, truncation or delete of this program reaches
/// it while it is open (32), nor of a run that holds it. No command the
/// program starts inherits it, so a program a command leaves running does not
/// keep it open. kNoLogFile when it cannot be opened (the last error code
/// tells why).
LogFile OpenLogFile(const char* name);
/// Appends `bytes` to the run log, each line end as a file in text mode holds
/// it. With `flush` they reach the file at once, with every byte written
/// before them; without, they go with the next write that flushes.
void WriteLog(LogFile log, std::string_view bytes, bool flush);
/// Writes what is left of the run log and closes it.
void CloseLogFile(LogFile log);
/// The program's own lines for the person at the machine, each written at
/// once: the console lines and the version to standard output, the lines
/// that say why something could not be done to standard error.
void WriteConsole(std::string_view bytes);
void WriteError(std::string_view bytes);

// ---------------------------------------------------------------------------
// Registry (HKEY_LOCAL_MACHINE only). Key paths use backslashes in every case.

constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeyWow64View64 = 0x0100;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;

using RegistryKey = std::intptr_t;

/// Opens HKEY_LOCAL_MACHINE\keyPath with the access mask. 0 or the error code
/// (2 for a missing key).
int OpenMachineKey(const char* keyPath, std::uint32_t access, RegistryKey* key);
/// Reads a value's data. With `data` null only `*size` is filled with the
/// value's size; otherwise `*size` is the buffer's size on entry and the data's
/// size on return. 0 or the error code (2 missing value, 234 buffer too small).
int QueryKeyValue(RegistryKey key, const char* valueName, void* data, std::uint32_t* size);
/// Closes a key opened by OpenMachineKey.
void CloseMachineKey(RegistryKey key);

// ---------------------------------------------------------------------------
// Service control manager. Error numbers are Windows numbers on both builds.

using ServiceHandle = std::intptr_t;

enum class ServiceState { Stopped, StopPending, Running, Other };

/// Opens the local service control manager with full access. 0 or the error code.
int OpenServiceManager(ServiceHandle* manager);
/// Opens a service with full access. 0 or the error code (1060 missing service).
int OpenNamedService(ServiceHandle manager, const char* name, ServiceHandle* service);
/// Queries the current state. 0 or the error code.
int QueryServiceState(ServiceHandle service, ServiceState* state);
/// Starts the service without arguments. 0 or the error code (1056 already running).
int StartNamedService(ServiceHandle service);
/// Sends the stop control; does not wait. 0 or the error code
/// (1062 not running, 1061 cannot accept the control now).
int StopNamedService(ServiceHandle service);
/// Queries the service configuration into `buffer` of `bufferSize` bytes and
/// points `*binaryPath` at the program path inside it. 0 or the error code
/// (122 when the configuration does not fit).
int QueryServiceBinaryPath(ServiceHandle service, void* buffer, std::uint32_t bufferSize, const char** binaryPath);
/// Closes a manager or service handle.
void CloseServiceHandle(ServiceHandle handle);
/// Waits the given number of milliseconds.
void SleepMilliseconds(unsigned milliseconds);

// ---------------------------------------------------------------------------
// Shutdown privilege and restart.

using TokenHandle = std::intptr_t;
struct PrivilegeId {
    std::uint32_t low = 0;
    std::int32_t high = 0;
};

/// Opens the current process's token for adjusting privileges and querying.
int OpenProcessTokenForAdjust(TokenHandle* token);
/// Looks up the identifier of "SeShutdownPrivilege" on the local system.
int LookupShutdownPrivilege(PrivilegeId* privilege);
/// Enables or disables the privilege in the token; gives the last error code
/// after the adjustment (1300/1314 when the token does not hold it), 0 on success.
int AdjustShutdownPrivilege(TokenHandle token, const PrivilegeId& privilege, bool enable);
/// Starts an immediate restart of the local machine, no message, time-out 0,
/// applications closed without asking. 0 or the error code.
int InitiateImmediateRestart();
/// Closes the token.
void CloseToken(TokenHandle token);

// ---------------------------------------------------------------------------
// Processes and environment.

/// Makes a write past the process's file-size limit fail as a write (EFBIG)
/// instead of ending the process, so that the writer can clean up after it.
/// The commands the program starts still get the system's default.
void LetWritesFailAtFileSizeLimit();
/// Runs a command line through the command interpreter and waits for it.
/// Gives its exit code, or -1 when the interpreter cannot be started (then
/// `*startError` holds the errno value).
int RunCommandLine(const char* commandLine, int* startError);
/// Searches `name` in the current directory, then in each directory of PATH in
/// order; files and directories alike. True with the full path when found;
/// false for an empty name and for a full path of kSearchResultSize characters
/// or more (see command_path.h).
bool SearchEnvironmentPath(const char* name, std::string* fullPath);
/// True when a command's program part is an absolute path by this platform's
/// rule: "X:\" on Windows, "/" on POSIX, at its start.
bool IsAbsoluteCommandPath(const char* programPart);
/// Reads an environment variable; false when it is not set.
bool GetEnvironmentValue(const char* name, std::string* value);
/// Puts a "NAME=value" entry into the process environment for the rest of the
/// run. 0 or a non-zero failure.
int PutEnvironmentEntry(const std::string& entry);

}  // namespace platform

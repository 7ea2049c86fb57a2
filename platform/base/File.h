// The Win32 file API over POSIX files.
//
// - Paths go through `platform::MapPath` (see Path.h): `\` separators, drive letters,
//   case-blind look-up.
// - A file handle is a kernel object (Handle.h) owning one file descriptor; `CloseHandle`
//   closes it once no mapping of the file needs it any more.
// - Share modes are enforced between the handles of this process (ERROR_SHARING_VIOLATION
//   as on Windows, including `DeleteFile` of a file open without FILE_SHARE_DELETE); other
//   processes are not checked, since Linux has no mandatory share locks.
// - FILE_FLAG_DELETE_ON_CLOSE deletes the file when the handle and every mapping of it are
//   closed. FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_TEMPORARY and the caching and
//   sequential-scan flags are accepted without effect (names are kept exactly).
// - Attributes: read-only when the owner has no write permission (setting it removes every
//   write permission, clearing it restores the owner's), directory, hidden for names that
//   begin with a dot, otherwise normal.
// - Times: creation time is the birth time where the file system records it, else the
//   status-change time; it cannot be set (SetFileTime ignores it). Last access and last
//   write are the access and modification times.
#pragma once

#include "platform/base/Handle.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Access rights.
#ifndef DELETE
#define DELETE 0x00010000
#endif
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;
// The layer's own flag, in place of a security descriptor that grants the owner alone: a file
// this call creates gets the permission bits 0600 (0400 with FILE_ATTRIBUTE_READONLY). An
// existing file keeps its own bits.
constexpr DWORD FILE_FLAG_OWNER_ONLY = 0x00400000u;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Positioned transfers only: the layer has no asynchronous file I/O, so Offset/OffsetHigh
// select where ReadFile/WriteFile work, the call completes before it returns and the file
// pointer ends after the bytes transferred.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAW;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATA = WIN32_FIND_DATAW*;

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

namespace platform {

// An open file behind a HANDLE.
class FileObject : public KernelObject {
public:
  // Takes over `fd` and the share registration `shareId` (see AcquireShare).
  FileObject(int fd, std::string path, DWORD access, unsigned long long shareId, bool deleteOnClose);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int Fd() const { return fd_; }
  // The Linux path the file was opened under.
  const std::string& Path() const { return path_; }
  bool CanRead() const;
  bool CanWrite() const;

private:
  int fd_;
  std::string path_;
  DWORD access_;
  unsigned long long shareId_ = 0;
  bool deleteOnClose_;
};

std::shared_ptr<FileObject> LookupFile(HANDLE file);

// Registers an open of the file behind `fd` for share-mode checks: an id, or 0 when an
// open of this process refuses the access or does not grant the sharing.
unsigned long long AcquireShare(int fd, DWORD access, DWORD share);
void ReleaseShare(unsigned long long id);
// Whether an open file of this process refuses deletion of the path (no FILE_SHARE_DELETE).
bool DeleteDenied(const std::string& path);

// File attributes of a Linux path (INVALID_FILE_ATTRIBUTES when it does not exist).
DWORD AttributesOfPath(const std::string& path);
// FILETIME of a Unix time in seconds and nanoseconds.
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds);

} // namespace platform

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Byte-range locks of a handle, exclusive against every other handle of the file (in this or
// another process), as on Windows: a range that overlaps another handle's lock fails at once
// with ERROR_LOCK_VIOLATION. Locks go with the handle when it closes. A range of no bytes is
// refused (ERROR_INVALID_PARAMETER). A handle opened for reading only takes a lock that other
// readers' locks may share.
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
DWORD GetFileType(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// A null time, or one of all zero or all one bits, leaves that time unchanged.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

DWORD GetFileAttributesW(LPCWSTR fileName);
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL DeleteFileA(LPCSTR fileName);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR path);

// Find handles: `*` and `?` match without regard to case; entries come in name order
// (case-blind), "." and ".." included where the folder has them (not at a drive root).
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);

inline HANDLE CreateFile(LPCWSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD d, DWORD f, HANDLE t)
{
  return CreateFileW(n, a, s, sa, d, f, t);
}
inline DWORD GetFileAttributes(LPCWSTR n)
{
  return GetFileAttributesW(n);
}
inline BOOL GetFileAttributesEx(LPCWSTR n, GET_FILEEX_INFO_LEVELS l, LPVOID i)
{
  return GetFileAttributesExW(n, l, i);
}
inline BOOL SetFileAttributes(LPCWSTR n, DWORD a)
{
  return SetFileAttributesW(n, a);
}
inline BOOL DeleteFile(LPCWSTR n)
{
  return DeleteFileW(n);
}
inline BOOL MoveFile(LPCWSTR a, LPCWSTR b)
{
  return MoveFileW(a, b);
}
inline BOOL MoveFileEx(LPCWSTR a, LPCWSTR b, DWORD f)
{
  return MoveFileExW(a, b, f);
}
inline BOOL CopyFile(LPCWSTR a, LPCWSTR b, BOOL f)
{
  return CopyFileW(a, b, f);
}
inline BOOL CreateDirectory(LPCWSTR p, LPSECURITY_ATTRIBUTES s)
{
  return CreateDirectoryW(p, s);
}
inline BOOL RemoveDirectory(LPCWSTR p)
{
  return RemoveDirectoryW(p);
}
inline HANDLE FindFirstFile(LPCWSTR n, LPWIN32_FIND_DATAW d)
{
  return FindFirstFileW(n, d);
}
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAW d)
{
  return FindNextFileW(h, d);
}
inline BOOL GetDiskFreeSpaceEx(LPCWSTR d, ULARGE_INTEGER* a, ULARGE_INTEGER* b, ULARGE_INTEGER* c)
{
  return GetDiskFreeSpaceExW(d, a, b, c);
}

// The framework's file classes belong with the file API.
#include "platform/base/CFile.h"
#include "platform/base/FileFind.h"

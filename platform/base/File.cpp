#include "platform/base/File.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Device.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = DELETE | GENERIC_ALL;

// The opens of each file (device and inode) in this process, for share-mode checks.
class ShareTable {
public:
  static ShareTable& Get()
  {
    static ShareTable table;
    return table;
  }

  // Registers an open; 0 when it conflicts with an open already registered.
  unsigned long long Add(dev_t dev, ino_t ino, DWORD access, DWORD share)
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [id, e] : entries_) {
      if (e.dev == dev && e.ino == ino && Conflicts(e.access, e.share, access, share))
        return 0;
    }
    entries_.emplace(++next_, Entry{dev, ino, access, share});
    return next_;
  }

  void Remove(unsigned long long id)
  {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.erase(id);
  }

  // Whether an open of this file refuses to let it be deleted or renamed.
  bool DeleteDenied(dev_t dev, ino_t ino)
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [id, e] : entries_) {
      if (e.dev == dev && e.ino == ino && !(e.share & FILE_SHARE_DELETE))
        return true;
    }
    return false;
  }

private:
  struct Entry {
    dev_t dev;
    ino_t ino;
    DWORD access;
    DWORD share;
  };

  static bool Conflicts(DWORD oldAccess, DWORD oldShare, DWORD access, DWORD share)
  {
    auto denied = [](DWORD acc, DWORD sh) {
      return ((acc & kReadRights) && !(sh & FILE_SHARE_READ)) ||
             ((acc & kWriteRights) && !(sh & FILE_SHARE_WRITE)) ||
             ((acc & kDeleteRights) && !(sh & FILE_SHARE_DELETE));
    };
    return denied(access, oldShare) || denied(oldAccess, share);
  }

  std::mutex lock_;
  std::map<unsigned long long, Entry> entries_;
  unsigned long long next_ = 0;
};

} // namespace

unsigned long long AcquireShare(int fd, DWORD access, DWORD share)
{
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return 0;
  return ShareTable::Get().Add(st.st_dev, st.st_ino, access, share);
}

void ReleaseShare(unsigned long long id)
{
  ShareTable::Get().Remove(id);
}

bool DeleteDenied(const std::string& path)
{
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && ShareTable::Get().DeleteDenied(st.st_dev, st.st_ino);
}

FileObject::FileObject(int fd, std::string path, DWORD access, unsigned long long shareId, bool deleteOnClose)
    : fd_(fd), path_(std::move(path)), access_(access), shareId_(shareId), deleteOnClose_(deleteOnClose)
{
}

FileObject::~FileObject()
{
  if (shareId_)
    ShareTable::Get().Remove(shareId_);
  if (deleteOnClose_)
    ::unlink(path_.c_str());
  ::close(fd_);
}

bool FileObject::CanRead() const
{
  return (access_ & kReadRights) != 0;
}
bool FileObject::CanWrite() const
{
  return (access_ & kWriteRights) != 0;
}

std::shared_ptr<FileObject> LookupFile(HANDLE file)
{
  auto f = LookupHandleAs<FileObject>(file);
  if (!f)
    SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

FILETIME FileTimeFromUnix(long long seconds, long nanoseconds)
{
  const long long ticks = seconds * 10000000LL + nanoseconds / 100;
  return U64ToFileTime(static_cast<ULONGLONG>(ticks + static_cast<long long>(kFileTimeUnixEpoch)));
}

namespace {

std::string BaseName(const std::string& path)
{
  std::string p = path;
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string DirName(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD AttributesOf(const struct stat& st, const std::string& name)
{
  DWORD a = 0;
  if (S_ISDIR(st.st_mode))
    a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (!(st.st_mode & S_IWUSR))
    a |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..")
    a |= FILE_ATTRIBUTE_HIDDEN;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The creation, access and write times of a path or descriptor.
struct Times {
  FILETIME creation, access, write;
};

Times TimesOf(int dirFd, const char* path, int flags)
{
  struct statx sx;
  Times t{};
  if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return t;
  const auto& birth = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  t.creation = FileTimeFromUnix(birth.tv_sec, birth.tv_nsec);
  t.access = FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  t.write = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  return t;
}

// ERROR_FILE_NOT_FOUND when the folder exists, else ERROR_PATH_NOT_FOUND.
DWORD NotFoundError(const std::string& path)
{
  struct stat st;
  const std::string dir = DirName(path);
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

BOOL FailErrno(int err, const std::string& path)
{
  SetLastError(err == ENOENT    ? NotFoundError(path)
               : err == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                : ErrorFromErrno(err));
  return FALSE;
}

int OpenFlags(DWORD access)
{
  const bool r = access & kReadRights;
  const bool w = access & kWriteRights;
  int flags = r && w ? O_RDWR : w ? O_WRONLY : O_RDONLY;
  if ((access & FILE_APPEND_DATA) && !(access & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)))
    flags |= O_APPEND;
  return flags | O_CLOEXEC;
}

// Opens per the creation disposition; sets `existed`. -1 with errno on failure.
int OpenWithDisposition(const std::string& path, int flags, DWORD disposition, mode_t mode, bool& existed)
{
  existed = false;
  switch (disposition) {
  case CREATE_NEW:
    return ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
  case OPEN_EXISTING:
    existed = true;
    return ::open(path.c_str(), flags);
  case TRUNCATE_EXISTING: // truncated by the caller once the share check has passed
    existed = true;
    return ::open(path.c_str(), flags);
  case CREATE_ALWAYS:
  case OPEN_ALWAYS:
    for (int attempt = 0; attempt < 8; ++attempt) {
      int fd = ::open(path.c_str(), flags);
      if (fd >= 0 || errno != ENOENT) {
        existed = fd >= 0;
        return fd;
      }
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
      if (fd >= 0 || errno != EEXIST)
        return fd;
    }
    return -1;
  default:
    errno = EINVAL;
    return -1;
  }
}

} // namespace

DWORD AttributesOfPath(const std::string& path)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0)
    return INVALID_FILE_ATTRIBUTES;
  return AttributesOf(st, BaseName(path));
}

} // namespace platform

using platform::FailErrno;
using platform::FileObject;
using platform::LookupFile;

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE)
{
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition == TRUNCATE_EXISTING && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool claimed = false;
  if (HANDLE device = platform::OpenDevice(fileName, access, shareMode, disposition, claimed); claimed)
    return device;
  const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  if (deleteOnClose)
    access |= DELETE;
  const std::string path = platform::MapPath(fileName);
  mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  if (flagsAndAttributes & FILE_FLAG_OWNER_ONLY)
    mode &= 0600;
  bool existed = false;
  int fd = platform::OpenWithDisposition(path, platform::OpenFlags(access), disposition, mode, existed);
  if (fd < 0 && errno == EACCES && (access & (platform::kReadRights | platform::kWriteRights)) == 0)
    fd = ::open(path.c_str(), O_PATH | O_CLOEXEC); // attribute-only access needs no permission
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else if (err == EISDIR)
      SetLastError(ERROR_ACCESS_DENIED);
    else
      FailErrno(err, path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The share check comes before any truncation, so a refused open changes nothing.
  const unsigned long long shareId = platform::AcquireShare(fd, access, shareMode);
  if (shareId == 0) {
    ::close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // A handle without write access still truncates, as Windows does for CREATE_ALWAYS.
  if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && existed &&
      ::ftruncate(fd, 0) != 0 && ::truncate(path.c_str(), 0) != 0) {
    const int err = errno;
    platform::ReleaseShare(shareId);
    ::close(fd);
    SetLastError(platform::ErrorFromErrno(err));
    return INVALID_HANDLE_VALUE;
  }
  auto object = std::make_shared<FileObject>(fd, path, access, shareId, deleteOnClose);
  HANDLE h = platform::RegisterHandle(object);
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return h;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
  const std::wstring wide = platform::PathFromUtf8(fileName ? fileName : "");
  return CreateFileW(wide.c_str(), access, shareMode, security, disposition, flagsAndAttributes,
                     templateFile);
}

namespace {

// The position an OVERLAPPED names, or -1 for the file pointer.
off_t TransferOffset(const OVERLAPPED* overlapped)
{
  return overlapped
             ? static_cast<off_t>((static_cast<ULONGLONG>(overlapped->OffsetHigh) << 32) | overlapped->Offset)
             : -1;
}

// On a handle opened without FILE_FLAG_OVERLAPPED the file pointer ends after the bytes
// transferred at an OVERLAPPED's position, as on Windows.
void EndTransfer(int fd, LPOVERLAPPED overlapped, off_t offset, DWORD done)
{
  if (!overlapped)
    return;
  overlapped->InternalHigh = done;
  ::lseek(fd, offset + done, SEEK_SET);
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
  if (read)
    *read = 0;
  if (auto device = platform::LookupHandleAs<platform::DeviceObject>(file)) {
    DWORD done = 0;
    const BOOL ok = device->Read(buffer, toRead, done);
    if (read)
      *read = done;
    return ok;
  }
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  if (!f->CanRead() || (!buffer && toRead)) {
    SetLastError(!buffer && toRead ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const off_t offset = TransferOffset(overlapped);
  DWORD done = 0;
  while (done < toRead) {
    char* p = static_cast<char*>(buffer) + done;
    const ssize_t n =
        offset >= 0 ? ::pread(f->Fd(), p, toRead - done, offset + done) : ::read(f->Fd(), p, toRead - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : platform::ErrorFromErrno(errno));
      return FALSE;
    }
    if (n == 0)
      break; // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read)
    *read = done;
  EndTransfer(f->Fd(), overlapped, offset, done);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
  if (written)
    *written = 0;
  if (auto device = platform::LookupHandleAs<platform::DeviceObject>(file)) {
    DWORD done = 0;
    const BOOL ok = device->Write(buffer, toWrite, done);
    if (written)
      *written = done;
    return ok;
  }
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  if (!f->CanWrite() || (!buffer && toWrite)) {
    SetLastError(!buffer && toWrite ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const off_t offset = TransferOffset(overlapped);
  DWORD done = 0;
  while (done < toWrite) {
    const char* p = static_cast<const char*>(buffer) + done;
    const ssize_t n = offset >= 0 ? ::pwrite(f->Fd(), p, toWrite - done, offset + done)
                                  : ::write(f->Fd(), p, toWrite - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      SetLastError(err == EBADF    ? ERROR_ACCESS_DENIED
                   : err == ENOSPC ? ERROR_DISK_FULL
                                   : platform::ErrorFromErrno(err));
      if (written)
        *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written)
    *written = done;
  EndTransfer(f->Fd(), overlapped, offset, done);
  return TRUE;
}

namespace {

// Moves the file position; false with the last error set on failure.
bool Seek(HANDLE file, LONGLONG distance, DWORD method, LONGLONG& position, LONGLONG limit)
{
  auto f = LookupFile(file);
  if (!f)
    return false;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The target is computed before the position moves, so a refused seek changes nothing.
  struct stat st;
  off_t base = 0;
  if (method == FILE_CURRENT)
    base = ::lseek(f->Fd(), 0, SEEK_CUR);
  else if (method == FILE_END)
    base = ::fstat(f->Fd(), &st) == 0 ? st.st_size : -1;
  if (base < 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return false;
  }
  if (base + distance < 0 || base + distance > limit) {
    SetLastError(base + distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return false;
  }
  position = ::lseek(f->Fd(), base + distance, SEEK_SET);
  if (position < 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return false;
  }
  SetLastError(ERROR_SUCCESS); // callers tell a low part of 0xFFFFFFFF from failure by this
  return true;
}

} // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
  const LONGLONG move =
      distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance))
                   : static_cast<LONGLONG>(distance);
  LONGLONG position = 0;
  // Without a high part the new position must fit in 32 bits, as on Windows.
  const LONGLONG limit = distanceHigh ? std::numeric_limits<LONGLONG>::max() : 0xFFFFFFFFLL;
  if (!Seek(file, move, method, position, limit))
    return INVALID_SET_FILE_POINTER;
  if (distanceHigh)
    *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
  return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method)
{
  LONGLONG position = 0;
  if (!Seek(file, distance.QuadPart, method, position, std::numeric_limits<LONGLONG>::max()))
    return FALSE;
  if (newPosition)
    newPosition->QuadPart = position;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  struct stat st;
  if (!size || ::fstat(f->Fd(), &st) != 0) {
    SetLastError(size ? platform::ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size))
    return INVALID_FILE_SIZE;
  if (sizeHigh)
    *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  SetLastError(ERROR_SUCCESS);
  return size.u.LowPart;
}

BOOL SetEndOfFile(HANDLE file)
{
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  const off_t position = ::lseek(f->Fd(), 0, SEEK_CUR);
  if (!f->CanWrite() || position < 0 || ::ftruncate(f->Fd(), position) != 0) {
    SetLastError(!f->CanWrite() ? ERROR_ACCESS_DENIED : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

namespace {

// An open-file-description lock, so that two handles of one process exclude each other too.
BOOL SetRangeLock(HANDLE file, short type, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
  auto f = LookupFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const unsigned long long bytes = (static_cast<unsigned long long>(bytesHigh) << 32) | bytesLow;
  const unsigned long long offset = (static_cast<unsigned long long>(offsetHigh) << 32) | offsetLow;
  if (bytes == 0 || offset > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) ||
      bytes > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) - offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  range.l_len = static_cast<off_t>(bytes);
  int result = ::fcntl(f->Fd(), F_OFD_SETLK, &range);
  if (result != 0 && errno == EBADF && type == F_WRLCK) {
    range.l_type = F_RDLCK; // a handle without write access
    result = ::fcntl(f->Fd(), F_OFD_SETLK, &range);
  }
  if (result != 0) {
    SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

} // namespace

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
  return SetRangeLock(file, F_WRLCK, offsetLow, offsetHigh, bytesLow, bytesHigh);
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
  return SetRangeLock(file, F_UNLCK, offsetLow, offsetHigh, bytesLow, bytesHigh);
}

BOOL FlushFileBuffers(HANDLE file)
{
  if (auto device = platform::LookupHandleAs<platform::DeviceObject>(file))
    return device->Flush();
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  if (::fsync(f->Fd()) != 0 && errno != EINVAL) {
    SetLastError(platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileType(HANDLE file)
{
  if (platform::LookupHandleAs<platform::DeviceObject>(file))
    return FILE_TYPE_CHAR;
  auto f = LookupFile(file);
  struct stat st;
  if (!f || ::fstat(f->Fd(), &st) != 0)
    return FILE_TYPE_UNKNOWN;
  if (S_ISCHR(st.st_mode))
    return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
    return FILE_TYPE_PIPE;
  SetLastError(ERROR_SUCCESS);
  return FILE_TYPE_DISK;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  struct stat st;
  if (::fstat(f->Fd(), &st) != 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return FALSE;
  }
  const platform::Times t = platform::TimesOf(f->Fd(), "", AT_EMPTY_PATH);
  if (creation)
    *creation = t.creation;
  if (lastAccess)
    *lastAccess = t.access;
  if (lastWrite)
    *lastWrite = t.write;
  return TRUE;
}

namespace {

timespec ToTimespec(const FILETIME* ft)
{
  if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
      (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu))
    return timespec{0, UTIME_OMIT};
  const long long ticks = static_cast<long long>(platform::FileTimeToU64(*ft)) -
                          static_cast<long long>(platform::kFileTimeUnixEpoch);
  long long sec = ticks / 10000000LL;
  long long rem = ticks % 10000000LL;
  if (rem < 0) {
    rem += 10000000LL;
    --sec;
  }
  return timespec{static_cast<time_t>(sec), static_cast<long>(rem * 100)};
}

} // namespace

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
  auto f = LookupFile(file);
  if (!f)
    return FALSE;
  const timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
  if (::futimens(f->Fd(), times) != 0) {
    SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
  const std::string path = platform::MapPath(fileName);
  const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : platform::AttributesOfPath(path);
  if (a == INVALID_FILE_ATTRIBUTES)
    FailErrno(path.empty() ? ENOENT : errno, path);
  return a;
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
  return GetFileAttributesW(platform::PathFromUtf8(fileName ? fileName : "").c_str());
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
  if (level != GetFileExInfoStandard || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = platform::MapPath(fileName);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return FailErrno(path.empty() ? ENOENT : errno, path);
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  const platform::Times t = platform::TimesOf(AT_FDCWD, path.c_str(), 0);
  data->dwFileAttributes = platform::AttributesOfPath(path);
  data->ftCreationTime = t.creation;
  data->ftLastAccessTime = t.access;
  data->ftLastWriteTime = t.write;
  const ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
  const std::string path = platform::MapPath(fileName);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return FailErrno(path.empty() ? ENOENT : errno, path);
  if (S_ISDIR(st.st_mode))
    return TRUE; // a folder's read-only flag has no meaning for its contents
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (::chmod(path.c_str(), mode) != 0)
    return FailErrno(errno, path);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
  const std::string path = platform::MapPath(fileName);
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0)
    return FailErrno(path.empty() ? ENOENT : errno, path);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED); // Windows refuses folders and read-only files
    return FALSE;
  }
  if (platform::DeleteDenied(path)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (::unlink(path.c_str()) != 0)
    return FailErrno(errno, path);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
  return DeleteFileW(platform::PathFromUtf8(fileName ? fileName : "").c_str());
}

namespace {

// Copies the contents, permissions and times of `from` to `to`. A copy that may overwrite goes
// through the atomic write, so one that cannot be written whole (a full disk) leaves the file
// that was there as it was.
BOOL CopyPath(const std::string& from, const std::string& to, bool failIfExists)
{
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return FailErrno(errno, from);
  struct stat st;
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  platform::AtomicFile replacement;
  if (!failIfExists && !replacement.Open(to, 0600)) {
    ::close(in);
    return FALSE; // the last error is the replacement's
  }
  const int out =
      failIfExists ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_EXCL, 0600) : replacement.Fd();
  if (out < 0) {
    const int err = errno;
    ::close(in);
    if (err == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    return FailErrno(err, to);
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      ok = w > 0 || (w < 0 && errno == EINTR);
      done += w > 0 ? w : 0;
    }
    if (!ok)
      break;
  }
  const int err = errno;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  ::fchmod(out, st.st_mode & 07777);
  ::close(in);
  if (!failIfExists) {
    if (ok)
      return replacement.Commit() ? TRUE : FALSE;
    SetLastError(err == ENOSPC ? ERROR_DISK_FULL : platform::ErrorFromErrno(err));
    return FALSE; // the replacement drops its temporary
  }
  if (::close(out) != 0 || !ok) {
    ::unlink(to.c_str());
    SetLastError(err == ENOSPC ? ERROR_DISK_FULL : platform::ErrorFromErrno(err));
    return FALSE;
  }
  return TRUE;
}

} // namespace

BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists)
{
  const std::string from = platform::MapPath(existing);
  const std::string to = platform::MapPath(newName);
  if (from.empty() || to.empty())
    return FailErrno(ENOENT, from);
  struct stat st, src;
  if (::stat(to.c_str(), &st) == 0 && ::stat(from.c_str(), &src) == 0 && st.st_dev == src.st_dev &&
      st.st_ino == src.st_ino) {
    SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION); // never truncate the source
    return FALSE;
  }
  if (!failIfExists && ::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED); // a read-only target is not overwritten
    return FALSE;
  }
  return CopyPath(from, to, failIfExists);
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags)
{
  const std::string from = platform::MapPath(existing);
  const std::string to = platform::MapPath(newName);
  struct stat src;
  if (from.empty() || ::lstat(from.c_str(), &src) != 0)
    return FailErrno(ENOENT, from);
  if (to.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (platform::DeleteDenied(from)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  struct stat dst;
  const bool targetExists = ::lstat(to.c_str(), &dst) == 0;
  const bool sameFile = targetExists && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
  // A folder or a read-only file is never replaced, as a copy replaces neither.
  if (targetExists && !sameFile &&
      (!replace || S_ISDIR(dst.st_mode) || (S_ISREG(dst.st_mode) && !(dst.st_mode & S_IWUSR)))) {
    SetLastError(replace ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::rename(from.c_str(), to.c_str()) == 0)
    return TRUE;
  if (errno != EXDEV)
    return FailErrno(errno, to);
  if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode)) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  if (!CopyPath(from, to, false))
    return FALSE;
  ::unlink(from.c_str());
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName)
{
  return MoveFileExW(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
  const std::string p = platform::MapPath(path);
  if (p.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::mkdir(p.c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST                       ? ERROR_ALREADY_EXISTS
                 : errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                       : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security)
{
  return CreateDirectoryW(platform::PathFromUtf8(path ? path : "").c_str(), security);
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
  const std::string p = platform::MapPath(path);
  if (p.empty() || ::rmdir(p.c_str()) != 0) {
    const int err = p.empty() ? ENOENT : errno;
    SetLastError(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY
                 : err == ENOTDIR                  ? ERROR_DIRECTORY
                                                   : platform::ErrorFromErrno(err));
    if (err == ENOENT)
      FailErrno(err, p);
    return FALSE;
  }
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree)
{
  const std::string p = directory && *directory ? platform::MapPath(directory) : std::string(".");
  struct statvfs vfs;
  if (::statvfs(p.c_str(), &vfs) != 0)
    return FailErrno(errno, p);
  if (freeToCaller)
    freeToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
  if (total)
    total->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
  if (totalFree)
    totalFree->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
  return TRUE;
}

// -----------------------------------------------------------------------------------------
// Find handles
// -----------------------------------------------------------------------------------------

namespace {

class FindObject : public platform::KernelObject {
public:
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

WIN32_FIND_DATAW FindDataOf(const std::string& dir, const std::string& name)
{
  WIN32_FIND_DATAW d{};
  const std::string full = dir + "/" + name;
  struct stat st;
  const int flags = ::stat(full.c_str(), &st) == 0 ? 0 : AT_SYMLINK_NOFOLLOW;
  if (flags)
    ::lstat(full.c_str(), &st);
  const platform::Times t = platform::TimesOf(AT_FDCWD, full.c_str(), flags);
  d.dwFileAttributes = platform::AttributesOf(st, name);
  d.ftCreationTime = t.creation;
  d.ftLastAccessTime = t.access;
  d.ftLastWriteTime = t.write;
  const ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size);
  const std::wstring wide = platform::PathFromUtf8(name);
  const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
  std::wmemcpy(d.cFileName, wide.c_str(), n);
  d.cFileName[n] = 0;
  return d;
}

bool NameLess(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b)
{
  std::wstring x = a.cFileName, y = b.cFileName;
  for (auto* s : {&x, &y})
    for (wchar_t& c : *s)
      c = c >= L'A' && c <= L'Z' ? c + 32 : c;
  return x != y ? x < y : std::wcscmp(a.cFileName, b.cFileName) < 0;
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW data)
{
  if (!fileName || !*fileName || !data) {
    SetLastError(fileName && *fileName ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring request = fileName;
  const size_t sep = request.find_last_of(L"\\/");
  const bool driveOnly = sep == std::wstring::npos && request.size() >= 2 && request[1] == L':';
  const size_t split = sep != std::wstring::npos ? sep + 1 : driveOnly ? 2 : 0;
  const std::wstring dirPart = request.substr(0, split);
  const std::wstring pattern = request.substr(split);
  const bool driveRoot =
      dirPart.size() >= 2 && dirPart[1] == L':' && dirPart.find_first_of(L"\\/", 3) == std::wstring::npos;
  std::string dir = dirPart.empty() ? std::string(".") : platform::MapPath(dirPart);
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  if (DIR* d = pattern.empty() ? nullptr : ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (driveRoot && (name == "." || name == ".."))
        continue;
      if (platform::MatchWildcard(pattern, platform::PathFromUtf8(name)))
        find->entries.push_back(FindDataOf(dir, name));
    }
    ::closedir(d);
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(find->entries.begin(), find->entries.end(), NameLess);
  *data = find->entries[0];
  find->next = 1;
  return platform::RegisterHandle(find);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
  auto f = platform::LookupHandleAs<FindObject>(find);
  if (!f || !data) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find)
{
  if (!platform::LookupHandleAs<FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  platform::UnregisterHandle(find);
  return TRUE;
}

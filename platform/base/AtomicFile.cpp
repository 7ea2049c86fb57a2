#include "platform/base/AtomicFile.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

// Sixteen hex digits from the kernel's random source, so the temporary's name cannot be
// guessed and planted beforehand.
std::string RandomSuffix()
{
  unsigned char bytes[8] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The folder part and the name part of a Linux path.
void SplitFolder(const std::string& path, std::string& folder, std::string& name)
{
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

bool SyncFolder(const std::string& folder)
{
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Some file systems refuse fsync on a folder; the rename has happened either way.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return ok;
}

// Lets the kernel drop the cached pages of the regular file a save is about to replace (those
// already on disk), before the new content takes pages of its own. Otherwise the file is held in
// memory twice until the rename, and a large save takes all its pages fresh from the system; this
// way they come back from the old content as the new one is written. The old file stays on disk
// and reads as before. Links, devices and pipes are left alone.
void ReleaseCachedPages(const std::string& path)
{
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

constexpr size_t kTemporaryExtra = 2 + 16 + 4; // "." before the name, ".<16 hex digits>.tmp" after
constexpr size_t kFallbackNameMax = 255;

// The part of `name` a temporary in `folder` carries: all of it, or as many leading bytes as
// leave room for the marks within the longest name the folder's file system takes, so that any
// name it accepts can be saved.
std::string_view TemporaryStem(const std::string& folder, std::string_view name)
{
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t nameMax = limit > 0 ? static_cast<size_t>(limit) : kFallbackNameMax;
  const size_t room = nameMax > kTemporaryExtra ? nameMax - kTemporaryExtra : 1;
  return name.substr(0, room);
}

// Whether `entry` is a temporary this routine made for a name whose stem is `name`:
// ".<stem>.<16 hex digits>.tmp".
bool IsTemporaryOf(std::string_view entry, std::string_view name)
{
  const size_t digits = 16, tail = digits + 4; // "<digits>.tmp"
  if (entry.size() != 2 + name.size() + tail || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[1 + name.size()] != '.' || entry.substr(entry.size() - 4) != ".tmp")
    return false;
  for (char c : entry.substr(2 + name.size(), digits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

// Removes the temporary at `path` when no live writer holds it: each writer keeps its temporary
// locked until it commits or drops it, and the lock goes with the process, so a temporary that
// can be locked was left by a save that was killed.
void RemoveIfAbandoned(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return;
  struct stat held, named;
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    ::unlink(path.c_str());
  ::close(fd); // a writer that created the file meanwhile finds it unlinked once it holds the lock
}

// Removes the temporaries that killed saves of `name` left in `folder`.
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& name)
{
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, name))
      stale.push_back((folder == "/" ? "" : folder) + "/" + entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& path : stale)
    RemoveIfAbandoned(path);
}

// Creates the temporary `path` exclusively and locks it for as long as the writer lives; -1 (errno
// set) on failure. A temporary that a cleaner of abandoned ones removed between the creation and
// the lock is dropped and the creation fails with EEXIST, so the caller tries another name.
int CreateLockedTemporary(const std::string& path, unsigned mode)
{
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0)
    return -1;
  struct stat st;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
    return fd;
  ::close(fd);
  errno = EEXIST;
  return -1;
}

// Gives the new file the permission bits of the file it replaces, so a replacement neither opens
// a private file to others nor takes rights its owner granted away. A caller asking for a
// private file (no access for group or others) gets one, whatever the earlier file allowed.
void KeepMode(int fd, const std::string& target, unsigned mode)
{
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  mode_t kept = st.st_mode & 07777;
  if ((mode & 077) == 0)
    kept &= ~static_cast<mode_t>(077);
  ::fchmod(fd, kept);
}

} // namespace

AtomicFile::~AtomicFile()
{
  Abandon();
}

bool AtomicFile::Open(const std::string& path, unsigned mode)
{
  Abandon();
  std::string folder, name;
  SplitFolder(path, folder, name);
  if (name.empty() || path.find('\0') != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const std::string stem(TemporaryStem(folder, name));
  RemoveAbandonedTemporaries(folder, stem);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = (folder == "/" ? "" : folder) + "/." + stem + "." + RandomSuffix() + ".tmp";
    const int fd = CreateLockedTemporary(candidate, mode);
    if (fd >= 0) {
      fd_ = fd;
      failed_ = false;
      target_ = path;
      temporary_ = std::move(candidate);
      KeepMode(fd_, target_, mode);
      ReleaseCachedPages(target_);
      return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) { // O_CREAT fails so only when the folder is missing
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    if (errno != EEXIST) {
      SetLastErrorFromErrno(errno);
      return false;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

bool AtomicFile::Open(LPCWSTR windowsPath, unsigned mode)
{
  if (!windowsPath || !*windowsPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return Open(MapPath(windowsPath), mode);
}

bool AtomicFile::Open(const std::wstring& windowsPath, unsigned mode)
{
  // Refused before mapping: the file calls would cut the name at the NUL, naming another file.
  if (windowsPath.find(L'\0') != std::wstring::npos) {
    Abandon();
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return Open(windowsPath.c_str(), mode);
}

HANDLE AtomicFile::Handle()
{
  if (handle_ || fd_ < 0)
    return handle_ ? handle_ : INVALID_HANDLE_VALUE;
  // The handle holds a duplicate of the descriptor: both share one file position, so
  // writes through either land in order.
  const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) {
    SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  const unsigned long long share = AcquireShare(dup, GENERIC_READ | GENERIC_WRITE, 0);
  auto object = std::make_shared<FileObject>(dup, temporary_, GENERIC_READ | GENERIC_WRITE, share, false);
  handle_ = RegisterHandle(std::move(object));
  return handle_;
}

bool AtomicFile::Write(const void* data, size_t size)
{
  return Put(data, size, nullptr);
}

bool AtomicFile::WriteAt(const void* data, size_t size, unsigned long long offset)
{
  return Put(data, size, &offset);
}

bool AtomicFile::Put(const void* data, size_t size, const unsigned long long* offset)
{
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const char* p = static_cast<const char*>(data);
  unsigned long long at = offset ? *offset : 0;
  while (size > 0) {
    const ssize_t n = offset ? ::pwrite(fd_, p, size, static_cast<off_t>(at)) : ::write(fd_, p, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return Fail(errno);
    if (n == 0)
      return Fail(ENOSPC); // nothing written and no error: the device took no more
    p += n;
    at += static_cast<unsigned long long>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::Fail(int error)
{
  failed_ = true;
  SetLastErrorFromErrno(error);
  return false;
}

void AtomicFile::CloseDescriptor()
{
  if (handle_) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool AtomicFile::Finish(Durability durability)
{
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (failed_) {
    Abandon();
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  // A file system that cannot write a range out (EINVAL, ESPIPE) gets its data written the full
  // way instead: the rename must never put a file whose data has not reached the device in place.
  const bool done =
      durability == Durability::Synced
          ? ::fsync(fd_) == 0
          : ::sync_file_range(fd_, 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0 ||
                ((errno == ESPIPE || errno == EINVAL) && ::fdatasync(fd_) == 0);
  if (!done) {
    const int err = errno;
    Abandon();
    SetLastErrorFromErrno(err);
    return false;
  }
  return true;
}

// The temporary stays open (and locked) until it has its final name, so no cleaner of abandoned
// temporaries takes it for one.
bool AtomicFile::RenameOverTarget()
{
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Abandon();
    SetLastErrorFromErrno(err);
    return false;
  }
  temporary_.clear();
  CloseDescriptor();
  return true;
}

bool AtomicFile::Commit()
{
  if (!Finish() || !RenameOverTarget())
    return false;
  std::string folder, name;
  SplitFolder(target_, folder, name);
  SyncFolder(folder);
  return true;
}

bool AtomicFile::CommitLazily()
{
  return Finish(Durability::DataWritten) && RenameOverTarget();
}

bool AtomicFile::CommitIfAbsent()
{
  if (!Finish())
    return false;
  // A hard link never replaces an existing name: of two writers, the first one's file stays.
  const bool linked = ::link(temporary_.c_str(), target_.c_str()) == 0;
  const int err = errno;
  Abandon();
  if (!linked) {
    if (err == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      SetLastErrorFromErrno(err);
    return false;
  }
  std::string folder, name;
  SplitFolder(target_, folder, name);
  SyncFolder(folder);
  return true;
}

void AtomicFile::Abandon()
{
  if (!temporary_.empty()) { // removed while still locked, so no cleaner takes another file for it
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  CloseDescriptor();
  failed_ = false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode)
{
  AtomicFile file;
  return file.Open(path, mode) && file.Write(bytes) && file.Commit();
}

bool WriteFileAtomically(const std::wstring& windowsPath, std::string_view bytes, unsigned mode)
{
  AtomicFile file;
  return file.Open(windowsPath, mode) && file.Write(bytes) && file.Commit();
}

bool WriteFileAtomically(LPCWSTR windowsPath, std::string_view bytes, unsigned mode)
{
  AtomicFile file;
  return file.Open(windowsPath, mode) && file.Write(bytes) && file.Commit();
}

bool SyncCommittedFile(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!synced) {
    SetLastErrorFromErrno(err);
    return false;
  }
  std::string folder, name;
  SplitFolder(path, folder, name);
  SyncFolder(folder);
  return true;
}

} // namespace platform

#include "platform/base/AtomicFile.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = (folder == "/" ? "" : folder) + "/." + name + "." + RandomSuffix() + ".tmp";
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0) {
      fd_ = fd;
      failed_ = false;
      target_ = path;
      temporary_ = std::move(candidate);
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

bool AtomicFile::Finish()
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
  if (::fsync(fd_) != 0) {
    const int err = errno;
    Abandon();
    SetLastErrorFromErrno(err);
    return false;
  }
  CloseDescriptor();
  return true;
}

bool AtomicFile::Commit()
{
  if (!Finish())
    return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    SetLastErrorFromErrno(err);
    return false;
  }
  temporary_.clear();
  std::string folder, name;
  SplitFolder(target_, folder, name);
  SyncFolder(folder);
  return true;
}

bool AtomicFile::CommitIfAbsent()
{
  if (!Finish())
    return false;
  // A hard link never replaces an existing name: of two writers, the first one's file stays.
  const bool linked = ::link(temporary_.c_str(), target_.c_str()) == 0;
  const int err = errno;
  ::unlink(temporary_.c_str());
  temporary_.clear();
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
  CloseDescriptor();
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  failed_ = false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode)
{
  AtomicFile file;
  return file.Open(path, mode) && file.Write(bytes) && file.Commit();
}

bool WriteFileAtomically(LPCWSTR windowsPath, std::string_view bytes, unsigned mode)
{
  AtomicFile file;
  return file.Open(windowsPath, mode) && file.Write(bytes) && file.Commit();
}

} // namespace platform

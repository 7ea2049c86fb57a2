/*
 * Provides Win32 file mappings over mmap. A mapping handle owns a MappingObject, whose descriptor
 * is a duplicate of a file's, an anonymous memfd, or a POSIX shared-memory object that other
 * processes open by name. MapViewOfFileEx maps that descriptor and records the view by address,
 * which is how UnmapViewOfFile and FlushViewOfFile find it again. Each recorded view holds a
 * reference to its MappingObject, so a view outlives the closing of its handle. One mutex guards
 * the view table and the table of file-backed names.
 */
#include "platform/base/FileMapping.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr ULONGLONG kGranularity = 65536;

// Owns fd_ and closes it on destruction. shmName_ is set only for shared-memory objects, and file_
// only for mappings over a file.
class MappingObject : public platform::KernelObject {
public:
  MappingObject(int fd, ULONGLONG size, bool writable, std::string shmName,
                std::shared_ptr<platform::FileObject> file)
      : fd_(fd), size_(size), writable_(writable), shmName_(std::move(shmName)), file_(std::move(file))
  {
  }
  // flock belongs to the open file description, so two separate opens of one name within this
  // process count as two holders. LOCK_NB keeps the destructor from waiting for the others.
  ~MappingObject() override
  {
    // The last holder of a shared name removes it: every holder keeps a shared lock, so
    // an exclusive lock succeeds only for the last one.
    if (!shmName_.empty() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0)
      ::shm_unlink(shmName_.c_str());
    ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  MappingObject(const MappingObject&) = delete;
  MappingObject& operator=(const MappingObject&) = delete;

  int Fd() const { return fd_; }
  ULONGLONG Size() const { return size_; }
  bool Writable() const { return writable_; }

private:
  int fd_;
  ULONGLONG size_;
  bool writable_;
  std::string shmName_;
  std::shared_ptr<platform::FileObject> file_; // keeps a delete-on-close file in place
};

struct View {
  SIZE_T length;
  std::shared_ptr<MappingObject> mapping;
};

// Views by address, and the names of file-backed mappings of this process.
struct MappingTables {
  std::mutex lock;
  std::map<UINT_PTR, View> views;
  // Weak references, so that a name alone does not keep a mapping alive; an expired entry counts
  // as absent and is overwritten on the next creation.
  std::map<std::wstring, std::weak_ptr<MappingObject>> fileNames;

  static MappingTables& Get()
  {
    static MappingTables tables;
    return tables;
  }
  // Finds the view that contains an address, not just one that starts there; the caller holds the
  // lock. With a view at 0x10000 of length 0x1000, 0x10800 finds it and 0x11000 gives end().
  std::map<UINT_PTR, View>::iterator ViewAt(UINT_PTR address)
  {
    auto it = views.upper_bound(address);
    if (it == views.begin())
      return views.end();
    --it;
    return address < it->first + it->second.length ? it : views.end();
  }
};

// Strips the kernel-namespace prefix; Linux users have one namespace each.
std::wstring BareName(LPCWSTR name)
{
  // At most one prefix is removed, and `Local\X` and `Global\X` both become `X`, thus the same
  // mapping.
  std::wstring n = name;
  for (const wchar_t* prefix : {L"Local\\", L"Global\\", L"Session\\"}) {
    if (n.rfind(prefix, 0) == 0)
      return n.substr(std::wcslen(prefix));
  }
  return n;
}

// The POSIX shared-memory name for a mapping name: letters, digits, '.', '-' kept, every
// other character escaped as _XXXX, so distinct names never collide.
std::string ShmName(const std::wstring& bare)
{
  std::string out = "/" + platform::SharedNamePrefix();
  for (wchar_t c : bare) {
    // The underscore is not in the kept set, because it introduces an escape: `a_b` becomes
    // `a_005Fb`.
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
        c == L'-') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "_%04X", static_cast<unsigned>(c) & 0x1FFFFF);
      out += hex;
    }
  }
  return out;
}

bool ProtectWritable(DWORD protect)
{
  // The low byte holds the page protection; the SEC_ flags lie above it.
  const DWORD p = protect & 0xFF;
  return p == PAGE_READWRITE || p == PAGE_EXECUTE_READWRITE || p == PAGE_WRITECOPY ||
         p == PAGE_EXECUTE_WRITECOPY;
}

bool ProtectValid(DWORD protect)
{
  // Compared as whole values, so no protection at all, or two combined such as PAGE_READONLY |
  // PAGE_READWRITE, is refused.
  const DWORD p = protect & 0xFF;
  return p == PAGE_READONLY || p == PAGE_EXECUTE_READ || ProtectWritable(protect);
}

HANDLE Fail(DWORD error)
{
  SetLastError(error);
  return nullptr;
}

// Creates or opens a named memory-backed mapping shared with other processes.
HANDLE CreateShared(const std::wstring& bare, ULONGLONG size, bool writable)
{
  const std::string name = ShmName(bare);
  if (name.size() > 255)
    return Fail(ERROR_FILENAME_EXCED_RANGE);
  // Opening and creating are separate steps that race with other processes, so each round tries to
  // open first, then to create exclusively, and starts again when the other side got in between.
  for (int attempt = 0; attempt < 16; ++attempt) {
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      struct stat st;
      ::flock(fd, LOCK_SH);
      // A creator makes the object before it sets the size, so a size of 0 can be seen for a
      // moment; yielding lets the creator go on.
      if (::fstat(fd, &st) != 0 || st.st_size == 0) { // being removed or not sized yet
        ::close(fd);
        sched_yield();
        continue;
      }
      // An existing object keeps its own size, whatever size was asked for. The error code is set
      // after registration and is how the caller tells opening from creating.
      HANDLE h = platform::RegisterHandle(
          std::make_shared<MappingObject>(fd, static_cast<ULONGLONG>(st.st_size), writable, name, nullptr));
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
    // A size is needed only to create; zero is accepted above when the name already exists.
    if (size == 0)
      return Fail(ERROR_INVALID_PARAMETER);
    fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return Fail(platform::ErrorFromErrno(errno));
    ::flock(fd, LOCK_SH);
    // The name is removed on failure, or an object of size 0 would stay behind and use up the
    // attempts of later calls.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      ::shm_unlink(name.c_str());
      ::close(fd);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    HANDLE h = platform::RegisterHandle(std::make_shared<MappingObject>(fd, size, writable, name, nullptr));
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  return Fail(ERROR_ACCESS_DENIED);
}

HANDLE CreateAnonymous(ULONGLONG size, bool writable)
{
  if (size == 0)
    return Fail(ERROR_INVALID_PARAMETER);
  const int fd = ::memfd_create("velmora-mapping", MFD_CLOEXEC);
  if (fd < 0)
    return Fail(platform::ErrorFromErrno(errno));
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(
      std::make_shared<MappingObject>(fd, size, writable, std::string(), nullptr));
}

HANDLE CreateOverFile(HANDLE file, ULONGLONG size, bool writable, LPCWSTR name)
{
  auto f = platform::LookupFile(file);
  if (!f)
    return nullptr;
  if (!f->CanRead() || (writable && !f->CanWrite()))
    return Fail(ERROR_ACCESS_DENIED);
  MappingTables& t = MappingTables::Get();
  // Held from the name look-up to the insertion, so two threads cannot both create a mapping for
  // one name.
  std::lock_guard<std::mutex> guard(t.lock);
  if (name && *name) {
    auto it = t.fileNames.find(BareName(name));
    if (it != t.fileNames.end()) {
      // The same object gets another handle; the size and protection of this call are not applied
      // to it.
      if (auto existing = it->second.lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return platform::RegisterHandle(existing);
      }
    }
  }
  struct stat st;
  if (::fstat(f->Fd(), &st) != 0)
    return Fail(platform::ErrorFromErrno(errno));
  const ULONGLONG fileSize = static_cast<ULONGLONG>(st.st_size);
  // A size of 0 means the whole file, which an empty file cannot satisfy.
  if (size == 0 && fileSize == 0)
    return Fail(ERROR_FILE_INVALID);
  if (size == 0)
    size = fileSize;
  // A writable mapping larger than the file extends it: 65536 over a file of 4096 bytes grows the
  // file to 65536, with zeros in the new part. A read-only one is refused.
  if (size > fileSize) {
    if (!writable)
      return Fail(ERROR_ACCESS_DENIED);
    if (::ftruncate(f->Fd(), static_cast<off_t>(size)) != 0)
      return Fail(ERROR_DISK_FULL);
  }
  // The mapping closes its own descriptor, so it needs a duplicate; dup does not carry over
  // close-on-exec, which is therefore set again.
  const int fd = ::dup(f->Fd());
  if (fd < 0)
    return Fail(platform::ErrorFromErrno(errno));
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto mapping = std::make_shared<MappingObject>(fd, size, writable, std::string(), f);
  if (name && *name)
    t.fileNames[BareName(name)] = mapping;
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(mapping);
}

} // namespace

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
  if (!ProtectValid(protect) || (protect & SEC_IMAGE))
    return Fail(ERROR_INVALID_PARAMETER);
  const ULONGLONG size = (static_cast<ULONGLONG>(maximumSizeHigh) << 32) | maximumSizeLow;
  const bool writable = ProtectWritable(protect);
  // INVALID_HANDLE_VALUE asks for memory without a file: shared by name, or anonymous when the
  // name is null or empty.
  if (file != INVALID_HANDLE_VALUE)
    return CreateOverFile(file, size, writable, name);
  if (name && *name)
    return CreateShared(BareName(name), size, writable);
  return CreateAnonymous(size, writable);
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name)
{
  if (!name)
    return CreateFileMappingW(file, security, protect, maximumSizeHigh, maximumSizeLow, nullptr);
  const std::wstring wide = platform::PathFromUtf8(name);
  return CreateFileMappingW(file, security, protect, maximumSizeHigh, maximumSizeLow, wide.c_str());
}

HANDLE OpenFileMappingW(DWORD access, BOOL, LPCWSTR name)
{
  if (!name || !*name)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::wstring bare = BareName(name);
  {
    // File-backed names are tried first and exist only within this process; other names are looked
    // up in shared memory.
    MappingTables& t = MappingTables::Get();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.fileNames.find(bare);
    if (it != t.fileNames.end()) {
      if (auto existing = it->second.lock())
        return platform::RegisterHandle(existing);
    }
  }
  const std::string shm = ShmName(bare);
  const bool writable = access & (FILE_MAP_WRITE | FILE_MAP_COPY);
  const int fd = ::shm_open(shm.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
  if (fd < 0)
    return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : platform::ErrorFromErrno(errno));
  ::flock(fd, LOCK_SH);
  struct stat st;
  // An object that is not sized yet counts as not found; unlike CreateShared, there is no retry
  // here.
  if (::fstat(fd, &st) != 0 || st.st_size == 0) {
    ::close(fd);
    return Fail(ERROR_FILE_NOT_FOUND);
  }
  // Passing the name makes this opener one of the holders, so it may be the one that removes the
  // object at the end.
  return platform::RegisterHandle(
      std::make_shared<MappingObject>(fd, static_cast<ULONGLONG>(st.st_size), writable, shm, nullptr));
}

LPVOID MapViewOfFileEx(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes,
                       LPVOID baseAddress)
{
  auto m = platform::LookupHandleAs<MappingObject>(mapping);
  if (!m)
    return Fail(ERROR_INVALID_HANDLE);
  const ULONGLONG offset = (static_cast<ULONGLONG>(offsetHigh) << 32) | offsetLow;
  // Stricter than mmap needs: an offset of 4096 is refused even where pages are that small, and
  // 65536 is accepted.
  if (offset % kGranularity != 0)
    return Fail(ERROR_MAPPED_ALIGNMENT);
  // Testing the offset first keeps the subtraction from wrapping, and comparing with the remainder
  // avoids an overflowing sum. For a size of 100000 and offset 65536, up to 34464 bytes can be
  // mapped, and a count of 0 maps them all.
  if (offset >= m->Size() || (bytes != 0 && bytes > m->Size() - offset))
    return Fail(ERROR_ACCESS_DENIED);
  const SIZE_T length = bytes ? bytes : static_cast<SIZE_T>(m->Size() - offset);
  // FILE_MAP_ALL_ACCESS contains the FILE_MAP_COPY bit, so it is excluded by value; otherwise full
  // access would yield a private view whose writes never reach the mapping.
  const bool copy = (access & FILE_MAP_COPY) && access != FILE_MAP_ALL_ACCESS;
  const bool write = (access & FILE_MAP_WRITE) || copy;
  // A copy view may be written even over a read-only mapping, since MAP_PRIVATE keeps its changes
  // in this process.
  if (write && !copy && !m->Writable())
    return Fail(ERROR_ACCESS_DENIED);
  int prot = write ? PROT_READ | PROT_WRITE : PROT_READ;
  if (access & FILE_MAP_EXECUTE)
    prot |= PROT_EXEC;
  // MAP_FIXED_NOREPLACE fails on an occupied range instead of replacing what is there. A kernel
  // that does not know the flag takes the address as a hint, hence the comparison of p below.
  const int flags = (copy ? MAP_PRIVATE : MAP_SHARED) | (baseAddress ? MAP_FIXED_NOREPLACE : 0);
  void* p = ::mmap(baseAddress, length, prot, flags, m->Fd(), static_cast<off_t>(offset));
  if (p == MAP_FAILED || (baseAddress && p != baseAddress)) {
    if (p != MAP_FAILED)
      ::munmap(p, length);
    return Fail(baseAddress ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
  }
  MappingTables& t = MappingTables::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  t.views[reinterpret_cast<UINT_PTR>(p)] = View{length, m};
  return p;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
  return MapViewOfFileEx(mapping, access, offsetHigh, offsetLow, bytes, nullptr);
}

BOOL UnmapViewOfFile(LPCVOID address)
{
  // Declared before the guard and so destroyed after it: closing the descriptor and releasing the
  // file then happen without the table locked.
  std::shared_ptr<MappingObject> keep; // released after the lock
  MappingTables& t = MappingTables::Get();
  // The unmapping and the erase share one lock. Another thread may be given the freed address at
  // once, but can record its view only after the old entry is gone.
  std::lock_guard<std::mutex> guard(t.lock);
  // An address anywhere inside a view unmaps the whole view.
  auto it = t.ViewAt(reinterpret_cast<UINT_PTR>(address));
  if (it == t.views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  ::munmap(reinterpret_cast<void*>(it->first), it->second.length);
  keep = std::move(it->second.mapping);
  t.views.erase(it);
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes)
{
  const UINT_PTR page = static_cast<UINT_PTR>(::sysconf(_SC_PAGESIZE));
  MappingTables& t = MappingTables::Get();
  // Held during msync, so UnmapViewOfFile cannot remove the view meanwhile.
  std::lock_guard<std::mutex> guard(t.lock);
  const UINT_PTR a = reinterpret_cast<UINT_PTR>(address);
  auto it = t.ViewAt(a);
  if (it == t.views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  const UINT_PTR end = it->first + it->second.length;
  // A count of 0 flushes to the end of the view, and a longer range is cut off there.
  const UINT_PTR last = bytes == 0 || a + bytes > end ? end : a + bytes;
  // msync needs a page-aligned start. With 4096-byte pages, 0x100 bytes at 0x11234 flush from
  // 0x11000 to 0x11334.
  const UINT_PTR first = a & ~(page - 1);
  if (::msync(reinterpret_cast<void*>(first), last - first, MS_SYNC) != 0) {
    SetLastError(platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
  if (!info)
    return;
  *info = SYSTEM_INFO{};
#if defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwProcessorType = 8664;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = 586;
#endif
  info->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
  // The same constant that MapViewOfFileEx checks offsets against, so offsets aligned to the
  // reported value pass.
  info->dwAllocationGranularity = static_cast<DWORD>(kGranularity);
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kGranularity);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>((1ull << 47) - kGranularity - 1);
  cpu_set_t set;
  CPU_ZERO(&set);
  DWORD count = 0;
  // Counts the processors this process may run on: if it is confined to two of eight, the result
  // is 2.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) {
        // The mask has room only for the first processors, but the count includes the rest: with
        // 0, 1 and 70 allowed and a 64-bit mask, the mask is 3 and the count 3.
        if (cpu < static_cast<int>(8 * sizeof(DWORD_PTR)))
          info->dwActiveProcessorMask |= DWORD_PTR{1} << cpu;
        ++count;
      }
    }
  }
  // If the affinity query fails, the number of online processors is reported and the mask stays 0.
  info->dwNumberOfProcessors = count ? count : static_cast<DWORD>(::sysconf(_SC_NPROCESSORS_ONLN));
}

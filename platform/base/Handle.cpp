#include "platform/base/Handle.h"

#include "platform/base/Thread.h"
#include "platform/base/WaitLock.h"
#include "platform/base/WinError.h"

#include <atomic>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
  // How many handles name each object (duplicated handles share one object).
  std::unordered_map<const KernelObject*, int> handleCounts;
  // Handle values count up by 4 from a base that keeps them clear of small integers and
  // of INVALID_HANDLE_VALUE; they are never reused.
  UINT_PTR next = 0x10000;
};

HandleTable& Table()
{
  static HandleTable table;
  return table;
}

// Counted under the table's lock, read without it (HandlesRemoved).
std::atomic<std::uint64_t> g_handlesRemoved{0};

} // namespace

std::mutex& WaitLock()
{
  static std::mutex lock;
  return lock;
}

std::condition_variable& WaitCondition()
{
  static std::condition_variable cv;
  return cv;
}

namespace {
// Guarded by the wait lock; the change word is read without it only by the kernel.
std::uint32_t g_changeWord = 0;
int g_changeSleepers = 0;
} // namespace

std::uint32_t* LocalChangeWord()
{
  return &g_changeWord;
}

void CountChangeSleeperLocked(int delta)
{
  g_changeSleepers += delta;
}

void NotifyWaitersLocked()
{
  WaitCondition().notify_all();
  __atomic_add_fetch(&g_changeWord, 1, __ATOMIC_SEQ_CST);
  // Only a mixed wait sleeps on the word: the common case makes no system call.
  if (g_changeSleepers > 0)
    syscall(SYS_futex, &g_changeWord, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const UINT_PTR value = t.next;
  t.next += 4;
  ++t.handleCounts[object.get()];
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<UINT_PTR>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

std::uint64_t HandlesRemoved()
{
  return g_handlesRemoved.load(std::memory_order_acquire);
}

bool UnregisterHandle(HANDLE handle)
{
  std::shared_ptr<KernelObject> object;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<UINT_PTR>(handle));
    if (it == t.objects.end())
      return false;
    object = std::move(it->second);
    t.objects.erase(it);
    g_handlesRemoved.fetch_add(1, std::memory_order_release);
    auto count = t.handleCounts.find(object.get());
    if (--count->second > 0)
      return true;
    t.handleCounts.erase(count);
  }
  object->OnLastHandleClosed();
  return true;
}

} // namespace platform

namespace {
// The pseudo-handles of the calling process ((HANDLE)-1) and thread ((HANDLE)-2).
bool IsPseudoHandle(HANDLE h)
{
  const LONG_PTR v = reinterpret_cast<LONG_PTR>(h);
  return v == -1 || v == -2;
}
} // namespace

// Closing a pseudo-handle does nothing and succeeds, as on Windows.
BOOL CloseHandle(HANDLE handle)
{
  if (IsPseudoHandle(handle))
    return TRUE;
  if (!platform::UnregisterHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Within this process only: a new handle to the same object (the calling thread's object
// for GetCurrentThread()). Access and inheritance are not modelled.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD, BOOL,
                     DWORD options)
{
  const HANDLE self = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
  if (sourceProcess != self || targetProcess != self) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::shared_ptr<platform::KernelObject> object =
      source == GetCurrentThread() ? platform::CurrentThreadObject() : platform::LookupHandle(source);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (target)
    *target = platform::RegisterHandle(object);
  if ((options & DUPLICATE_CLOSE_SOURCE) && !IsPseudoHandle(source))
    platform::UnregisterHandle(source);
  return TRUE;
}

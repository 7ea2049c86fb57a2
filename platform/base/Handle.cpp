#include "platform/base/Handle.h"

#include <unordered_map>

namespace platform {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
  // Handle values count up by 4 from a base that keeps them clear of small integers and
  // of INVALID_HANDLE_VALUE; they are never reused.
  UINT_PTR next = 0x10000;
};

HandleTable& Table()
{
  static HandleTable table;
  return table;
}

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

void NotifyWaitersLocked()
{
  WaitCondition().notify_all();
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const UINT_PTR value = t.next;
  t.next += 4;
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
  }
  object->OnLastHandleClosed();
  return true;
}

} // namespace platform

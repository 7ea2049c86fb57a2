// Kernel object handles.
//
// Every HANDLE that the layer gives out (events, mutexes, semaphores, threads, processes,
// files, file mappings, find handles, heaps) names a `platform::KernelObject` held in one
// process-wide table. Handle values are never reused, so a stale handle is refused rather
// than aliasing a newer object. `CloseHandle` drops the table's reference; an object lives
// on while a waiter or the layer still holds it.
//
// Waiting: all waitable objects share one wait lock and one condition variable. State
// changes happen under the lock and wake every waiter, which re-checks its own objects.
// This keeps `WaitForMultipleObjects` with wait-all exact (all objects are taken
// atomically) at the cost of spurious wake-ups, which are cheap for this system's handful
// of threads.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>

namespace platform {

class KernelObject {
public:
  virtual ~KernelObject() = default;

  // Whether the object can be waited on at all.
  virtual bool IsWaitable() const { return false; }
  // Called with the wait lock held: would a wait by the calling thread succeed now?
  virtual bool IsSignalledLocked() const { return false; }
  // Called with the wait lock held when a wait is satisfied by this object: an auto-reset
  // event resets, a mutex becomes owned by the caller, a semaphore counts down.
  virtual void OnWaitSatisfiedLocked() {}
  // Called when the last handle naming the object is closed (duplicates count), not when
  // the object itself dies.
  virtual void OnLastHandleClosed() {}
};

// The wait lock and condition variable themselves are declared in WaitLock.h.

// Puts an object in the handle table and returns its new handle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes a handle from the table; false (with ERROR_INVALID_HANDLE) when unknown.
bool UnregisterHandle(HANDLE handle);

// How many handles have been removed from the table so far. Handle values are never reused, so
// an object looked up while the count stood at some value is still the handle's own for as long
// as the count stays there: a caller that looks the same handle up very often (the heaps) keeps
// the object and the count instead of searching the table each time.
std::uint64_t HandlesRemoved();

} // namespace platform

BOOL CloseHandle(HANDLE handle);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                     DWORD access, BOOL inherit, DWORD options);

// Small owners of kernel objects and the program's worker-thread pattern.
//
// KernelHandle owns one handle; EventWrapper and MutexWrapper create a (named or unnamed)
// event or mutex; SimpleThread runs Run() on a thread of its own; WaitKillStopThread is a
// thread that waits on a pause event, a stop event and a subclass's extra handles with a
// time-out, and calls its hooks on each wake-up. The program's bring-forward thread and
// the dial-up monitor are built on it. CriticalSectionWrapper and AutoCriticalSection are a
// critical section and its scoped lock.
//
// Stopping: Stop() signals the stop event; the loop then signals its stopped event and ends
// the thread. StopOrKill() gives the thread 100 ms (a parameter) to end. Threads cannot be
// terminated from outside on this platform (TerminateThread is refused), so a thread that
// is busy inside a hook after that time ends as soon as the hook returns and the loop sees
// the stop request, which stays signalled.
#pragma once

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

namespace qelv_util {

class KernelHandle {
public:
  KernelHandle() = default;
  virtual ~KernelHandle();
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;

  // The handle is not INVALID_HANDLE_VALUE (a null handle counts as valid, as it always has).
  virtual bool IsValid() const;
  // The handle became signalled within `milliseconds`.
  virtual bool Wait(DWORD milliseconds);
  // Nothing to reset for a plain handle: false.
  virtual bool Reset();

  HANDLE Handle() const { return m_handle; }

protected:
  void CloseOwnHandle();
  HANDLE m_handle = nullptr;
};

class EventWrapper : public KernelHandle {
public:
  // A named event that exists already is opened.
  EventWrapper(const wchar_t* name, bool manualReset);
  bool Reset() override;
  // The creation succeeded.
  virtual bool IsCreated() const;
};

class MutexWrapper : public KernelHandle {
public:
  // Creates the mutex initially owned. When a mutex of that name exists already the wrapper
  // says so and holds no usable handle.
  explicit MutexWrapper(const wchar_t* name);
  ~MutexWrapper() override;
  bool AlreadyExisted() const { return m_alreadyExisted; }

private:
  bool m_alreadyExisted = false;
};

class SimpleThread : public KernelHandle {
public:
  SimpleThread();
  ~SimpleThread() override;

  // Starts the thread (`module` is ignored). True when the thread was created.
  virtual bool Start(HINSTANCE module = nullptr, unsigned creationFlags = 0, unsigned stackSize = 0);
  virtual bool Stop() = 0;
  virtual bool OnThreadStart();
  virtual int Run() = 0;

  DWORD ThreadId() const { return m_threadId; }

protected:
  static unsigned ThreadEntry(void* self);

  std::shared_ptr<EventWrapper> m_stopRequest;
  std::shared_ptr<EventWrapper> m_stopped;
  unsigned m_threadId = 0;
  std::wstring m_text;
};

class WaitKillStopThread : public SimpleThread {
public:
  static constexpr unsigned kMaxHandles = 64;
  // How long StopOrKill waits for the thread after the stop request.
  static constexpr DWORD kStopGraceMs = 100;

  explicit WaitKillStopThread(DWORD waitTimeoutMs);
  ~WaitKillStopThread() override;

  // Signals the stop request unless the thread has ended already; true.
  bool Stop() override;
  // The wait loop.
  int Run() override;
  virtual std::wstring Name() const;
  // The index the handle was stored at, or kMaxHandles for a null handle or a full array.
  virtual unsigned AddWaitHandle(HANDLE handle);
  // Called for every wake-up that is not the pause or stop request: WAIT_TIMEOUT or the
  // index of an extra handle.
  virtual int OnWaitResult(DWORD result) = 0;
  // Stores the subclass's handles from `firstIndex` on.
  virtual bool AddExtraWaitHandles(HANDLE* handles, unsigned firstIndex);
  virtual int ExtraWaitHandleCount() const;
  virtual bool OnStopRequest();
  // Suspends the thread itself; the previous suspend count, or -1 without a thread.
  virtual int OnPauseRequest();
  [[noreturn]] virtual void EndThread();

  // Stops the thread and gives it `graceMs` to end; always true.
  bool StopOrKill(DWORD graceMs = kStopGraceMs);

  HANDLE PauseEvent() const { return m_pause ? m_pause->Handle() : nullptr; }
  HANDLE StopRequestEvent() const { return m_stopRequest ? m_stopRequest->Handle() : nullptr; }
  HANDLE StoppedEvent() const { return m_stopped ? m_stopped->Handle() : nullptr; }
  unsigned HandleCount() const { return m_handleCount; }

protected:
  std::shared_ptr<EventWrapper> m_pause;
  DWORD m_waitTimeout;
  HANDLE m_handles[kMaxHandles] = {};
  unsigned m_handleCount = 0;
};

class CriticalSectionWrapper {
public:
  CriticalSectionWrapper();
  ~CriticalSectionWrapper();
  CriticalSectionWrapper(const CriticalSectionWrapper&) = delete;
  CriticalSectionWrapper& operator=(const CriticalSectionWrapper&) = delete;
  void Enter();
  void Leave();

private:
  CRITICAL_SECTION m_section;
};

class AutoCriticalSection {
public:
  explicit AutoCriticalSection(CriticalSectionWrapper& section) : m_section(section) { m_section.Enter(); }
  ~AutoCriticalSection() { m_section.Leave(); }
  AutoCriticalSection(const AutoCriticalSection&) = delete;
  AutoCriticalSection& operator=(const AutoCriticalSection&) = delete;

private:
  CriticalSectionWrapper& m_section;
};

} // namespace qelv_util

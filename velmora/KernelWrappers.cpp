/*
 * Thin layers over Win32 handles, threads and critical sections, with the base class closing
 * whatever handle a wrapper still holds. A worker begins in ThreadEntry, which calls the virtual
 * Run; the loop there blocks on an array of handles and turns wake-ups into hook calls on the
 * worker itself. Other threads steer it by setting its pause or stop event. The worker keeps using
 * the object's members, so an owner calls StopOrKill before deleting it.
 */
#include "velmora/KernelWrappers.h"

#include "platform/base/Thread.h"
#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"

namespace qelv_util {

// ----- KernelHandle ---------------------------------------------------------------------------------

KernelHandle::~KernelHandle()
{
  CloseOwnHandle();
}

void KernelHandle::CloseOwnHandle()
{
  // INVALID_HANDLE_VALUE marks the handle as closed, so a derived destructor can call this first
  // and the base destructor's second call does nothing.
  if (m_handle != INVALID_HANDLE_VALUE) {
    if (m_handle)
      ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }
}

bool KernelHandle::IsValid() const
{
  return m_handle != INVALID_HANDLE_VALUE;
}

// False covers a failed wait, such as one on a null handle, as well as a time-out. A successful
// wait on an auto-reset event also uses up its signal.
bool KernelHandle::Wait(DWORD milliseconds)
{
  return ::WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0;
}

bool KernelHandle::Reset()
{
  return false;
}

// ----- EventWrapper ---------------------------------------------------------------------------------

EventWrapper::EventWrapper(const wchar_t* name, bool manualReset)
{
  m_handle = ::CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, name);
}

bool EventWrapper::Reset()
{
  return ::ResetEvent(m_handle) != FALSE;
}

// CreateEventW reports failure with null, which IsValid would accept, hence the separate test.
bool EventWrapper::IsCreated() const
{
  return m_handle != nullptr;
}

// ----- MutexWrapper ---------------------------------------------------------------------------------

MutexWrapper::MutexWrapper(const wchar_t* name)
{
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, name);
  // CreateMutexW also succeeds for an existing name; only the last error tells the cases apart, so
  // it is read before any other call can change it.
  if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    m_alreadyExisted = true;
    // The other owner's mutex is of no use here; the handle is closed rather than kept.
    ::CloseHandle(mutex);
    m_handle = INVALID_HANDLE_VALUE;
    return;
  }
  m_handle = mutex;
}

MutexWrapper::~MutexWrapper()
{
  // Release comes before closing and is skipped for a name that already existed. A mutex belongs
  // to a thread, so ReleaseMutex works only on the thread that constructed the wrapper.
  if (IsValid() && m_handle)
    ::ReleaseMutex(m_handle);
  CloseOwnHandle();
}

// ----- SimpleThread ---------------------------------------------------------------------------------

SimpleThread::SimpleThread()
    : m_stopRequest(std::make_shared<EventWrapper>(nullptr, true)),
      m_stopped(std::make_shared<EventWrapper>(nullptr, true))
{
}

// Closing a thread's handle does not end the thread, so it must have finished before this runs.
SimpleThread::~SimpleThread()
{
  m_text.clear();
  m_stopRequest.reset();
  m_stopped.reset();
  CloseOwnHandle();
}

bool SimpleThread::Start(HINSTANCE, unsigned creationFlags, unsigned stackSize)
{
  // The thread starts suspended so that its handle and id are stored before it can run: its
  // own code (a stop or end check from a callback) reads them.
  const std::uintptr_t thread = ::_beginthreadex(nullptr, stackSize, &SimpleThread::ThreadEntry, this,
                                                 creationFlags | CREATE_SUSPENDED, &m_threadId);
  m_handle = reinterpret_cast<HANDLE>(thread);
  // A caller that passed CREATE_SUSPENDED gets the thread still suspended and resumes it through
  // Handle().
  if (m_handle && !(creationFlags & CREATE_SUSPENDED))
    ::ResumeThread(m_handle);
  return m_handle != nullptr;
}

unsigned SimpleThread::ThreadEntry(void* self)
{
  return static_cast<unsigned>(static_cast<SimpleThread*>(self)->Run());
}

// An override that returns false makes Run return 0 before it waits on anything.
bool SimpleThread::OnThreadStart()
{
  return true;
}

// ----- WaitKillStopThread ---------------------------------------------------------------------------

WaitKillStopThread::WaitKillStopThread(DWORD waitTimeoutMs)
    : m_pause(std::make_shared<EventWrapper>(nullptr, false)), m_waitTimeout(waitTimeoutMs)
{
}

WaitKillStopThread::~WaitKillStopThread()
{
  m_pause.reset();
}

bool WaitKillStopThread::Stop()
{
  // Wait(0) succeeds once the thread has ended, as a thread handle is signalled from then on.
  if (!Wait(0))
    ::SetEvent(m_stopRequest->Handle());
  return true;
}

std::wstring WaitKillStopThread::Name() const
{
  return L"Wait Stop Thread";
}

unsigned WaitKillStopThread::AddWaitHandle(HANDLE handle)
{
  // Run sets the count anew at its start, so handles belong here after that, for example from a
  // hook; the next wait then includes them.
  if (!handle || m_handleCount >= kMaxHandles)
    return kMaxHandles;
  m_handles[m_handleCount] = handle;
  return m_handleCount++;
}

bool WaitKillStopThread::AddExtraWaitHandles(HANDLE*, unsigned)
{
  return false;
}

int WaitKillStopThread::ExtraWaitHandleCount() const
{
  return 0;
}

bool WaitKillStopThread::OnStopRequest()
{
  ::SetEvent(m_stopped->Handle());
  return false;
}

// Runs on the worker, which halts inside SuspendThread. Another thread has to resume it before the
// loop sees anything further, a stop request included.
int WaitKillStopThread::OnPauseRequest()
{
  if (!m_handle || m_handle == INVALID_HANDLE_VALUE || m_threadId == 0)
    return -1;
  return static_cast<int>(::SuspendThread(m_handle));
}

void WaitKillStopThread::EndThread()
{
  ::_endthreadex(0);
}

int WaitKillStopThread::Run()
{
  if (!OnThreadStart())
    return 0;
  // Slots 0 and 1 are the pause and stop events. With three extra handles the count is 5 and their
  // wake-ups arrive as 2 to 4. An override must fill every slot it counted, because a null handle
  // makes the wait fail and ends the thread.
  m_handleCount = 2;
  const int extra = ExtraWaitHandleCount();
  if (extra > 0)
    m_handleCount += static_cast<unsigned>(extra);
  if (m_handleCount > kMaxHandles)
    m_handleCount = kMaxHandles;
  m_handles[0] = m_pause->Handle();
  m_handles[1] = m_stopRequest->Handle();
  AddExtraWaitHandles(m_handles, 2);
  for (;;) {
    // When several handles are signalled the lowest index is reported, so pause goes before stop
    // and stop before the extra handles.
    const DWORD result = ::WaitForMultipleObjects(m_handleCount, m_handles, FALSE, m_waitTimeout);
    if (result == WAIT_FAILED)
      EndThread();
    if (result == WAIT_OBJECT_0) {
      OnPauseRequest();
    } else if (result == WAIT_OBJECT_0 + 1) {
      OnStopRequest();
      // EndThread does not return, so the stopped event has to be set before it.
      EndThread();
    } else {
      OnWaitResult(result);
    }
  }
}

bool WaitKillStopThread::StopOrKill(DWORD graceMs)
{
  if (Wait(0))
    return true;
  Stop();
  if (!Wait(0) && !Wait(graceMs))
    ::TerminateThread(m_handle, 0); // refused here: the thread ends when it next sees the request
  // The owner deletes the thread next, so its end is awaited. A hook may be waiting for a window of
  // this thread (the bring-forward thread activating the main window): sent messages are served
  // meanwhile, so that it can always reach its end.
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &m_handle, FALSE, INFINITE, QS_SENDMESSAGE);
    // WAIT_FAILED also covers a thread that was never started: its handle is null, and waiting
    // again would never succeed.
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
      break;
    // PeekMessageW delivers pending sent messages during the call, while PM_NOREMOVE leaves posted
    // ones in the queue.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return true;
}

// ----- CriticalSectionWrapper -----------------------------------------------------------------------

CriticalSectionWrapper::CriticalSectionWrapper()
{
  ::InitializeCriticalSection(&m_section);
}

CriticalSectionWrapper::~CriticalSectionWrapper()
{
  ::DeleteCriticalSection(&m_section);
}

// The owning thread may enter again without blocking, but each Enter needs its own Leave.
void CriticalSectionWrapper::Enter()
{
  ::EnterCriticalSection(&m_section);
}

void CriticalSectionWrapper::Leave()
{
  ::LeaveCriticalSection(&m_section);
}

} // namespace qelv_util

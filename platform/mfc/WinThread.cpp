/*
 * Runs threads as objects: a worker calls one procedure, while a user-interface thread sets itself
 * up and then loops over its messages. AfxBeginThread creates the system thread suspended, sets
 * its priority and resumes it; ThreadEntry then runs on the new thread and records the object in
 * t_thread. Run alternates between idle work and PumpMessage, which offers each message to
 * PreTranslateMessage before dispatching it. m_msgCur is shared by these steps, and ExitInstance
 * takes the exit code from it. Code on a thread without its own object falls back to the
 * application object.
 */
#include "platform/mfc/WinThread.h"

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/gui/TerminateWatch.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

#include <vector>

namespace {
thread_local CWinThread* t_thread = nullptr;

// The session asked the program to end (SIGTERM): its documents close without being offered for
// saving, so nothing the user did not save is written over a file, and the main window goes as
// File > Exit takes it. The application's own ExitInstance then writes its settings.
void CloseWithoutPrompting(CWinThread& thread)
{
  // Only the application object owns the documents' shutdown; another thread's loop that ends
  // during termination goes straight to its ExitInstance.
  if (&thread != AfxGetApp())
    return;
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  // Closing the documents may already have destroyed the main window, so the handle is tested
  // first.
  if (thread.m_pMainWnd && ::IsWindow(thread.m_pMainWnd->m_hWnd))
    thread.m_pMainWnd->DestroyWindow();
}
} // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
  if (m_hThread)
    ::CloseHandle(m_hThread);
  if (m_hStarted)
    ::CloseHandle(m_hStarted);
  // Keeps AfxGetThread from returning a deleted object when the thread's own object is destroyed
  // on that thread.
  if (t_thread == this)
    t_thread = nullptr;
}

DWORD CWinThread::ThreadEntry(LPVOID param)
{
  auto* thread = static_cast<CWinThread*>(param);
  t_thread = thread;
  int result = 0;
  // Both branches signal m_hStarted before the real work, so the creator is not held up by the
  // procedure or by InitInstance. Messages posted while InitInstance runs wait in the queue made
  // just before the signal.
  if (thread->m_pfnThreadProc) {
    ::SetEvent(thread->m_hStarted);
    result = static_cast<int>(thread->m_pfnThreadProc(thread->m_pThreadParams));
  } else {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the thread's queue
    ::SetEvent(thread->m_hStarted);
    // When InitInstance returns FALSE the message loop is skipped, but ExitInstance still runs and
    // supplies the exit code.
    result = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  }
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  t_thread = nullptr;
  // This comes last because Delete may free the object; the exit code is already in a local
  // variable, and nothing after this touches the thread object.
  if (thread->m_bAutoDelete)
    thread->Delete();
  return static_cast<DWORD>(result);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  // One object starts at most one thread: the handle stays set until the destructor, even after
  // the thread has ended.
  if (m_hThread)
    return FALSE;
  m_hStarted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  // The thread is created suspended whatever the caller asked, so that m_hThread and m_nThreadID
  // are stored before any of its code can run or delete the object. A caller that passed
  // CREATE_SUSPENDED must resume it later.
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                             dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!m_hThread)
    return FALSE;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED))
    ResumeAndWaitStarted();
  return TRUE;
}

void CWinThread::ResumeAndWaitStarted()
{
  // Wait until the thread can receive thread messages. Copies of the handles are waited on,
  // since an auto-deleting thread may end and delete this object at once.
  HANDLE started = nullptr;
  HANDLE thread = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), m_hStarted, ::GetCurrentProcess(), &started, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  ::DuplicateHandle(::GetCurrentProcess(), m_hThread, ::GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  ::ResumeThread(m_hThread);
  // The thread handle is in the wait as well, so a thread that ends without signalling its start
  // cannot block the creator forever.
  HANDLE both[2] = {started, thread};
  ::WaitForMultipleObjects(2, both, FALSE, INFINITE);
  ::CloseHandle(started);
  ::CloseHandle(thread);
}

DWORD CWinThread::ResumeThread()
{
  return ::ResumeThread(m_hThread);
}
DWORD CWinThread::SuspendThread()
{
  return ::SuspendThread(m_hThread);
}
int CWinThread::GetThreadPriority()
{
  return ::GetThreadPriority(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int nPriority)
{
  return ::SetThreadPriority(m_hThread, nPriority);
}
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
  return FALSE; // a user-interface thread's class says what it sets up
}

// AfxPostQuitMessage(3) arrives as WM_QUIT with wParam 3, so the thread ends with 3; if the last
// message was not WM_QUIT, the result is 0.
int CWinThread::ExitInstance()
{
  return static_cast<int>(m_msgCur.message == WM_QUIT ? m_msgCur.wParam : 0);
}

int CWinThread::Run()
{
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    // Idle work runs only while the queue is empty, checked before each step. With the OnIdle
    // here, step 0 returns TRUE and step 1 returns FALSE, which clears idle; PumpMessage then
    // blocks until a message arrives.
    while (idle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(idleCount++))
        idle = FALSE;
    do {
      if (!PumpMessage()) {
        if (platform::gui::TerminateWatch::Requested())
          CloseWithoutPrompting(*this);
        return ExitInstance();
      }
      // PumpMessage has left the handled message in m_msgCur. One that counts as activity restarts
      // idle work from step 0; others leave the count where it was.
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage()
{
  const BOOL got = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  if (got <= 0) {
    if (got < 0)
      m_msgCur.message = WM_QUIT; // an error ends the loop as a quit does
    return FALSE;
  }
  // TRUE means the message was consumed, so it must be neither translated nor dispatched.
  if (!AfxPreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
  const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), pMsg->message, 0, 0);
  if (!entry)
    return FALSE;
  AFX_MSGCALL call;
  call.message = pMsg->message;
  call.wParam = pMsg->wParam;
  call.lParam = pMsg->lParam;
  return entry->pfn(this, call);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
  // Only messages posted to the thread itself have no window; they are looked up in this object's
  // message map, and the handler's result decides whether processing stops here.
  if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
    return TRUE;
  CWnd* mainWnd = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(mainWnd ? mainWnd->m_hWnd : nullptr, pMsg))
    return TRUE;
  // A message of another top-level window (a modeless dialog) still passes the main window.
  if (mainWnd && mainWnd->m_hWnd && pMsg->hwnd && pMsg->hwnd != mainWnd->m_hWnd &&
      !::IsChild(mainWnd->m_hWnd, pMsg->hwnd))
    return mainWnd->PreTranslateMessage(pMsg);
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
  // Mouse moves to the same place and the caret's blink timer do not restart idle work.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // After a move to (10,10), a second identical message at (10,10) returns FALSE, while one at
    // (11,10) is stored and returns TRUE.
    if (pMsg->message == m_msgLastMouse.message && pMsg->pt.x == m_msgLastMouse.pt.x &&
        pMsg->pt.y == m_msgLastMouse.pt.y)
      return FALSE;
    m_msgLastMouse = *pMsg;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* system timer */;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
  // Step 0 refreshes command state and asks for another step; step 1 frees the temporary wrapper
  // objects. Temporary pointers must therefore not be kept across messages.
  if (lCount <= 0) {
    CWnd* mainWnd = GetMainWnd();
    if (mainWnd && mainWnd->m_hWnd && ::IsWindowVisible(mainWnd->m_hWnd)) {
      AfxCallWndProc(mainWnd, mainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      mainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    // Every other visible frame window of the thread (a popup frame beside the main window)
    // gets the same update, so that its tool and status bars follow their commands' state.
    std::vector<HWND> frames;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&frames));
    // The handles are gathered before any update is sent, since a handler may destroy windows;
    // hence the IsWindow tests here and again before the descendants are reached.
    for (HWND hwnd : frames) {
      if ((mainWnd && hwnd == mainWnd->m_hWnd) || !::IsWindow(hwnd) || !::IsWindowVisible(hwnd))
        continue;
      auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hwnd));
      if (!frame)
        continue;
      AfxCallWndProc(frame, hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      if (::IsWindow(hwnd))
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  } else if (lCount == 1) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
  }
  return lCount < 1;
}

CWnd* CWinThread::GetMainWnd()
{
  // An active window takes precedence over m_pMainWnd, and so also steers message pretranslation
  // and idle updates.
  if (m_pActiveWnd)
    return m_pActiveWnd;
  return m_pMainWnd;
}

// The object may be gone on return, so callers must not use it afterwards. With m_bAutoDelete off
// this does nothing and the owner deletes the object.
void CWinThread::Delete()
{
  if (m_bAutoDelete)
    delete this;
}

// ----- Free functions ---------------------------------------------------------------------------------

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  auto* thread = new CWinThread(pfnThreadProc, pParam);
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    thread->Delete();
    return nullptr;
  }
  // The priority is set while the thread is still suspended, so it holds from the first
  // instruction. Once resumed, an auto-deleting thread may finish before this function returns,
  // leaving the returned pointer invalid.
  thread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED))
    thread->ResumeAndWaitStarted();
  return thread;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  // The result is null when no class is given or when the created object is not a CWinThread.
  auto* thread = pThreadClass ? dynamic_cast<CWinThread*>(pThreadClass->CreateObject()) : nullptr;
  if (!thread)
    return nullptr;
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    thread->Delete();
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED))
    thread->ResumeAndWaitStarted();
  return thread;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
  CWinThread* thread = t_thread;
  t_thread = nullptr;
  // ExitThread does not return, so the deletion at the end of ThreadEntry is never reached and has
  // to happen here.
  if (thread && bDelete && thread->m_bAutoDelete)
    thread->Delete();
  ::ExitThread(nExitCode);
}

CWinThread* AFXAPI AfxGetThread()
{
  return t_thread ? t_thread : AfxGetApp();
}

CWnd* AFXAPI AfxGetMainWnd()
{
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
  CWinThread* thread = AfxGetThread();
  if (thread)
    return thread->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AFXAPI AfxPumpMessage()
{
  CWinThread* thread = AfxGetThread();
  // With a thread object the message goes through its m_msgCur; without one, a local MSG serves.
  if (thread)
    return thread->PumpMessage();
  MSG msg;
  if (::GetMessageW(&msg, nullptr, 0, 0) <= 0)
    return FALSE;
  if (!AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return TRUE;
}

void AFXAPI AfxPostQuitMessage(int nExitCode)
{
  ::PostQuitMessage(nExitCode);
}

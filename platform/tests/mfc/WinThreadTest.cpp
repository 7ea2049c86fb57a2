/*
 * Starts real threads through AfxBeginThread and checks how they receive messages, end and hand
 * back exit codes, then checks which windows an idle pass updates. The thread classes leave what
 * they saw in static atomics and the worker fills a struct it gets by pointer; the test thread
 * reads these once the thread handle is signalled, or polls for the window handle. A started
 * thread must have m_bAutoDelete cleared before it can end, because its object is read and deleted
 * afterwards. The idle tests start no thread: they call OnIdle on a local CWinThread and compare
 * counters kept in the windows.
 */
#include "platform/mfc/Afx.h"
#include "testsupport/WaitFor.h"

#include "platform/mfc/Frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

constexpr UINT WM_TEST_PING = WM_APP + 21;

class CPingThread : public CWinThread {
  DECLARE_DYNCREATE(CPingThread)
public:
  // Static because AfxBeginThread makes the object from its runtime class, so the test has no
  // instance to prepare; atomic because the new thread writes and the test thread reads.
  static std::atomic<int> s_received;
  static std::atomic<DWORD> s_threadId;
  BOOL InitInstance() override
  {
    s_threadId = ::GetCurrentThreadId();
    return TRUE;
  }
  void OnPing(WPARAM wParam, LPARAM)
  {
    // The value is stored before the quit is posted, so it is in place once the loop ends. The 7
    // travels through WM_QUIT to the thread's exit code.
    s_received = static_cast<int>(wParam);
    ::PostQuitMessage(7);
  }

protected:
  DECLARE_MESSAGE_MAP()
};
std::atomic<int> CPingThread::s_received{0};
std::atomic<DWORD> CPingThread::s_threadId{0};

IMPLEMENT_DYNCREATE(CPingThread, CWinThread)

BEGIN_MESSAGE_MAP(CPingThread, CWinThread)
ON_THREAD_MESSAGE(WM_TEST_PING, &CPingThread::OnPing)
END_MESSAGE_MAP()

TEST(AfxBeginThread, UserInterfaceThreadHandlesAThreadMessageAndQuits)
{
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CPingThread));
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE; // the thread waits for its message, so this is in time
  ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_PING, 41, 0));
  // The handle is signalled when the thread has ended, so the exit code is final and the statics
  // no longer change. The limit of ten seconds turns a hang into a failure.
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 7u) << "the thread's exit code is the quit message's";
  EXPECT_EQ(CPingThread::s_received.load(), 41);
  EXPECT_EQ(CPingThread::s_threadId.load(), thread->m_nThreadID);
  EXPECT_NE(thread->m_nThreadID, ::GetCurrentThreadId());
  delete thread;
}

// A thread whose main window closes: its message loop ends with the window.
class CWindowThread : public CWinThread {
  DECLARE_DYNCREATE(CWindowThread)
public:
  static std::atomic<HWND> s_mainWindow;
  BOOL InitInstance() override
  {
    // Until creation succeeds the raw pointer is the sole owner, hence the delete on failure;
    // afterwards m_window owns the object and m_pMainWnd merely points to it.
    auto* wnd = new CWnd;
    if (!wnd->CreateEx(0, nullptr, L"thread main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr)) {
      delete wnd;
      return FALSE;
    }
    m_window.reset(wnd);
    m_pMainWnd = wnd;
    // Published last: the test thread polls this handle, and once it is not null the owner and
    // m_pMainWnd are already set.
    s_mainWindow = wnd->m_hWnd;
    return TRUE;
  }
  int ExitInstance() override
  {
    // Frees the CWnd on the thread that created it, after the loop has ended and while the thread
    // object still exists.
    m_window.reset();
    // The added 100 shows that ExitInstance has the last word on the exit code: a quit code of 0
    // comes out as 100.
    return CWinThread::ExitInstance() + 100;
  }

private:
  std::unique_ptr<CWnd> m_window;
};
std::atomic<HWND> CWindowThread::s_mainWindow{nullptr};
IMPLEMENT_DYNCREATE(CWindowThread, CWinThread)

TEST(AfxBeginThread, ClosingTheThreadsMainWindowEndsItsLoop)
{
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CWindowThread));
  ASSERT_NE(thread, nullptr);
  // In time here too, since the thread stays in its loop until WM_CLOSE is posted below.
  thread->m_bAutoDelete = FALSE;
  testsupport::WaitFor([] { return CWindowThread::s_mainWindow.load() != nullptr; }, std::chrono::seconds(5),
                       std::chrono::milliseconds(1));
  HWND main = CWindowThread::s_mainWindow.load();
  // Decides whether the polling above succeeded, as the handle is still null if the five seconds
  // ran out.
  ASSERT_NE(main, nullptr);
  ::PostMessageW(main, WM_CLOSE, 0, 0); // the default closing destroys the window
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 100u) << "the quit's code (0) through ExitInstance";
  EXPECT_EQ(thread->m_pMainWnd, nullptr);
  delete thread;
}

// Lives on the test's stack and is lent to the worker by address, so it must outlast the thread.
struct WorkerState {
  std::atomic<int> value{0};
  CWinThread* seen = nullptr;
  HANDLE done = nullptr;
};

UINT Worker(LPVOID param)
{
  auto* state = static_cast<WorkerState*>(param);
  // Asks for the thread object from inside the worker; the test compares it with the pointer
  // AfxBeginThread returned.
  state->seen = AfxGetThread();
  state->value = 5;
  ::SetEvent(state->done);
  return 3;
}

TEST(AfxBeginThread, WorkerRunsItsFunctionWithItsOwnThreadObject)
{
  WorkerState state;
  state.done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Started suspended because the worker waits for nothing: running at once, it could end and
  // delete its object before m_bAutoDelete is cleared.
  CWinThread* thread = AfxBeginThread(&Worker, &state, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(state.value.load(), 5);
  EXPECT_EQ(state.seen, thread);
  DWORD code = 0;
  ::GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 3u);
  delete thread;
  ::CloseHandle(state.done);
}

} // namespace

namespace {

class CIdleCounter : public CWnd {
public:
  int updates = 0;
  LRESULT OnIdleUpdate(WPARAM, LPARAM)
  {
    ++updates;
    return 0;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleCounter, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CIdleCounter::OnIdleUpdate)
END_MESSAGE_MAP()

TEST(CWinThread, IdleTimeUpdatesTheMainWindowAndItsChildren)
{
  CIdleCounter main, child;
  ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(child.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 10, 10), &main, 5));
  // Never started: OnIdle runs on the test's own thread, which also created the windows.
  CWinThread thread;
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &main;
  EXPECT_TRUE(thread.OnIdle(0)) << "more idle work follows the command updates";
  EXPECT_EQ(main.updates, 1);
  EXPECT_EQ(child.updates, 1);
  // The count of 1 stands for a second idle pass in a row, after which no more work is asked for.
  EXPECT_FALSE(thread.OnIdle(1));
  main.ShowWindow(SW_HIDE);
  thread.OnIdle(0);
  EXPECT_EQ(main.updates, 1) << "a hidden main window is not updated";
  thread.m_pMainWnd = nullptr;
}

// A visible frame window beside the main window (a popup frame the main window owns) gets the
// idle update with its children, as the main window does; a hidden one and a plain popup window
// that is no frame do not.
TEST(CWinThread, IdleTimeUpdatesTheOtherVisibleFramesOfTheThread)
{
  CIdleCounter main, popup, inPopup, inHidden;
  ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  // Frames go on the heap because a CFrameWnd deletes itself when its window is destroyed; that is
  // why the test ends with DestroyWindow and no delete.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(
      frame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 200), &main));
  ASSERT_TRUE(inPopup.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 10, 10), frame, 7));
  auto* hidden = new CFrameWnd;
  ASSERT_TRUE(hidden->Create(nullptr, L"hidden", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), &main));
  // The child carries WS_VISIBLE itself, so its count of 0 comes from the hidden frame above it
  // and not from its own style.
  ASSERT_TRUE(inHidden.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 10, 10), hidden, 8));
  CIdleCounter inPlain;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"plain", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(inPlain.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 10, 10), &popup, 9));
  CWinThread thread;
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &main;
  thread.OnIdle(0);
  EXPECT_EQ(main.updates, 1);
  EXPECT_EQ(inPopup.updates, 1) << "the visible frame's child";
  EXPECT_EQ(inHidden.updates, 0) << "a hidden frame";
  EXPECT_EQ(popup.updates, 0) << "a popup that is no frame";
  EXPECT_EQ(inPlain.updates, 0);
  // Drops the borrowed pointer before the windows are torn down; main is a local object the thread
  // never owned.
  thread.m_pMainWnd = nullptr;
  hidden->DestroyWindow();
  frame->DestroyWindow();
}

} // namespace

#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr UINT WM_TEST_PING = WM_APP + 21;

class CPingThread : public CWinThread {
  DECLARE_DYNCREATE(CPingThread)
public:
  static std::atomic<int> s_received;
  static std::atomic<DWORD> s_threadId;
  BOOL InitInstance() override
  {
    s_threadId = ::GetCurrentThreadId();
    return TRUE;
  }
  void OnPing(WPARAM wParam, LPARAM)
  {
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
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 7u) << "the thread's exit code is the quit message's";
  EXPECT_EQ(CPingThread::s_received.load(), 41);
  EXPECT_EQ(CPingThread::s_threadId.load(), thread->m_nThreadID);
  EXPECT_NE(thread->m_nThreadID, ::GetCurrentThreadId());
  delete thread;
}

struct WorkerState {
  std::atomic<int> value{0};
  CWinThread* seen = nullptr;
  HANDLE done = nullptr;
};

UINT Worker(LPVOID param)
{
  auto* state = static_cast<WorkerState*>(param);
  state->seen = AfxGetThread();
  state->value = 5;
  ::SetEvent(state->done);
  return 3;
}

TEST(AfxBeginThread, WorkerRunsItsFunctionWithItsOwnThreadObject)
{
  WorkerState state;
  state.done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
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

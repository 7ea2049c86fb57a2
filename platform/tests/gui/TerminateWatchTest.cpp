// SIGTERM ends a thread's message loop through the terminate watch, also from inside a nested
// modal loop, and the signal's earlier handling comes back when the watch ends.
#include "platform/gui/TerminateWatch.h"
#include "platform/base/Thread.h"
#include "platform/gui/MessageLoop.h"
#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

using platform::gui::ModalLoop;
using platform::gui::TerminateWatch;
using namespace std::chrono_literals;

namespace {

// The handler that SIGTERM has now.
void (*TerminateHandler())(int)
{
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  return now.sa_handler;
}

// A thread whose message loop (with a modal loop inside it, when asked) runs until WM_QUIT.
class QuitLoopThread {
public:
  explicit QuitLoopThread(bool modal)
  {
    std::promise<DWORD> id;
    m_id = id.get_future();
    m_thread = std::thread([this, modal, promise = std::move(id)]() mutable {
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE); // the queue exists before the watch posts to it
      promise.set_value(GetCurrentThreadId());
      if (modal) {
        ModalLoop loop;
        loop.Run();
        m_modalQuit = loop.QuitSeen();
      }
      while (GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
      m_ended = true;
    });
  }
  ~QuitLoopThread()
  {
    if (!m_ended)
      PostThreadMessageW(Id(), WM_QUIT, 0, 0);
    m_thread.join();
  }
  DWORD Id() { return m_id.valid() ? (m_threadId = m_id.get()) : m_threadId; }
  bool Ended() const { return m_ended; }
  bool ModalQuit() const { return m_modalQuit; }

private:
  std::future<DWORD> m_id;
  DWORD m_threadId = 0;
  std::atomic<bool> m_ended{false};
  std::atomic<bool> m_modalQuit{false};
  std::thread m_thread;
};

TEST(TerminateWatch, SigtermEndsTheLoopAlsoFromAModalLoopInsideIt)
{
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "modal loop open" : "main loop only");
    QuitLoopThread loop(modal);
    TerminateWatch watch(loop.Id());
    ASSERT_TRUE(watch.Active());
    EXPECT_FALSE(TerminateWatch::Requested());
    ASSERT_EQ(::raise(SIGTERM), 0); // the process goes on: the watch has the signal
    EXPECT_TRUE(testsupport::WaitFor([&] { return loop.Ended(); }, 10s));
    EXPECT_TRUE(TerminateWatch::Requested());
    EXPECT_EQ(loop.ModalQuit(), modal);
  }
}

TEST(TerminateWatch, OneWatchAtATimeAndTheEarlierHandlingComesBack)
{
  const auto before = TerminateHandler();
  QuitLoopThread loop(false);
  {
    TerminateWatch watch(loop.Id());
    ASSERT_TRUE(watch.Active());
    EXPECT_NE(TerminateHandler(), before);
    {
      TerminateWatch second(loop.Id());
      EXPECT_FALSE(second.Active());
    }
    EXPECT_TRUE(watch.Active());
    EXPECT_NE(TerminateHandler(), before); // the second one's end leaves the first in place
    EXPECT_FALSE(loop.Ended());
  }
  EXPECT_EQ(TerminateHandler(), before);
  TerminateWatch again(loop.Id());
  EXPECT_TRUE(again.Active());
  EXPECT_FALSE(TerminateWatch::Requested());
}

} // namespace

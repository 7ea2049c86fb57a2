// Message queues: posting, sending across threads, filters, quit, registered messages,
// waits that include messages, modal loops.
#include "WindowTestSupport.h"

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/gui/MessageLoop.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace wmtest;
using namespace std::chrono_literals;

namespace {

// Drives the message queue calls from the test's own thread and checks order, results and error
// codes. A plain std::thread plays the other side where it only has to post, send or signal; a
// LoopThread does so where the other side must receive, since a message sent across threads runs
// only when the receiving thread looks at its queue. Handlers passed as lambdas record what they
// saw in locals, atomics where two threads share them, and the test body reads these afterwards.
// Messages left in the queue count: several tests pump first so that window creation leaves
// nothing behind that would answer a later wait.
constexpr UINT kPing = WM_APP + 1;
// Directly after kPing, so that the pair can also be given as a message range filter, kPing to
// kPong.
constexpr UINT kPong = WM_APP + 2;

// A thread with its own window and message loop, for cross-thread tests.
class LoopThread {
public:
  // Returns only once the worker's window exists, so Hwnd() can be used straight after
  // construction. The window is created on the new thread because a window belongs to the thread
  // that creates it, and that thread runs its handler.
  explicit LoopThread(Handler handler = {})
  {
    // Set before the thread starts, as the window gets the address of m_behaviour at creation. The
    // member outlives the window, because Stop joins the thread that destroys it.
    m_behaviour.handler = std::move(handler);
    m_thread = std::thread([this] {
      m_hwnd = CreateWindowExW(0, kClass, L"worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               &m_behaviour);
      // Set after m_hwnd is written: the constructor waits on this atomic, so m_hwnd itself needs
      // no lock.
      m_ready = true;
      MSG m;
      // Above zero leaves the loop both on WM_QUIT (0) and on an error (-1).
      while (GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
      // DestroyWindow works only on the window's own thread, so it is done here and not in Stop.
      DestroyWindow(m_hwnd);
    });
    while (!m_ready)
      std::this_thread::sleep_for(1ms);
  }
  ~LoopThread() { Stop(); }
  // Ends the loop with WM_QUIT and waits for the thread. The thread id is looked up from the
  // window, which lives until the loop has ended. After the join the thread is no longer joinable,
  // so a second call, such as the destructor's, does nothing.
  void Stop()
  {
    if (m_thread.joinable()) {
      PostMessageW(m_hwnd, WM_NULL, 0, 0);
      PostThreadMessageW(GetWindowThreadProcessId(m_hwnd, nullptr), WM_QUIT, 0, 0);
      m_thread.join();
    }
  }
  HWND Hwnd() const { return m_hwnd; }

private:
  Behaviour m_behaviour;
  std::atomic<bool> m_ready{false};
  HWND m_hwnd = nullptr;
  std::thread m_thread;
};

class MessageQueueTest : public WindowFixture {};

} // namespace

TEST_F(MessageQueueTest, PostFromWorkerWakesGetMessage)
{
  HWND w = Make(WS_POPUP, {0, 0, 50, 50});
  Pump();
  std::thread worker([w] {
    // Gives the main thread time to be blocked in GetMessage, so that the post has to wake it.
    std::this_thread::sleep_for(30ms);
    PostMessageW(w, kPing, 7, 8);
  });
  MSG m{};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  worker.join();
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, kPing);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.lParam, 8);
  // A loose bound: the post comes after about 30 ms, and the rest is room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(MessageQueueTest, PostedMessagesKeepOrderAndFiltersSelect)
{
  HWND a = Make(WS_POPUP, {0, 0, 50, 50});
  HWND b = Make(WS_POPUP, {0, 0, 50, 50});
  Pump();
  PostMessageW(a, kPing, 1, 0);
  PostMessageW(b, kPing, 2, 0);
  PostMessageW(a, kPong, 3, 0);
  // Queue now, by wParam: 1 (a), 2 (b), 3 (a), 4 (no window). The filters below take 2, 3 and 4
  // out of turn, which leaves 1 for the unfiltered peek.
  PostThreadMessageW(GetCurrentThreadId(), kPing, 4, 0);
  MSG m{};
  // A window filter takes that window's messages only; PM_NOREMOVE leaves them.
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  // A range filter skips what is outside it.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, kPong, kPong, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  // -1 takes thread messages only.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, kPing, kPong, PM_REMOVE));
}

TEST_F(MessageQueueTest, PostToDestroyedWindowFails)
{
  HWND w = Make(WS_POPUP, {0, 0, 50, 50});
  DestroyWindow(w);
  // Cleared first, so the code read below can only come from the failing post.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(w, kPing, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(w, kPing, 0, 0), 0);
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0u, kPing, 0, 0));
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesWithItsCode)
{
  HWND w = Make(WS_POPUP, {0, 0, 50, 50});
  Pump();
  // Quit is asked for before the post, yet GetMessage must deliver kPing first and return 0 only
  // when no posted message is left.
  PostQuitMessage(42);
  PostMessageW(w, kPing, 0, 0);
  MSG m{};
  EXPECT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, kPing);
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 42u);
  // The quit is reported once; taking it clears it.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, SendAcrossThreadsRunsOnOwnerAndReturnsResult)
{
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> inSend{false};
  HWND w = Make(WS_POPUP, {0, 0, 50, 50}, nullptr, 0,
                [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                  if (msg != kPing)
                    return std::nullopt;
                  ranOn = GetCurrentThreadId();
                  inSend = InSendMessage() != FALSE;
                  return static_cast<LRESULT>(wp * 2);
                });
  Pump();
  // Zero means "no answer yet", which works because the expected answer, 21 * 2 = 42, is not zero.
  std::atomic<LRESULT> result{0};
  std::thread worker([&] { result = SendMessageW(w, kPing, 21, 0); });
  const auto until = std::chrono::steady_clock::now() + 5s;
  MSG m;
  // With no handles to wait for, WAIT_OBJECT_0 means that input has arrived. The 50 ms slices let
  // the loop look again at the result and at the 5 s limit.
  while (result.load() == 0 && std::chrono::steady_clock::now() < until)
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0)
      PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); // processes the sent message
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
  EXPECT_TRUE(inSend.load());
  EXPECT_FALSE(InSendMessage());
}

TEST_F(MessageQueueTest, MutualSendsDoNotDeadlock)
{
  // The worker's window answers kPing by sending kPong back to the main window, while the
  // main thread is itself waiting inside SendMessage to the worker.
  HWND mainWnd = Make(WS_POPUP, {0, 0, 50, 50}, nullptr, 0,
                      [](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                        if (msg == kPong)
                          return static_cast<LRESULT>(wp + 1);
                        return std::nullopt;
                      });
  // Declared before the worker, so it is destroyed after the worker's thread has been joined.
  std::atomic<HWND> target{nullptr};
  target = mainWnd;
  LoopThread worker([&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing)
      return SendMessageW(target.load(), kPong, wp, 0) * 10;
    return std::nullopt;
  });
  // 4 goes to the worker, comes back to this thread as kPong and returns 5, which the worker
  // multiplies to 50. It works only if a thread waiting in SendMessage still serves messages sent
  // to it.
  EXPECT_EQ(SendMessageW(worker.Hwnd(), kPing, 4, 0), 50);
}

// Waits up to 10 s for `flag`; true when it was set. A handler that must not hold up its sender
// waits here for the sender to have gone on: a sender held up makes the wait run out instead.
bool AwaitFlag(const std::atomic<bool>& flag)
{
  return testsupport::WaitFor([&] { return flag.load(); }, 10s, 1ms);
}

TEST_F(MessageQueueTest, SendTimeoutAndReplyMessage)
{
  std::atomic<bool> release{false}, senderWentOn{false}, sawSenderGoOn{false}, handled{false};
  LoopThread slow([&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing) {
      // Holds the worker well past the sender's 50 ms limit, until the test sets release.
      while (!release)
        std::this_thread::sleep_for(1ms);
      return 1;
    }
    if (msg == kPong) {
      ReplyMessage(77); // the sender goes on at once, while the handler still runs
      sawSenderGoOn = AwaitFlag(senderWentOn);
      handled = true;
      return 5;
    }
    return std::nullopt;
  });
  DWORD_PTR r = 123;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(slow.Hwnd(), kPing, 0, 0, SMTO_NORMAL, 50, &r), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // Must come before the next send: the worker cannot take kPong until its kPing handler has
  // returned.
  release = true;
  // 77 is the early reply; the handler's own return value, 5, no longer reaches the sender.
  EXPECT_EQ(SendMessageW(slow.Hwnd(), kPong, 0, 0), 77);
  senderWentOn = true;
  ASSERT_TRUE(AwaitFlag(handled));
  EXPECT_TRUE(sawSenderGoOn) << "the send waited for the handler's end";
}

TEST_F(MessageQueueTest, SendNotifyDoesNotWait)
{
  std::atomic<int> seen{0};
  std::atomic<bool> senderWentOn{false}, sawSenderGoOn{false}, handled{false};
  LoopThread worker([&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == kPing) {
      sawSenderGoOn = AwaitFlag(senderWentOn);
      // Stored before handled, so the test reads 9 once it has seen that flag.
      seen = static_cast<int>(wp);
      handled = true;
      return 0;
    }
    return std::nullopt;
  });
  EXPECT_TRUE(SendNotifyMessageW(worker.Hwnd(), kPing, 9, 0));
  senderWentOn = true;
  ASSERT_TRUE(AwaitFlag(handled));
  EXPECT_TRUE(sawSenderGoOn) << "the notification waited for its handler";
  EXPECT_EQ(seen.load(), 9);
}

TEST_F(MessageQueueTest, WindowsOfAnEndedThreadAreGone)
{
  HWND h = nullptr;
  {
    LoopThread worker;
    h = worker.Hwnd();
    EXPECT_TRUE(IsWindow(h));
  }
  std::thread t([&] {
    HWND mine = CreateWindowExW(0, kClass, L"left", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // Replaces the first window's handle, so the checks after the join are about this window,
    // which only the thread's end removes.
    h = mine; // the thread ends without destroying it
  });
  t.join();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessageW(h, kPing, 0, 0), 0);
}

TEST_F(MessageQueueTest, RegisteredMessagesAreCaseBlindAndFromC000)
{
  const UINT a = RegisterWindowMessageW(L"VelmoraTestMessageOne");
  const UINT b = RegisterWindowMessageW(L"velmoratestmessageONE");
  const UINT c = RegisterWindowMessageW(L"VelmoraTestMessageTwo");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
  // Registered ids are the same from any thread.
  UINT fromWorker = 0;
  std::thread([&] { fromWorker = RegisterWindowMessageW(L"VELMORATESTMESSAGETWO"); }).join();
  EXPECT_EQ(fromWorker, c);
}

TEST_F(MessageQueueTest, MsgWaitReportsObjectsMessagesAndTimeouts)
{
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 30, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  std::thread poster([w] {
    std::this_thread::sleep_for(20ms);
    PostMessageW(w, kPing, 0, 0);
  });
  // With one handle, index 0 stands for the event and index 1 for a message.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  poster.join();
  // A message outside the mask does not end the wait.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 30, QS_KEY), static_cast<DWORD>(WAIT_TIMEOUT));
  // Removes the kPing still queued, which would otherwise end the next wait as a message before
  // the event is set.
  Pump();
  std::thread setter([ev] {
    std::this_thread::sleep_for(20ms);
    SetEvent(ev);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(ev);
}

TEST_F(MessageQueueTest, ModalLoopEndsWithResultAndDisablesOwner)
{
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 200, 200});
  platform::gui::ModalLoop loop(owner);
  bool ownerDisabledInside = false;
  HWND dlg = Make(WS_POPUP | WS_VISIBLE, {20, 20, 100, 100}, owner, 0,
                  [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                    if (msg != kPing)
                      return std::nullopt;
                    ownerDisabledInside = !IsWindowEnabled(owner);
                    loop.End(static_cast<INT_PTR>(wp));
                    return 0;
                  });
  // Posted before Run, so the modal loop itself must dispatch it; the handler then ends the loop
  // with 17 from inside.
  PostMessageW(dlg, kPing, 17, 0);
  EXPECT_EQ(loop.Run(), 17);
  EXPECT_TRUE(ownerDisabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(loop.QuitSeen());
}

TEST_F(MessageQueueTest, ModalLoopPassesQuitOn)
{
  platform::gui::ModalLoop loop;
  PostQuitMessage(3);
  loop.Run();
  EXPECT_TRUE(loop.QuitSeen());
  // Run saw the quit, yet it must still be in the queue with its code, so that an outer loop ends
  // too.
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageQueueTest, DispatchToWindowOfAnotherThreadIsRefused)
{
  LoopThread worker;
  MSG m{worker.Hwnd(), kPing, 0, 0, 0, {}};
  SetLastError(0);
  EXPECT_EQ(DispatchMessageW(&m), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_OF_OTHER_THREAD));
}

namespace {

// Globals, because a hook procedure gets no pointer to a test's own data.
int g_idleCalls = 0;
int g_cbtCalls = 0;
HHOOK g_idleHook = nullptr;

LRESULT CALLBACK CountingCbt(int, WPARAM, LPARAM)
{
  ++g_cbtCalls;
  return 0;
}

// Posts a message at its first call, as a script that has a step to run wakes the loop.
LRESULT CALLBACK PostingIdle(int code, WPARAM wParam, LPARAM lParam)
{
  // Only HC_ACTION calls are counted, and only the first one posts, so later idle calls leave the
  // queue alone.
  if (code == HC_ACTION && ++g_idleCalls == 1)
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
  return CallNextHookEx(g_idleHook, code, wParam, lParam);
}

} // namespace

// The foreground-idle hook runs as GetMessage finds nothing, before the thread waits, and what it
// posts is taken at once; CallNextHookEx goes on to older hooks of its own kind only.
TEST_F(MessageQueueTest, TheIdleHookRunsBeforeTheWaitAndWhatItPostsIsTaken)
{
  g_idleCalls = g_cbtCalls = 0;
  HHOOK cbt = SetWindowsHookExW(WH_CBT, CountingCbt, nullptr, GetCurrentThreadId());
  g_idleHook = SetWindowsHookExW(WH_FOREGROUNDIDLE, PostingIdle, nullptr, GetCurrentThreadId());
  ASSERT_NE(cbt, nullptr);
  ASSERT_NE(g_idleHook, nullptr);
  MSG m{};
  // With an empty queue this returns only because the hook posts during the call.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 7));
  EXPECT_EQ(g_idleCalls, 1);
  EXPECT_EQ(g_cbtCalls, 0) << "the idle hook's next hook is not the CBT hook";
  // WaitMessage calls it too; a message already waiting ends the wait.
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 8, 0, 0);
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(g_idleCalls, 2);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 8));
  // Both hooks are on the test's thread, so they are removed before later tests use its queue.
  EXPECT_TRUE(UnhookWindowsHookEx(g_idleHook));
  EXPECT_TRUE(UnhookWindowsHookEx(cbt));
  EXPECT_EQ(SetWindowsHookExW(12345, PostingIdle, nullptr, GetCurrentThreadId()), nullptr);
}

// The kernel-object wrappers and the waiting thread: handle slots, the wait loop's dispatch,
// stopping, the single-instance mutex and the bring-forward event signalled by another process.
#include "velmora/KernelWrappers.h"
#include "velmora/SetForegroundThread.h"

#include "platform/base/Process.h"
#include "platform/base/WinTime.h"
#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The headless screen of the window layer (its header needs the drawing library's headers).
namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using qelv_util::EventWrapper;
using qelv_util::MutexWrapper;
using qelv_util::WaitKillStopThread;

// A waiting thread that records what woke it; one extra handle when asked.
class RecordingThread : public WaitKillStopThread {
public:
  explicit RecordingThread(DWORD timeoutMs, HANDLE extra = nullptr) : WaitKillStopThread(timeoutMs), m_extra(extra)
  {
  }
  int ExtraWaitHandleCount() const override { return m_extra ? 1 : 0; }
  bool AddExtraWaitHandles(HANDLE* handles, unsigned first) override
  {
    if (m_extra)
      handles[first] = m_extra;
    return m_extra != nullptr;
  }
  int OnWaitResult(DWORD result) override
  {
    if (result == WAIT_TIMEOUT)
      ++timeouts;
    else
      lastExtra = static_cast<int>(result);
    ::SetEvent(woke.Handle());
    if (busyMs)
      ::Sleep(busyMs);
    return 0;
  }
  std::atomic<int> timeouts{0};
  std::atomic<int> lastExtra{-1};
  std::atomic<DWORD> busyMs{0};
  EventWrapper woke{nullptr, false};

private:
  HANDLE m_extra;
};

TEST(WaitKillStopThread, AddWaitHandleRefusesNullAndTheSixtyFifth)
{
  RecordingThread thread(1000);
  EventWrapper event(nullptr, true);
  EXPECT_EQ(thread.AddWaitHandle(nullptr), 64u);
  EXPECT_EQ(thread.HandleCount(), 0u);
  for (unsigned i = 0; i < 64; ++i)
    EXPECT_EQ(thread.AddWaitHandle(event.Handle()), i);
  EXPECT_EQ(thread.AddWaitHandle(event.Handle()), 64u);
  EXPECT_EQ(thread.HandleCount(), 64u);
}

TEST(WaitKillStopThread, TimeOutsAndExtraHandlesReachOnWaitResultUntilStopped)
{
  EventWrapper extra(nullptr, false);
  RecordingThread thread(20, extra.Handle());
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.woke.Wait(5000));
  EXPECT_GE(thread.timeouts.load(), 1) << "an idle wait ends with the time-out";
  ::SetEvent(extra.Handle());
  for (int i = 0; i < 100 && thread.lastExtra.load() != 2; ++i)
    thread.woke.Wait(100);
  EXPECT_EQ(thread.lastExtra.load(), 2) << "the first extra handle comes after pause and stop";
  EXPECT_TRUE(thread.Stop());
  EXPECT_TRUE(thread.Wait(5000));
  EXPECT_EQ(::WaitForSingleObject(thread.StoppedEvent(), 0), WAIT_OBJECT_0) << "the stop is acknowledged";
}

TEST(WaitKillStopThread, StopAfterTheEndSignalsNothing)
{
  RecordingThread thread(10);
  ASSERT_TRUE(thread.Start());
  thread.Stop();
  ASSERT_TRUE(thread.Wait(5000));
  ::ResetEvent(thread.StopRequestEvent());
  EXPECT_TRUE(thread.Stop());
  EXPECT_EQ(::WaitForSingleObject(thread.StopRequestEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(thread.StopOrKill());
}

TEST(WaitKillStopThread, StopOrKillGivesABusyThreadItsGraceAndTheThreadStillEnds)
{
  RecordingThread thread(5);
  thread.busyMs = 300;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.woke.Wait(5000));
  // The thread is inside its hook for longer than the grace; it cannot be killed here, so it
  // ends when the hook returns and the loop sees the request, which stays signalled.
  EXPECT_TRUE(thread.StopOrKill(20));
  EXPECT_TRUE(thread.Wait(5000));
}

TEST(WaitKillStopThread, FailedWaitEndsTheThread)
{
  RecordingThread thread(1000, reinterpret_cast<HANDLE>(0x7fff0001)); // no such handle
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.Wait(5000));
  EXPECT_EQ(thread.timeouts.load(), 0);
}

TEST(MutexWrapper, SecondWrapperOfANameSaysItExistedAndHoldsNoHandle)
{
  const std::wstring name = L"Velmora test mutex " + std::to_wstring(::getpid());
  MutexWrapper first(name.c_str());
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_TRUE(first.IsValid());
  {
    MutexWrapper second(name.c_str());
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_FALSE(second.IsValid());
  }
  EventWrapper event(nullptr, false);
  EXPECT_TRUE(event.IsCreated());
  EXPECT_TRUE(::SetEvent(event.Handle()));
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0)) << "an auto-reset event resets on the wait";
}

// Started as a separate process by the next test: signals the named event it is given.
TEST(SetForegroundThread, ChildSignalsTheNamedEvent)
{
  const char* name = std::getenv("VELMORA_TEST_SIGNAL_EVENT");
  if (!name)
    GTEST_SKIP() << "runs only as the child of BringForwardEventFromAnotherProcessRaisesTheWindow";
  const std::wstring wide(name, name + std::strlen(name));
  HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, wide.c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(::SetEvent(event));
  ::CloseHandle(event);
}

TEST(SetForegroundThread, BringForwardEventFromAnotherProcessRaisesTheWindow)
{
  if (std::getenv("VELMORA_TEST_SIGNAL_EVENT"))
    GTEST_SKIP();
  platform::gui::UseHeadlessDisplay(640, 480);
  const HWND main = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                      nullptr, nullptr, nullptr, nullptr);
  const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200,
                                       100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main && other);
  ::SetForegroundWindow(other);
  ASSERT_EQ(::GetForegroundWindow(), other);

  const std::string name = "Velmora test foreground " + std::to_string(::getpid());
  auto event = std::make_shared<EventWrapper>(std::wstring(name.begin(), name.end()).c_str(), false);
  SetForegroundThread thread(&event, main);
  ASSERT_TRUE(thread.Start());

  const std::string self = "/proc/self/exe";
  char program[4096] = {};
  ASSERT_GT(readlink(self.c_str(), program, sizeof program - 1), 0);
  std::vector<std::string> args{program, "--gtest_filter=SetForegroundThread.ChildSignalsTheNamedEvent"};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string variable = "VELMORA_TEST_SIGNAL_EVENT=" + name;
  std::vector<char*> env{variable.data()};
  // The child runs its one test whatever shard of the program this is.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0)
      env.push_back(*e);
  env.push_back(nullptr);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv.data(), env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The activation reaches the windows through this thread's queue, which is served meanwhile.
  auto pump = [] {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
    ::Sleep(10);
  };
  for (int i = 0; i < 300 && ::GetForegroundWindow() != main; ++i)
    pump();
  EXPECT_EQ(::GetForegroundWindow(), main);
  thread.Stop();
  for (int i = 0; i < 500 && !thread.Wait(0); ++i)
    pump();
  EXPECT_TRUE(thread.Wait(0));
  ::DestroyWindow(other);
  ::DestroyWindow(main);
}

// The program stops the bring-forward thread at exit and deletes it at once. The thread may be
// inside its activation of the main window then, which waits for the window's thread: the stop
// returns only once the thread has ended, serving the messages it sends meanwhile, so the thread
// never goes on in a deleted object.
TEST(SetForegroundThread, StopOrKillReturnsOnlyOnceTheThreadHasEnded)
{
  platform::gui::UseHeadlessDisplay(640, 480);
  const HWND main = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                      100, nullptr, nullptr, nullptr, nullptr);
  const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200,
                                       100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main && other);
  ::SetForegroundWindow(other);
  auto event = std::make_shared<EventWrapper>(nullptr, false);
  auto thread = std::make_shared<SetForegroundThread>(&event, main);
  ASSERT_TRUE(thread->Start());
  HANDLE running = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread->Handle(), ::GetCurrentProcess(), &running, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
  ::SetEvent(event->Handle());
  // The thread has made the main window the active one and now waits for this thread to take the
  // deactivation of the other window.
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return ::GetForegroundWindow() == main; }, std::chrono::seconds(10)));

  EXPECT_TRUE(thread->StopOrKill(0));
  EXPECT_TRUE(thread->Wait(0)) << "the thread still ran when its owner was free to delete it";
  thread.reset();
  // What the thread still sends is served until it has ended.
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &running, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
      break;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
  }
  ::CloseHandle(running);
  EXPECT_EQ(::GetForegroundWindow(), main);
  ::DestroyWindow(other);
  ::DestroyWindow(main);
}

} // namespace

// The COM wait: which handle ended it, its failures, and the thread's messages it serves.
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/com/Com.h"
#include "platform/gui/Display.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT kSignal = WM_APP + 7;
// Only a failing wait runs this out.
constexpr DWORD kLongWait = 20000;

class Handles {
public:
  explicit Handles(std::initializer_list<bool> signalled)
  {
    for (bool s : signalled)
      m_events.push_back(CreateEventW(nullptr, TRUE, s ? TRUE : FALSE, nullptr));
  }
  ~Handles()
  {
    for (HANDLE h : m_events)
      CloseHandle(h);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  HANDLE* Data() { return m_events.data(); }
  ULONG Count() const { return static_cast<ULONG>(m_events.size()); }

private:
  std::vector<HANDLE> m_events;
};

TEST(CoWait, ReportsTheHandleThatEndedTheWaitOrWhyNone)
{
  struct Case {
    const char* what;
    std::initializer_list<bool> signalled;
    DWORD flags;
    HRESULT result;
    DWORD index;
  };
  const Case cases[] = {
      {"the lowest signalled one", {false, true, true}, COWAIT_DEFAULT, S_OK, 1},
      {"every one, for wait-all", {true, true}, COWAIT_WAITALL, S_OK, 0},
      {"not every one, for wait-all", {true, false}, COWAIT_WAITALL, RPC_S_CALLPENDING, 0},
      {"none by the end of the time", {false, false}, COWAIT_DEFAULT, RPC_S_CALLPENDING, 0},
      {"serving messages, a signalled one", {false, true}, COWAIT_ALERTABLE, S_OK, 1},
      {"serving messages, none", {false}, COWAIT_ALERTABLE, RPC_S_CALLPENDING, 0},
      {"wait-all that would serve messages", {true}, COWAIT_WAITALL | COWAIT_ALERTABLE, E_NOTIMPL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handles h(c.signalled);
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(c.flags, 0, h.Count(), h.Data(), &index), c.result);
    EXPECT_EQ(index, c.index);
  }
}

TEST(CoWait, RefusesMissingArgumentsAndUnknownHandles)
{
  Handles h({true});
  DWORD index = 0;
  EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, nullptr, &index), E_INVALIDARG);
  EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, h.Data(), nullptr), E_INVALIDARG);
  EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 0, h.Data(), &index), RPC_E_NO_SYNC);
  HANDLE unknown = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7ffff0));
  EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, &unknown, &index), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
}

TEST(CoWait, AMutexWhoseOwnerEndedIsReportedAbandoned)
{
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  HANDLE set[] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), mutex};
  DWORD index = 0;
  EXPECT_EQ(CoWaitForMultipleHandles(0, kLongWait, 2, set, &index), S_OK);
  EXPECT_EQ(index, WAIT_ABANDONED_0 + 1);
  ReleaseMutex(mutex);
  CloseHandle(set[0]);
  CloseHandle(mutex);
}

// A window of the waiting thread that records the messages it is sent.
class CoWaitMessages : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(320, 240);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = L"VelmoraCoWaitTest";
    RegisterClassExW(&wc);
    m_hwnd =
        CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&m);
    s_served = 0;
    s_servedOn = 0;
  }
  void TearDown() override
  {
    DestroyWindow(m_hwnd);
    CloseHandle(s_event);
    s_event = nullptr;
  }

  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg == kSignal) {
      ++s_served;
      s_servedOn = GetCurrentThreadId();
      if (wParam && s_event)
        SetEvent(s_event);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  HWND m_hwnd = nullptr;
  static inline std::atomic<int> s_served{0};
  static inline std::atomic<DWORD> s_servedOn{0};
  static inline HANDLE s_event = nullptr;
};

TEST_F(CoWaitMessages, AnAlertableWaitServesWhatAnotherThreadSendsUntilItsHandleIsSignalled)
{
  s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The message's handler, run by the waiting thread, is what signals the handle.
  std::thread poster([hwnd = m_hwnd] { PostMessageW(hwnd, kSignal, 1, 0); });
  DWORD index = 99;
  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_ALERTABLE, kLongWait, 1, &s_event, &index), S_OK);
  poster.join();
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(s_served.load(), 1);
  EXPECT_EQ(s_servedOn.load(), GetCurrentThreadId());
}

TEST_F(CoWaitMessages, OnlyAnAlertableWaitServesMessagesAndAQuitIsKept)
{
  s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  PostMessageW(m_hwnd, kSignal, 0, 0);
  DWORD index = 0;
  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 0, 1, &s_event, &index), RPC_S_CALLPENDING);
  EXPECT_EQ(s_served.load(), 0);
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, m_hwnd, kSignal, kSignal, PM_NOREMOVE));

  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_ALERTABLE, 0, 1, &s_event, &index), RPC_S_CALLPENDING);
  EXPECT_EQ(s_served.load(), 1);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));

  // A quit comes after the messages posted with it, ends the serving and stays for the
  // thread's own loop.
  PostQuitMessage(3);
  PostMessageW(m_hwnd, kSignal, 0, 0);
  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_ALERTABLE, 0, 1, &s_event, &index), RPC_S_CALLPENDING);
  EXPECT_EQ(s_served.load(), 2);
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
}

} // namespace

// The script the dialog tests drive their modal windows with: a step that pumps messages runs
// alone, whichever of its window's modeless windows (an on-screen knob beside an edit) was active
// when it began, a step that opens a modal window lets the next step drive it, and a step that
// ends a modal loop ends it before anything that came meanwhile is handled.
#include "platform/gui/WinUser.h"
#include "testsupport/ModalScript.h"
#include "testsupport/ServeQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

int g_ticks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
  ++g_ticks;
}

void PumpWaiting()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

HWND MakeWindow(DWORD style, HWND owner)
{
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.lpszClassName = L"VelmoraModalScriptTest";
    return ::RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return ::CreateWindowExW(0, L"VelmoraModalScriptTest", L"script", style, 10, 10, 120, 80, owner, nullptr,
                           nullptr, nullptr);
}

// The owner's answers to WM_APP: whether a modal loop still ran when each came.
bool g_inModalLoop = false;
std::vector<bool> g_appInLoop;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_APP) {
    g_appInLoop.push_back(g_inModalLoop);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A dialog's modal loop: GetMessage (where the thread goes idle) and dispatch, until `ended`, or
// for ten seconds at most (the script's own timer keeps messages coming).
void RunModalLoop(const bool& ended)
{
  const auto until = std::chrono::steady_clock::now() + 10s;
  g_inModalLoop = true;
  MSG m;
  while (!ended && std::chrono::steady_clock::now() < until && ::GetMessageW(&m, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  g_inModalLoop = false;
}

class ModalScriptTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    main = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    popup = MakeWindow(WS_POPUP, main);
    ASSERT_TRUE(main && popup);
    ::SetActiveWindow(main);
    g_ticks = 0;
    counter = ::SetTimer(nullptr, 0, 1, &CountTick);
  }
  void TearDown() override
  {
    ::KillTimer(nullptr, counter);
    ::DestroyWindow(popup);
    ::DestroyWindow(main);
    PumpWaiting();
  }
  // Within a step: pumps until the script's timer has had a few chances to run the next step.
  static void PumpAFewTicks()
  {
    const int from = g_ticks;
    EXPECT_TRUE(testsupport::ServeUntil([from] { return g_ticks >= from + 3; }));
  }

  HWND main = nullptr, popup = nullptr;
  UINT_PTR counter = 0;
};

// A step begun while the modeless popup was active gives its input back to the window the popup
// belongs to and pumps: the next step still waits for it to end.
TEST_F(ModalScriptTest, AStepBegunOverAModelessWindowRunsAloneWhenItActivatesItsOwner)
{
  std::vector<int> order;
  testsupport::ModalScript script;
  script.Run({[&] {
                ::ShowWindow(popup, SW_SHOW);
                ::SetActiveWindow(popup);
                order.push_back(1);
              },
              [&] {
                ASSERT_EQ(::GetActiveWindow(), popup);
                ::SetActiveWindow(main);
                PumpAFewTicks();
                order.push_back(2);
              },
              [&] { order.push_back(3); }});
  EXPECT_TRUE(testsupport::ServeUntil([&] { return script.Done() && order.size() == 3; }));
  script.Stop();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A step that disables its window and shows another one (a modal window's start) lets the next
// step run inside it, on that window.
TEST_F(ModalScriptTest, AStepThatOpensAModalWindowLetsTheNextStepDriveIt)
{
  std::vector<int> order;
  HWND driven = nullptr;
  testsupport::ModalScript script;
  script.Run({[&] {
                HWND modal = MakeWindow(WS_POPUP | WS_VISIBLE, main);
                ::EnableWindow(main, FALSE);
                ::SetActiveWindow(modal);
                testsupport::ServeUntil([&] { return order.size() == 1; });
                ::EnableWindow(main, TRUE);
                ::DestroyWindow(modal);
                order.push_back(1);
              },
              [&] {
                driven = ::GetActiveWindow();
                order.push_back(2);
              }});
  EXPECT_TRUE(testsupport::ServeUntil([&] { return script.Done() && order.size() == 2; }));
  script.Stop();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_NE(driven, main);
}

// The step that presses a dialog's OK (ending its loop) and, while it runs, a peer's request
// arrives for the owner (posted here by the step itself). The loop ends first, as it would after
// a user's click, and the owner handles the request outside it; had the step run inside the loop's
// GetMessage, the loop would have taken the request before it looked at its end.
TEST_F(ModalScriptTest, AStepThatEndsAModalLoopEndsItBeforeWhatCameMeanwhile)
{
  WNDCLASSW wc{};
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = L"VelmoraModalScriptOwner";
  ::RegisterClassW(&wc);
  HWND owner = ::CreateWindowExW(0, L"VelmoraModalScriptOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 120, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  g_appInLoop.clear();
  bool ended = false;
  testsupport::ModalScript script;
  script.Run({[&] {
    ended = true;
    ::PostMessageW(owner, WM_APP, 0, 0);
  }});
  RunModalLoop(ended);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(testsupport::ServeUntil([&] { return !g_appInLoop.empty(); }));
  script.Stop();
  ::DestroyWindow(owner);
  EXPECT_EQ(g_appInLoop, std::vector<bool>{false});
}

} // namespace

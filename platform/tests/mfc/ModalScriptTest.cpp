// The script the dialog tests drive their modal windows with: a step that pumps messages runs
// alone, whichever of its window's modeless windows (an on-screen knob beside an edit) was active
// when it began, and a step that opens a modal window lets the next step drive it.
#include "platform/gui/WinUser.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// Pumps this thread's messages (its timers among them) until `done`.
bool PumpUntil(const std::function<bool()>& done)
{
  return testsupport::WaitFor(
      [&] {
        PumpWaiting();
        return done();
      },
      10s, 1ms);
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
    EXPECT_TRUE(PumpUntil([from] { return g_ticks >= from + 3; }));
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
  EXPECT_TRUE(PumpUntil([&] { return script.Done() && order.size() == 3; }));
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
                PumpUntil([&] { return order.size() == 1; });
                ::EnableWindow(main, TRUE);
                ::DestroyWindow(modal);
                order.push_back(1);
              },
              [&] {
                driven = ::GetActiveWindow();
                order.push_back(2);
              }});
  EXPECT_TRUE(PumpUntil([&] { return script.Done() && order.size() == 2; }));
  script.Stop();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_NE(driven, main);
}

} // namespace

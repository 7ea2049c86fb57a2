// The display thread while nothing happens: its message loop sleeps until a message, a due
// timer, a held-back frame or a back end's signal, and does not wake every few milliseconds
// to look at the display.
#include "WindowTestSupport.h"

#include "platform/gui/Display.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace wmtest;

namespace {

constexpr UINT kFromDisplay = WM_APP + 21;

// A back end that says when its events wait, as the desktop one does, and counts how often the
// display thread looked at it.
class SignallingDisplay : public platform::gui::DisplayBackend {
public:
  struct Counts {
    std::atomic<int> pumps{0};
    std::atomic<int> presents{0};
    std::atomic<HWND> target{nullptr}; // an event posts kFromDisplay here
    std::atomic<bool> event{false};
  };
  explicit SignallingDisplay(Counts& counts) : m_counts(counts) {}
  const char* Name() const override { return "signalling"; }
  SIZE ScreenSize() const override { return SIZE{320, 240}; }
  bool NeedsPolling() const override { return true; }
  bool SignalsEvents() const override { return true; }
  void Present(cairo_surface_t*) override { ++m_counts.presents; }
  bool Pump() override
  {
    ++m_counts.pumps;
    if (!m_counts.event.exchange(false))
      return false;
    PostMessageW(m_counts.target.load(), kFromDisplay, 0, 0);
    return true;
  }

private:
  Counts& m_counts;
};

class DisplayIdleTest : public WindowFixture {
protected:
  void SetUp() override
  {
    WindowFixture::SetUp();
    platform::gui::UseDisplay(std::make_unique<SignallingDisplay>(counts));
    window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 200, 150});
    ASSERT_NE(window, nullptr);
    counts.target = window;
    Pump();
  }
  void TearDown() override
  {
    WindowFixture::TearDown();
    platform::gui::UseHeadlessDisplay(800, 600);
  }

  // Runs the message loop until `message` reaches the window; false when `guard` (a timer id)
  // came first.
  bool RunUntil(UINT message, UINT_PTR guard)
  {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.hwnd == window && msg.message == message)
        return true;
      if (msg.hwnd == window && msg.message == WM_TIMER && msg.wParam == guard)
        return false;
      DispatchMessageW(&msg);
    }
    return false;
  }

  SignallingDisplay::Counts counts;
  HWND window = nullptr;
};

TEST_F(DisplayIdleTest, AnIdleLoopSleepsUntilItsTimerIsDue)
{
  // A changed screen makes one held-back frame; then nothing happens until the timer is due,
  // 300 ms later. A loop that looked at the display every 10 ms would have pumped about 30 times.
  InvalidateRect(window, nullptr, TRUE);
  const int pumps = counts.pumps.load(), presents = counts.presents.load();
  ASSERT_NE(SetTimer(window, 1, 300, nullptr), 0u);
  ASSERT_TRUE(RunUntil(WM_TIMER, 0));
  KillTimer(window, 1);
  EXPECT_LE(counts.pumps.load() - pumps, 6);
  EXPECT_GT(counts.presents.load(), presents) << "the changed screen was shown";
}

TEST_F(DisplayIdleTest, ASignalFromAnotherThreadWakesTheLoopToPump)
{
  ASSERT_NE(SetTimer(window, 2, 20000, nullptr), 0u); // fails the test rather than hang it
  std::thread desktop([this] {
    counts.event = true;
    platform::gui::SignalDisplayEvents();
  });
  EXPECT_TRUE(RunUntil(kFromDisplay, 2)) << "the signal did not wake the sleeping loop";
  desktop.join();
  // The loop may have pumped (woken for another reason) between the thread's event and its
  // signal: that signal then waits for the loop's next look, which services it.
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_FALSE(platform::gui::DisplayEventsWaiting());
  KillTimer(window, 2);
}

} // namespace

namespace {

// A back end that a desktop tool has asked whether the program is quiet, and that counts the
// answers.
class AskedDisplay : public platform::gui::DisplayBackend {
public:
  explicit AskedDisplay(std::atomic<int>& answers) : m_answers(answers) {}
  const char* Name() const override { return "asked"; }
  SIZE ScreenSize() const override { return SIZE{320, 240}; }
  bool NeedsPolling() const override { return true; } // the display thread composes and shows
  bool Pump() override { return false; }
  void Present(cairo_surface_t*) override {}
  bool QuietAsked() const override { return true; }
  void AnswerQuiet() override { ++m_answers; }

private:
  std::atomic<int>& m_answers;
};

class QuietAnswerTest : public WindowFixture {
protected:
  void SetUp() override
  {
    WindowFixture::SetUp();
    platform::gui::UseDisplay(std::make_unique<AskedDisplay>(answers));
    Pump();
  }
  void TearDown() override
  {
    while (platform::gui::QuietAnswerHeld())
      platform::gui::HoldQuietAnswer(false);
    WindowFixture::TearDown();
    platform::gui::UseHeadlessDisplay(800, 600);
  }
  // Whether the display thread, run until it has nothing left to do (its screen composed and
  // shown), answers.
  bool AnswersOnceIdle()
  {
    const int before = answers.load();
    return testsupport::WaitFor(
        [&] {
          Pump();
          platform::gui::AnswerQuietWhenIdle();
          return answers.load() > before;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1));
  }
  // Whether it answers now, nothing having changed since it last did but the holds.
  bool AnswersNow()
  {
    const int before = answers.load();
    platform::gui::AnswerQuietWhenIdle();
    return answers.load() > before;
  }

  std::atomic<int> answers{0};
};

TEST_F(QuietAnswerTest, EveryHeldRedrawKeepsTheAnswerUntilItIsReleased)
{
  ASSERT_TRUE(AnswersOnceIdle()) << "a program with nothing to do answers";
  platform::gui::HoldQuietAnswer(true);
  platform::gui::HoldQuietAnswer(true); // a second window owes a redraw too
  EXPECT_TRUE(platform::gui::QuietAnswerHeld());
  EXPECT_FALSE(AnswersNow());
  platform::gui::HoldQuietAnswer(false);
  EXPECT_FALSE(AnswersNow()) << "one window still owes its redraw";
  platform::gui::HoldQuietAnswer(false);
  EXPECT_FALSE(platform::gui::QuietAnswerHeld());
  EXPECT_TRUE(AnswersNow());
}

// A window that owes a new redraw each time it has drawn (a view following a machine) holds the
// answer for the redraw owed when the question came only: once that is drawn the answer comes,
// though the window owes the next one.
TEST_F(QuietAnswerTest, TheAnswerWaitsForTheRedrawsOwedWhenItWasAskedOnly)
{
  ASSERT_TRUE(AnswersOnceIdle());
  platform::gui::HoldQuietAnswer(true);
  EXPECT_FALSE(AnswersNow());
  platform::gui::HoldQuietAnswer(false); // drawn, and a later change owes the next redraw
  platform::gui::HoldQuietAnswer(true);
  EXPECT_TRUE(AnswersNow()) << "a redraw owed after the question held the answer";
  EXPECT_FALSE(AnswersNow()) << "the next question waits for the redraw owed now";
  platform::gui::HoldQuietAnswer(false);
  EXPECT_TRUE(AnswersNow());
}

TEST_F(QuietAnswerTest, AReleaseWithoutAHoldLeavesTheNextHoldInForce)
{
  ASSERT_TRUE(AnswersOnceIdle());
  platform::gui::HoldQuietAnswer(false);
  platform::gui::HoldQuietAnswer(true);
  EXPECT_FALSE(AnswersNow()) << "the stray release made the count negative";
  platform::gui::HoldQuietAnswer(false);
  EXPECT_TRUE(AnswersNow());
}

} // namespace

// The spin-control knob (steps between two ticks make one message, the count restarting at 0
// from its top, its placing and size) and the LED controller (a box not connected, or none,
// is never asked; the box is set on one thread while another asks).
#include "dovrel/implement/KnobEmuSpinnerDlg.h"
#include "dovrel/implement/LEDControlInterface.h"
#include "dovrel/implement/LEDController.h"
#include "dovrel/tests/support/implement/KnobOwner.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

using namespace implementtest;

namespace {

class Spinner : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    if (::IsWindow(window_))
      ::DestroyWindow(window_); // the object goes with its window
    owner.DestroyWindow();
    dlgtest::Pump();
    DialogFixture::TearDown();
  }
  // A spinner driven by hand: no timer of its own.
  CKnobEmuSpinnerDlg& Make(bool vertical = true)
  {
    auto* spinner = new CKnobEmuSpinnerDlg(&owner, vertical, 100, 0);
    EXPECT_TRUE(spinner->Create());
    window_ = spinner->m_hWnd;
    spinner->Show(100, 100);
    dlgtest::Pump();
    return *spinner;
  }
  static void Tick(CKnobEmuSpinnerDlg& spinner)
  {
    spinner.Tick();
    dlgtest::Pump();
  }
  // Clicks the upper (or, across, the right) arrow of the spin control, or the other one.
  static void Step(CKnobEmuSpinnerDlg& spinner, bool up, bool vertical = true)
  {
    HWND spin = spinner.Spinner()->m_hWnd;
    RECT r{};
    ::GetClientRect(spin, &r);
    if (vertical)
      dlgtest::Click(spin, r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    else {
      // Across, the control reaches past the window's right edge: its right arrow is clicked
      // where the window shows it.
      RECT window{};
      ::GetClientRect(spinner.m_hWnd, &window);
      dlgtest::Click(spin, up ? (r.right / 2 + window.right) / 2 : r.right / 4, r.bottom / 2);
    }
  }
  static void SetIncrement(CKnobEmuSpinnerDlg& spinner, UINT increment)
  {
    UDACCEL step{0, increment};
    spinner.Spinner()->SendMessage(UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    // The control's own position starts from 0, so that its sum with a large step stays an int.
    spinner.Spinner()->SetPos32(0);
  }

  KnobOwner owner;
  HWND window_ = nullptr;
};

} // namespace

TEST_F(Spinner, StepsBetweenTwoTicksMakeOneMessageWithTheCount)
{
  CKnobEmuSpinnerDlg& spinner = Make();
  ASSERT_NE(spinner.Spinner(), nullptr);
  Tick(spinner);
  ASSERT_EQ(owner.counts, (std::vector<int>{0}));
  for (int i = 0; i < 3; ++i)
    Step(spinner, true);
  Tick(spinner);
  Tick(spinner); // nothing new: no message
  EXPECT_EQ(owner.counts, (std::vector<int>{0, 3}));
  EXPECT_EQ(owner.lastMessage, CKnobEmuSpinnerDlg::kKnobMessage);
  Step(spinner, false);
  Tick(spinner);
  EXPECT_EQ(owner.counts.back(), 2);
}

TEST_F(Spinner, TheCountRestartsAtZeroFromItsTopAndNeverOverflows)
{
  struct Case {
    UINT increment;
    bool up;
    int expected;
  };
  // One spinner walked through the cases in order, each step a click on an arrow.
  const std::vector<Case> cases{
      {0x7FFFFFFF, true, INT_MAX}, // the top reached
      {1, true, 0},                // restarts at 0, whatever the step
      {1, false, -1},
      {0x7FFFFFFF, true, 0x7FFFFFFE},
      {0x40000000, true, INT_MAX}, // past the top: held at it, not wrapped
      {0x40000000, false, 0},      // from the top any step restarts at 0
      {0x7FFFFFFF, false, -INT_MAX},
      {0x7FFFFFFF, false, INT_MIN}, // below the bottom: held at it
  };
  CKnobEmuSpinnerDlg& spinner = Make();
  for (size_t i = 0; i < cases.size(); ++i) {
    SetIncrement(spinner, cases[i].increment);
    Step(spinner, cases[i].up);
    EXPECT_EQ(spinner.Count(), cases[i].expected) << "step " << i;
  }
}

TEST_F(Spinner, AcrossTheRightArrowStepsUpAndTheControlFollowsTheWindowsSize)
{
  CKnobEmuSpinnerDlg& spinner = Make(false);
  Step(spinner, true, false);
  Step(spinner, true, false);
  Step(spinner, false, false);
  EXPECT_EQ(spinner.Count(), 1);
  CRect client, spin;
  spinner.GetClientRect(&client);
  spinner.Spinner()->GetClientRect(&spin);
  EXPECT_EQ(spin.Width(), client.Width() + 20);
  EXPECT_EQ(spin.Height(), std::max(8, client.Height() - 65));
}

TEST_F(Spinner, AnAnchorPlacesItAndNoAnchorLeavesItWhereItIs)
{
  CKnobEmuSpinnerDlg& spinner = Make();
  CRect before, own, a;
  spinner.GetWindowRect(&before);
  spinner.Show(nullptr);
  spinner.GetWindowRect(&own);
  EXPECT_EQ(own, before);
  CWnd anchor;
  anchor.CreateEx(0, L"Static", L"anchor", WS_POPUP | WS_VISIBLE, 400, 300, 80, 20, nullptr, nullptr,
                  nullptr);
  spinner.Show(&anchor);
  spinner.GetWindowRect(&own);
  anchor.GetWindowRect(&a);
  EXPECT_EQ(own.right, a.left);
  EXPECT_EQ(own.top, (a.top + a.bottom - own.Height()) / 2 + 3);
  EXPECT_TRUE(spinner.IsWindowVisible());
  spinner.Hide();
  EXPECT_FALSE(spinner.IsWindowVisible());
  anchor.DestroyWindow();
}

namespace {

// A box's LED bars that record what they were asked, with a connection state the test sets.
class TestLEDs : public CLEDControlInterface {
public:
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Test LEDs"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  bool SetLeftLED(unsigned long pattern) override
  {
    return Ask("SetLeftLED(" + std::to_string(pattern) + ")");
  }
  bool ClearLeftLED() override { return Ask("ClearLeftLED"); }
  bool SetRightLED(unsigned long pattern) override
  {
    return Ask("SetRightLED(" + std::to_string(pattern) + ")");
  }
  bool ClearRightLED() override { return Ask("ClearRightLED"); }
  unsigned short LEDRange() override { return Ask("LEDRange"), 12; }
  bool SetLEDRange(unsigned short range) override
  {
    return Ask("SetLEDRange(" + std::to_string(range) + ")");
  }

  void Set(CommsState state) { SetControlCommsState(state); }
  std::vector<std::string> calls;
  std::atomic<int> asked{0};
  bool answer = true;
  bool record = true;

private:
  bool Ask(std::string call)
  {
    if (record)
      calls.push_back(std::move(call));
    ++asked;
    return answer;
  }
};

// Every request of the controller, with the range it reads into `range`.
std::vector<bool> AskEverything(CLEDController& leds, unsigned short& range)
{
  return {leds.SetLeftKnobArrowsON(), leds.ClearLeftLEDs(), leds.SetRightKnobArrowsON(),
          leds.ClearRightLEDs(),      leds.LEDRange(range), leds.SetLEDRange(7)};
}

} // namespace

TEST(LEDController, OnlyAConnectedBoxIsAskedAndTheRangeIsLeftAloneOtherwise)
{
  const std::vector<std::string> everything{"SetLeftLED(15728640)", "ClearLeftLED", "SetRightLED(15728640)",
                                            "ClearRightLED",        "LEDRange",     "SetLEDRange(7)"};
  struct Case {
    const char* what;
    bool withBox;
    CommsState state;
    bool answer;
    std::vector<bool> results;
    unsigned short range;
  };
  const std::vector<Case> cases{
      {"no box", false, COMMS_CONNECTED, true, std::vector<bool>(6, false), 99},
      {"disconnected", true, COMMS_DISCONNECTED, true, std::vector<bool>(6, false), 99},
      {"connecting", true, COMMS_CONNECTING, true, std::vector<bool>(6, false), 99},
      {"connected", true, COMMS_CONNECTED, true, std::vector<bool>(6, true), 12},
      {"connected, refusing", true, COMMS_CONNECTED, false, {false, false, false, false, true, false}, 12},
  };
  for (const Case& c : cases) {
    TestLEDs box;
    box.Set(c.state);
    box.answer = c.answer;
    CLEDController leds;
    if (c.withBox)
      leds.SetControlInterface(&box);
    unsigned short range = 99;
    EXPECT_EQ(AskEverything(leds, range), c.results) << c.what;
    EXPECT_EQ(range, c.range) << c.what;
    EXPECT_EQ(box.calls, c.results[4] ? everything : std::vector<std::string>{}) << c.what;
  }
}

TEST(LEDController, TheBoxIsSetOnOneThreadWhileAnotherAsks)
{
  TestLEDs first, second;
  for (TestLEDs* box : {&first, &second}) {
    box->Set(COMMS_CONNECTED);
    box->record = false; // the counters only: two threads ask
  }
  CLEDController leds;
  constexpr int kRounds = 2000;
  std::atomic<int> granted{0};
  std::thread asker([&] {
    for (int i = 0; i < kRounds; ++i) {
      unsigned short range = 0;
      if (leds.LEDRange(range) && range == 12)
        ++granted;
      if (leds.SetLeftKnobArrowsON())
        ++granted;
    }
  });
  for (int i = 0; i < kRounds; ++i)
    leds.SetControlInterface(i % 3 == 0 ? nullptr : (i % 3 == 1 ? &first : &second));
  asker.join();
  // Every request answered true reached one of the two boxes, and no box was asked otherwise.
  EXPECT_EQ(first.asked.load() + second.asked.load(), granted.load());
  leds.SetControlInterface(nullptr);
  unsigned short range = 5;
  EXPECT_FALSE(leds.LEDRange(range));
  EXPECT_EQ(range, 5);
}

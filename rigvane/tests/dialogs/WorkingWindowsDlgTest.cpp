// The working windows dialog run modally over the implement tests' recording controller and a
// steering recorder that keep their windows: which rows show for each set of interfaces, edits
// reaching the controller as they are typed, the state buttons' switches, and Cancel asking only
// about a changed window or time-out and restoring it on No.
#include "rigvane/dialogs/WorkingWindowsDlg.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

#include <optional>
#include <vector>

namespace workingwindowstest {

using Dlg = CWorkingWindowsDlg;

// The recording controller keeping the working window it is sent.
class WindowController : public implementtest::RecordingController {
public:
  // The assignment inside push_back updates the current value and the history in one step, so the
  // getter returns the latest value sent while the list shows the values sent on the way.
  void SetWorkingWindow(double value) override { windows.push_back(window = value); }
  void SetWorkingWindowTimeout(int value) override { timeouts.push_back(timeout = value); }
  double WorkingWindow() override { return window; }
  int WorkingWindowTimeout() override { return timeout; }
  void SetWorkingWindowEnabled(bool on) override { enabled = on; }
  bool WorkingWindowEnabled() override { return enabled; }
  // The tests rely on these starting values: 0.05 and 4 are what a restored or untouched elevation
  // row must read back.
  double window = 0.05;
  int timeout = 4;
  bool enabled = true;
  std::vector<double> windows;
  std::vector<int> timeouts;
};

// The steering counterpart starts with values that all differ from WindowController's (0.2, 7,
// off), so a row wired to the wrong interface shows up as a wrong number or state.
class WindowSteering : public implementtest::RecordingSteering {
public:
  void SetSteeringWorkingWindow(double value) override { windows.push_back(window = value); }
  void SetSteeringWorkingWindowTimeout(int value) override { timeouts.push_back(timeout = value); }
  double SteeringWorkingWindow() override { return window; }
  int SteeringWorkingWindowTimeout() override { return timeout; }
  void SetSteeringWorkingWindowEnabled(bool on) override { enabled = on; }
  bool SteeringWorkingWindowEnabled() override { return enabled; }
  double window = 0.2;
  int timeout = 7;
  bool enabled = false;
  std::vector<double> windows;
  std::vector<int> timeouts;
};

// A null screed passed as third argument still gives the full dialog with its time-out rows.
// Leaving the argument off gives the reduced one, so the two are not interchangeable.
CScreed* const kNoScreed = nullptr;

constexpr UINT kElevationRow[] = {Dlg::kElevationWindow, Dlg::kElevationLabel};
// Time-out controls are listed apart from the window's own because reduced mode hides them while
// the window row stays.
constexpr UINT kElevationTimeoutRow[] = {Dlg::kElevationTimeout, Dlg::kElevationTimeoutLabel,
                                         Dlg::kElevationUnitLabel};
constexpr UINT kSteeringRow[] = {Dlg::kSteeringWindow, Dlg::kSteeringLabel};
constexpr UINT kSteeringTimeoutRow[] = {Dlg::kSteeringTimeout, Dlg::kSteeringTimeoutLabel,
                                        Dlg::kSteeringUnitLabel};

class WorkingWindowsDlgTest : public cabdlgtest::CabDialogsFixture {
protected:
  // N is deduced from the array, so rows of two and of three ids share one helper.
  template <std::size_t N> static bool AllShown(CWnd& dlg, const UINT (&ids)[N])
  {
    for (UINT id : ids)
      if (!Shown(dlg, id))
        return false;
    return true;
  }
  // This is not the negation of AllShown: a row with its label visible and its edit hidden fails
  // both. The tests therefore check both, which catches a half-hidden row.
  template <std::size_t N> static bool NoneShown(CWnd& dlg, const UINT (&ids)[N])
  {
    for (UINT id : ids)
      if (Shown(dlg, id))
        return false;
    return true;
  }
  // A missing button counts as not shown, and the pointer is tested before its handle is read.
  // IsWindowVisible also needs visible parents, so the answer is meaningful only while the dialog
  // is up.
  static bool ButtonShown(VU21BitmapButton* button) { return button && ::IsWindowVisible(button->m_hWnd); }

  WindowController controller;
  WindowSteering steering;
  CXMLMachineFile file;
};

// The expected visibility is computed from each case's flags. For "both, reduced" the two window
// rows must show, while both time-out rows, the three buttons and the screed label must not.
TEST_F(WorkingWindowsDlgTest, TheRowsFollowTheInterfacesAndTheMode)
{
  CScreed screed(L"Screed", file);
  struct Case {
    const char* name;
    bool implement, steer, withScreed, reduced;
  } const cases[] = {
      {"both, full", true, true, true, false},
      {"implement only", true, false, true, false},
      {"steering only", false, true, true, false},
      {"both, reduced", true, true, false, true},
      {"steering only, reduced", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImplementControlInterface* implement = c.implement ? &controller : nullptr;
    CSteeringControlInterface* steer = c.steer ? &steering : nullptr;
    // The constructor is chosen at run time and a window object cannot be copied, so the dialog is
    // built in place in an optional.
    std::optional<Dlg> dlg;
    if (c.reduced)
      dlg.emplace(implement, steer);
    else
      dlg.emplace(implement, steer, c.withScreed ? &screed : nullptr);
    // Visibility is captured while the dialog runs and checked after it closes, when its windows
    // are gone. All flags start false, so a callback that did not run would fail every case.
    bool elevation = false, noElevation = false, elevationTimeout = false, noElevationTimeout = false;
    bool steer_ = false, noSteer = false, steerTimeout = false, noSteerTimeout = false;
    bool elevationButton = false, steeringButton = false, screedButton = false, screedLabel = false;
    RunModal(*dlg, [&] {
      elevation = AllShown(*dlg, kElevationRow);
      noElevation = NoneShown(*dlg, kElevationRow);
      elevationTimeout = AllShown(*dlg, kElevationTimeoutRow);
      noElevationTimeout = NoneShown(*dlg, kElevationTimeoutRow);
      steer_ = AllShown(*dlg, kSteeringRow);
      noSteer = NoneShown(*dlg, kSteeringRow);
      steerTimeout = AllShown(*dlg, kSteeringTimeoutRow);
      noSteerTimeout = NoneShown(*dlg, kSteeringTimeoutRow);
      elevationButton = ButtonShown(dlg->ElevationEnableButton());
      steeringButton = ButtonShown(dlg->SteeringEnableButton());
      screedButton = ButtonShown(dlg->Elev0Vel0Button());
      screedLabel = Shown(*dlg, Dlg::kElev0Vel0Label);
      ClickOk(*dlg);
    });
    EXPECT_EQ(elevation, c.implement);
    EXPECT_EQ(noElevation, !c.implement);
    EXPECT_EQ(elevationTimeout, c.implement && !c.reduced);
    EXPECT_EQ(noElevationTimeout, !c.implement || c.reduced);
    EXPECT_EQ(steer_, c.steer);
    EXPECT_EQ(noSteer, !c.steer);
    EXPECT_EQ(steerTimeout, c.steer && !c.reduced);
    EXPECT_EQ(noSteerTimeout, !c.steer || c.reduced);
    EXPECT_EQ(elevationButton, c.implement && !c.reduced);
    EXPECT_EQ(steeringButton, c.steer && !c.reduced);
    EXPECT_EQ(screedButton, c.withScreed && !c.reduced);
    EXPECT_EQ(screedLabel, c.withScreed && !c.reduced);
  }
  // Five dialogs have been opened and closed with OK by now, so filling the edits at start-up must
  // not echo a window value back as if it had been typed.
  EXPECT_TRUE(controller.windows.empty())
      << "opening sends nothing: " << testing::PrintToString(controller.windows)
      << testing::PrintToString(steering.windows);
  EXPECT_TRUE(steering.windows.empty());
}

TEST_F(WorkingWindowsDlgTest, EditsReachTheControllersAsTheyAreTyped)
{
  Dlg dlg(&controller, &steering, kNoScreed);
  std::vector<double> elevationWhileUp, steeringWhileUp;
  std::vector<int> timeoutWhileUp;
  const INT_PTR result = RunModal(dlg, [&] {
    TypeInto(dlg, Dlg::kElevationWindow, L"0.08");
    // The history is copied before OK is clicked, so a value sent only on closing could not
    // satisfy the checks below.
    elevationWhileUp = controller.windows;
    TypeInto(dlg, Dlg::kElevationTimeout, L"12");
    timeoutWhileUp = controller.timeouts;
    TypeInto(dlg, Dlg::kSteeringWindow, L"0.3");
    steeringWhileUp = steering.windows;
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_FALSE(elevationWhileUp.empty());
  // Only the last value counts, so values sent for partly typed text would not matter.
  EXPECT_DOUBLE_EQ(elevationWhileUp.back(), 0.08);
  ASSERT_FALSE(timeoutWhileUp.empty());
  EXPECT_EQ(timeoutWhileUp.back(), 12);
  ASSERT_FALSE(steeringWhileUp.empty());
  EXPECT_DOUBLE_EQ(steeringWhileUp.back(), 0.3);
  EXPECT_DOUBLE_EQ(controller.window, 0.08);
  EXPECT_TRUE(boxes.empty()) << "OK asks nothing";
}

TEST_F(WorkingWindowsDlgTest, AnEmptiedEditSendsNoValue)
{
  Dlg dlg(&controller, &steering, kNoScreed);
  RunModal(dlg, [&] {
    TypeInto(dlg, Dlg::kElevationWindow, L"");
    TypeInto(dlg, Dlg::kSteeringTimeout, L"");
    ClickOk(dlg);
  });
  EXPECT_DOUBLE_EQ(controller.window, 0.05);
  EXPECT_EQ(steering.timeout, 7);
  // The final value alone would miss an unset marker that was sent and then overwritten, so the
  // whole history is searched. An empty history passes too.
  for (double sent : controller.windows)
    EXPECT_NE(sent, dialogtest::kUnset);
}

TEST_F(WorkingWindowsDlgTest, CancelAsksAboutAChangedWindowAndRestoresItOnNo)
{
  const struct {
    const char* name;
    bool implement;
    int answer;
    // Questions are counted per interface, not per edit: the first two cases change three fields
    // but expect two boxes, one for elevation and one for steering.
    std::size_t asked;
    double elevationAfter;
    int elevationTimeoutAfter;
    double steeringAfter;
  } cases[] = {
      {"both changed, No", true, IDNO, 2, 0.05, 4, 0.2},
      {"both changed, Yes", true, IDYES, 2, 0.09, 15, 0.35},
      {"steering only, No", false, IDNO, 1, 0.05, 4, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These hide the fixture's members so that each case starts from the defaults; otherwise the
    // 0.09 kept by the Yes case would carry over. The fixture's boxes and answer are shared and
    // have to be reset by hand.
    WindowController controller;
    WindowSteering steering;
    boxes.clear();
    answer = c.answer;
    Dlg dlg(c.implement ? &controller : nullptr, &steering, kNoScreed);
    const INT_PTR result = RunModal(dlg, [&] {
      if (c.implement) {
        TypeInto(dlg, Dlg::kElevationWindow, L"0.09");
        TypeInto(dlg, Dlg::kElevationTimeout, L"15");
      }
      TypeInto(dlg, Dlg::kSteeringWindow, L"0.35");
      ClickCancel(dlg);
    });
    // The result is IDCANCEL for either answer: Yes keeps the edits but does not turn Cancel into
    // OK.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.size(), c.asked);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, L"Save Changes ?");
      // The mask ignores other style bits, such as a default button, but needs both of these: 0x20
      // | 0x04 = 0x24.
      EXPECT_EQ(box.type & (MB_ICONQUESTION | MB_YESNO), static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    }
    // Edits are sent as they are typed, so after No the old value must have been sent back to the
    // controller. In the steering-only case the controller was not handed to the dialog and keeps
    // its defaults.
    EXPECT_DOUBLE_EQ(controller.window, c.elevationAfter);
    EXPECT_EQ(controller.timeout, c.elevationTimeoutAfter);
    EXPECT_DOUBLE_EQ(steering.window, c.steeringAfter);
  }
}

TEST_F(WorkingWindowsDlgTest, TheSwitchesToggleAndCancelKeepsThem)
{
  CScreed screed(L"Screed", file);
  // The click below must turn this off, which proves something only if it starts on.
  ASSERT_TRUE(screed.m_bElev0Vel0) << "on from construction";
  Dlg dlg(&controller, &steering, &screed);
  std::wstring elevationText, steeringText, screedText;
  COLORREF elevationFace = 0, steeringFace = 0;
  const INT_PTR result = RunModal(dlg, [&] {
    ClickWindow(dlg.ElevationEnableButton());
    ClickWindow(dlg.SteeringEnableButton());
    ClickWindow(dlg.Elev0Vel0Button());
    // Captions and colours are read before Cancel, while the buttons still have windows.
    elevationText = Text(dlg.ElevationEnableButton()->m_hWnd);
    steeringText = Text(dlg.SteeringEnableButton()->m_hWnd);
    screedText = Text(dlg.Elev0Vel0Button()->m_hWnd);
    elevationFace = dlg.ElevationEnableButton()->FaceColor();
    steeringFace = dlg.SteeringEnableButton()->FaceColor();
    ClickCancel(dlg);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(boxes.empty()) << "a switch alone is no change to ask about";
  // Unlike the edits, a switch is not rolled back by Cancel. One click each takes elevation from
  // on to off and steering from off to on, so both directions are covered.
  EXPECT_FALSE(controller.enabled);
  EXPECT_TRUE(steering.enabled);
  EXPECT_FALSE(screed.m_bElev0Vel0);
  EXPECT_EQ(elevationText, L"Disabled");
  EXPECT_EQ(steeringText, L"Enabled");
  EXPECT_EQ(screedText, L"Disabled");
  // Red goes with the caption Disabled and green with Enabled.
  EXPECT_EQ(elevationFace, RGB(255, 0, 0));
  EXPECT_EQ(steeringFace, RGB(0, 255, 0));
}

} // namespace workingwindowstest

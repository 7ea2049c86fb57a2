// What the sensor dialog tests share: a slope sensor that keeps what an adjust dialog tells it,
// a status dialog of the test resources that records how it was shown, and a fixture on the
// headless screen that opens dialogs modeless, clicks and types into them, turns the knob and
// answers message boxes.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dialogtest {

inline constexpr double kUnset = 2e-308;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr UINT kTestStatusTemplate = 17990;

// Offsets with more decimals than a vertical distance edit shows, in each display unit: a click
// into the edit and OK with nothing typed must keep such an offset, not what the shown or the
// typing text reads as (0.2504 m shows as 0.250 m, and in US feet as 0.822 ft, 0.250546 m).
struct UntypedOffsetCase {
  units_VerticalDistance unit;
  double offset;
};
inline constexpr UntypedOffsetCase kUntypedOffsetCases[] = {
    {vdist_Meters, 0.2504},
    {vdist_USSurveyFeet, 0.2504},
    {vdist_Meters, -1.23456},
    {vdist_USSurveyFeet, 0.0125},
    {vdist_IntFeet, 2.71828},
    {vdist_FeetInches, 0.2504},
    // Typed as 0.2495, which reads back as 0.249 m.
    {vdist_Meters, 0.24951},
};

// A click at the middle of `window`, not pumped.
inline void ClickMiddle(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  dlgtest::Click(window, r.right / 2, r.bottom / 2);
}
inline std::wstring WindowText(HWND window)
{
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}
// Types `text` (digits, '-' and '.') key by key.
inline void TypeKeys(const wchar_t* text)
{
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'-' ? VK_OEM_MINUS : *c == L'.' ? VK_OEM_PERIOD : static_cast<int>(*c));
}
// Clicks into the distance edit `edit` and then the button `ok` with nothing typed: the click
// puts up the edit's typing form, and after OK the edit shows again what it showed before.
inline void ClickInAndOk(HWND edit, HWND ok)
{
  const std::wstring shown = WindowText(edit);
  ClickMiddle(edit);
  dlgtest::Pump();
  EXPECT_NE(WindowText(edit), shown) << "the typing form is up";
  ClickMiddle(ok);
  dlgtest::Pump();
  EXPECT_EQ(WindowText(edit), shown);
}
// Clicks into `edit`, types `text` and clicks the button `ok`.
inline void TypeInAndOk(HWND edit, const wchar_t* text, HWND ok)
{
  ClickMiddle(edit);
  dlgtest::Pump();
  TypeKeys(text);
  ClickMiddle(ok);
  dlgtest::Pump();
}

// A slope sensor whose offset follows the measured slopes it is given, and which counts its
// calibration calls and keeps its valve gain.
class TestSlopeSensor : public CSlopeSensor {
public:
  explicit TestSlopeSensor(SlopeSensorAxis axis, double slope = 0.0) : CSlopeSensor(L"Test", axis)
  {
    OverrideCanSetSlope(true);
    NewSlope(slope);
    SetSlopeValid(true);
  }
  bool SetMeasuredSlope(double slope) override
  {
    measured.push_back(slope);
    offset = slope;
    return true;
  }
  double GetOffset(bool) override { return offset; }
  bool SetInitialOffset(double value) override
  {
    initialOffsets.push_back(value);
    offset = value;
    return true;
  }
  bool CanSetMeasuredSlope() override { return canMeasure; }
  bool StartCalibration() override { return ++starts, true; }
  bool StopCalibration() override { return ++stops, true; }
  bool CancelCalibration() override { return ++cancels, true; }
  bool CanSetValveGain() override { return hasGain; }
  unsigned short SlopeValveGain() override { return gain; }
  bool SetSlopeValveGain(unsigned short value) override
  {
    gain = value;
    gains.push_back(value);
    return true;
  }
  bool InUse() override { return inUse; }

  bool canMeasure = true;
  bool hasGain = false;
  bool inUse = true;
  double offset = 0.0;
  unsigned short gain = 0;
  int starts = 0, stops = 0, cancels = 0;
  std::vector<double> measured;
  std::vector<double> initialOffsets;
  std::vector<unsigned short> gains;
};

// A status dialog that runs the test's hook when it opens and then closes itself with OK.
class TestStatusDlg : public CSensorStatusDlg {
public:
  explicit TestStatusDlg(CImplement* implement) : CSensorStatusDlg(implement, kTestStatusTemplate, nullptr, 0)
  {
  }
  CString InfoButtonString() override { return L"Receiver info..."; }
  BOOL OnInitDialog() override
  {
    CSensorStatusDlg::OnInitDialog();
    ++shown;
    if (onShow)
      onShow(*this);
    PostMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  int shown = 0;
  std::function<void(TestStatusDlg&)> onShow;
};

// A message box the dialog showed.
struct ShownBox {
  std::wstring text;
  UINT type;
};

class DialogsFixture : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // The tests send the knob's messages and drive the on-screen knob's announcements themselves.
    CKnobEmuButtonDlg::SetTimerAnnounces(false);
    units_.emplace();
    CQuantityUnits::Instance()->EnablePopUps(0);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.push_back(ShownBox{text ? text : L"", type});
      return answer;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    DialogFixture::TearDown();
    CKnobEmuButtonDlg::SetTimerAnnounces(true);
    units_.reset();
  }
  template <class Dlg> static void Open(Dlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  template <class Dlg> static void Close(Dlg& dlg)
  {
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
  }
  static void ClickWindow(HWND window) { ClickMiddle(window); }
  static void ClickWindow(CWnd* window)
  {
    ASSERT_NE(window, nullptr);
    ClickWindow(window->m_hWnd);
  }
  static HWND Item(CWnd& dlg, UINT id) { return ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id)); }
  static void Type(const wchar_t* text) { TypeKeys(text); }
  static std::wstring Text(HWND item) { return WindowText(item); }
  static bool Visible(CWnd* window) { return window && ::IsWindowVisible(window->m_hWnd); }
  static bool ReadOnly(HWND edit) { return (::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0; }
  // The rotary knob at its running count `count`, as the knob's message tells a dialog.
  static void Knob(CWnd& dlg, int count)
  {
    ::SendMessageW(dlg.m_hWnd, CKnobEmuButtonDlg::kKnobMessage, reinterpret_cast<WPARAM>(&count), 0);
    dlgtest::Pump();
  }

  // Clicks the on-screen knob of `dlg` (its Knob()) up or down `clicks` times and lets it
  // announce its count.
  template <class Dlg> static void TurnKnob(Dlg& dlg, int clicks)
  {
    CKnobEmuButtonDlg* knob = dlg.Knob();
    ASSERT_NE(knob, nullptr);
    const UINT button = clicks > 0 ? CKnobEmuButtonDlg::kUp : CKnobEmuButtonDlg::kDown;
    for (int i = 0; i < std::abs(clicks); ++i)
      ClickWindow(::GetDlgItem(knob->m_hWnd, static_cast<int>(button)));
    knob->Tick();
    dlgtest::Pump();
  }

  // Enters into the valve gain edit `id` of `dlg` whole (as the keypad or a paste does) numbers
  // past the 32-bit range, and checks after each that `sent()`, the gain the valves were last
  // given, is the limit 0 or 350: a number must not wrap round to a small gain first. Each
  // expected gain differs from the one before.
  template <class Sent> static void EnterGainsPastTheIntRange(CWnd& dlg, UINT id, Sent sent)
  {
    const std::pair<const wchar_t*, unsigned> cases[] = {
        {L"4294967396", 350u}, {L"-4294967196", 0u}, {L"2147483648", 350u}};
    for (const auto& [entered, limited] : cases) {
      ::SetWindowTextW(Item(dlg, id), entered);
      dlgtest::Pump();
      EXPECT_EQ(static_cast<unsigned>(sent()), limited) << entered;
    }
  }

  std::vector<ShownBox> boxes;
  int answer = IDNO;
  std::optional<dlgtest::KeptUnits> units_;
};

} // namespace dialogtest

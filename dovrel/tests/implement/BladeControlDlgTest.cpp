// The blade control dialog on a headless screen, with real clicks and keys: the control point
// clamped onto the implement on opening, typed distances limited to it, the on-screen knob's
// steps, the offset OK stores, the choices and the cutting head's options.
#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// Each test gets a fresh machine file and metric units, then builds its own implement and dialog.
// Tests drive the dialog through real window messages and read the results back from the dialog,
// its controls and the implement.
class BladeControlDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Made before the shared CQuantityUnits instance is changed below, and released last in
    // TearDown, so it spans every unit setting a test runs under.
    units_.emplace();
    CQuantityUnits::Instance()->EnablePopUps(0);
    // The tests type bare numbers such as 1.2 and expect texts such as "3.00m", so both depend on
    // metres being set before a dialog opens.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  void TearDown() override
  {
    // The reverse order of SetUp: the base fixture is torn down while the units are still held.
    DialogFixture::TearDown();
    units_.reset();
  }
  // Opens the dialog modeless on the screen.
  void Open(CBladeControlDlg& dlg)
  {
    // A fatal assertion in a helper returns from the helper only, so a failed Create skips the
    // showing but the calling test still runs on.
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  static void Close(CBladeControlDlg& dlg)
  {
    // Close may follow a click on OK, so the window is destroyed only if it still exists; the pump
    // then handles whatever messages are left.
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
  }
  // The id must belong to a control in the dialog, since the returned window is dereferenced at
  // once. Hidden controls are found too, which the visibility checks rely on.
  static HWND Item(CBladeControlDlg& dlg, UINT id) { return dlg.GetDlgItem(static_cast<int>(id))->m_hWnd; }
  static void ClickItem(HWND item)
  {
    RECT r{};
    ::GetClientRect(item, &r);
    // A client rectangle starts at 0,0, so half of right and bottom is the centre of the control.
    dlgtest::Click(item, r.right / 2, r.bottom / 2);
  }
  static void Type(const wchar_t* text)
  {
    // The virtual key code of a digit equals its character code, so L'4' (0x34) can be passed
    // straight on. Minus and the decimal point have codes of their own. Letters are not handled: a
    // lower-case one would arrive as a different key.
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(*c == L'-' ? VK_OEM_MINUS : *c == L'.' ? VK_OEM_PERIOD : static_cast<int>(*c));
  }
  static std::wstring Text(HWND item)
  {
    // Holds 63 characters and the terminator; GetWindowTextW cuts a longer text, which matters if
    // an expected title grows.
    wchar_t text[64] = {};
    ::GetWindowTextW(item, text, 64);
    return text;
  }
  static int Slider(CBladeControlDlg& dlg)
  {
    // The position is a percentage of the width measured from the left end: 0 at the left, 100 at
    // the right.
    return static_cast<int>(::SendMessageW(Item(dlg, CBladeControlDlg::kSlider), TBM_GETPOS, 0, 0));
  }
  // One tick of the knob's timer, and the message it posts handled.
  static void KnobTick(CBladeControlDlg& dlg)
  {
    // Sending WM_TIMER runs the handler at once instead of waiting for the clock. The distances
    // change only when the pump has delivered the posted message, so both halves are needed.
    ASSERT_NE(dlg.Knob(), nullptr);
    ::SendMessageW(dlg.Knob()->m_hWnd, WM_TIMER, CKnobEmuButtonDlg::kTimerId, 0);
    dlgtest::Pump();
  }

  // The implements are built on this file. As a fixture member it outlives the ones local to a
  // test.
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  // Optional, so that its lifetime follows SetUp and TearDown rather than that of the fixture
  // object.
  std::optional<dlgtest::KeptUnits> units_;
};

} // namespace

// With a width of 3.0 the point can lie at most 1.5 from the middle, so an offset of 2.0 becomes
// 1.5. The left distance is then 1.5 + 1.5 = 3.0 and the right one 0.
TEST_F(BladeControlDlgTest, OpeningClampsTheControlPointOntoTheImplement)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(3.0);
  implement.SetElevControlOffsetFromMidPoint(2.0);
  CBladeControlDlg dlg(&implement, nullptr, 0);
  Open(dlg);
  // The clamped value is already in the implement here, before any click on OK.
  EXPECT_EQ(implement.ElevControlOffsetFromMidPoint(), 1.5);
  EXPECT_EQ(dlg.LeftDistance(), 3.0);
  EXPECT_EQ(dlg.RightDistance(), 0.0);
  EXPECT_EQ(Slider(dlg), 100);
  EXPECT_EQ(Text(Item(dlg, CBladeControlDlg::kLeftEdit)), L"3.00m");
  EXPECT_EQ(Text(Item(dlg, CBladeControlDlg::kRightEdit)), L"0.00m");
  // A blade shows the two choices, the distances and the slider only.
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CBladeControlDlg::kOff)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CBladeControlDlg::kLockCheck)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CBladeControlDlg::kOptionCheck)));
  EXPECT_EQ(Text(dlg.m_hWnd), L"Blade Control");
  EXPECT_EQ(Text(Item(dlg, CBladeControlDlg::kSinglePoint)), L"Control using single point on blade");
  EXPECT_TRUE(dlg.IsDlgButtonChecked(CBladeControlDlg::kSinglePoint));
  Close(dlg);
}

TEST_F(BladeControlDlgTest, TypedDistancesAreLimitedToTheImplement)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(3.0);
  CBladeControlDlg dlg(&implement, nullptr, 0);
  Open(dlg);
  const struct {
    const wchar_t* typed;
    double left, right;
  } cases[] = {{L"4", 3.0, 0.0}, {L"-1", 0.0, 3.0}, {L"1.2", 1.2, 1.8}};
  for (const auto& c : cases) {
    ClickItem(Item(dlg, CBladeControlDlg::kRightEdit)); // focus elsewhere first
    ClickItem(Item(dlg, CBladeControlDlg::kLeftEdit));
    Type(c.typed);
    // Read straight after the last key, with no OK and no change of focus: the dialog follows the
    // edit as it is typed in.
    EXPECT_NEAR(dlg.LeftDistance(), c.left, kTight) << c.typed;
    EXPECT_NEAR(dlg.RightDistance(), c.right, kTight) << c.typed;
  }
  Close(dlg);
}

// The knob only counts clicks; the dialog turns the change in count into distance at a tick.
// Twenty steps of 0.01 take the left distance from 1.5 to 1.70.
TEST_F(BladeControlDlgTest, TheKnobMovesThePointByACentimetreAStep)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(3.0);
  CBladeControlDlg dlg(&implement, nullptr, 0);
  Open(dlg);
  ASSERT_NE(dlg.Knob(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  KnobTick(dlg); // the count the knob starts from
  EXPECT_NEAR(dlg.LeftDistance(), 1.5, kTight);
  HWND up = dlg.Knob()->GetDlgItem(CKnobEmuButtonDlg::kUp)->m_hWnd;
  for (int i = 0; i < 20; ++i)
    ClickItem(up);
  EXPECT_EQ(dlg.Knob()->Count(), 20);
  KnobTick(dlg);
  EXPECT_NEAR(dlg.LeftDistance(), 1.70, kTight);
  EXPECT_EQ(Text(Item(dlg, CBladeControlDlg::kLeftEdit)), L"1.70m");
  // 1.70 / 3.0 is 56.67 percent, and the slider shows it cut down to 56, not rounded to 57.
  EXPECT_EQ(Slider(dlg), 56);
  // Best fit hides the knob and makes the distances read-only.
  ClickItem(Item(dlg, CBladeControlDlg::kBestFit));
  EXPECT_FALSE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  EXPECT_TRUE(::GetWindowLongW(Item(dlg, CBladeControlDlg::kLeftEdit), GWL_STYLE) & ES_READONLY);
  Close(dlg);
  // A second dialog's knob starts from its own count: its first steps move the point too.
  CBladeControlDlg again(&implement, nullptr, 0);
  Open(again);
  KnobTick(again);
  HWND down = again.Knob()->GetDlgItem(CKnobEmuButtonDlg::kDown)->m_hWnd;
  for (int i = 0; i < 5; ++i)
    ClickItem(down);
  KnobTick(again);
  // Five steps down from 1.5 give 1.45. The start is 1.5 and not 1.70 because the first dialog was
  // closed without OK.
  EXPECT_NEAR(again.LeftDistance(), 1.45, kTight);
  Close(again);
}

// The offset is the left distance less half the width: 1.2 - 1.25 = -0.05, and 1.25 gives exactly
// 0.
TEST_F(BladeControlDlgTest, OkStoresTheRoundedOffsetAndTheChoice)
{
  const struct {
    const wchar_t* typed;
    double offset;
  } cases[] = {{L"1.2", -0.05}, {L"1.25", 0.0}};
  for (const auto& c : cases) {
    PlainImplement implement(L"Blade", *file_);
    implement.SetWidth(2.5);
    // Intersection mode and enabling start at values other than those expected below, so the
    // checks pass only if OK has written them.
    implement.SetSurfaceIntersectionMode(geosurf_NormalToSurface);
    implement.EnableBladeControl(false);
    CBladeControlDlg dlg(&implement, nullptr, 0);
    Open(dlg);
    ClickItem(Item(dlg, CBladeControlDlg::kLeftEdit));
    Type(c.typed);
    ClickItem(Item(dlg, CBladeControlDlg::kOk));
    // Compared exactly on purpose: in doubles 1.2 - 1.25 is not quite -0.05, so this holds only
    // while the stored offset is rounded.
    EXPECT_EQ(implement.ElevControlOffsetFromMidPoint(), c.offset) << c.typed;
    EXPECT_EQ(implement.SurfaceIntersectionMode(), geosurf_Vertical);
    EXPECT_TRUE(implement.BladeControlEnabled()); // a blade's dialog always enables it
    EXPECT_FALSE(implement.IsBestFitElevationControl());
    Close(dlg);
  }
}

TEST_F(BladeControlDlgTest, TheSliderSetsTheDistances)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(4.0);
  CBladeControlDlg dlg(&implement, nullptr, 0);
  Open(dlg);
  HWND slider = Item(dlg, CBladeControlDlg::kSlider);
  dlgtest::Key(VK_HOME);
  ::SetFocus(slider);
  // Home and End take a focused trackbar to its ends, here 0 and the full width of 4.0.
  dlgtest::Key(VK_HOME);
  EXPECT_EQ(dlg.LeftDistance(), 0.0);
  EXPECT_EQ(dlg.RightDistance(), 4.0);
  dlgtest::Key(VK_END);
  EXPECT_EQ(dlg.LeftDistance(), 4.0);
  Close(dlg);
}

// Follows one head through menu, dialog and end of request twice, first with OK and then with
// Cancel, so the second half starts from the state the first one stored.
TEST_F(BladeControlDlgTest, TheCuttingHeadOffersItsOptionAndTheOffChoice)
{
  CCuttingHead head(L"Drum", *file_);
  head.SetWidth(2.0);
  std::vector<MenuTree> menus;
  // The result is the next free id: the head takes 100 to 102 although it lists only two entries.
  EXPECT_EQ(head.GetControlMenuIDs(100, menus), 103);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].text, L"CuttingHead Control...");
  EXPECT_EQ(menus[1].commandId, 101u);
  EXPECT_EQ(menus[1].text, L"Slope Control...");

  CWnd* dialog = nullptr;
  UINT extra = 0;
  bool changed = false;
  // The slope entry is accepted without a dialog, so the pointer stays null and ending it reports
  // no change.
  EXPECT_TRUE(head.MenuRequest(101, &dialog, nullptr, 0, extra));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_TRUE(head.EndMenuRequest(101, IDOK, changed));
  EXPECT_FALSE(changed);
  // Id 102 lies in the range taken, yet ending a request on it is refused.
  EXPECT_FALSE(head.EndMenuRequest(102, IDOK, changed));

  ASSERT_TRUE(head.MenuRequest(100, &dialog, nullptr, 0, extra));
  auto* dlg = dynamic_cast<CBladeControlDlg*>(dialog);
  ASSERT_NE(dlg, nullptr);
  // MenuRequest hands out the dialog without a window; Open creates it.
  Open(*dlg);
  Screenshot("CuttingHeadDialogOpen");
  EXPECT_EQ(Text(dlg->m_hWnd), L"Cutting Head Control");
  EXPECT_TRUE(::IsWindowVisible(Item(*dlg, CBladeControlDlg::kOff)));
  EXPECT_TRUE(::IsWindowVisible(Item(*dlg, CBladeControlDlg::kLockCheck)));
  EXPECT_TRUE(::IsWindowVisible(Item(*dlg, CBladeControlDlg::kOptionCheck)));
  EXPECT_TRUE(dlg->IsDlgButtonChecked(CBladeControlDlg::kOptionCheck));
  // The option starts ticked, so this click clears it.
  ClickItem(Item(*dlg, CBladeControlDlg::kOptionCheck));
  ClickItem(Item(*dlg, CBladeControlDlg::kOff));
  ClickItem(Item(*dlg, CBladeControlDlg::kOk));
  EXPECT_TRUE(head.EndMenuRequest(100, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(head.OptionFlag());
  // The off choice makes OK disable the control, unlike the plain blade's dialog, where OK enables
  // it.
  EXPECT_FALSE(head.BladeControlEnabled());

  // Opened again with the control off: the off choice is selected and the position is locked.
  ASSERT_TRUE(head.MenuRequest(100, &dialog, nullptr, 0, extra));
  dlg = dynamic_cast<CBladeControlDlg*>(dialog);
  Open(*dlg);
  EXPECT_TRUE(dlg->IsDlgButtonChecked(CBladeControlDlg::kOff));
  EXPECT_FALSE(::IsWindowEnabled(Item(*dlg, CBladeControlDlg::kSlider)));
  ClickItem(Item(*dlg, CBladeControlDlg::kOptionCheck));
  ClickItem(Item(*dlg, CBladeControlDlg::kCancel));
  // Still true from the OK round, so it is cleared to show that Cancel does not set it.
  changed = false;
  EXPECT_TRUE(head.EndMenuRequest(100, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(head.OptionFlag()); // cancelled: the option stays as it was
}

TEST_F(BladeControlDlgTest, ACuttingHeadOnOneSensorHasNeitherOffChoiceNorLock)
{
  CCuttingHead head(L"Drum", *file_);
  head.SetSinglePositionSensorControl(true);
  std::vector<MenuTree> menus;
  head.Set2DMode(true, false, false, false);
  // In 2D the control entry is left out but the ids are still taken, so the slope entry comes
  // first in the list and the result stays 103.
  EXPECT_EQ(head.GetControlMenuIDs(100, menus), 103);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].text, L"Slope Control...");
  CWnd* dialog = nullptr;
  UINT extra = 0;
  // Id 100 still opens the dialog even though the menu did not list it.
  ASSERT_TRUE(head.MenuRequest(100, &dialog, nullptr, 0, extra));
  auto* dlg = dynamic_cast<CBladeControlDlg*>(dialog);
  Open(*dlg);
  EXPECT_FALSE(::IsWindowVisible(Item(*dlg, CBladeControlDlg::kOff)));
  EXPECT_FALSE(::IsWindowVisible(Item(*dlg, CBladeControlDlg::kLockCheck)));
  bool changed = false;
  EXPECT_TRUE(head.EndMenuRequest(100, IDCANCEL, changed));
}

// Modes 2 and 4 share the screed texts, and a mode outside the known ones, here 9, falls back to
// the blade's. Texts must match to the character, spaces included.
TEST_F(BladeControlDlgTest, EachModeTitlesItsDialog)
{
  const struct {
    int mode;
    const wchar_t* title;
    const wchar_t* bestFit;
  } cases[] = {{0, L"Blade Control", L"Best-fit (whole blade)"},
               {1, L"Pan Control", L"Automatic best-fit (whole pan)"},
               {2, L"Screed Control", L"Automatic best-fit (whole screed)"},
               {3, L"Cutting Head Control", L"Automatic best-fit(whole cutting head)"},
               {4, L"Screed Control", L"Automatic best-fit (whole screed)"},
               {9, L"Blade Control", L"Best-fit (whole blade)"}};
  for (const auto& c : cases) {
    PlainImplement implement(L"Blade", *file_);
    CBladeControlDlg dlg(&implement, nullptr, 0);
    // Set before Open, so the window is created with the mode already known.
    dlg.SetMode(c.mode);
    Open(dlg);
    EXPECT_EQ(Text(dlg.m_hWnd), c.title) << c.mode;
    EXPECT_EQ(Text(Item(dlg, CBladeControlDlg::kBestFit)), c.bestFit) << c.mode;
    Close(dlg);
  }
}

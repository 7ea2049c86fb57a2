// The grid colouring page, the grid surface display properties page and the display picture page
// on a headless screen: the controls each display mode enables, the band labels, Best Fit, the
// change notifications, the refusals on OK, the legend's texts and colours, the exchange with a
// grid, and the picture's cell colours and view.
#include "velmora/dialogs/GridColorationDlg.h"
#include "velmora/dialogs/GridSurfaceDisplayPictureDlg.h"
#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/PropertySheet.h"
#include "rigvane/views/PlanWnd.h"
#include "tessam/GeoZGrid.h"
#include "velmora/SettingsRecords.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <tuple>
#include <vector>

namespace platform::gui {
// Declared by hand, so the signature has to match the platform's definition or the link fails.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// The text of the box shown when OK meets an empty or negative value; the tests compare it whole.
constexpr const wchar_t* kNullValue = L"Null value not allowed";

// Empties the message queue without waiting, since PeekMessageW returns at once when nothing is
// there. The queue is looked at three times before the helper gives up.
void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A message used up here must not be dispatched as well, or a key handled by a dialog would
      // act twice.
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

std::wstring TextOf(HWND window)
{
  // Text longer than 255 characters would be cut off; the labels and edits read here are far
  // shorter.
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// A click on a button of the page, as the button reports it.
void Click(CWnd& page, int id)
{
  ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
  // The send itself returns after the handler has run; pumping then delivers what the handler
  // posted.
  Pump();
}

// The edit's text replaced by typed text (the edit takes the focus directly: a click on a
// quantity edit could open its keypad).
void Type(CWnd& page, int id, const wchar_t* text)
{
  HWND edit = ::GetDlgItem(page.m_hWnd, id);
  ::SetFocus(edit);
  // The focus messages are worked off before the selection is set, so that a handler for them
  // cannot undo it.
  Pump();
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  // Typed characters replace the selected text by themselves. With no characters to type, only the
  // delete key can empty the edit.
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  // Each character is a change of its own, so the page also sees the values in between: "0.2"
  // passes through "0" and "0.".
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
  // Injected keys only wait as input until the queue is pumped.
  Pump();
}

// The edit's whole text replaced at once, as a paste would (one change, no intermediate values).
void Paste(CWnd& page, int id, const wchar_t* text)
{
  HWND edit = ::GetDlgItem(page.m_hWnd, id);
  ::SetFocus(edit);
  // Changes caused by the move of the focus are over before the new text goes in.
  Pump();
  ::SetWindowTextW(edit, text);
  Pump();
}

bool Enabled(CWnd& page, int id)
{
  return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)) != FALSE;
}

// Reads the control's own style bit. IsWindowVisible would also ask for visible parents, and the
// host dialog is left unshown in most tests.
bool Visible(CWnd& page, int id)
{
  return (::GetWindowLongW(::GetDlgItem(page.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// A 4 x 3 grid of 1 m cells whose elevations run from `low` to `high` (none when both are unset).
void FillGrid(CGeoZGrid& grid, float low, float high)
{
  ASSERT_TRUE(grid.SetGrid(1000.0, 2000.0, 0.0, 1.0, 4, 3));
  // `low` alone decides: FLT_MAX leaves the grid with its size but without a filled cell.
  if (low == FLT_MAX)
    return;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) {
      // The extremes sit in opposite corners and the ten cells between hold the mean. With 100 and
      // 105 those cells are 102.5, so the minimum and maximum are exactly the two arguments.
      const float z = (c == 0 && r == 0) ? low : (c == 3 && r == 2) ? high : (low + high) / 2.0f;
      const std::uint32_t passes = 1;
      ASSERT_TRUE(grid.SetValue(c, r, &z, nullptr, &passes, nullptr, nullptr));
    }
}

// Sets up what the page tests share: a headless display, a units instance in metres with two
// decimals, and message boxes that are recorded and answered by the test instead of shown.
class UnitsFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The display has to be in place before a test creates its first window.
    platform::gui::UseHeadlessDisplay(1024, 768);
    // Clears keys and focus state that an earlier test may have left, as all tests share one input
    // state.
    platform::gui::ResetInputState();
    units = CQuantityUnits::LocalInstance();
    ASSERT_NE(units, nullptr);
    units->EnablePopUps(0);
    units->SetVerticalDistance(vdist_Meters);
    units->SetLength(length_Meters);
    units->SetDistancePrecision(prec_2dp);
    // The hook captures this fixture, so TearDown has to remove it before the fixture goes away.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      messages.push_back(text);
      types.push_back(type);
      return answer;
    });
  }
  // Pending messages are worked off while the hook and the units still exist. Derived fixtures
  // destroy their windows first and call this last, because the pages hold a plain pointer to the
  // units.
  void TearDown() override
  {
    Pump();
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    CQuantityUnits::DestroyLocalInstance(units);
  }
  CQuantityUnits* units = nullptr;
  std::vector<std::wstring> messages;
  std::vector<UINT> types;
  // What each message box returns; a test sets IDCANCEL here to decline a question.
  int answer = IDOK;
};

// The colouring page with its colour dialog replaced by a scripted choice.
class ScriptedColorationPage : public CGridColorationDlg {
public:
  // Counts the calls to the picker, including cancelled ones, so a test can tell that a click
  // asked for a colour at all.
  int picks = 0;
  bool accept = true;
  COLORREF chosen = RGB(10, 20, 30);
  using CGridColorationDlg::OnApply;

protected:
  // Stands in for the colour dialog: `color` is written only on acceptance, and the result tells
  // the page whether to take it.
  bool PickColor(COLORREF& color) override
  {
    ++picks;
    if (accept)
      color = chosen;
    return accept;
  }
};

// Holds one page and the sheet around it. Values a test gives the page before Open are the ones
// its controls start with.
class GridColoration : public UnitsFixture {
protected:
  // The sheet's window goes before the units that its page points to. A test that has already
  // destroyed the sheet is fine, as both the pointer and the handle are checked.
  void TearDown() override
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    sheet.reset();
    UnitsFixture::TearDown();
  }
  // The page in a modeless sheet, after `prepare` set its values.
  ScriptedColorationPage& Open(bool enableAll = false, bool dozer = false)
  {
    // These have to be set before Create: the mode list, for one, is filled according to
    // m_dozerProductivity.
    page.m_pUnits = units;
    page.m_enableAll = enableAll;
    page.m_dozerProductivity = dozer;
    sheet = std::make_unique<CPropertySheet>(L"Grid Options");
    // The sheet gets the address of the fixture's page, so the page has to outlive it.
    sheet->AddPage(&page);
    EXPECT_TRUE(sheet->Create());
    Pump();
    return page;
  }
  // Selects the combo item whose mode value is `mode`, as the user would.
  void ChooseMode(int mode)
  {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE is sent by hand after it. If
    // no item carries the mode, the selection stays and the notification still goes out.
    HWND combo = ::GetDlgItem(page.m_hWnd, IDC_GC_DISPLAY_MODE);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)) == mode)
        ::SendMessageW(combo, CB_SETCURSEL, i, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_GC_DISPLAY_MODE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    Pump();
  }
  // Gives -1 (CB_ERR) when nothing is selected.
  int SelectedItem()
  {
    return static_cast<int>(
        ::SendMessageW(::GetDlgItem(page.m_hWnd, IDC_GC_DISPLAY_MODE), CB_GETCURSEL, 0, 0));
  }
  // Declared before the sheet, so it is destroyed after the sheet that refers to it.
  ScriptedColorationPage page;
  std::unique_ptr<CPropertySheet> sheet;
};

} // namespace

TEST_F(GridColoration, BandLabelsFollowTheStepAndAnEmptiedStepLeavesThem)
{
  // The labels are multiples of the step: 0.05, 0.10 and 0.15. The fourth band has no upper limit
  // and repeats the third value with a > sign.
  page.m_step = 0.05;
  page.m_tolerance = 0.06;
  Open();
  const std::vector<std::wstring> expected = {L"<0.05m", L"<0.10m", L"<0.15m", L">0.15m"};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::wstring(page.m_bandLabels[i]), expected[i]) << "band " << i;
  Type(page, IDC_GC_STEP, L"0.2");
  // A typed step is shown in the length format, with that format's own precision.
  const std::vector<std::wstring> typed = {L"<0.200m", L"<0.400m", L"<0.600m", L">0.600m"};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::wstring(page.m_bandLabels[i]), typed[i]) << "band " << i;
  // Clearing the edit leaves no step to compute from, so the labels of 0.2 stay rather than
  // turning into zeros.
  Type(page, IDC_GC_STEP, L"");
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::wstring(page.m_bandLabels[i]), typed[i]) << "an emptied step keeps band " << i;
  // The swatches are the page's own buttons, faced with the settings' colours.
  ASSERT_NE(page.Swatch(IDC_GC_BAND1_COLOR), nullptr);
  // Band 1 shows entry 0 of the colours.
  EXPECT_EQ(page.Swatch(IDC_GC_BAND1_COLOR)->FaceColor(), page.m_differenceColors[0]);
}

TEST_F(GridColoration, EachModeEnablesTheEditsItUsesAndEnableAllEnablesEvery)
{
  // A grid with elevations is needed, or Best Fit would stay disabled in each mode and hide the
  // effect of the mode.
  CGeoZGrid grid;
  FillGrid(grid, 100.0f, 105.0f);
  const struct {
    int mode;
    // The flags are the expected states without enable all. Origin and interval share `scale`,
    // because they are enabled together.
    bool tolerance, scale, bestFit, step;
  } cases[] = {
      {geogrid_TriColorDifferences, true, false, false, false},
      {geogrid_MultiColorDifferences, false, true, true, false},
      {geogrid_MultiColorElevations, false, true, true, false},
      {geogrid_NumberOfPasses, false, false, false, false},
      {geogrid_PreviousPassHeightDiff, false, false, false, true},
      {geogrid_DozerProductivity, false, false, false, false},
  };
  for (bool enableAll : {false, true}) {
    // The dozer mode is switched on so that the last case has an item to choose in the list.
    Open(enableAll, true);
    // The third argument marks the grid as the current one; the last one gives the direction,
    // false for grid to page and true for page to grid.
    page.ExchangeGrid(&grid, units, true, false);
    for (const auto& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + (enableAll ? " enable all" : ""));
      ChooseMode(c.mode);
      EXPECT_EQ(Enabled(page, IDC_GC_TOLERANCE), enableAll || c.tolerance);
      EXPECT_EQ(Enabled(page, IDC_GC_ORIGIN), enableAll || c.scale);
      EXPECT_EQ(Enabled(page, IDC_GC_INTERVAL), enableAll || c.scale);
      EXPECT_EQ(Enabled(page, IDC_GC_STEP), enableAll || c.step);
      // Best Fit needs the elevations (set here) and, without enable all, a mode of the scale.
      EXPECT_EQ(Enabled(page, IDC_GC_BEST_FIT), enableAll || c.bestFit);
      EXPECT_TRUE(Enabled(page, IDC_GC_DISPLAY_MODE));
    }
    // The same page is opened again in the next round, so its old window and sheet have to be gone
    // first.
    sheet->DestroyWindow();
    sheet.reset();
  }
}

TEST_F(GridColoration, BestFitSpansTheGridsElevationsInTenIntervals)
{
  CGeoZGrid grid;
  FillGrid(grid, 100.0f, 105.0f);
  // Best Fit needs a mode that uses the colour scale, since this page opens without enable all.
  grid.SetType(geogrid_MultiColorDifferences);
  Open();
  page.ExchangeGrid(&grid, units, false, false);
  ASSERT_TRUE(Enabled(page, IDC_GC_BEST_FIT));
  EXPECT_EQ(TextOf(::GetDlgItem(page.m_hWnd, IDC_GC_BEST_FIT)), L"Best Fit");
  Click(page, IDC_GC_BEST_FIT);
  // The origin becomes the lowest elevation and the interval a tenth of the span: (105 - 100) / 10
  // = 0.5.
  EXPECT_DOUBLE_EQ(page.m_origin, 100.0);
  EXPECT_DOUBLE_EQ(page.m_interval, 0.5);
  EXPECT_EQ(TextOf(::GetDlgItem(page.m_hWnd, IDC_GC_ORIGIN)), L"100.00m");
  EXPECT_EQ(TextOf(::GetDlgItem(page.m_hWnd, IDC_GC_INTERVAL)), L"0.50m");

  // A grid without cells has nothing to fit, and the earlier grid's elevations do not stay.
  CGeoZGrid empty;
  FillGrid(empty, FLT_MAX, FLT_MAX);
  empty.SetType(geogrid_MultiColorDifferences);
  // Exchanging the empty grid must overwrite the stored 100 and 105, otherwise Best Fit would fit
  // this grid to the other one's heights.
  page.ExchangeGrid(&empty, units, false, false);
  EXPECT_FALSE(Enabled(page, IDC_GC_BEST_FIT));
  // FLT_MAX marks an elevation range that is not known.
  EXPECT_EQ(page.m_minElevation, FLT_MAX);
  EXPECT_EQ(page.m_maxElevation, FLT_MAX);
}

TEST_F(GridColoration, OriginTypedAgainSendsNoChangeButANewOneDoes)
{
  page.m_origin = 12.0;
  page.m_interval = 1.0;
  // A mode that enables both edits; a disabled one could not take the focus.
  page.m_displayMode = geogrid_MultiColorElevations;
  Open();
  // Each edit takes the focus first: leaving an edit compares its value again.
  for (const auto& [id, same, other] :
       {std::tuple{IDC_GC_ORIGIN, L"12.00002", L"12.5"}, std::tuple{IDC_GC_INTERVAL, L"1", L"2"}}) {
    SCOPED_TRACE(id);
    ::SetFocus(::GetDlgItem(page.m_hWnd, id));
    Pump();
    // Read after the focus has moved, because leaving the previous edit may itself count as a
    // change.
    const int before = page.m_notifications;
    Paste(page, id, same);
    // 12.00002 is 0.00002 away from 12, below the limit, while 12.5 is well above it.
    EXPECT_EQ(page.m_notifications, before) << "a difference below 0.0001 is no change";
    Paste(page, id, other);
    EXPECT_GT(page.m_notifications, before);
  }
}

TEST_F(GridColoration, DozerModeIsListedOnlyForMineProjects)
{
  page.m_displayMode = geogrid_DozerProductivity;
  Open(false, false);
  // The page's mode has no item in the list, and the page leaves the selection empty instead of
  // falling back to another mode.
  EXPECT_EQ(SelectedItem(), -1) << "no item has the dozer mode";
  EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, IDC_GC_DISPLAY_MODE), CB_GETCOUNT, 0, 0), 5);
  sheet->DestroyWindow();
  sheet.reset();

  // A second page is used, built with the dozer flag on from the start.
  ScriptedColorationPage mine;
  mine.m_displayMode = geogrid_DozerProductivity;
  mine.m_dozerProductivity = true;
  mine.m_pUnits = units;
  // Declared after its page, so it is destroyed before it.
  CPropertySheet mineSheet(L"Grid Options");
  mineSheet.AddPage(&mine);
  ASSERT_TRUE(mineSheet.Create());
  HWND combo = ::GetDlgItem(mine.m_hWnd, IDC_GC_DISPLAY_MODE);
  ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 6);
  // The dozer item comes last, at index 5.
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 5);
  // The list order and its mode values.
  const int modes[] = {1, 0, 6, 2, 3, 4};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(::SendMessageW(combo, CB_GETITEMDATA, i, 0), modes[i]) << "item " << i;
  mineSheet.DestroyWindow();
}

TEST_F(GridColoration, OkRefusesAnEmptyStepOrTolerance)
{
  page.m_step = 0.02;
  page.m_tolerance = 0.05;
  page.m_displayMode = geogrid_PreviousPassHeightDiff;
  // Enable all makes both edits usable in one mode, so each can be emptied in turn.
  Open(true);
  for (int empty : {IDC_GC_STEP, IDC_GC_TOLERANCE}) {
    SCOPED_TRACE(empty);
    messages.clear();
    Type(page, empty, L"");
    // A false result is how a property page keeps its sheet from closing.
    EXPECT_FALSE(page.OnApply()) << "the sheet stays open";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kNullValue);
    // The mask leaves only the icon bits, whatever buttons the box has.
    EXPECT_EQ(types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    // Filled again, so that the next round has one empty edit and one message.
    Type(page, empty, L"0.03");
  }
  messages.clear();
  EXPECT_TRUE(page.OnApply());
  EXPECT_TRUE(messages.empty());
  // Both edits were refilled with 0.03 in the loop, and the accepted OK brings that value into the
  // members.
  EXPECT_DOUBLE_EQ(page.m_step, 0.03);
  EXPECT_DOUBLE_EQ(page.m_tolerance, 0.03);
  EXPECT_EQ(page.m_displayMode, geogrid_PreviousPassHeightDiff);
}

TEST_F(GridColoration, SwatchTakesTheChosenColourAndCancelKeepsIt)
{
  page.m_cutColor = RGB(255, 0, 0);
  Open();
  // Cancelled first, while the cut colour still has its starting value to compare with.
  page.accept = false;
  int before = page.m_notifications;
  Click(page, IDC_GC_CUT_COLOR);
  EXPECT_EQ(page.picks, 1);
  EXPECT_EQ(page.m_cutColor, RGB(255, 0, 0));
  EXPECT_EQ(page.m_notifications, before) << "a cancelled choice changes nothing";
  page.accept = true;
  // Each button is paired with the member it should change, which catches a swatch wired to the
  // wrong colour. One or two are taken from each group of swatches.
  for (const auto& [id, color] :
       std::vector<std::pair<int, COLORREF*>>{{IDC_GC_CUT_COLOR, &page.m_cutColor},
                                              {IDC_GC_ON_GRADE_COLOR, &page.m_onGradeColor},
                                              {IDC_GC_PASS3_COLOR, &page.m_passColors[2]},
                                              {IDC_GC_BAND4_COLOR, &page.m_differenceColors[3]}}) {
    SCOPED_TRACE(id);
    // The red part comes from the control's id, so the expected colour differs between buttons
    // whose ids differ in the low byte.
    page.chosen = RGB(id & 0xFF, 40, 80);
    before = page.m_notifications;
    Click(page, id);
    EXPECT_EQ(*color, page.chosen);
    EXPECT_GT(page.m_notifications, before);
    ASSERT_NE(page.Swatch(static_cast<UINT>(id)), nullptr);
    // The button's face has to follow as well as the member behind it.
    EXPECT_EQ(page.Swatch(static_cast<UINT>(id))->FaceColor(), page.chosen);
  }
}

TEST_F(GridColoration, ExchangeLoadsAndSavesEveryColouringSetting)
{
  CGeoZGrid grid;
  FillGrid(grid, 10.0f, 20.0f);
  // The first tolerance is the page's tolerance and the second is its step.
  grid.SetTolerances(0.04, 0.02);
  grid.SetColorOffset(12.0);
  grid.SetColorInterval(0.25);
  grid.SetType(geogrid_NumberOfPasses);
  // Each entry gets a colour that tells its index. The page reads entry 0 as on grade, 1 as cut, 2
  // as fill, 3 to 6 as passes and 7 to 10 as differences.
  for (int i = 0; i < CGeoZGrid::kBandColors; ++i)
    grid.BandColors()[i] = RGB(i, 2 * i, 3 * i);
  Open();
  page.ExchangeGrid(&grid, units, false, false);
  EXPECT_DOUBLE_EQ(page.m_tolerance, 0.04);
  EXPECT_DOUBLE_EQ(page.m_step, 0.02);
  EXPECT_DOUBLE_EQ(page.m_origin, 12.0);
  EXPECT_DOUBLE_EQ(page.m_interval, 0.25);
  EXPECT_EQ(page.m_onGradeColor, RGB(0, 0, 0));
  EXPECT_EQ(page.m_cutColor, RGB(1, 2, 3));
  EXPECT_EQ(page.m_fillColor, RGB(2, 4, 6));
  EXPECT_EQ(page.m_passColors[0], RGB(3, 6, 9));
  EXPECT_EQ(page.m_differenceColors[3], RGB(10, 20, 30));
  EXPECT_EQ(page.Swatch(IDC_GC_FILL_COLOR)->FaceColor(), RGB(2, 4, 6));
  // The labels follow the step loaded from the grid, not only a typed one.
  EXPECT_EQ(std::wstring(page.m_bandLabels[0]), L"<0.02m");
  ASSERT_GE(SelectedItem(), 0);
  EXPECT_FALSE(Enabled(page, IDC_GC_REAL_TIME)) << "not the current grid";

  // Edited on the page, saved into another grid.
  ChooseMode(geogrid_MultiColorElevations);
  Type(page, IDC_GC_ORIGIN, L"15");
  // Set on the member without a click, since saving takes the colours from the members.
  page.m_cutColor = RGB(9, 9, 9);
  // A grid without size or cells is enough here: the colouring settings are stored apart from the
  // cells.
  CGeoZGrid saved;
  page.ExchangeGrid(&saved, units, false, true);
  EXPECT_EQ(saved.GetType(), geogrid_MultiColorElevations);
  EXPECT_DOUBLE_EQ(saved.ColorOffset(), 15.0);
  EXPECT_DOUBLE_EQ(saved.ColorInterval(), 0.25);
  EXPECT_DOUBLE_EQ(saved.FirstTolerance(), 0.04);
  EXPECT_DOUBLE_EQ(saved.SecondTolerance(), 0.02);
  EXPECT_EQ(saved.BandColors()[1], RGB(9, 9, 9));
  // Entry 1 is the one that was changed; the loop starts after it and shows that the rest came
  // through from the first grid.
  for (int i = 2; i < CGeoZGrid::kBandColors; ++i)
    EXPECT_EQ(saved.BandColors()[i], RGB(i, 2 * i, 3 * i)) << "colour " << i;
  // After the save the same origin typed again is no change.
  const int before = page.m_notifications;
  Paste(page, IDC_GC_ORIGIN, L"15");
  EXPECT_EQ(page.m_notifications, before);
}

namespace {

// The display properties page with its colour dialog replaced by a scripted choice.
class ScriptedPropertiesPage : public CGridSurfaceDisplayPropertiesDlg {
public:
  ScriptedPropertiesPage() : CGridSurfaceDisplayPropertiesDlg(nullptr) {}
  int picks = 0;
  bool accept = true;
  COLORREF chosen = RGB(1, 2, 3);
  // Opens the protected OnOK to the tests, which run the accepting path without an OK button.
  void PressOk() { OnOK(); }

protected:
  bool PickColor(COLORREF& color) override
  {
    ++picks;
    if (accept)
      color = chosen;
    return accept;
  }
};

// The pages of the grids dialog on a plain host dialog.
class GridSurfacePages : public UnitsFixture {
protected:
  void SetUp() override
  {
    UnitsFixture::SetUp();
    // Any dialog template would do, as the host only serves as the parent window of the pages.
    ASSERT_TRUE(host.Create(IDD_TRANSLATION_XYZ, nullptr));
    // Each list uses a channel of its own, red, green or blue, with the index as its strength. A
    // colour seen later therefore names both its list and its entry.
    for (int i = 0; i < GridSurfaceSettings::kColors; ++i) {
      settings.cutFillColors[static_cast<std::size_t>(i)] = RGB(i, 0, 0);
      settings.passColors[static_cast<std::size_t>(i)] = RGB(0, i, 0);
      settings.passDeltaColors[static_cast<std::size_t>(i)] = RGB(0, 0, i);
    }
    settings.colorInterval = 0.5;
    settings.colorOffset = 100.0;
    settings.gridType = geogrid_MultiColorDifferences;
  }
  // The page is a child of the host, so it goes first, then the host, and the units last.
  void TearDown() override
  {
    if (properties.m_hWnd)
      properties.DestroyWindow();
    if (host.m_hWnd)
      host.DestroyWindow();
    UnitsFixture::TearDown();
  }
  ScriptedPropertiesPage& OpenProperties()
  {
    // The page keeps pointers to the settings and units and takes its first values from them, so
    // both are set before Create.
    properties.m_pSettings = &settings;
    properties.m_pUnits = units;
    EXPECT_TRUE(properties.Create(IDD_GRID_DISPLAY_PROPERTIES, &host));
    Pump();
    return properties;
  }
  // Picks one of the four radio buttons by the page's mode index, 0 to 3. The click is only
  // reported to the page, which does not move the check mark, so the marks are set beforehand.
  void ChooseIndex(int index)
  {
    const int ids[] = {IDC_GD_MODE_CUT_FILL, IDC_GD_MODE_ELEVATIONS, IDC_GD_MODE_PASSES,
                       IDC_GD_MODE_PASS_VARIATION};
    properties.CheckRadioButton(IDC_GD_MODE_CUT_FILL, IDC_GD_MODE_PASS_VARIATION, ids[index]);
    for (int id : ids)
      ::SendMessageW(::GetDlgItem(properties.m_hWnd, id), BM_SETCHECK,
                     id == ids[index] ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(properties, ids[index]);
  }
  CDialog host;
  GridSurfaceSettings settings;
  ScriptedPropertiesPage properties;
};

} // namespace

TEST_F(GridSurfacePages, LegendRangesAroundTheOriginAndAroundZeroForPassVariation)
{
  OpenProperties();
  EXPECT_EQ(properties.TabName(), L"Colouration");
  ASSERT_EQ(properties.m_modeIndex, 0);
  EXPECT_DOUBLE_EQ(properties.m_origin, 100.0);
  EXPECT_DOUBLE_EQ(properties.m_interval, 0.5);
  // Entry 6 is the middle of the 13 and is centred on the origin: 100 with half an interval of
  // 0.25 to each side.
  EXPECT_EQ(std::wstring(properties.LegendText(6)), L"99.75m - 100.25m");
  // Six intervals below the origin: 100 - 6 * 0.5 = 97, again 0.25 to each side.
  EXPECT_EQ(std::wstring(properties.LegendText(0)), L"96.75m - 97.25m");
  for (int i = 0; i < CGridSurfaceDisplayPropertiesDlg::kLegendEntries; ++i) {
    EXPECT_EQ(properties.LegendColor(i), RGB(i, 0, 0)) << "entry " << i;
    EXPECT_EQ(properties.LegendButton(i)->FaceColor(), RGB(i, 0, 0)) << "entry " << i;
  }
  ChooseIndex(3);
  EXPECT_EQ(properties.m_modeIndex, 3);
  // The origin is still 100 but plays no part here: the middle entry is centred on 0, and entry 0
  // on -6 * 0.5 = -3.
  EXPECT_EQ(std::wstring(properties.LegendText(6)), L"-0.25m - 0.25m");
  EXPECT_EQ(std::wstring(properties.LegendText(0)), L"-3.25m - -2.75m");
  EXPECT_EQ(properties.LegendButton(4)->FaceColor(), RGB(0, 0, 4));
  EXPECT_TRUE(Visible(properties, IDC_GD_INTERVAL));
  EXPECT_TRUE(Visible(properties, IDC_GD_INTERVAL_LABEL));
  // The ranges do not depend on the origin in this mode, so its edit and label are hidden.
  EXPECT_FALSE(Visible(properties, IDC_GD_ORIGIN));
  EXPECT_FALSE(Visible(properties, IDC_GD_ORIGIN_LABEL));
}

TEST_F(GridSurfacePages, ElevationLegendRunsTheColourScale)
{
  settings.colorOffset = 0.0;
  settings.colorInterval = 1.0;
  settings.gridType = geogrid_MultiColorElevations;
  OpenProperties();
  ASSERT_EQ(properties.m_modeIndex, 1);
  // Entry 0 has the colour that a picture cell gets five intervals below the origin and entry 10
  // the one five above. The scale ends there, so entries 11 and 12 stay red.
  const struct {
    int entry;
    COLORREF color;
  } cases[] = {{0, RGB(148, 0, 211)}, {1, RGB(105, 0, 163)}, {3, RGB(14, 0, 231)},
               {10, RGB(255, 0, 0)},  {11, RGB(255, 0, 0)},  {12, RGB(255, 0, 0)}};
  for (const auto& c : cases) {
    EXPECT_EQ(properties.LegendColor(c.entry), c.color) << "entry " << c.entry;
    EXPECT_EQ(properties.LegendButton(c.entry)->FaceColor(), c.color) << "entry " << c.entry;
  }
  // A click opens no colour dialog in this mode.
  Click(properties, IDC_GD_LEGEND_3);
  // These colours are computed from the scale, so there is no list entry that a choice could
  // change.
  EXPECT_EQ(properties.picks, 0);
  EXPECT_TRUE(Visible(properties, IDC_GD_ORIGIN));
  EXPECT_TRUE(Visible(properties, IDC_GD_INTERVAL));
}

TEST_F(GridSurfacePages, PassLegendCountsAndAClickRecolorsThePassList)
{
  OpenProperties();
  ChooseIndex(2);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(std::wstring(properties.LegendText(i)), std::to_wstring(i));
  // The last entry stands for 12 passes and more, hence the plus sign.
  EXPECT_EQ(std::wstring(properties.LegendText(12)), L"12+");
  // Counts need neither an interval nor an origin, so both edits and their labels are hidden.
  for (int id : {IDC_GD_INTERVAL, IDC_GD_INTERVAL_LABEL, IDC_GD_ORIGIN, IDC_GD_ORIGIN_LABEL})
    EXPECT_FALSE(Visible(properties, id)) << id;

  properties.chosen = RGB(200, 100, 50);
  Click(properties, IDC_GD_LEGEND_5);
  // One click asks once; the loop over the modes before it opened no picker.
  EXPECT_EQ(properties.picks, 1);
  EXPECT_EQ(settings.passColors[5], RGB(200, 100, 50));
  EXPECT_EQ(settings.cutFillColors[5], RGB(5, 0, 0)) << "only the list of the mode";
  EXPECT_EQ(properties.LegendButton(5)->FaceColor(), RGB(200, 100, 50));
  properties.accept = false;
  Click(properties, IDC_GD_LEGEND_5);
  EXPECT_EQ(settings.passColors[5], RGB(200, 100, 50)) << "a cancelled choice changes nothing";
}

TEST_F(GridSurfacePages, OkWritesTheSettingsAndRefusesANegativeOrEmptyInterval)
{
  OpenProperties();
  // Elevations differ from the mode in the settings, so a write on OK can be seen in gridType, and
  // both edits are visible in this mode.
  ChooseIndex(1);
  const struct {
    // An empty value in either edit and a negative interval are refused; an interval of exactly 0
    // is accepted.
    const wchar_t* interval;
    const wchar_t* origin;
    bool accepted;
  } cases[] = {{L"-0.5", L"10", false}, {L"", L"10", false}, {L"2", L"", false}, {L"0", L"10", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.interval) + L" / " + c.origin);
    // The settings are put back in each round, so that a refused OK can be told from one that
    // wrote something.
    settings.colorInterval = 0.5;
    settings.gridType = geogrid_MultiColorDifferences;
    messages.clear();
    Type(properties, IDC_GD_INTERVAL, c.interval);
    Type(properties, IDC_GD_ORIGIN, c.origin);
    properties.PressOk();
    if (c.accepted) {
      EXPECT_TRUE(messages.empty());
      EXPECT_DOUBLE_EQ(settings.colorInterval, 0.0);
      EXPECT_DOUBLE_EQ(settings.colorOffset, 10.0);
      EXPECT_EQ(settings.gridType, geogrid_MultiColorElevations);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      // The negative interval gets the same text as an empty one.
      EXPECT_EQ(messages[0], kNullValue);
      EXPECT_DOUBLE_EQ(settings.colorInterval, 0.5) << "nothing written";
      EXPECT_EQ(settings.gridType, geogrid_MultiColorDifferences);
    }
  }
}

TEST_F(GridSurfacePages, RealTimeQuestionCancelledStopsAfterTheSettingsAreWritten)
{
  OpenProperties();
  CGeoZGrid grid;
  FillGrid(grid, 1.0f, 2.0f);
  // The arguments are the grid to leave, the grid to show, and whether that one is the current
  // grid, which is what enables the real-time box.
  properties.SetGrid(nullptr, &grid, true);
  ASSERT_TRUE(Enabled(properties, IDC_GD_REAL_TIME));
  // The first click reaches the page before the check mark is set, the second after it. The page
  // reads 1 once the box is checked.
  Click(properties, IDC_GD_REAL_TIME);
  ::SendMessageW(::GetDlgItem(properties.m_hWnd, IDC_GD_REAL_TIME), BM_SETCHECK, BST_CHECKED, 0);
  Click(properties, IDC_GD_REAL_TIME);
  ASSERT_EQ(properties.m_realTimeUpdates, 1);
  answer = IDCANCEL;
  properties.PressOk();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(L"Real-time updates for this grid surface will be enabled."),
            std::wstring::npos);
  EXPECT_EQ(types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
  // Showing the grid put its interval on the page in place of the settings' 0.5, so equal values
  // here mean that OK wrote the settings before it asked.
  EXPECT_DOUBLE_EQ(settings.colorInterval, grid.ColorInterval()) << "written before the question";
  EXPECT_TRUE(::IsWindow(properties.m_hWnd)) << "the page stays";
}

TEST_F(GridSurfacePages, SetGridLeavesOneGridAndShowsTheNext)
{
  OpenProperties();
  CGeoZGrid first, second;
  FillGrid(first, 1.0f, 2.0f);
  FillGrid(second, 50.0f, 60.0f);
  second.SetType(geogrid_PreviousPassHeightDiff);
  second.SetColorInterval(0.1);
  second.SetColorOffset(55.0);
  // With no grid to leave, this call only loads; nothing is saved anywhere.
  properties.SetGrid(nullptr, &first, false);
  EXPECT_FALSE(Enabled(properties, IDC_GD_REAL_TIME));
  ChooseIndex(1);
  Type(properties, IDC_GD_INTERVAL, L"2");
  Type(properties, IDC_GD_ORIGIN, L"7");
  // The page's values have to be saved into the first grid before the second is loaded over them.
  properties.SetGrid(&first, &second, true);
  EXPECT_EQ(first.GetType(), geogrid_MultiColorElevations);
  EXPECT_DOUBLE_EQ(first.ColorInterval(), 2.0);
  EXPECT_DOUBLE_EQ(first.ColorOffset(), 7.0);
  ASSERT_EQ(first.CutFillColors().size(), 13u);
  // The three colour lists of the settings go into the grid being left, each into its own list.
  EXPECT_EQ(first.CutFillColors()[12], RGB(12, 0, 0));
  EXPECT_EQ(first.PassColors()[3], RGB(0, 3, 0));
  EXPECT_EQ(first.PassDifferenceColors()[7], RGB(0, 0, 7));
  // The type of the second grid selects index 3, pass variation, although the page was on index 1.
  EXPECT_EQ(properties.m_modeIndex, 3);
  EXPECT_DOUBLE_EQ(properties.m_interval, 0.1);
  EXPECT_DOUBLE_EQ(properties.m_origin, 55.0);
  EXPECT_FLOAT_EQ(properties.m_minElevation, 50.0f);
  EXPECT_FLOAT_EQ(properties.m_maxElevation, 60.0f);
  EXPECT_TRUE(Enabled(properties, IDC_GD_REAL_TIME));
  EXPECT_EQ(TextOf(::GetDlgItem(properties.m_hWnd, IDC_GD_INTERVAL)), L"0.10m");
  // Mode values the page has no index for read as index 0 and write as 0.
  EXPECT_EQ(CGridSurfaceDisplayPropertiesDlg::IndexOfMode(geogrid_TriColorDifferences), 0);
  EXPECT_EQ(CGridSurfaceDisplayPropertiesDlg::IndexOfMode(geogrid_DozerProductivity), 0);
  // An index beyond the four radio buttons falls back to the mode of index 0.
  EXPECT_EQ(CGridSurfaceDisplayPropertiesDlg::ModeOfIndex(7), geogrid_MultiColorDifferences);
}

namespace {

class GridPicture : public GridSurfacePages {
protected:
  // The picture is a child of the host too, so it is destroyed before the base class destroys the
  // host.
  void TearDown() override
  {
    if (picture && picture->m_hWnd)
      picture->DestroyWindow();
    picture.reset();
    GridSurfacePages::TearDown();
  }
  CGridSurfaceDisplayPictureDlg& OpenPicture()
  {
    picture = std::make_unique<CGridSurfaceDisplayPictureDlg>(nullptr);
    // Set before Create, as with the other pages.
    picture->m_pUnits = units;
    EXPECT_TRUE(picture->Create(IDD_GRID_DISPLAY_PICTURE, &host));
    Pump();
    return *picture;
  }
  std::unique_ptr<CGridSurfaceDisplayPictureDlg> picture;
};

// Writes cell (1, 1) again on each call and returns the colour for it. The defaults describe a
// cell without passes and without a height change.
COLORREF CellOf(CGeoZGrid& grid, float value, std::uint32_t passes = 0, float change = FLT_MAX)
{
  grid.SetValue(1, 1, &value, nullptr, &passes, nullptr, &change);
  return CGridSurfaceDisplayPictureDlg::CellColor(&grid, 1, 1, nullptr);
}

} // namespace

TEST_F(GridPicture, MultiColourCellsRunFromMagentaThroughGreenToRed)
{
  CGeoZGrid grid;
  // The grid starts empty, so the colour depends only on what CellOf writes.
  FillGrid(grid, FLT_MAX, FLT_MAX);
  grid.SetType(geogrid_MultiColorDifferences);
  grid.SetColorOffset(0.0);
  grid.SetColorInterval(1.0);
  const struct {
    // With origin 0 and interval 1 the value is the number of intervals from the origin. The
    // colours stop changing at 5 above and 10 below: 50 looks like 5, and -100 like -10.
    float value;
    COLORREF color;
  } cases[] = {{0.0f, RGB(0, 254, 1)},     {2.5f, RGB(255, 215, 0)},   {5.0f, RGB(255, 0, 0)},
               {50.0f, RGB(255, 0, 0)},    {-2.5f, RGB(37, 0, 192)},   {-5.0f, RGB(148, 0, 211)},
               {-10.0f, RGB(255, 0, 255)}, {-100.0f, RGB(255, 0, 255)}};
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(grid, c.value), c.color) << "value " << c.value;
  EXPECT_EQ(CellOf(grid, FLT_MAX), CGridSurfaceDisplayPictureDlg::kNotDrawn) << "a cell without a value";
  // Columns run from 0 to 3, so 4 is the first one outside; such an index gives the same result as
  // an empty cell.
  EXPECT_EQ(CGridSurfaceDisplayPictureDlg::CellColor(&grid, 4, 0, nullptr),
            CGridSurfaceDisplayPictureDlg::kNotDrawn);
  EXPECT_EQ(CGridSurfaceDisplayPictureDlg::CellColor(&grid, 0, -1, nullptr),
            CGridSurfaceDisplayPictureDlg::kNotDrawn);
  // An interval of 0 gives a colour, not a fault.
  grid.SetColorInterval(0.0);
  EXPECT_EQ(CellOf(grid, 0.0f), RGB(0, 254, 1));
  // With no interval to divide by, a value above the origin takes the top colour, while one at the
  // origin keeps the green of the middle.
  EXPECT_EQ(CellOf(grid, 1.0f), RGB(255, 0, 0));
}

TEST_F(GridPicture, PassCellsTakeThePassColoursAndDifferencesShowWhite)
{
  CGeoZGrid grid;
  FillGrid(grid, FLT_MAX, FLT_MAX);
  // The pass colours begin at entry 3 of the band colours.
  for (int i = 0; i < 4; ++i)
    grid.BandColors()[3 + i] = RGB(10 * (i + 1), 0, 0);
  grid.SetType(geogrid_NumberOfPasses);
  const struct {
    // The first pass takes the first colour, and counts above 4 share the fourth: 7 passes look
    // like 4. A cell without passes is left out even though it has an elevation.
    std::uint32_t passes;
    COLORREF color;
  } cases[] = {{0, CGridSurfaceDisplayPictureDlg::kNotDrawn},
               {1, RGB(10, 0, 0)},
               {2, RGB(20, 0, 0)},
               {3, RGB(30, 0, 0)},
               {4, RGB(40, 0, 0)},
               {7, RGB(40, 0, 0)}};
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(grid, 5.0f, c.passes), c.color) << c.passes << " passes";
  grid.SetType(geogrid_PreviousPassHeightDiff);
  // A known height change is drawn white whatever its size; without one the cell is left out.
  EXPECT_EQ(CellOf(grid, 5.0f, 1, 0.02f), RGB(255, 255, 255));
  EXPECT_EQ(CellOf(grid, 5.0f, 1, FLT_MAX), CGridSurfaceDisplayPictureDlg::kNotDrawn);
  for (geogrid_GridType other :
       {geogrid_TriColorDifferences, geogrid_DozerProductivity, geogrid_MultiColorElevations}) {
    grid.SetType(other);
    // The cell has an elevation, passes and a change, so it is the mode alone that leaves it
    // undrawn.
    EXPECT_EQ(CellOf(grid, 5.0f, 3, 0.1f), CGridSurfaceDisplayPictureDlg::kNotDrawn) << other;
  }
}

TEST_F(GridPicture, ShowGridCentresTheViewAndAZeroSizeGridLeavesIt)
{
  OpenPicture();
  EXPECT_EQ(picture->TabName(), L"Picture");
  ASSERT_NE(picture->PlanWnd(), nullptr);
  ASSERT_NE(picture->Lines(), nullptr);
  EXPECT_TRUE(::IsWindow(picture->PlanWnd()->m_hWnd));
  EXPECT_EQ(::GetDlgItem(picture->m_hWnd, IDC_GP_PICTURE), picture->PlanWnd()->m_hWnd)
      << "the plan window is control 34";
  EXPECT_GT(picture->PlanRect().Width(), 0);
  CGeoZGrid grid;
  FillGrid(grid, 1.0f, 2.0f);
  picture->ShowGrid(&grid, picture.get(), false);
  // The view is centred on the middle of the grid's boundary, not on its first cell.
  const double north = (grid.GetPerimeter().MinNorthing() + grid.GetPerimeter().MaxNorthing()) / 2.0;
  const double east = (grid.GetPerimeter().MinEasting() + grid.GetPerimeter().MaxEasting()) / 2.0;
  EXPECT_DOUBLE_EQ(picture->CentreNorth(), north);
  EXPECT_DOUBLE_EQ(picture->CentreEast(), east);
  RECT client{};
  ::GetClientRect(picture->PlanWnd()->m_hWnd, &client);
  const double northExtent = grid.GetPerimeter().MaxNorthing() - grid.GetPerimeter().MinNorthing();
  const double eastExtent = grid.GetPerimeter().MaxEasting() - grid.GetPerimeter().MinEasting();
  ASSERT_GT(northExtent, 0.0);
  // The smaller of the two pixel-per-metre ratios makes both extents fit, and the factor 0.6
  // leaves a margin around the grid.
  EXPECT_DOUBLE_EQ(picture->Scale(), 0.6 * std::min(client.bottom / northExtent, client.right / eastExtent));
  const double scale = picture->Scale();

  // No rows, no columns or no cell size: the view stays as it was.
  for (auto [cols, rows, interval] : {std::tuple{0, 3, 1.0}, std::tuple{4, 0, 1.0}, std::tuple{4, 3, 0.0}}) {
    CGeoZGrid empty;
    // The far-off corner would move the centre visibly if one of these grids were taken.
    empty.SetGrid(5000.0, 9000.0, 0.0, interval, cols, rows);
    picture->ShowGrid(&empty, picture.get(), false);
    EXPECT_DOUBLE_EQ(picture->Scale(), scale);
    EXPECT_DOUBLE_EQ(picture->CentreNorth(), north);
  }
  EXPECT_EQ(picture->ShownGrid(), &grid) << "a grid of no area leaves the picture";
  // With no grid at all (the last one deleted) the view stays but the grid is let go.
  picture->ShowGrid(nullptr, nullptr, false);
  EXPECT_DOUBLE_EQ(picture->Scale(), scale);
  EXPECT_EQ(picture->ShownGrid(), nullptr);
  // A boundary without extent counts each ratio as 100.
  EXPECT_DOUBLE_EQ(CGridSurfaceDisplayPictureDlg::FitScale(400, 300, 0.0, 0.0), 60.0);
  // The extent of 0 counts as 100, the other gives 300 / 10 = 30, and 0.6 * 30 = 18.
  EXPECT_DOUBLE_EQ(CGridSurfaceDisplayPictureDlg::FitScale(400, 300, 0.0, 10.0), 18.0);
}

// The picture as drawn: six 2 m cells in a row, valued 0, 2.5, 5, -2.5, -5 and -10 around origin 0
// with interval 1, each cell's middle in its colour of the multi-colour display.
TEST_F(GridPicture, PlanWindowDrawsEachCellInItsMultiColour)
{
  // A visible host big enough for the page: the plan window paints what it shows.
  host.MoveWindow(0, 0, 800, 600);
  // The host is shown before the page is opened, since a child window paints only when its parents
  // are visible too.
  host.ShowWindow(SW_SHOW);
  OpenPicture();
  picture->ShowWindow(SW_SHOW);
  CGeoZGrid grid;
  ASSERT_TRUE(grid.SetGrid(1000.0, 2000.0, 0.0, 2.0, 6, 1));
  grid.SetType(geogrid_MultiColorDifferences);
  grid.SetColorOffset(0.0);
  grid.SetColorInterval(1.0);
  const float values[6] = {0.0f, 2.5f, 5.0f, -2.5f, -5.0f, -10.0f};
  // The same colours as for these values in the CellColor test, this time read from the screen.
  const COLORREF colours[6] = {RGB(0, 254, 1),  RGB(255, 215, 0), RGB(255, 0, 0),
                               RGB(37, 0, 192), RGB(148, 0, 211), RGB(255, 0, 255)};
  // Only the elevation is passed, which is all that this mode needs for its colour.
  for (int c = 0; c < 6; ++c)
    ASSERT_TRUE(grid.SetValue(c, 0, &values[c], nullptr, nullptr, nullptr, nullptr));
  picture->ShowGrid(&grid, picture.get(), false);
  HWND plan = picture->PlanWnd()->m_hWnd;
  // The host and the page paint first; the plan window's own paint then shows its picture.
  Pump();
  ::InvalidateRect(plan, nullptr, FALSE);
  ::UpdateWindow(plan);
  RECT client{};
  ::GetClientRect(plan, &client);
  HDC dc = ::GetDC(plan);
  for (int c = 0; c < 6; ++c) {
    const geo_nee centre = grid.GridCellCentreNEZ(c, 0);
    // Metres from the view's centre times the scale give pixels from the middle of the window.
    const int x =
        client.right / 2 + static_cast<int>((centre.east - picture->CentreEast()) * picture->Scale());
    // North is up while pixel rows count downwards, so this offset is subtracted.
    const int y =
        client.bottom / 2 - static_cast<int>((centre.north - picture->CentreNorth()) * picture->Scale());
    // The mask drops the top byte, so only red, green and blue are compared. A failed read would
    // come out as white, which is none of the six colours.
    EXPECT_EQ(::GetPixel(dc, x, y) & 0xFFFFFF, colours[c]) << "cell " << c << " valued " << values[c];
  }
  ::ReleaseDC(plan, dc);
}

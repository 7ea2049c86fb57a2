// The display units page and the print setup dialog on a headless screen: the page writes the
// chosen units on OK only (the vertical distance following the horizontal one, the angle unit
// following the bearing unit), and the print setup dialog keeps the title block texts and font
// sizes, the project's description with them.
#include "velmora/dialogs/DisplayUnitsDlg.h"
#include "velmora/dialogs/PrinterSetupDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/resources/UnitsPrintResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
// Declared by hand, so a change to its parameter list shows up at link time and not as a compile
// error here.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::test::DocFixture;

// Selects the entry of `combo` whose item data is `value`; false when none has it.
bool SelectUnitValue(HWND combo, int value)
{
  // For a missing control the handle is null and SendMessage returns 0, so the loop is skipped and
  // the caller gets false, which the ASSERT_TRUE around each call reports.
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
      ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      // CB_SETCURSEL raises no CBN_SELCHANGE, so a handler for that notification does not run; the
      // choice counts only when the dialog reads the combo.
      return true;
    }
  return false;
}

std::wstring WindowTextOf(HWND window)
{
  // Zero-filled, so a window that cannot be read gives an empty string. It holds 599 characters,
  // well over the 256 that the print setup texts may have.
  wchar_t text[600] = {};
  ::GetWindowTextW(window, text, 600);
  return text;
}

// Gives each test its own units object in a known metric state, and the helpers that drive a modal
// dialog from inside its own message loop.
class UnitsPrintDialogs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    // Has to come before a test creates its first window.
    platform::gui::UseHeadlessDisplay(800, 600);
    units = CQuantityUnits::LocalInstance();
    // The starting values matter to the Cancel test, which expects the DMS bearings and degree
    // angles set here to be still in place at its end.
    units->SetHorizontalDistance(hdist_Meters);
    units->SetVerticalDistance(vdist_Meters);
    units->SetBearings(bearings_DMS);
    units->SetAngles(angles_Degrees);
    units->SetArea(area_SquareMeters);
    units->SetVolume(volume_CubicMeters);
  }
  void TearDown() override
  {
    // The fixture owns this object from SetUp on; it goes before the base fixture is taken down,
    // in reverse order of creation.
    CQuantityUnits::DestroyLocalInstance(units);
    DocFixture::TearDown();
  }
  // Runs `open`, which blocks in DoModal, while the script carries out `steps` on the dialog. The
  // last step must close the dialog, or `open` does not return by itself.
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The steps are handed over before the dialog opens, because nothing after open() runs until
    // the dialog has closed.
    script.Run(steps);
    open();
    EXPECT_FALSE(script.GaveUp());
  }
  // Looks in whichever window is active at the moment of the call, so it is meant for use inside a
  // step, while the dialog under test is the active window.
  static HWND Item(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }
  // Sent, not posted: the dialog's OK handling, including a refusal, is over when this returns.
  static void Ok() { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }

  CQuantityUnits* units = nullptr;
};

} // namespace

// ----- Display units -------------------------------------------------------------------------------

TEST_F(UnitsPrintDialogs, TheAngleUnitFollowsTheBearingUnitAndBothDistancesTheChosenOne)
{
  // `bearing` is the value picked in the page, `angle` the number Angles() must then give: 1 for
  // gons, 0 for the three others.
  struct Case {
    int bearing;
    int angle;
  };
  const Case cases[] = {{bearings_DMS, 0}, {bearings_Quadrant, 0}, {bearings_Gons, 1}, {bearings_Degrees, 0}};
  for (const Case& c : cases) {
    // Undoes the previous pass. The gons row leaves the angle unit at 1 and each row leaves the
    // vertical distance in feet, so without this a later pass could succeed on old values.
    units->SetAngles(angles_Degrees);
    units->SetVerticalDistance(vdist_Meters);
    CDisplayUnitsDlg page(units);
    // Declared after the page so that it is destroyed first; the sheet keeps a pointer to the
    // page.
    CPropertySheet sheet(L"Project options");
    sheet.AddPage(&page);
    // A modeless sheet needs no script: the page's controls exist once Create returns and can be
    // set directly.
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(WindowTextOf(page.m_hWnd), L"Units");
    // Despite its name this combo carries bearing values; the angle unit has no control that the
    // test sets and is derived from this choice.
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_ANGLES), c.bearing)) << c.bearing;
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_DISTANCES), hdist_IntFeet));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_VOLUMES), volume_CubicYards));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_AREAS), area_Acres));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_STATIONING), stationing_100));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_COORDINATES), coords_XYZ));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_GRADES), grade_RunRise));
    ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_DECIMAL_PLACES), prec_1dp));
    sheet.PressButton(PSBTN_OK);
    EXPECT_EQ(units->Bearings(), c.bearing);
    EXPECT_EQ(units->Angles(), c.angle) << "bearing " << c.bearing;
    EXPECT_EQ(units->HorizontalDistance(), hdist_IntFeet);
    EXPECT_EQ(units->VerticalDistance(), vdist_IntFeet) << "the vertical distance follows";
    EXPECT_EQ(units->Volume(), volume_CubicYards);
    EXPECT_EQ(units->Area(), area_Acres);
    EXPECT_EQ(units->Stationing(), stationing_100);
    EXPECT_EQ(units->Coords(), coords_XYZ);
    EXPECT_EQ(units->Grade(), grade_RunRise);
    EXPECT_EQ(units->DistancePrecision(), prec_1dp);
    // Pressing OK need not destroy a modeless sheet, so the window is removed here if it is still
    // there.
    if (::IsWindow(sheet.m_hWnd))
      sheet.DestroyWindow();
  }
}

TEST_F(UnitsPrintDialogs, TheUnitsPageShowsTheCurrentUnitsAndCancelOrLeavingItChangesNothing)
{
  // The two distances start out different, so a page that made the vertical one follow while
  // merely loading its controls would be caught by the check after Cancel.
  units->SetHorizontalDistance(hdist_USSurveyFeet);
  units->SetVerticalDistance(vdist_Meters);
  units->SetVolume(volume_CubicYards);
  CDisplayUnitsDlg page(units);
  CPropertySheet sheet(L"Project options");
  // A plain page on the same template, there only to give the sheet somewhere to switch to.
  CPropertyPage other(static_cast<UINT>(IDD_DISPLAY_UNITS));
  sheet.AddPage(&page);
  sheet.AddPage(&other);
  ASSERT_TRUE(sheet.Create());
  const HWND distances = ::GetDlgItem(page.m_hWnd, IDC_DU_DISTANCES);
  const int shown = static_cast<int>(::SendMessageW(distances, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected, which must not be used as an index below.
  ASSERT_GE(shown, 0);
  EXPECT_EQ(static_cast<int>(::SendMessageW(distances, CB_GETITEMDATA, static_cast<WPARAM>(shown), 0)),
            hdist_USSurveyFeet);
  EXPECT_EQ(::SendMessageW(distances, CB_GETCOUNT, 0, 0), 4) << "the unrestricted list";
  ASSERT_TRUE(SelectUnitValue(distances, hdist_Meters));
  ASSERT_TRUE(SelectUnitValue(::GetDlgItem(page.m_hWnd, IDC_DU_ANGLES), bearings_Gons));
  // Switching pages makes MFC run the page's data exchange, so this is where a write done there
  // instead of on OK would reach the units.
  ASSERT_TRUE(sheet.SetActivePage(&other));
  EXPECT_EQ(units->HorizontalDistance(), hdist_USSurveyFeet) << "leaving the page writes nothing";
  sheet.PressButton(PSBTN_CANCEL);
  EXPECT_EQ(units->HorizontalDistance(), hdist_USSurveyFeet);
  EXPECT_EQ(units->VerticalDistance(), vdist_Meters) << "Cancel leaves even the vertical distance";
  EXPECT_EQ(units->Bearings(), bearings_DMS);
  EXPECT_EQ(units->Angles(), angles_Degrees);
  EXPECT_EQ(units->Volume(), volume_CubicYards);
  if (::IsWindow(sheet.m_hWnd))
    sheet.DestroyWindow();
}

// ----- Print setup ---------------------------------------------------------------------------------

TEST_F(UnitsPrintDialogs, FontSizesShowTheirEntryAndAnyOtherSizeIsStoredAsTen)
{
  struct Case {
    int storedText, storedMap;
    const wchar_t* shownText;
    const wchar_t* shownMap;
    const wchar_t* typedMap; // null: the map font left as shown
    int text, map;
  };
  // Traced: a stored 9 has no entry, so 10 is shown and OK stores 10 though nothing was edited; a
  // stored 0 does the same for the map font. A typed 11 is accepted by the field but stored as 10,
  // while a typed 12 matches an entry and stays 12.
  const Case cases[] = {
      {9, 8, L"10", L"8", nullptr, 10, 8},
      {6, 14, L"6", L"14", nullptr, 6, 14},
      {12, 0, L"12", L"10", nullptr, 12, 10},
      {14, 12, L"14", L"12", L"11", 14, 10},
      {8, 6, L"8", L"6", L"12", 8, 12},
  };
  for (const Case& c : cases) {
    CAppSettings settings;
    settings.printFontSize = c.storedText;
    settings.mapFontSize = c.storedMap;
    CPrinterSetupDlg dialog(settings, nullptr);
    std::wstring caption, text, map, typed;
    // The step only collects texts, since the controls are gone once DoModal returns; the
    // comparisons follow outside.
    WhileModal({[&] {
                  caption = WindowTextOf(::GetActiveWindow());
                  text = WindowTextOf(Item(IDC_PS_TEXT_FONT));
                  map = WindowTextOf(Item(IDC_PS_MAP_FONT));
                  if (c.typedMap)
                    {
                    // Typed into the combo's edit field.
                    const HWND field = ::GetWindow(Item(IDC_PS_MAP_FONT), GW_CHILD);
                    // A combo of the drop-down list style has no edit child, so a null here means
                    // that sizes cannot be typed.
                    ASSERT_NE(field, nullptr) << "the map font combo has an edit field";
                    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typedMap));
                  }
                  typed = WindowTextOf(Item(IDC_PS_MAP_FONT));
                  Ok();
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(caption, L"Print setup");
    EXPECT_EQ(text, c.shownText) << c.storedText;
    EXPECT_EQ(map, c.shownMap) << c.storedMap;
    EXPECT_EQ(settings.printFontSize, c.text) << c.storedText;
    if (c.typedMap) {
      EXPECT_EQ(typed, c.typedMap) << "the map font takes a typed size";
    }
    EXPECT_EQ(settings.mapFontSize, c.map) << (c.typedMap ? c.typedMap : L"as shown");
  }
}

TEST_F(UnitsPrintDialogs, ForAProjectTheDescriptionIsTheCommentAndTakesTheEditedText)
{
  CAppSettings settings;
  // Differs from the project's description, so the text shown tells which of the two the dialog
  // took.
  settings.printTitleComment = L"old stored comment";
  settings.printTitleCompany = L"North Earthworks";
  CQJ3File project;
  project.SetDescription(L"Stage 2 bulk earthworks");
  CPrinterSetupDlg dialog(settings, &project);
  std::wstring comment, company;
  WhileModal({[&] {
                comment = WindowTextOf(Item(IDC_PS_COMMENT));
                company = WindowTextOf(Item(IDC_PS_COMPANY));
                ::SetWindowTextW(Item(IDC_PS_COMMENT), L"Stage 3 trimming");
                ::SetWindowTextW(Item(IDC_PS_COMPANY), L"South Civil");
                Ok();
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(comment, L"Stage 2 bulk earthworks");
  EXPECT_EQ(company, L"North Earthworks");
  EXPECT_EQ(project.Description(), CString(L"Stage 3 trimming"));
  // The edited comment goes to both places, the project and the settings.
  EXPECT_EQ(settings.printTitleComment, CString(L"Stage 3 trimming"));
  EXPECT_EQ(settings.printTitleCompany, CString(L"South Civil"));
}

TEST_F(UnitsPrintDialogs, WithoutAProjectTheOpenersCommentIsShownAndCancelKeepsEverything)
{
  CAppSettings settings;
  settings.printTitleComment = L"stored";
  settings.printTitleCompany = L"Company";
  settings.printFontSize = 12;
  {
    CPrinterSetupDlg dialog(settings, nullptr, L"stored");
    std::wstring comment;
    WhileModal({[&] {
                  comment = WindowTextOf(Item(IDC_PS_COMMENT));
                  ::SetWindowTextW(Item(IDC_PS_COMMENT), L"typed");
                  ::SendMessageW(Item(IDC_PS_TEXT_FONT), CB_SETCURSEL, 0, 0);
                  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
    EXPECT_EQ(comment, L"stored");
    EXPECT_EQ(settings.printTitleComment, CString(L"stored"));
    EXPECT_EQ(settings.printFontSize, 12);
  }
  // Here the opener's comment differs from the stored one, and the text edited before OK replaces
  // the stored one.
  CPrinterSetupDlg dialog(settings, nullptr, L"from the view");
  WhileModal({[&] {
                ::SetWindowTextW(Item(IDC_PS_COMMENT), L"new comment");
                Ok();
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(settings.printTitleComment, CString(L"new comment"));
}

TEST_F(UnitsPrintDialogs, ATextOverTheLimitIsRefusedAndTheDialogStaysOpen)
{
  // The two sides of the limit: 257 characters are refused, 256 are stored whole.
  const std::wstring tooLong(257, L'x');
  const std::wstring longest(256, L'y');
  for (const int control : {IDC_PS_COMPANY, IDC_PS_COMMENT}) {
    CAppSettings settings;
    CQJ3File project;
    project.SetDescription(L"kept");
    CPrinterSetupDlg dialog(settings, &project);
    // Counted anew for each control, so the refusal from the first pass is not taken for one of
    // the second.
    const std::size_t before = Messages().size();
    bool openAfterRefusal = false;
    WhileModal({[&] {
                  ::SetWindowTextW(Item(control), tooLong.c_str());
                  Ok();
                },
                [&] {
                  // Visibility is checked as well because EndDialog hides a dialog before its
                  // window is destroyed, so IsWindow alone could still hold for a closing one.
                  openAfterRefusal = ::IsWindow(dialog.m_hWnd) && ::IsWindowVisible(dialog.m_hWnd);
                  ::SetWindowTextW(Item(control), longest.c_str());
                  Ok();
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    // Exactly one more message: the first OK is refused, the second, with 256 characters, adds
    // none.
    ASSERT_EQ(Messages().size(), before + 1) << control;
    EXPECT_EQ(Messages().back(), L"Please enter no more than 256 characters.");
    EXPECT_TRUE(openAfterRefusal) << control;
    const CString& stored = control == IDC_PS_COMPANY ? settings.printTitleCompany : settings.printTitleComment;
    EXPECT_EQ(std::wstring(stored.GetString()), longest) << control;
    // In the company pass the comment field still shows the description, so OK leaves it as
    // "kept"; in the comment pass the description becomes the 256 characters.
    EXPECT_EQ(project.Description(), control == IDC_PS_COMMENT ? CString(longest.c_str()) : CString(L"kept"))
        << "the description is the comment field's text";
  }
}

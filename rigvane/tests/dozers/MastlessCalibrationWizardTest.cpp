// The mastless calibration sheet and the conventions its pages share: the end-of-calibration
// test, the fields the sheet starts with, the wizard buttons by index and last page, explicit
// moves (Back on the first page stays), the live timer by index, the instruction text's font,
// the caption, and the Cancel question. The sheet runs modeless on the headless screen; its live
// timer is out of reach and the tests send the ticks.
#include "rigvane/tests/dozers/MastlessPagesTestSupport.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/MessageBoxIds.h"
#include "rigvane/dozers/MastlessFramePages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mastless_wizard_test {

using namespace mastlesspagestest;

TEST(MastlessCalibrationSheet, StartsWithTheStartValueAsBodyOffsetAndReferenceTheRestZeroOrUnset)
{
  const CMastlessCalibrationWizard sheet(5, 1.25);
  EXPECT_EQ(sheet.m_nKind, 5);
  EXPECT_EQ(sheet.m_dReferenceHeadingOffset, 1.25);
  EXPECT_EQ(sheet.m_dBodyYawOffset, 1.25);
  EXPECT_EQ(sheet.m_dFrameYawOffset, 0.0);
  EXPECT_EQ(sheet.m_dBladeYawOffset, 0.0);
  for (double distance : sheet.m_dPitchDistance)
    EXPECT_EQ(distance, kUnset);
  EXPECT_EQ(sheet.m_dFrameSlopeOffset, kUnset);
  EXPECT_EQ(sheet.m_timerPeriod, 100u);
}

// One degree passes, a hair more fails; an unset result passes; only kinds 2 and 5 test.
TEST(MastlessCalibrationSheet, MeetsSpecificationWithinOneDegree)
{
  const double pi = 3.14159265358979323846;
  struct Case {
    int kind;
    double reference;
    double blade;
    double body;
    bool meets;
  };
  const Case cases[] = {
      {2, 0.0, 0.0, 0.0, true},
      {2, 0.0, kDegree, 0.0, true},
      {2, 0.0, -kDegree, 0.0, true},
      {2, 0.0, 1.0001 * kDegree, 0.0, false},
      {2, 0.0, -1.0001 * kDegree, 0.0, false},
      {2, 0.0, kUnset, 0.0, true},
      // Kind 2 looks at the blade only.
      {2, 0.0, 0.0, 0.5, true},
      {5, pi / 2, 0.0, pi / 2, true},
      {5, pi / 2, 0.0, pi / 2 + 0.9 * kDegree, true},
      {5, pi / 2, 0.0, pi / 2 - 1.0001 * kDegree, false},
      {5, pi / 2, 0.0, pi / 2 + 1.0001 * kDegree, false},
      {5, pi / 2, 0.0, kUnset, true},
      // Bearings: just either side of north are close.
      {5, 0.2 * kDegree, 0.0, 2 * pi - 0.5 * kDegree, true},
      // Kind 5 looks at the body only.
      {5, 0.0, 0.5, 0.0, true},
  };
  for (const Case& c : cases) {
    CMastlessCalibrationWizard sheet(c.kind, c.reference);
    sheet.m_dBladeYawOffset = c.blade;
    sheet.m_dBodyYawOffset = c.body;
    EXPECT_EQ(sheet.MeetsSpecification(), c.meets) << c.kind << " " << c.blade << " " << c.body;
  }
  for (int kind : {0, 1, 3, 4}) {
    CMastlessCalibrationWizard sheet(kind, 0.0);
    sheet.m_dBladeYawOffset = 0.5;
    sheet.m_dBodyYawOffset = 2.0;
    EXPECT_TRUE(sheet.MeetsSpecification()) << kind;
  }
}

// The sheet runs as a wizard without Apply and help; its pages lose their help flag and get the
// sheet unless they have one.
TEST(MastlessCalibrationSheet, RunsAsAWizardWithoutHelpAndLinksItsPages)
{
  CMastlessCalibrationWizard sheet(2, 0.0);
  sheet.m_psh.dwFlags |= PSH_HASHELP;
  auto page = std::make_unique<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"A", L"", 0, false);
  page->m_psp.dwFlags |= PSP_HASHELP;
  CMastlessFrameAlignmentDlg& first = *page;
  sheet.AddOwnedPage(std::move(page));
  CMastlessCalibrationWizard other(2, 0.0);
  auto linked = std::make_unique<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr, L"B", L"", 1, true);
  linked->m_pWizard = &other;
  CMastlessFrameAlignmentDlg& second = *linked;
  sheet.AddOwnedPage(std::move(linked));
  sheet.UseWizardFlags();
  EXPECT_EQ(first.m_pWizard, &sheet);
  EXPECT_EQ(second.m_pWizard, &other);
  EXPECT_EQ(first.m_psp.dwFlags & PSP_HASHELP, 0u);
  EXPECT_EQ(sheet.PageTotal(), 2);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.CalibrationPage(1), &second);
  EXPECT_EQ(sheet.CalibrationPage(2), nullptr);
  EXPECT_NE(sheet.m_psh.dwFlags & PSH_WIZARD, 0u);
  EXPECT_NE(sheet.m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
  EXPECT_EQ(sheet.m_psh.dwFlags & PSH_HASHELP, 0u);
}

TEST(MastlessCalibrationPageRules, WizardButtonsByIndexAndLastPage)
{
  struct Case {
    int index;
    bool last;
    DWORD buttons;
  };
  for (const Case& c : {Case{0, false, 2}, Case{1, false, 3}, Case{4, false, 3}, Case{0, true, 4}, Case{2, true, 5}})
    EXPECT_EQ(CMastlessCalibrationPage::WizardButtonsFor(c.index, c.last), c.buttons) << c.index << c.last;
}

TEST(MastlessCalibrationPageRules, LongInstructionTextsGetTheSmallerFont)
{
  EXPECT_EQ(CMastlessCalibrationPage::PointsForLength(CString(L'x', 300)), 17);
  EXPECT_EQ(CMastlessCalibrationPage::PointsForLength(CString(L'x', 301)), 12);
  EXPECT_EQ(CMastlessCalibrationPage::PointsForLength(CString()), 17);
}

class MastlessSheetTest : public MastlessPagesFixture {
protected:
  // Three pages: alignment (0), frame calibration (1), alignment (2, last).
  void ShowThree()
  {
    NewSheet(5, 0.0);
    first = &Add<CMastlessFrameAlignmentDlg>(&blade, &mainfall, &body, &bodyMain, L"First", L"Text one", 0, false);
    frame = &Add<CMastlessFrameCalibrationDlg>(&frameSensor, L"Frame", L"Text two", L"Second", L"Label", 0, 1, false);
    last = &Add<CMastlessFrameAlignmentDlg>(&blade, &mainfall, &body, &bodyMain, L"Last", L"Text three", 2, true);
    Show();
  }
  // The point height of the font a control shows.
  static LONG FontHeight(HWND control, std::wstring* face = nullptr)
  {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    if (!font || !::GetObjectW(font, sizeof logFont, &logFont))
      return 0;
    if (face)
      *face = logFont.lfFaceName;
    return std::labs(logFont.lfHeight);
  }

  PlugSlopeSensor blade, mainfall, body, bodyMain, frameSensor;
  CMastlessFrameAlignmentDlg* first = nullptr;
  CMastlessFrameCalibrationDlg* frame = nullptr;
  CMastlessFrameAlignmentDlg* last = nullptr;
};

// Each page offers its buttons when it becomes active, shows its title as the sheet's caption,
// runs its live timer (index + 69) only while active, and moves by index both ways.
TEST_F(MastlessSheetTest, PagesOfferTheirButtonsCaptionAndTimerAndMoveByIndex)
{
  ShowThree();
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
  EXPECT_EQ(Caption(), L"First");
  EXPECT_EQ(first->TimerId(), 69u);
  EXPECT_TRUE(first->LiveRunning());

  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  EXPECT_EQ(Caption(), L"Frame");
  EXPECT_EQ(frame->TimerId(), 70u);
  EXPECT_TRUE(frame->LiveRunning());
  EXPECT_FALSE(first->LiveRunning());

  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
  EXPECT_EQ(Caption(), L"Last");
  EXPECT_FALSE(frame->LiveRunning());
  // The frame page ended its sensor's calibration on leaving.
  EXPECT_EQ(frameSensor.stops, 1);

  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), 1);
  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), 0);
  // The first page has no Back button; the handler the sheet calls stays on it.
  EXPECT_EQ(first->OnWizardBack(), -1);
  dlgtest::Pump();
  EXPECT_EQ(Active(), 0);
  EXPECT_LT(Result(), 0);
}

TEST_F(MastlessSheetTest, ALastPageAtIndexZeroOffersFinishOnly)
{
  NewSheet(2, 0.0);
  Add<CMastlessFrameAlignmentDlg>(&blade, &mainfall, &body, &bodyMain, L"Only", L"Text", 0, true);
  Show();
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_FINISH));
  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
}

// The instruction text in the dialog font at the page's size: 17 points, 13 on the frame page.
TEST_F(MastlessSheetTest, InstructionTextsShowInTheDialogFontAtThePagesSize)
{
  ShowThree();
  std::wstring face;
  const LONG large = FontHeight(Item(*first, CMastlessCalibrationPage::kInstruction), &face);
  EXPECT_EQ(face, _V21DialogFont());
  EXPECT_EQ(LongText(Item(*first, CMastlessCalibrationPage::kInstruction)), L"Text one");
  Press(ID_WIZNEXT);
  const LONG small = FontHeight(Item(*frame, CMastlessCalibrationPage::kInstruction));
  EXPECT_EQ(LongText(Item(*frame, CMastlessCalibrationPage::kInstruction)), L"Text two");
  ASSERT_GT(small, 0);
  EXPECT_NEAR(static_cast<double>(large) / small, 17.0 / 13.0, 0.1);
}

// Cancel asks first: "Back" keeps the sheet, "Cancel" closes it.
TEST_F(MastlessSheetTest, CancelAsksAndBackKeepsTheSheet)
{
  ShowThree();
  Press(ID_WIZNEXT);
  const std::wstring expected = L"Automatic Calibration|Cancel?|Cancel|Back";
  std::vector<std::wstring> seen = AnswerBoxes([&] { Press(IDCANCEL); }, false);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], expected);
  EXPECT_LT(Result(), 0);
  EXPECT_EQ(Active(), 1);
  seen = AnswerBoxes([&] { Press(IDCANCEL); }, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], expected);
  EXPECT_EQ(Result(), 0);
}

// The picture: the page's bitmap at the place of control 14026, pure blue left out; a page
// without a bitmap draws none.
TEST_F(MastlessSheetTest, ThePictureIsDrawnAtItsPlaceWithBlueTransparent)
{
  // 120 x 80, pure blue at the top-left corner, mid grey in the middle.
  constexpr UINT kBitmap = 13116;
  NewSheet(2, 0.0);
  auto& page = Add<CMastlessHeadingCalibrationDlg>(nullptr, CMastlessHeadingCalibrationDlg::kBlade, &blade, 0.0,
                                                   L"Picture", L"Text", L"", L"", kBitmap, 0, false);
  auto& plain = Add<CMastlessHeadingCalibrationDlg>(nullptr, CMastlessHeadingCalibrationDlg::kBlade, &blade, 0.0,
                                                    L"Plain", L"Text", L"", L"", 0, 1, true);
  Show();
  ASSERT_TRUE(page.PictureLoaded());
  RECT place{};
  ::GetWindowRect(Item(page, CMastlessCalibrationPage::kPicturePlace), &place);
  ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  const RECT& picture = page.PictureRect();
  EXPECT_EQ(picture.left, place.left);
  EXPECT_EQ(picture.top, place.top);

  ::InvalidateRect(page.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(page.m_hWnd);
  dlgtest::Pump();
  HDC dc = ::GetDC(page.m_hWnd);
  const COLORREF corner = ::GetPixel(dc, picture.left, picture.top);
  const COLORREF middle = ::GetPixel(dc, picture.left + 60, picture.top + 40);
  const COLORREF background = ::GetPixel(dc, picture.left - 1, picture.top);
  ::ReleaseDC(page.m_hWnd, dc);
  EXPECT_EQ(middle, RGB(128, 128, 128));
  EXPECT_NE(corner, RGB(0, 0, 255));
  EXPECT_EQ(corner, background);

  Press(ID_WIZNEXT);
  EXPECT_FALSE(plain.PictureLoaded());
}

} // namespace mastless_wizard_test

// The 3D blade sensor calibration dialog with the mastless dozer's sheets: what a step does with
// the end of its sheet (marked calibrated, the receiver told, the frame value taken back), and the
// blade and body sensor alignment sheets run modally from the dialog to the end, over a receiver
// on the receiver simulator. The sheets' clocks are the test's.
#include "rigvane/tests/dozers/MastlessPagesTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessFramePages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace mastless_launcher_test {

using namespace mastlesspagestest;
using Dlg = CYalbrinCalibrationDlg;

// 2026-03-04 05:06:07 UTC.
constexpr std::int64_t kMarch = 1772600767;

class MastlessLauncherTest : public MastlessPagesFixture {
protected:
  void TearDown() override
  {
    CloseDialog();
    MastlessPagesFixture::TearDown();
  }
  Dlg& Open(bool threeIMU, CGPS* gps)
  {
    CloseDialog();
    dlg = std::make_unique<Dlg>(gps, &frame, &body, &bodyMain, &blade, &mainfall, false, threeIMU, &machineFlag,
                                CString(L"Test"));
    dlg->m_now = [this] { return now; };
    dlg->m_timerPeriod = kOutOfReach;
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *dlg;
  }
  void CloseDialog()
  {
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
  }
  // The real runner, its sheets on the test's clocks.
  Dlg::SheetRunner Runner(double headingOffset)
  {
    return MastlessCalibrationRunner(headingOffset, [this](CMastlessCalibrationWizard& made) {
      made.m_timerPeriod = kOutOfReach;
      made.m_tickCount = [this] { return clock; };
    });
  }
  // The sheet up on the screen (found active when it came up: the knob, shown beside a page's
  // value, may be the active window later) and its active page.
  CMastlessCalibrationWizard* ShownSheet()
  {
    if (auto* active = dynamic_cast<CMastlessCalibrationWizard*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
      running = active;
    return running && ::IsWindow(running->m_hWnd) ? running : nullptr;
  }
  template <class Page> Page* ShownPage()
  {
    CMastlessCalibrationWizard* shown = ShownSheet();
    return shown ? dynamic_cast<Page*>(shown->GetActivePage()) : nullptr;
  }
  void PressShown(int id)
  {
    CMastlessCalibrationWizard* shown = ShownSheet();
    ASSERT_NE(shown, nullptr);
    ClickWindow(::GetDlgItem(shown->m_hWnd, id));
  }
  // Runs the dialog's current step with `steps` played on the sheet it opens.
  void RunWithScript(const std::vector<std::function<void()>>& steps)
  {
    running = nullptr;
    script = std::make_unique<testsupport::ModalScript>(500, testsupport::ModalScript::Start::Dialog);
    script->Run(steps);
    dlg->RunStep();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return script->Done();
        },
        gnsstest::kPatience, std::chrono::milliseconds(1)));
    EXPECT_FALSE(script->GaveUp());
    script->Stop();
  }

  testsupport::ZoneGuard zone{"UTC0"};
  PlugSlopeSensor frame{0.01}, body{0.0}, bodyMain{0.0}, blade{0.0}, mainfall{0.0};
  std::unique_ptr<Dlg> dlg;
  CMastlessCalibrationWizard* running = nullptr;
  bool machineFlag = false;
  std::int64_t now = kMarch;
};

// What each step does with the end of its sheet: OK marks it calibrated now (the frame too for
// step 5 with three inertial units) and, except for step 4, tells the receiver; Cancel and a
// sheet that did not run change nothing.
TEST_F(MastlessLauncherTest, TheEndOfAStepsSheetMarksTheStep)
{
  struct Case {
    int step;
    Dlg::SheetResult result;
    bool threeIMU;
    bool marked;
    bool frameMarked;
    bool receiverTold;
  };
  using R = Dlg::SheetResult;
  const Case cases[] = {
      {1, R::Finished, false, true, false, true},   {1, R::Cancelled, false, false, false, false},
      {2, R::Finished, false, true, false, true},   {2, R::Cancelled, false, false, false, false},
      {2, R::NotRun, false, false, false, false},   {3, R::Finished, false, true, false, true},
      {3, R::NotRun, false, false, false, false},   {4, R::Finished, false, true, false, false},
      {4, R::Cancelled, false, false, false, false}, {5, R::Finished, false, true, false, true},
      {5, R::Finished, true, true, true, true},     {5, R::Cancelled, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " result " << static_cast<int>(c.result) << " imu "
                                    << c.threeIMU);
    // A receiver of its own: nothing told it of a calibration yet.
    CloseDialog();
    link.reset();
    CGPS& gps = Receiver();
    Dlg& d = Open(c.threeIMU, &gps);
    std::vector<int> kinds;
    d.m_sheetRunner = [&](Dlg& dialog, int kind) {
      EXPECT_EQ(&dialog, &d);
      kinds.push_back(kind);
      return c.result;
    };
    d.SelectStep(c.step);
    d.RunStep();
    EXPECT_EQ(kinds, std::vector<int>{c.step});
    EXPECT_EQ(d.m_calibrationTimes[static_cast<size_t>(c.step - 1)], c.marked ? now : 0);
    EXPECT_EQ(d.m_calibrationTimes[Dlg::kFrame], c.frameMarked ? now : 0);
    EXPECT_EQ(gps.VAVOCalibrationState() == 2, c.receiverTold);
    const std::wstring status = Text(Item(d, Dlg::kStatusLine));
    EXPECT_EQ(status.find(L"Never") == std::wstring::npos, c.marked) << status;
  }
}

// Kind 2 from the dialog: one heading page of type blade, last, with the square-blade question;
// the blade offset the receiver holds is where it starts; the operator's offset is sent while
// editing and, within a degree, finishes the step.
TEST_F(MastlessLauncherTest, BladeSensorAlignmentRunsFromTheDialogToTheEnd)
{
  CGPS& gps = Receiver();
  ASSERT_TRUE(gps.SetYawOffset(0.3 * kDegree));
  Dlg& d = Open(false, &gps);
  d.m_sheetRunner = Runner(0.0);
  d.SelectStep(2);
  answer = IDOK;
  std::wstring caption, shownOffset;
  int pages = 0;
  bool confirmation = false;
  Mark();
  RunWithScript({[&] {
                   CMastlessCalibrationWizard* shown = ShownSheet();
                   ASSERT_NE(shown, nullptr);
                   pages = shown->PageTotal();
                   auto* page = ShownPage<CMastlessHeadingCalibrationDlg>();
                   ASSERT_NE(page, nullptr);
                   EXPECT_EQ(page->OffsetType(), CMastlessHeadingCalibrationDlg::kBlade);
                   EXPECT_TRUE(page->IsLast());
                   confirmation = page->m_bSquareBladeConfirmation;
                   caption = LongText(shown->m_hWnd);
                   shownOffset = Text(Item(*page, CMastlessOffsetPage::kOffset));
                   ClickWindow(page->SetButton());
                 },
                 [&] {
                   auto* page = ShownPage<CMastlessHeadingCalibrationDlg>();
                   ASSERT_NE(page, nullptr);
                   ASSERT_TRUE(page->Editing());
                   Enter(Item(*page, CMastlessOffsetPage::kOffset), L"0.6");
                   clock += 10000;
                   PressShown(ID_WIZFINISH);
                 }});
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(confirmation);
  EXPECT_EQ(caption, L"Blade Sensor Alignment");
  EXPECT_EQ(shownOffset, L"0.3°");
  EXPECT_GT(Count("set,/par/mc/dozer/blade_angle_zero,on"), 0u);
  EXPECT_GT(Count("set,/par/mc/dozer/yaw/offs/val,0.010"), 0u);
  EXPECT_EQ(d.m_calibrationTimes[1], now);
  EXPECT_EQ(gps.VAVOCalibrationState(), 2);
}

// Kind 5 with three inertial units: frame calibration, body heading, frame heading, frame
// alignment and frame/body pages; the body and frame offsets the receiver reports when asked
// afresh are where the heading pages start; the frame value goes into the sheet and the new one
// comes back.
TEST_F(MastlessLauncherTest, BodySensorAlignmentTakesTheFrameValueBack)
{
  CGPS& gps = Receiver();
  gps.SetMastlessMode(true);
  link->sim->SetQueryAnswer("print,/par/mc/dozer/body/yaw/offs/val", "0.0087");
  link->sim->SetQueryAnswer("print,/par/mc/dozer/frame/yaw/offs/val", "0.0349");
  Dlg& d = Open(true, &gps);
  d.m_dFrameCalibration = 0.004;
  d.m_sheetRunner = Runner(0.0);
  d.SelectStep(5);
  double offsetIn = 0.0;
  int pages = 0;
  std::vector<std::wstring> titles, offsets;
  auto next = [&](bool last) {
    auto* page = ShownPage<CMastlessCalibrationPage>();
    ASSERT_NE(page, nullptr);
    titles.push_back(page->Title().GetString());
    offsets.push_back(dynamic_cast<CMastlessOffsetPage*>(page) ? Text(Item(*page, CMastlessOffsetPage::kOffset))
                                                               : L"-");
    clock += 10000;
    PressShown(last ? ID_WIZFINISH : ID_WIZNEXT);
  };
  RunWithScript({[&] {
                   CMastlessCalibrationWizard* shown = ShownSheet();
                   ASSERT_NE(shown, nullptr);
                   offsetIn = shown->m_dFrameSlopeOffset;
                   pages = shown->PageTotal();
                   for (int i = 0; i < shown->PageTotal(); ++i) {
                     CMastlessCalibrationPage* page = shown->CalibrationPage(i);
                     ASSERT_NE(page, nullptr);
                     EXPECT_EQ(page->Index(), i);
                     EXPECT_EQ(page->IsLast(), i == shown->PageTotal() - 1);
                   }
                   auto* page = ShownPage<CMastlessFrameCalibrationDlg>();
                   ASSERT_NE(page, nullptr);
                   ClickWindow(page->SetButton());
                 },
                 [&] {
                   auto* page = ShownPage<CMastlessFrameCalibrationDlg>();
                   ASSERT_NE(page, nullptr);
                   // The frame sensor reads 1 %: 3 % measured.
                   Enter(Item(*page, CMastlessFrameCalibrationDlg::kValue), L"3.0");
                   next(false);
                 },
                 [&] { next(false); }, [&] { next(false); }, [&] { next(false); }, [&] { next(true); }});
  EXPECT_EQ(offsetIn, 0.004);
  EXPECT_EQ(pages, 5);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Frame Sensor Alignment", L"Body Sensor Alignment",
                                               L"Frame Sensor Alignment", L"Frame Sensor Alignment",
                                               L"Frame Sensor Alignment"}));
  // Body 0.0087 rad, frame 0.0349 rad; the frame/body page shows the frame's less the reference 0.
  EXPECT_EQ(offsets, (std::vector<std::wstring>{L"-", L"0.5°", L"2.0°", L"-", L"2.0°"}));
  EXPECT_NEAR(d.m_dFrameCalibration, std::atan(0.03) - 0.01, 1e-12);
  EXPECT_EQ(d.m_calibrationTimes[4], now);
  EXPECT_EQ(d.m_calibrationTimes[Dlg::kFrame], now);
}

// Without three inertial units kind 5 is the body heading page alone, and the frame value stays.
TEST_F(MastlessLauncherTest, BodySensorAlignmentWithoutAFrameSensorIsOnePage)
{
  CGPS& gps = Receiver();
  Dlg& d = Open(false, &gps);
  d.m_dFrameCalibration = 0.004;
  d.m_sheetRunner = Runner(0.0);
  d.SelectStep(5);
  int pages = 0;
  RunWithScript({[&] {
    CMastlessCalibrationWizard* shown = ShownSheet();
    ASSERT_NE(shown, nullptr);
    pages = shown->PageTotal();
    auto* page = ShownPage<CMastlessHeadingCalibrationDlg>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->OffsetType(), CMastlessHeadingCalibrationDlg::kBody);
    clock += 10000;
    PressShown(ID_WIZFINISH);
  }});
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(d.m_dFrameCalibration, 0.004);
  EXPECT_EQ(d.m_calibrationTimes[4], now);
  EXPECT_EQ(d.m_calibrationTimes[Dlg::kFrame], 0);
}

// Cancelled (and confirmed) the step stays as it was.
TEST_F(MastlessLauncherTest, ACancelledSheetMarksNothing)
{
  CGPS& gps = Receiver();
  Dlg& d = Open(false, &gps);
  d.m_sheetRunner = Runner(0.0);
  d.SelectStep(2);
  std::wstring question;
  RunWithScript({[&] { PressShown(IDCANCEL); },
                 [&] {
                   auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
                   ASSERT_NE(box, nullptr);
                   question = LongText(Item(*box, IDC_MESSAGE_TEXT));
                   ClickWindow(box->YesOkButton()->m_hWnd);
                 }});
  EXPECT_EQ(question, L"Cancel?");
  EXPECT_EQ(d.m_calibrationTimes[1], 0);
  EXPECT_NE(gps.VAVOCalibrationState(), 2);
}

} // namespace mastless_launcher_test

namespace mastless_launcher_test {

// Every kind's sheet as the dialog builds it: each calibration page draws its own picture at
// the picture place (something other than the page's background, and no pure blue, which is
// transparent); the frame alignment page and the completed pitch page draw none. The blade wear
// pages of the slope sheet are not calibration pages and are passed over.
TEST_F(MastlessLauncherTest, EachKindsPagesShowTheirPictures)
{
  using Adder = bool (*)(CMastlessCalibrationWizard&, Dlg&);
  constexpr int kOther = -1;
  struct Case {
    int kind;
    bool threeIMU;
    Adder add;
    std::vector<int> pictures; // per page: has a picture (1), none (0), not a calibration page
  };
  const Case cases[] = {
      {1, false, AddSlopeKindPages, {1, kOther, kOther, 1}},
      {2, false, AddBladeAlignmentKindPages, {1}},
      {3, false, AddRotationKindPages, {1, 1, 1}},
      {4, false, AddPitchKindPages, {1, 1, 1, 0}},
      {5, false, AddBodyAlignmentKindPages, {1}},
      {5, true, AddBodyAlignmentKindPages, {1, 1, 1, 0, 1}},
  };
  CGPS& gps = Receiver();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.threeIMU ? " with a frame sensor" : ""));
    CloseSheet();
    Dlg& d = Open(c.threeIMU, &gps);
    NewSheet(c.kind);
    ASSERT_TRUE(c.add(*sheet, d));
    ASSERT_EQ(sheet->PageTotal(), static_cast<int>(c.pictures.size()));
    Show();
    std::vector<UINT> seen;
    for (int i = 0; i < sheet->PageTotal(); ++i) {
      SCOPED_TRACE(testing::Message() << "page " << i);
      auto* page = dynamic_cast<CMastlessCalibrationPage*>(sheet->OwnedPage(i));
      if (c.pictures[i] == kOther) {
        EXPECT_EQ(page, nullptr);
        continue;
      }
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(sheet->SetActivePage(i));
      dlgtest::Pump();
      ASSERT_NE(page->m_hWnd, nullptr);
      if (c.pictures[i] == 0) {
        EXPECT_EQ(page->BitmapId(), 0u);
        EXPECT_FALSE(page->PictureLoaded());
        continue;
      }
      ASSERT_TRUE(page->PictureLoaded()) << "bitmap " << page->BitmapId();
      seen.push_back(page->BitmapId());
      ::InvalidateRect(page->m_hWnd, nullptr, TRUE);
      ::UpdateWindow(page->m_hWnd);
      dlgtest::Pump();
      const RECT& picture = page->PictureRect();
      ASSERT_GT(picture.right - picture.left, 0);
      ASSERT_GT(picture.bottom - picture.top, 0);
      HDC dc = ::GetDC(page->m_hWnd);
      const COLORREF background = ::GetPixel(dc, picture.left - 1, picture.top);
      // Every other pixel each way is enough to see a drawing.
      int drawn = 0, blue = 0;
      for (int y = picture.top; y < picture.bottom; y += 2)
        for (int x = picture.left; x < picture.right; x += 2) {
          const COLORREF colour = ::GetPixel(dc, x, y);
          drawn += colour != background;
          blue += colour == RGB(0, 0, 255);
        }
      ::ReleaseDC(page->m_hWnd, dc);
      EXPECT_GT(drawn, 100);
      EXPECT_EQ(blue, 0);
    }
    // Pages of one sheet that measure different things show different pictures, but the
    // pitch sheet's three distance pages share one.
    std::vector<UINT> distinct = seen;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), c.kind == 4 ? 1u : seen.size());
  }
}

} // namespace mastless_launcher_test

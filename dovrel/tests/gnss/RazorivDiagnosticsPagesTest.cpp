// The Razoriv system's diagnostics pages, headless: the status texts, which pages the receiver
// hands out in each mode, and pages that refresh from the records the receiver simulator sends
// on a pseudo-terminal, through the receiver's read thread and its position messages.
#include "dovrel/razoriv/RazorivDiagnosticsPages.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace razoriv_diagnostics_pages_test {

using gnsstest::kPatience;

std::wstring TextOf(CWnd& page, int id)
{
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), buffer, 128);
  return buffer;
}

std::wstring CaptionOf(CWnd* window)
{
  wchar_t buffer[64] = {};
  ::GetWindowTextW(window->m_hWnd, buffer, 64);
  return buffer;
}

// A real click in the middle of a control.
void ClickOn(CWnd& page, int id)
{
  HWND control = ::GetDlgItem(page.m_hWnd, id);
  RECT r{};
  ::GetClientRect(control, &r);
  dlgtest::Click(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// A receiver that tells whether a window is among those it posts to.
class RazorivDiagnosticsGPS : public gnsstest::TestGPS {
public:
  using gnsstest::TestGPS::TestGPS;
  bool Posts(HWND window) const
  {
    for (const auto& attached : m_hAttachedWindows)
      if (attached.load() == window)
        return true;
    return false;
  }
};

TEST(RazorivDiagnosticsTexts, SystemStatusCodesShowTheSystemsOwnTexts)
{
  const wchar_t* expected[] = {
      L"System Booting (0)",
      L"Calibration (1)",
      L"Ready (2)",
      L"System Inaccurate (3)",
      L"Reset Required (4)",
      L"IMU Not Connected (5)",
      L"GPS Antenna Not Connected (6)",
      L"IMU and GPS Anetnna Not Connected (7)",
      L"KF Initializing (8)",
      L"Heading Initializing (9)",
      L"Low Precision (10)",
      L"Machine ECU Disconnected (11)",
      L"Blade Heading Initializing (12)",
      L"IMU Orientation Incorrect  (13)",
      L"??? (14)",
      L"IMU Bad Bahaviour (15)",
  };
  for (int code = 0; code < 16; ++code) {
    ASSERT_NE(CRazorivPage::SystemStatusText(code), nullptr) << code;
    EXPECT_STREQ(CRazorivPage::SystemStatusText(code), expected[code]) << code;
  }
  for (int code : {-1, 16, 17, 255})
    EXPECT_EQ(CRazorivPage::SystemStatusText(code), nullptr) << code;
}

TEST(RazorivDiagnosticsTexts, SolutionAndControllerCodesOutsideTheirTablesHaveNoText)
{
  const wchar_t* solutions[] = {L"No Solution (0)", L"Standalone (1)", L"CODE_DIFF (2)",
                                L"Float (3)",       L"Fixed (4)",      L"FIXED_POS (5)"};
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(CRazorivPage::SolutionText(i), solutions[i]);
  const wchar_t* controller[] = {L"Controller OK (0)", L"Razoriv Bad (1)", L"Out of Working Window (2)",
                                 L"Out of Design (3)", L"In Valve Calibration Mode (4)"};
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(CRazorivPage::ControllerStatusText(i), controller[i]);
  EXPECT_EQ(CRazorivPage::SolutionText(6), nullptr);
  EXPECT_EQ(CRazorivPage::SolutionText(-1), nullptr);
  EXPECT_EQ(CRazorivPage::ControllerStatusText(5), nullptr);
  EXPECT_EQ(CRazorivPage::ControllerStatusText(-1), nullptr);
}

// A receiver that is never connected, for what the receiver hands out and the pages' names.
class RazorivDiagnosticsHandOut : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<RazorivDiagnosticsGPS>(L"Body", *file, nullptr);
  }
  void TearDown() override
  {
    gps->EndDiagnostics();
    gps.reset();
    dlgtest::DialogFixture::TearDown();
  }
  template <class Page> int CountOf(const std::vector<VU21TabDialog*>& pages)
  {
    int count = 0;
    for (VU21TabDialog* page : pages)
      count += dynamic_cast<Page*>(page) ? 1 : 0;
    return count;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RazorivDiagnosticsGPS> gps;
};

TEST_F(RazorivDiagnosticsHandOut, TheModesDecideWhichPagesTheReceiverHandsOut)
{
  struct Case {
    bool razoriv, mastless;
    int first, body, frame;
  };
  const Case cases[] = {
      {false, false, 0, 0, 0},
      {true, false, 1, 0, 0},
      {false, true, 0, 1, 1},
      {true, true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "razoriv " << c.razoriv << " mastless " << c.mastless);
    gps->SetRazorivMode(c.razoriv);
    gps->SetMastlessMode(c.mastless);
    std::vector<VU21TabDialog*> pages;
    gps->GetDiagnosticPages(pages, nullptr);
    EXPECT_EQ(CountOf<CRazorivDiagnosticsDlg>(pages), c.first);
    EXPECT_EQ(CountOf<CRazorivBodyDiagnosticsDlg>(pages), c.body);
    EXPECT_EQ(CountOf<CRazorivFrameDiagnosticsDlg>(pages), c.frame);
    // The receiver's own page still comes first.
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(CountOf<CRazorivPage>({pages.front()}), 0);
    // Asked again, the receiver replaces its pages rather than adding to them (ASan sees the
    // old ones freed).
    std::vector<VU21TabDialog*> again;
    gps->GetDiagnosticPages(again, nullptr);
    EXPECT_EQ(again.size(), pages.size());
    gps->EndDiagnostics();
  }
  gps->SetRazorivMode(false);
  gps->SetMastlessMode(false);
  EXPECT_EQ(gps->GetRazorivDiagnosticsDlg(nullptr), nullptr);
  EXPECT_EQ(gps->GetRazorivBodyDiagnosticsDlg(nullptr), nullptr);
  EXPECT_EQ(gps->GetRazorivFrameDiagnosticsDlg(nullptr), nullptr);
}

TEST_F(RazorivDiagnosticsHandOut, TabNamesFollowTheMastlessMode)
{
  CRazorivDiagnosticsDlg first(gps.get(), nullptr);
  CRazorivBodyDiagnosticsDlg body(gps.get(), nullptr);
  CRazorivFrameDiagnosticsDlg frame(gps.get(), nullptr);
  EXPECT_EQ(first.TabName(), L"Orvan²");
  EXPECT_EQ(body.TabName(), L"Orvan² Body");
  EXPECT_EQ(frame.TabName(), L"Yalbrin Frame");
  gps->SetMastlessMode(true);
  EXPECT_EQ(first.TabName(), L"Gravenor™");
  EXPECT_EQ(body.TabName(), L"Gravenor™ Body");
  EXPECT_EQ(frame.TabName(), L"Yalbrin Frame");
}

// A page built while the receiver is disconnected: nothing shown until the first position
// message; 0x840A refreshes as 0x8402 does; the page detaches when destroyed.
TEST_F(RazorivDiagnosticsHandOut, APageBuiltWhileDisconnectedShowsNothingUntilAPositionMessage)
{
  dlgtest::KeptUnits units;
  HWND host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                nullptr, nullptr, nullptr);
  gps->SetRazorivMode(true);
  CRazorivDiagnosticsDlg* page = gps->GetRazorivDiagnosticsDlg(nullptr);
  ASSERT_NE(page, nullptr);
  page->SetMachineHeading(1.25); // no implement: never shown
  ASSERT_TRUE(page->Create(CRazorivDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
  dlgtest::Pump();
  EXPECT_TRUE(gps->Posts(page->m_hWnd));
  for (int id : {int(CRazorivDiagnosticsDlg::kTimeTag), int(CRazorivDiagnosticsDlg::kCross),
                 int(CRazorivDiagnosticsDlg::kStatus), int(CRazorivDiagnosticsDlg::kSolution),
                 int(CRazorivDiagnosticsDlg::kCount), int(CRazorivDiagnosticsDlg::kFirmware),
                 int(CRazorivDiagnosticsDlg::kLoggingState)})
    EXPECT_EQ(TextOf(*page, id), L"") << id;
  ASSERT_NE(page->LoggingButton(), nullptr);
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Start");

  gps->ForceState(COMMS_CONNECTED);
  gnsstest::SimDozerNav blade;
  blade.TimeTag = 4321;
  blade.X = 12.5;
  blade.Cross = 0.02f;
  blade.Fall = -0.01f;
  blade.Heading = 1.5f;
  blade.First = 4;
  blade.Second = 13;
  gps->Feed(gnsstest::DozerNavMessage("DN", blade));
  gps->Feed(gnsstest::ControlStatusMessage({0, 0xBEEF, 0, 0}));
  gps->NotifyAll(PSM_GNSS_NO_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(page->m_timeTag.Value(), 4321);
  EXPECT_DOUBLE_EQ(page->m_position[0].m_value, 12.5);
  EXPECT_DOUBLE_EQ(page->m_cross.m_value, double(0.02f));
  EXPECT_DOUBLE_EQ(page->m_main.m_value, double(-0.01f));
  EXPECT_DOUBLE_EQ(page->m_heading.m_value, double(1.5f));
  EXPECT_EQ(page->m_count.Value(), 1);
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kSolution), L"Fixed (4)");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kStatus), L"IMU Orientation Incorrect  (13)");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kStatusWord), L"BEEF");
  EXPECT_NE(TextOf(*page, CRazorivDiagnosticsDlg::kTimeTag), L"");
  // Without an implement the machine heading and the mid edge point keep their values.
  EXPECT_EQ(page->m_machineHeading.m_value, 2e-308);
  EXPECT_EQ(page->m_midNorth.m_value, 2e-308);
  // The versions are read at start-up only.
  EXPECT_EQ(page->m_firmware.Value(), INT_MAX);

  HWND window = page->m_hWnd;
  gps->EndDiagnostics();
  EXPECT_FALSE(gps->Posts(window));
  gps->ForceState(COMMS_DISCONNECTED);
  ::DestroyWindow(host);
}

// The machine's values reach the page on a refresh; the mid edge point is moved along the
// blade by the elevation control offset (unless best-fit control is on) and then posed by the
// implement's transform.
TEST_F(RazorivDiagnosticsHandOut, TheMidEdgePointIsOffsetAlongTheBladeThenPosedByTheImplement)
{
  dlgtest::KeptUnits units;
  HWND host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                nullptr, nullptr, nullptr);
  CDozer6WayBlade blade(L"Blade", *file);
  CGeoPoint left(0, 0, 0), right(0, 3, 0.03);
  blade.SetLeftRightEdge(left, right);
  const geo_nee pivot{1.0, 1.0, 0.0};
  blade.Trans() = CGeo7PTrans(pivot, 0.5);
  blade.SetElevControlOffsetFromMidPoint(0.5);
  auto page = std::make_unique<CRazorivDiagnosticsDlg>(gps.get(), nullptr);
  page->SetImplement(&blade);
  page->SetMachineHeading(1.25);
  page->SetBladeAngle(0.3);
  page->SetGPSHeading(2.5);
  page->SetDesiredAPC(0.25, 0.5, 1.75);
  ASSERT_TRUE(page->Create(CRazorivDiagnosticsDlg::IDD, CWnd::FromHandle(host)));
  dlgtest::Pump();
  EXPECT_EQ(page->m_bladeAngle.m_value, 2e-308); // refresh only

  // The mid edge point in the implement's own frame, moved along the blade and posed.
  CGeoPoint raw;
  ASSERT_TRUE(blade.MidEdge(raw, false));
  geo_nee own{};
  raw.GetGrid(own);
  auto posed = [&](double alongBlade) {
    geo_nee p{own.north, own.east + alongBlade, own.elev};
    CGeo7PTrans(pivot, 0.5).Transform(p);
    return p;
  };
  gps->NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
  dlgtest::Pump();
  const geo_nee offset = posed(0.5);
  EXPECT_NEAR(page->m_midNorth.m_value, offset.north, 1e-9);
  EXPECT_NEAR(page->m_midEast.m_value, offset.east, 1e-9);
  EXPECT_NEAR(page->m_midElevation.m_value, offset.elev, 1e-9);
  EXPECT_GT(std::fabs(offset.east - own.east - 0.5), 0.1); // the transform did move it
  EXPECT_EQ(page->m_machineHeading.m_value, 1.25);
  EXPECT_EQ(page->m_bladeAngle.m_value, 0.3);
  EXPECT_EQ(page->m_desiredA.m_value, 0.25);
  EXPECT_EQ(page->m_desiredB.m_value, 0.5);
  EXPECT_EQ(page->m_desiredC.m_value, 1.75);
  EXPECT_NE(TextOf(*page, CRazorivDiagnosticsDlg::kBladeAngle), L"");
  EXPECT_EQ(page->GPSHeading(), 2.5);

  blade.EnableBestFitElevationControl(true);
  gps->NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
  dlgtest::Pump();
  const geo_nee middle = posed(0.0);
  EXPECT_NEAR(page->m_midNorth.m_value, middle.north, 1e-9);
  EXPECT_NEAR(page->m_midEast.m_value, middle.east, 1e-9);

  page->DestroyWindow();
  EXPECT_FALSE(page->Attached());
  page.reset();
  ::DestroyWindow(host);
}

// The receiver connected to its simulator on a pseudo-terminal, in Razoriv and mastless mode,
// with the three pages on a host window.
class RazorivDiagnosticsOnLine : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    com = std::make_unique<testsupport::ScopedComName>(9, line.SlavePath());
    // Positions at the receiver's own rate: each one repaints the pages, and faster than the UI
    // thread can paint (as under the thread checker) the posted messages would never drain.
    gnsstest::ReceiverSimulator::Options options;
    options.IntervalScale = 1.0;
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, options);
    sim->SetQueryAnswer("print,/par/mc/dozer/blade/imu/fw_revision", "31");
    sim->SetQueryAnswer("print,/par/mc/dozer/body/imu/fw_revision", "32");
    sim->SetQueryAnswer("print,/par/mc/dozer/frame/imu/fw_revision", "33");
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    gps = std::make_unique<RazorivDiagnosticsGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->SetRazorivMode(true);
    gps->SetMastlessMode(true);
    gps->OpenComms(true);
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); }, kPatience));
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    gps->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    // The read thread ends while the receiver is whole: ended by the base's destructor, it could
    // still be calling the receiver's virtual operations while the derived parts were gone.
    gps->CloseComms();
    gps.reset();
    sim.reset();
    com.reset();
    dlgtest::DialogFixture::TearDown();
  }
  // Sets what the running message set carries and waits until the receiver has read it: each
  // look sends an epoch at once rather than wait for the set's next one.
  void Records(const gnsstest::SimDozerNav& blade, const gnsstest::SimDozerNav& body)
  {
    sim->SetBladeNav(blade, body);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          sim->EmitEpoch();
          const GPSBladeValues values = gps->BladeValues();
          return values.Blade.TimeTag == blade.TimeTag && values.Body.TimeTag == body.TimeTag;
        },
        kPatience, std::chrono::milliseconds(1)));
  }
  template <class Page> Page* Open(Page* page)
  {
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }
  // Pumps the receiver's posted position messages until `condition` holds.
  bool PumpUntil(const std::function<bool()>& condition)
  {
    return testsupport::WaitForQuickly(
        [&] {
          dlgtest::Pump();
          return condition();
        },
        kPatience);
  }

  dlgtest::KeptUnits units;
  testsupport::PtyLine line;
  std::unique_ptr<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RazorivDiagnosticsGPS> gps;
  HWND host = nullptr;
};

TEST_F(RazorivDiagnosticsOnLine, StatusCodesAboveFifteenKeepTheTextOnRefresh)
{
  gnsstest::SimDozerNav blade, body;
  blade.TimeTag = 100;
  blade.First = 3;
  blade.Second = 15;
  body.TimeTag = 200;
  Records(blade, body);
  CRazorivDiagnosticsDlg* page = Open(gps->GetRazorivDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  // Shown at start-up, with the versions the receiver reports.
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kStatus), L"IMU Bad Bahaviour (15)");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kSolution), L"Float (3)");
  EXPECT_EQ(page->m_firmware.Value(), 31);
  struct Step {
    std::uint32_t time;
    std::uint8_t status, solution;
    const wchar_t* shown;
    const wchar_t* solutionShown;
  };
  const Step steps[] = {
      {101, 14, 4, L"??? (14)", L"Fixed (4)"},
      {102, 16, 6, L"??? (14)", L"Fixed (4)"},
      {103, 13, 1, L"IMU Orientation Incorrect  (13)", L"Standalone (1)"},
      {104, 200, 9, L"IMU Orientation Incorrect  (13)", L"Standalone (1)"},
      {105, 7, 0, L"IMU and GPS Anetnna Not Connected (7)", L"No Solution (0)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    blade.TimeTag = s.time;
    blade.Second = s.status;
    blade.First = s.solution;
    Records(blade, body);
    ASSERT_TRUE(PumpUntil([&] { return page->m_timeTag.Value() == int(s.time); }));
    EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kStatus), s.shown);
    EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kSolution), s.solutionShown);
  }
  EXPECT_GT(page->m_count.Value(), 0);
}

TEST_F(RazorivDiagnosticsOnLine, TheBodyPageShowsTheBodyRecordAndTheHydraulicsAtStartUp)
{
  sim->Send(gnsstest::HydraulicsMessage(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10)));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->BladeValues().HydraulicsReceived; }, kPatience));
  gnsstest::SimDozerNav blade, body;
  blade.TimeTag = 7;
  body.TimeTag = 300;
  body.X = 1.5;
  body.Y = -2.5;
  body.Z = 3.25;
  body.Cross = 0.03f;
  body.Fall = 0.04f;
  body.Heading = 2.0f;
  body.First = 2;
  body.Second = 9;
  body.Frame = true;
  body.FrameValues[0] = 0.05f;
  body.FrameValues[1] = 0.06f;
  body.FrameValues[2] = 0.7f;
  Records(blade, body);
  CRazorivBodyDiagnosticsDlg* page = Open(gps->GetRazorivBodyDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(gps->Posts(page->m_hWnd));
  EXPECT_EQ(page->m_timeTag.Value(), 300);
  EXPECT_DOUBLE_EQ(page->m_positionX.m_value, 1.5);
  EXPECT_DOUBLE_EQ(page->m_positionY.m_value, -2.5);
  EXPECT_DOUBLE_EQ(page->m_positionZ.m_value, 3.25);
  EXPECT_DOUBLE_EQ(page->m_cross.m_value, double(0.03f));
  EXPECT_DOUBLE_EQ(page->m_main.m_value, double(0.04f));
  EXPECT_DOUBLE_EQ(page->m_heading.m_value, double(2.0f));
  EXPECT_DOUBLE_EQ(page->m_value7.m_value, double(0.05f));
  EXPECT_DOUBLE_EQ(page->m_value8.m_value, double(0.06f));
  EXPECT_DOUBLE_EQ(page->m_value9.m_value, double(0.7f));
  EXPECT_EQ(page->m_statusByte.Value(), 9);
  EXPECT_EQ(TextOf(*page, CRazorivBodyDiagnosticsDlg::kControllerStatus), L"Out of Working Window (2)");
  EXPECT_EQ(page->m_firmware.Value(), 32);
  // The receiver hands the hydraulics bytes out as p1 to p10: 0, 7, 1, 2, 3, 4 (a flag), 5, 6, 8,
  // 9; the page shows the result and p2 to p10.
  EXPECT_EQ(page->m_vavoResult.Value(), 1);
  const int shown[9] = {8, 2, 3, 4, 1, 6, 7, 9, 10};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(page->m_vavo[i].Value(), shown[i]) << i;
  EXPECT_EQ(TextOf(*page, CRazorivBodyDiagnosticsDlg::kVAVO3), L"2");

  // A refresh follows the records; a controller status outside the table keeps its text, and
  // the hydraulics are not read again.
  sim->Send(gnsstest::HydraulicsMessage(std::string(10, '\0')));
  body.TimeTag = 301;
  body.First = 9;
  body.Second = 4;
  Records(blade, body);
  ASSERT_TRUE(PumpUntil([&] { return page->m_timeTag.Value() == 301; }));
  EXPECT_EQ(page->m_statusByte.Value(), 4);
  EXPECT_EQ(TextOf(*page, CRazorivBodyDiagnosticsDlg::kControllerStatus), L"Out of Working Window (2)");
  EXPECT_EQ(page->m_vavo[0].Value(), 8);
  EXPECT_GT(page->m_count.Value(), 0);

  HWND window = page->m_hWnd;
  gps->EndRazorivDiagnostics();
  EXPECT_FALSE(gps->Posts(window));
}

TEST_F(RazorivDiagnosticsOnLine, TheFramePageFollowsTheBladeRecordsStatusNotTheBodys)
{
  gnsstest::SimDozerNav blade, body;
  blade.TimeTag = 50;
  blade.Second = 12;
  body.TimeTag = 60;
  body.Second = 5;
  body.First = 1;
  body.Frame = true;
  body.FrameValues[0] = -0.02f;
  body.FrameValues[1] = 0.01f;
  body.FrameValues[2] = 3.0f;
  Records(blade, body);
  CRazorivFrameDiagnosticsDlg* page = Open(gps->GetRazorivFrameDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_timeTag.Value(), 60);
  EXPECT_DOUBLE_EQ(page->m_cross.m_value, double(-0.02f));
  EXPECT_DOUBLE_EQ(page->m_main.m_value, double(0.01f));
  EXPECT_DOUBLE_EQ(page->m_heading.m_value, double(3.0f));
  EXPECT_EQ(TextOf(*page, CRazorivFrameDiagnosticsDlg::kStatus), L"Blade Heading Initializing (12)");
  EXPECT_EQ(page->m_firmware.Value(), 33);

  blade.TimeTag = 51;
  blade.Second = 2;
  body.TimeTag = 61;
  body.Second = 4;
  Records(blade, body);
  ASSERT_TRUE(PumpUntil([&] { return page->m_timeTag.Value() == 61; }));
  EXPECT_EQ(TextOf(*page, CRazorivFrameDiagnosticsDlg::kStatus), L"Ready (2)");
  EXPECT_GT(page->m_count.Value(), 0);
}

TEST_F(RazorivDiagnosticsOnLine, TheLoggingButtonStartsAndStopsTheSystemsLog)
{
  CRazorivDiagnosticsDlg* page = Open(gps->GetRazorivDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->LoggingButton(), nullptr);
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Start");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"");

  ClickOn(*page, CRazorivDiagnosticsDlg::kLogging);
  EXPECT_TRUE(gps->IsRazorivLogging());
  EXPECT_EQ(sim->CountOf("create,Orvan2Log_"), 1u);
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Stop");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"Log Started");

  ClickOn(*page, CRazorivDiagnosticsDlg::kLogging);
  EXPECT_FALSE(gps->IsRazorivLogging());
  EXPECT_EQ(sim->CountOf("dm,/cur/file/a"), 1u);
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Start");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"DL Logging");
}

TEST_F(RazorivDiagnosticsOnLine, AFailedLogStartIsShownAndKeptOverRefreshes)
{
  sim->FailText("create,Orvan2Log_");
  CRazorivDiagnosticsDlg* page = Open(gps->GetRazorivDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  ClickOn(*page, CRazorivDiagnosticsDlg::kLogging);
  EXPECT_FALSE(gps->IsRazorivLogging());
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Start");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"Logging Failed");
  // The state text stays over later refreshes.
  gnsstest::SimDozerNav blade, body;
  blade.TimeTag = 900;
  Records(blade, body);
  ASSERT_TRUE(PumpUntil([&] { return page->m_timeTag.Value() == 900; }));
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"Logging Failed");
}

// A page opened while the receiver already logs shows the stop caption.
TEST_F(RazorivDiagnosticsOnLine, APageOpenedWhileLoggingOffersToStop)
{
  ASSERT_TRUE(gps->StartRazorivLogging());
  CRazorivDiagnosticsDlg* page = Open(gps->GetRazorivDiagnosticsDlg(nullptr));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(CaptionOf(page->LoggingButton()), L"Stop");
  EXPECT_EQ(TextOf(*page, CRazorivDiagnosticsDlg::kLoggingState), L"Log Started");
}

} // namespace razoriv_diagnostics_pages_test

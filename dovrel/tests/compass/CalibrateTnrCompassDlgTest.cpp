// The compass calibration dialog on a headless screen, over the serial compass and its module
// on a pseudo-terminal: connecting, Start, the plotted points and their scale, the finished
// calibration in green, and the module falling silent. The dialog's timer is driven by the test.
#include "dovrel/compass/CalibrateTnrCompassDlg.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/tests/support/compass/CompassPeer.h"
#include "dovrel/tests/support/compass/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace compassdlgtest {
namespace {

using compasstest::CompassPeer;
using compasstest::ManualClock;
using compasstest::SyntheticField;

// Used twice: the peer opens under this number and the compass record names it, and the two must
// agree for the readings to arrive.
constexpr int kPort = 47;

// The dialog with a plot of exactly 200 x 100 pixels.
class SizedDlg : public CCalibrateTnrCompassDlg {
public:
  using CCalibrateTnrCompassDlg::CCalibrateTnrCompassDlg;
  // The plot is resized before the base class initialises, so that it starts with the final size.
  // Outer minus inner is the width of the borders: with an outer width of 204 and an inner one of
  // 200, the window is set to 204 and the client area comes out at exactly 200.
  BOOL OnInitDialog() override
  {
    if (CWnd* plot = GetDlgItem(static_cast<int>(kPlot))) {
      CRect outer, inner;
      plot->GetWindowRect(&outer);
      plot->GetClientRect(&inner);
      plot->SetWindowPos(nullptr, 0, 0, 200 + outer.Width() - inner.Width(),
                         100 + outer.Height() - inner.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    return CCalibrateTnrCompassDlg::OnInitDialog();
  }
  // SendMessage returns only after the handler has run, so a test can check the result on the next
  // line.
  void Tick() { SendMessage(WM_TIMER, kTimer, 0); }
  std::wstring Status() const
  {
    CString text;
    GetDlgItemText(static_cast<int>(kStatus), text);
    return text.GetString();
  }
};

// Clicks the middle of the button in screen coordinates, then pumps so that the click has been
// handled on return. A null button fails the test but leaves only this helper; the caller carries
// on.
void Press(CWnd* button)
{
  ASSERT_NE(button, nullptr);
  RECT r{};
  ::GetClientRect(button->m_hWnd, &r);
  const POINT p = dlgtest::Screen(button->m_hWnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
  dlgtest::Pump();
}

class CompassDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    ASSERT_TRUE(file.ReadFromString(
        L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>"));
    XMLMachine header;
    file.ExtractHeader(header, 0);
    XMLTnrCompass record;
    record.Type = L"Serial";
    record.ComPortNum = kPort;
    record.InUse = true;
    record.Enabled = true;
    ASSERT_TRUE(file.CreateRecord(record, nullptr));
    compass = std::make_unique<CTnrCompass>(file, clock, compasstest::QuickPortWaits());
    dlg = std::make_unique<SizedDlg>(compass.get());
    ASSERT_TRUE(dlg->Create());
    // With the real timer running, any pump could slip in a tick and change the status between two
    // checks.
    dlg->KillTimer(CCalibrateTnrCompassDlg::kTimer);
    dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Runs even when SetUp stopped at a failed assertion, so the dialog may be null or have no
  // window. The dialog goes before the compass because it was given a plain pointer to it.
  void TearDown() override
  {
    Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlg.reset();
    compass.reset();
    DialogFixture::TearDown();
  }
  // Waits in real time, since the manual clock does not drive the peer's side of the line.
  void AwaitConfigured()
  {
    ASSERT_TRUE(testsupport::WaitFor([&] { return peer.Configured(); }, std::chrono::seconds(10),
                                     std::chrono::milliseconds(1)));
  }
  void Deliver(const CompassReading& reading) { ASSERT_TRUE(compasstest::Deliver(peer, *compass, reading)); }
  CompassReading At(double x, double y)
  {
    CompassReading r;
    r.magX = x;
    r.magY = y;
    r.magZ = 300;
    return r;
  }

  // Built with the fixture, before SetUp creates the compass, and destroyed after TearDown has
  // released it.
  CompassPeer peer{kPort};
  CXMLMachineFile file;
  ManualClock clock;
  std::unique_ptr<CTnrCompass> compass;
  std::unique_ptr<SizedDlg> dlg;
};

} // namespace

TEST_F(CompassDlgTest, StartWhileOfflineFallsBackToConnecting)
{
  EXPECT_EQ(dlg->Status(), L"Connecting...");
  EXPECT_EQ(dlg->GetState(), CCalibrateTnrCompassDlg::Connecting);
  Press(dlg->StartButton());
  EXPECT_EQ(dlg->Status(), L"Calibrating...");
  EXPECT_TRUE(compass->Calibrating());
  dlg->Tick();
  EXPECT_EQ(dlg->Status(), L"Connecting...") << "no reading yet: offline";
  EXPECT_FALSE(compass->Calibrating()) << "the calibration is stopped";
}

TEST_F(CompassDlgTest, PlotsTheTurnAndShowsTheFinishedCalibration)
{
  AwaitConfigured();
  Deliver(At(120, 40));
  dlg->Tick();
  EXPECT_EQ(dlg->Status(), L"Idle");
  Press(dlg->StartButton());
  EXPECT_EQ(dlg->Status(), L"Calibrating...");

  // Within 10 of the origin: neither a point nor a picture.
  Deliver(At(5, 5));
  dlg->Tick();
  EXPECT_TRUE(dlg->Points().empty());
  EXPECT_EQ(dlg->Scale(), 1.0);

  // A point 300 out in a plot of 200 x 100: the scale grows to 300 / 50.
  const RECT plot = dlg->PlotRect();
  // The scale and the pixel positions below hold only for this size, whose centre is (100, 50).
  ASSERT_EQ(plot.right - plot.left, 200);
  ASSERT_EQ(plot.bottom - plot.top, 100);
  Deliver(At(300, 0));
  dlg->Tick();
  ASSERT_EQ(dlg->Points().size(), 1u);
  EXPECT_DOUBLE_EQ(dlg->Scale(), 6.0);
  EXPECT_EQ(dlg->PlotPixel(100, 10), RGB(0, 0, 0)) << "the vertical axis";
  EXPECT_EQ(dlg->PlotPixel(10, 50), RGB(0, 0, 0)) << "the horizontal axis";

  // The machine turns until the compass has fitted its ellipse.
  SyntheticField field;
  field.noise = 1.0f;
  for (int degrees = 0;; degrees += 5) {
    // Two full turns at 5 degrees a step are 144 readings; a calibration that never finishes fails
    // here instead of looping for ever.
    ASSERT_LT(degrees, 720);
    Deliver(field.Reading(degrees * std::numbers::pi / 180));
    // Leaving before the tick keeps the dialog one step behind the compass: it still reports
    // Calibrating below, and the next tick is the one that shows the end.
    if (!compass->Calibrating())
      break;
    dlg->Tick();
  }
  const std::size_t points = dlg->Points().size();
  EXPECT_GT(points, 60u);
  EXPECT_EQ(dlg->GetState(), CCalibrateTnrCompassDlg::Calibrating);
  dlg->Tick();
  EXPECT_EQ(dlg->Status(), L"Calibration Done...");
  EXPECT_EQ(dlg->Points().size(), points) << "no new point once done";
  const auto [px, py] = dlg->Points().back();
  const double scale = dlg->Scale();
  // A point is divided by the scale and moved to the plot's centre: at scale 6, (300, 0) would
  // land on pixel (150, 50).
  EXPECT_EQ(dlg->PlotPixel(static_cast<int>(px / scale + 100), static_cast<int>(py / scale + 50)),
            RGB(0, 192, 0))
      << "the points are drawn in green";
  EXPECT_EQ(dlg->PlotPixel(100, 2), RGB(0, 0, 0)) << "the axes stay black";
  // A copy taken now, to be compared exactly after the silence and Cancel.
  const C3Vector hard = compass->HardIronOffset();
  EXPECT_NEAR(hard.x, 350, 5);

  // Later ticks change nothing.
  Deliver(field.Reading(0.5));
  dlg->Tick();
  EXPECT_EQ(dlg->Status(), L"Calibration Done...");
  EXPECT_EQ(dlg->Points().size(), points);

  // The module falls silent: offline after two seconds.
  clock.Advance(2000);
  dlg->Tick();
  EXPECT_EQ(dlg->Status(), L"Connecting...");
  EXPECT_EQ(dlg->GetState(), CCalibrateTnrCompassDlg::Connecting);

  // Cancel keeps the finished calibration.
  Press(dlg->CancelButton());
  EXPECT_EQ(compass->HardIronOffset(), hard);
  EXPECT_FALSE(compass->Calibrating());
}

} // namespace compassdlgtest

// The range pole end to end on a tilting receiver: the pole the factory makes from its file
// reaches the receiver simulator on a pseudo-terminal, stands over a plane design rising 6 % to
// the north and 3 % to the east, and is leant over by the simulator's level and compass. The point
// observation (the receiver's static observation dialog, which closes by itself once it has its
// measurements), the topo point and the event thread's cut/fill are checked against the closed
// form of the tilted pole's tip; 14.9 degrees is taken and 15 degrees refused. The plan view then
// draws the pole upright at the pixels of its tip.
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "rigvane/views/PlanView.h"
#include "tessam/GeoSurface.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace rangepoleruntest {

using namespace rangepoletest;
using simtest::ScopedLocalization;

// The antenna's grid position, and the design: z = 29.5 + 0.06 (north - 1000) + 0.03 (east - 2010).
constexpr double kNorth = 1010.0, kEast = 2020.0, kAntennaElevation = 32.0;
constexpr double kPlaneNorth = 1000.0, kPlaneEast = 2010.0, kPlaneElevation = 29.5;
constexpr double kRiseNorth = 0.06, kRiseEast = 0.03;
constexpr int kCom = 37;

double Design(double north, double east)
{
  return kPlaneElevation + kRiseNorth * (north - kPlaneNorth) + kRiseEast * (east - kPlaneEast);
}

// A plan view on the headless screen whose frame buffer the test reads.
class PoleView : public CPlanView {
public:
  using CPlanView::m_memDC;
};

class RangePoleOnATiltingReceiver : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    com.emplace(kCom, line.SlavePath());
    CGeoPoint antenna;
    antenna.SetTransformation(localization.Transform());
    antenna.SetGrid(kNorth, kEast, kAntennaElevation);
    const geo_llh llh = antenna.WGS84();
    gnsstest::ReceiverSimulator::Options options;
    options.Latitude = llh.lat;
    options.Longitude = llh.lon;
    options.Height = llh.height;
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, options);

    // The pole's receiver: an antenna with the tilt unit, on the simulator's line.
    PoleFileSpec setup = Receiver(L"GPS", L"Halvex Wanbrel");
    XMLRangePoleDimensions dimensions;
    dimensions.Height = 2.0;
    setup.dimensions = dimensions;
    file = PoleFile(setup);
    XMLGPS record;
    record.Name = CRangePole::kSensorName;
    record.Type = L"GPS";
    ASSERT_TRUE(file->ExtractRecord(record));
    record.Comms = gnsstest::SerialRecord(kCom, {115200}).Comms;
    ASSERT_TRUE(file->ModifyRecord(record));
    pole = MakePole(*file);
    ASSERT_NE(pole, nullptr);
    receiver = pole->Receiver();
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(receiver->PrimaryAntenna() && receiver->PrimaryAntenna()->HasIntegratedTiltFunction());
    GPSWaits waits = gnsstest::FastWaits();
    waits.CommandTimeout = 3000;
    receiver->SetWaits(waits);
    // The test clock stands still: no position goes stale however loaded the machine is.
    receiver->SetClock(&clock);
    receiver->SetElevationSurface(&plane, false);
    h = pole->Implement()->SensorOffsetAbove();
  }
  void TearDown() override
  {
    if (pole) {
      pole->ShutDownEventThread(false);
      pole->CloseComms();
      if (receiver)
        receiver->SetElevationSurface(nullptr, false);
      pole.reset();
    }
    sim.reset();
    com.reset();
    DialogsFixture::TearDown();
  }

  // The receiver holds the simulator's position, and the event thread has passed it on.
  bool OnSite()
  {
    CGeoPoint held, latest;
    CString reason;
    if (!receiver->PositionDataValid(reason, true) || !receiver->GetPosition(held))
      return false;
    double bearing = 0.0;
    pole->GetPositionAndBearing(latest, bearing);
    const auto at = [](CGeoPoint& p) {
      return std::fabs(p.Northing() - kNorth) < 1e-4 && std::fabs(p.Easting() - kEast) < 1e-4 &&
             std::fabs(p.Elevation() - kAntennaElevation) < 1e-4;
    };
    return at(held) && at(latest);
  }
  // The simulator's level and compass leans the pole `degrees` about x; the receiver holds it once
  // it streams the item.
  void Lean(double degrees)
  {
    tilt = static_cast<float>(degrees * kDegree);
    sim->SetLevelCompass(gnsstest::SimLevelCompass{0x00, tilt, 0.0f, 0.0f, static_cast<std::uint16_t>(degrees)});
  }
  bool HoldsTilt()
  {
    return receiver->GetELCTiltRotX() == static_cast<double>(tilt) && receiver->GetELCTiltRotY() == 0.0 &&
           receiver->GetELCTiltRotZ() == 0.0;
  }
  // The closed form: leant about the x axis (east) by a, the tip stands h sin a to the north of
  // the antenna and h cos a below it.
  CGeoPoint Tip() const
  {
    const double a = tilt;
    return CGeoPoint(kNorth + h * std::sin(a), kEast, kAntennaElevation - h * std::cos(a));
  }
  // A point measured as the survey menu does, with the receiver's static observation dialog.
  // `cancelOnTiltOver`: the user cancels once the dialog says the pole leans too far.
  bool Observe(SensorObservation& observation, bool cancelOnTiltOver)
  {
    observation.reduceBySensorHeight = true;
    observation.requiredCount = 2;
    testsupport::ModalScript script(20000, testsupport::ModalScript::Start::Dialog);
    tiltOverShown = false;
    if (cancelOnTiltOver) {
      script.Run({[&] {
        HWND dialog = ::GetActiveWindow();
        tiltOverShown = testsupport::WaitFor(
            [&] {
              dlgtest::Pump();
              wchar_t text[64] = {};
              ::GetDlgItemTextW(dialog, CStaticGPSObservationDlg::kStatus, text, 64);
              return std::wstring(text) == L"Tilt over!";
            },
            gnsstest::kPatience);
        ClickWindow(::GetDlgItem(dialog, CStaticGPSObservationDlg::kCancel));
      }});
    } else {
      script.Run({});
    }
    const bool made = pole->MakeObservation(observation);
    EXPECT_FALSE(script.GaveUp()) << "the observation dialog was left open";
    return made;
  }
  // The event thread's cut/fill of both sides has reached `want` (the navigation's own record is
  // filled again by the navigation update of the same pass).
  bool CutFillBecomes(double want)
  {
    return testsupport::WaitFor(
        [&] { return std::fabs(pole->LeftCutFill() - want) < 1e-4 && std::fabs(pole->RightCutFill() - want) < 1e-4; },
        gnsstest::kPatience);
  }

  ScopedLocalization localization{ScopedLocalization::Calibrated};
  CGeoSurface plane{viewstest::PlaneTIN(kPlaneNorth, kPlaneEast, kPlaneNorth + 20.0, kPlaneEast + 20.0,
                                        kPlaneElevation, kRiseNorth, kRiseEast),
                    geosurf_TIN};
  sensortest::TestClock clock;
  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CRangePole> pole;
  CGPS* receiver = nullptr;
  double h = 0.0;
  float tilt = 0.0f;
  bool tiltOverShown = false;
};

TEST_F(RangePoleOnATiltingReceiver, ObservationTopoPointAndCutFillAtTheTiltedTipWhichThePlanDrawsUpright)
{
  ASSERT_TRUE(pole->OpenComms() || pole->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return OnSite(); }, gnsstest::kPatience))
      << "the pole never stood at the simulator's position";
  ASSERT_GT(h, 1.9);

  // Before any tilt comes the pole counts as upright.
  ASSERT_TRUE(CutFillBecomes(Design(kNorth, kEast) - (kAntennaElevation - h)));

  // 14.9 degrees: the observation's dialog streams the level and compass, measures twice and
  // closes; the point is the tilted pole's tip.
  Lean(14.9);
  SensorObservation observation;
  ASSERT_TRUE(Observe(observation, false));
  ASSERT_TRUE(HoldsTilt());
  CGeoPoint tip = Tip();
  CGeoPoint observed = observation.point;
  EXPECT_NEAR(observed.Northing(), tip.Northing(), 1e-4);
  EXPECT_NEAR(observed.Easting(), tip.Easting(), 1e-4);
  EXPECT_NEAR(observed.Elevation(), tip.Elevation(), 1e-4);
  EXPECT_NEAR(observed.Northing() - kNorth, h * std::sin(14.9 * kDegree), 1e-4);

  // The topo point of the latest position, at the same tip.
  std::vector<CGeoPoint> points;
  ASSERT_TRUE(pole->GetTopoPoints(points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].Northing(), tip.Northing(), 1e-4);
  EXPECT_NEAR(points[0].Easting(), tip.Easting(), 1e-4);
  EXPECT_NEAR(points[0].Elevation(), tip.Elevation(), 1e-4);

  // The event thread's cut/fill: the design under that tip, less the tip's elevation.
  CGeoPoint at = Tip();
  EXPECT_TRUE(CutFillBecomes(Design(at.Northing(), at.Easting()) - at.Elevation()))
      << pole->LeftCutFill() << " for " << Design(at.Northing(), at.Easting()) - at.Elevation();

  // 15 degrees: the dialog says the pole leans too far and takes no measurement; the user
  // cancels and nothing is observed. The pole refuses the topo point at that tilt, while the
  // cut/fill still follows the tip.
  Lean(15.0);
  SensorObservation refused;
  EXPECT_FALSE(Observe(refused, true));
  EXPECT_TRUE(tiltOverShown);
  ASSERT_TRUE(testsupport::WaitFor([&] { return HoldsTilt(); }, gnsstest::kPatience));
  points.clear();
  EXPECT_FALSE(pole->GetTopoPoints(points));
  EXPECT_TRUE(points.empty());
  CGeoPoint steep = Tip();
  EXPECT_TRUE(CutFillBecomes(Design(steep.Northing(), steep.Easting()) - steep.Elevation()))
      << pole->LeftCutFill();

  // The plan view: the pole drawn upright from the pixel of its tip below the antenna, 2 m long
  // at 20 pixels a metre, the antenna's disc on top and the controller box beside its middle.
  pole->ShutDownEventThread(false);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Plan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  auto* view = new PoleView;
  ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 1234));
  constexpr double kScale = 20.0;
  view->SetView(geo_nee{kNorth, kEast, 0.0}, kScale, 0.0);
  view->DrawMachine(&view->m_memDC, pole.get());
  // The tip below the antenna in the machine's frame: the antenna's own pixel, moved by the
  // frame's slope along the design (at most h times the steepest rise).
  CGeoPoint below(0.0, 0.0, -h);
  below.GridTransform(pole->Body());
  int x = 0, y = 0;
  view->WorldToWindow(below.Easting(), below.Northing(), x, y);
  EXPECT_NEAR(x, 150, 1 + h * 0.07 * kScale);
  EXPECT_NEAR(y, 100, 1 + h * 0.07 * kScale);
  const COLORREF line = _complementarycolor(0);
  const int l = static_cast<int>(pole->PoleHeight() * kScale);
  for (int dx : {0, -1}) {
    EXPECT_EQ(view->m_memDC.GetPixel(x + dx, y - 1), line) << dx;
    EXPECT_EQ(view->m_memDC.GetPixel(x + dx, y - l / 2), line) << dx;
    EXPECT_EQ(view->m_memDC.GetPixel(x + dx, y - l + 1), line) << dx;
  }
  const int r = static_cast<int>(0.4 * kScale);
  EXPECT_EQ(view->m_memDC.GetPixel(x, y - l - r / 2), CRangePole::kAntennaColor);
  EXPECT_EQ(view->m_memDC.GetPixel(x + 2 + static_cast<int>(0.35 * kScale) / 2, y - l / 2),
            CRangePole::kControllerColor);
  EXPECT_NE(view->m_memDC.GetPixel(x - 3, y - l / 2), line);
  frame->DestroyWindow();
}

} // namespace rangepoleruntest

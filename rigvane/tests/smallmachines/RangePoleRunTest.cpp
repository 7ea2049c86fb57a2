// The range pole end to end on a tilting receiver: the pole the factory makes from its file
// reaches the receiver simulator on a pseudo-terminal, stands over a plane design rising 6 % to
// the north and 3 % to the east, and is leant over by the simulator's level and compass. The point
// observation (the receiver's static observation dialog, which closes by itself once it has its
// measurements), the topo point, the event thread's cut/fill and its navigation are checked
// against the closed form of the tilted pole's tip; 14.9 degrees is taken and 15 degrees refused.
// Once the observation is over the receiver positions on the move again, with a message set that
// carries no tilt: the pole then counts as upright again, not as leaning the observation's way.
// The plan view then draws the pole upright at the pixels of its tip. In prism mode the pole's
// robotic total station tracks the prism on the instrument peer, and the same points stand
// straight below the prism.
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NavigationDetails.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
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
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

namespace rangepoleruntest {

using namespace rangepoletest;
using simtest::ScopedLocalization;

// The antenna's grid position, and the design: z = 29.5 + 0.06 (north - 1000) + 0.03 (east - 2010).
constexpr double kNorth = 1010.0, kEast = 2020.0, kAntennaElevation = 32.0;
constexpr double kPlaneNorth = 1000.0, kPlaneEast = 2010.0, kPlaneElevation = 29.5;
constexpr double kRiseNorth = 0.06, kRiseEast = 0.03;
constexpr int kCom = 37;
// The level and compass's raw status byte (no calibration wanted, low bits set); the navigation
// gets the receiver's tilt status instead: 0 upright or under 15 degrees, 2 from 15 degrees.
constexpr std::uint8_t kTiltStatus = 0x03;
constexpr int kUpright = 0, kTiltOver = 2;

double Design(double north, double east)
{
  return kPlaneElevation + kRiseNorth * (north - kPlaneNorth) + kRiseEast * (east - kPlaneEast);
}

// A plan view on the headless screen whose frame buffer the test reads.
class PoleView : public CPlanView {
public:
  using CPlanView::m_memDC;
};

// The pole's cut/fill of both sides, as the event thread computes it, has reached `want` (the
// navigation's own record is filled again by the navigation update of the same pass).
bool CutFillBecomes(CRangePole& pole, double want)
{
  return testsupport::WaitFor(
      [&] {
        return std::fabs(pole.LeftCutFill() - want) < 1e-4 && std::fabs(pole.RightCutFill() - want) < 1e-4;
      },
      gnsstest::kPatience);
}

// The plan view centred on (north, east) at 20 pixels a metre draws the pole upright from the pixel
// of its tip below the sensor, its length on screen, the antenna's (or prism's) disc on top and the
// controller box beside its middle. The pole's event thread has stopped.
void ExpectUprightInThePlan(CRangePole& pole, double north, double east)
{
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Plan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  auto* view = new PoleView;
  ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 1234));
  constexpr double kScale = 20.0;
  view->SetView(geo_nee{north, east, 0.0}, kScale, 0.0);
  view->DrawMachine(&view->m_memDC, &pole);
  // The tip below the sensor in the machine's frame: the sensor's own pixel, moved by the frame's
  // slope along the design (at most h times the steepest rise).
  const double h = pole.Implement()->SensorOffsetAbove();
  CGeoPoint below(0.0, 0.0, -h);
  below.GridTransform(pole.Body());
  int x = 0, y = 0;
  view->WorldToWindow(below.Easting(), below.Northing(), x, y);
  EXPECT_NEAR(x, 150, 1 + h * 0.07 * kScale);
  EXPECT_NEAR(y, 100, 1 + h * 0.07 * kScale);
  const COLORREF line = _complementarycolor(0);
  const int l = static_cast<int>(pole.PoleHeight() * kScale);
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
    sim->SetLevelCompass(
        gnsstest::SimLevelCompass{kTiltStatus, tilt, 0.0f, 0.0f, static_cast<std::uint16_t>(degrees)});
  }
  bool HoldsTilt()
  {
    return receiver->GetELCTiltRotX() == static_cast<double>(tilt) && receiver->GetELCTiltRotY() == 0.0 &&
           receiver->GetELCTiltRotZ() == 0.0;
  }
  // The navigation shows `tip`, with the receiver's tilt status passed on with its quality.
  bool NavigationAt(CGeoPoint tip, int tiltStatus)
  {
    return testsupport::WaitFor(
        [&] {
          CNavigationDetails details;
          pole->GetNavigationDataFront()->GetNavigationDetails(details);
          return std::fabs(details.PositionGrid.north - tip.Northing()) < 1e-4 &&
                 std::fabs(details.PositionGrid.east - tip.Easting()) < 1e-4 &&
                 std::fabs(details.PositionGrid.elev - tip.Elevation()) < 1e-4 &&
                 details.QualityCount == tiltStatus;
        },
        gnsstest::kPatience);
  }
  // The closed form: leant about the x axis (east) by a, the tip stands h sin a to the north of
  // the antenna and h cos a below it.
  CGeoPoint Tip() const
  {
    const double a = tilt;
    return CGeoPoint(kNorth + h * std::sin(a), kEast, kAntennaElevation - h * std::cos(a));
  }
  // The receiver positions on the move again: its message set has no tilt item, and the reading
  // of the observation's static epochs has gone with them.
  bool MovingWithoutTilt()
  {
    return testsupport::WaitFor(
        [&] {
          return sim->MessageSet().find("LC") == std::string::npos &&
                 receiver->GetELCTiltRotX() == JGPS_UnsetDouble &&
                 receiver->GetELCTiltRotY() == JGPS_UnsetDouble &&
                 receiver->GetELCTiltRotZ() == JGPS_UnsetDouble && OnSite();
        },
        gnsstest::kPatience);
  }
  // The upright pole's tip, straight below the antenna.
  CGeoPoint Upright() const { return CGeoPoint(kNorth, kEast, kAntennaElevation - h); }
  // A point measured as the survey menu does, with the receiver's static observation dialog.
  // `cancelOnTiltOver`: the user cancels once the dialog says the pole leans too far, after
  // `whileTiltOver` has run (the static set still streams the tilt then).
  bool Observe(SensorObservation& observation, bool cancelOnTiltOver,
               const std::function<void()>& whileTiltOver = {})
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
        if (tiltOverShown && whileTiltOver)
          whileTiltOver();
        ClickWindow(::GetDlgItem(dialog, CStaticGPSObservationDlg::kCancel));
      }});
    } else {
      script.Run({});
    }
    const bool made = pole->MakeObservation(observation);
    EXPECT_FALSE(script.GaveUp()) << "the observation dialog was left open";
    return made;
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
  ASSERT_TRUE(CutFillBecomes(*pole, Design(kNorth, kEast) - (kAntennaElevation - h)));

  // 14.9 degrees: the observation's dialog streams the level and compass, measures twice and
  // closes; the point is the tilted pole's tip.
  Lean(14.9);
  SensorObservation observation;
  ASSERT_TRUE(Observe(observation, false));
  CGeoPoint tip = Tip();
  CGeoPoint observed = observation.point;
  EXPECT_NEAR(observed.Northing(), tip.Northing(), 1e-4);
  EXPECT_NEAR(observed.Easting(), tip.Easting(), 1e-4);
  EXPECT_NEAR(observed.Elevation(), tip.Elevation(), 1e-4);
  EXPECT_NEAR(observed.Northing() - kNorth, h * std::sin(14.9 * kDegree), 1e-4);

  // On the move again the receiver reports no tilt: the topo point, the event thread's cut/fill
  // and the navigation stand straight below the antenna, not where the observation leant.
  ASSERT_TRUE(MovingWithoutTilt()) << sim->MessageSet();
  CGeoPoint upright = Upright();
  std::vector<CGeoPoint> points;
  ASSERT_TRUE(pole->GetTopoPoints(points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].Northing(), upright.Northing(), 1e-4);
  EXPECT_NEAR(points[0].Easting(), upright.Easting(), 1e-4);
  EXPECT_NEAR(points[0].Elevation(), upright.Elevation(), 1e-4);
  EXPECT_TRUE(CutFillBecomes(*pole, Design(kNorth, kEast) - upright.Elevation())) << pole->LeftCutFill();
  EXPECT_TRUE(NavigationAt(upright, kUpright));

  // 15 degrees: the dialog says the pole leans too far and takes no measurement. While it is open
  // the static set streams the tilt and the pole follows it: it refuses the topo point at that
  // tilt, and the cut/fill and the navigation follow the tilted tip. The user cancels and nothing
  // is observed.
  Lean(15.0);
  SensorObservation refused;
  bool topoRefused = false, cutFillAtTip = false, navigationAtTip = false;
  std::vector<CGeoPoint> steepPoints;
  EXPECT_FALSE(Observe(refused, true, [&] {
    CGeoPoint steep = Tip();
    if (!testsupport::WaitFor([&] { return HoldsTilt(); }, gnsstest::kPatience))
      return;
    topoRefused = !pole->GetTopoPoints(steepPoints) && steepPoints.empty();
    cutFillAtTip = CutFillBecomes(*pole, Design(steep.Northing(), steep.Easting()) - steep.Elevation());
    navigationAtTip = NavigationAt(steep, kTiltOver);
  }));
  EXPECT_TRUE(tiltOverShown);
  EXPECT_TRUE(topoRefused);
  EXPECT_TRUE(cutFillAtTip) << pole->LeftCutFill();
  EXPECT_TRUE(navigationAtTip);

  // Cancelled, on the move again: upright once more.
  ASSERT_TRUE(MovingWithoutTilt()) << sim->MessageSet();
  points.clear();
  EXPECT_TRUE(pole->GetTopoPoints(points));
  EXPECT_TRUE(CutFillBecomes(*pole, Design(kNorth, kEast) - upright.Elevation())) << pole->LeftCutFill();
  EXPECT_TRUE(NavigationAt(upright, kUpright));

  // The plan view.
  pole->ShutDownEventThread(false);
  ExpectUprightInThePlan(*pole, kNorth, kEast);
}

// The navigation's surface values are its own: every navigation update computes them afresh at
// the point it navigates, the surface cut/fill being that point's elevation less the surface's
// (above the design counts positive there). The pole's cut/fill of the same pass, the design less
// the tip, is what its sides carry. Navigating along a road with no road given there is neither.
TEST_F(RangePoleOnATiltingReceiver, TheNavigationKeepsItsOwnSurfaceValuesAndTheSidesThePoles)
{
  ASSERT_TRUE(pole->OpenComms() || pole->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return OnSite(); }, gnsstest::kPatience));
  const double tip = kAntennaElevation - h, design = Design(kNorth, kEast);
  const auto surfaceValues = [&](double elevation, double cutFill) {
    return testsupport::WaitFor(
        [&] {
          CNavigationDetails details;
          pole->GetNavigationDataFront()->GetNavigationDetails(details);
          constexpr double kUnset = CNavigationData::kUnset;
          const auto near = [](double a, double b) {
            return a == b || (a != kUnset && b != kUnset && std::fabs(a - b) < 1e-4);
          };
          return near(details.SurfaceElevation, elevation) && near(details.SurfaceCutFill, cutFill);
        },
        gnsstest::kPatience);
  };
  const struct {
    const char* what;
    NAVIGATION_METHOD method;
    double elevation, cutFill;
  } cases[] = {
      {"on the surface", NAVIGATION_METHOD_SURFACE, design, tip - design},
      {"along a road that is not there", NAVIGATION_METHOD_ROAD, CNavigationData::kUnset,
       CNavigationData::kUnset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pole->GetNavigationDataFront()->SetNavigationMethod(c.method);
    EXPECT_TRUE(surfaceValues(c.elevation, c.cutFill));
    EXPECT_TRUE(CutFillBecomes(*pole, design - tip)) << pole->LeftCutFill();
  }
}

// The pole in prism mode: its robotic total station on the instrument peer, which sees the prism
// 40 m away at a bearing of 60 degrees, level with the instrument (the station at (1000, 2000,
// 100), 1.5 m high). The design: z = 99 + 0.06 (north - 1010) + 0.03 (east - 2025).
class RangePoleOnARoboticStation : public dialogtest::DialogsFixture {
protected:
  static constexpr BYTE kStationCom = 38;
  static constexpr double kBearing = std::numbers::pi / 3.0, kDistance = 40.0;
  static constexpr double kPrismNorth = 1000.0 + 20.0, kPrismElevation = 101.5;
  static double PrismEast() { return 2000.0 + std::sin(kBearing) * kDistance; }
  static double Design(double north, double east)
  {
    return 99.0 + 0.06 * (north - 1010.0) + 0.03 * (east - 2025.0);
  }

  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    com.emplace(kStationCom, line.SlavePath());
    peer = std::make_unique<TotalStationPeer>(line, TotalStationPeer::Model::Robotic);
    peer->SetTrackingPeriod(std::chrono::milliseconds(10));
    TotalStationPeer::Target target;
    target.horizontal = kBearing;
    target.vertical = std::numbers::pi / 2.0;
    target.distance = kDistance;
    peer->SetTarget(target);

    // The pole's file: its dimensions, and the station's record on the peer's line.
    PoleFileSpec setup;
    XMLRangePoleDimensions dimensions;
    dimensions.Height = 1.8;
    setup.dimensions = dimensions;
    file = PoleFile(setup);
    XMLTotalStation record = tstest::Record(CRangePole::kSensorName, L"Serial Cable");
    record.Comms.ComPortNum = kStationCom;
    record.Type = CHalvexRoboticTS::StaticIdentifier();
    ASSERT_TRUE(file->CreateRecord(record));
    pole = MakePole(*file);
    ASSERT_NE(pole, nullptr);
    station = dynamic_cast<CTotalStation*>(pole->TotalStation());
    ASSERT_NE(station, nullptr);
    station->SetWaits(tstest::FastWaits());
    station->SetStationClock(&clock);
    station->SetElevationSurface(&plane, false);
    h = pole->Implement()->SensorOffsetAbove();
  }
  void TearDown() override
  {
    if (pole) {
      pole->ShutDownEventThread(false);
      pole->CloseComms();
      if (station)
        station->SetElevationSurface(nullptr, false);
      pole.reset();
    }
    peer.reset();
    com.reset();
    DialogsFixture::TearDown();
  }
  // The station tracks the prism, and the event thread has passed its position on.
  bool OnSite()
  {
    CGeoPoint held, latest;
    CString reason;
    if (!station->PositionDataValid(reason, true) || !station->GetPosition(held))
      return false;
    double bearing = 0.0;
    pole->GetPositionAndBearing(latest, bearing);
    const auto at = [](CGeoPoint& p) {
      return std::fabs(p.Northing() - kPrismNorth) < 1e-3 && std::fabs(p.Easting() - PrismEast()) < 1e-3 &&
             std::fabs(p.Elevation() - kPrismElevation) < 1e-3;
    };
    return at(held) && at(latest);
  }

  CGeoSurface plane{viewstest::PlaneTIN(1010.0, 2025.0, 1030.0, 2045.0, 99.0, 0.06, 0.03), geosurf_TIN};
  tstest::RecordingClock clock;
  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<TotalStationPeer> peer;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CRangePole> pole;
  CTotalStation* station = nullptr;
  double h = 0.0;
};

TEST_F(RangePoleOnARoboticStation,
       ObservationTopoPointAndCutFillStraightBelowThePrismWhichThePlanDrawsUpright)
{
  ASSERT_NEAR(h, 1.8, 1e-9);
  ASSERT_TRUE(pole->OpenComms() || pole->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return station->CommsConnected() && !station->Connecting(); },
                                   gnsstest::kPatience));
  // Tracking, as the survey starts it.
  ASSERT_TRUE(pole->StartFastPositioning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return OnSite(); }, gnsstest::kPatience))
      << "the pole never stood at the prism";
  CGeoPoint tip(kPrismNorth, PrismEast(), kPrismElevation - h);

  // The event thread's cut/fill at the tip.
  EXPECT_TRUE(CutFillBecomes(*pole, Design(kPrismNorth, PrismEast()) - (kPrismElevation - h)))
      << pole->LeftCutFill();

  // A point observation: the station measures the prism, and the point is lowered by the pole.
  SensorObservation observation;
  observation.reduceBySensorHeight = true;
  ASSERT_TRUE(pole->MakeObservation(observation));
  EXPECT_EQ(observation.sensor, station);
  EXPECT_NEAR(observation.point.Northing(), tip.Northing(), 1e-3);
  EXPECT_NEAR(observation.point.Easting(), tip.Easting(), 1e-3);
  EXPECT_NEAR(observation.point.Elevation(), tip.Elevation(), 1e-3);

  // The topo point of the latest position, at the same tip.
  ASSERT_TRUE(testsupport::WaitFor([&] { return OnSite(); }, gnsstest::kPatience));
  std::vector<CGeoPoint> points;
  ASSERT_TRUE(pole->GetTopoPoints(points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].Northing(), tip.Northing(), 1e-3);
  EXPECT_NEAR(points[0].Easting(), tip.Easting(), 1e-3);
  EXPECT_NEAR(points[0].Elevation(), tip.Elevation(), 1e-3);

  pole->ShutDownEventThread(false);
  ExpectUprightInThePlan(*pole, kPrismNorth, PrismEast());
}

} // namespace rangepoleruntest

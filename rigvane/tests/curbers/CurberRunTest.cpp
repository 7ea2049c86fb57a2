// The curber end to end on its own simulators: a "pzGPS+GPS" curber (a laser-augmented receiver
// on the mold, a receiver on the body) started as the user starts its simulator, on a localized
// site, steering by the arc road (a straight lead, then a right arc) read back from its RD3 image
// over a plane TIN, its controller on the CAN emulator's link. The test sets both receivers down
// by hand; the machine's event thread runs the passes. The leg angles, radius, stationing and
// curvature frames, the mold's cut/fill, the body leg's elevation and 3D status frames, and the
// plan raster's turned tracks and mold are checked against the closed form of the geometry.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/curbers/FixedSensorCurber.h"
#include "rigvane/tests/support/GuidanceRemaindersTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <optional>
#include <vector>

// Named, not anonymous: other curber test files hold helpers of the same names.
namespace curber_run_test {

using namespace curbertest;
using simtest::ScopedLocalization;

// The design: z = kZ0 + kGradeNorth * north + kGradeEast * east.
constexpr double kZ0 = 40.0, kGradeNorth = 0.01, kGradeEast = -0.02;
double DesignAt(double north, double east) { return kZ0 + kGradeNorth * north + kGradeEast * east; }

// The body leg's elevation difference from the mold's slope carried the mold's length ahead
// against the plane, from the mold's point `a` on the heading h. The mold's main-slope sensor is
// the leg's as well; in simulation each of them sets it to the slope its own pass found, and which
// did so last before the pass is not the test's to choose: the mold's (the design's along h: the
// line meets the plane as far from `a` as the design under it) or none, as the leg's pass may
// leave it (a level line). Either is a closed form.
std::vector<double> LegDzClosedForms(double offset, CGeoPoint a, double h, double length)
{
  const double under = DesignAt(a.Northing(), a.Easting()) - a.Elevation();
  const double along = length * (kGradeNorth * std::cos(h) + kGradeEast * std::sin(h));
  return {offset + under, offset + under + along};
}
bool IsOneOf(double value, const std::vector<double>& forms, double tolerance)
{
  for (double form : forms)
    if (std::fabs(value - form) <= tolerance)
      return true;
  return false;
}

// The body's receiver stands this far from the mold's.
constexpr double kBodyApart = 3.0;

class FrameClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  std::atomic<DWORD> tick{1000000};
};

// The receiver simulators' clock: each simulator's thread ticks only when the test lets every
// one of them tick once.
class TickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  ~TickClock() override
  {
    for (auto& [thread, waiter] : m_waiters)
      ::CloseHandle(waiter->permit);
  }
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    if (wait != kTickMs)
      return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    Waiter* waiter = nullptr;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      std::unique_ptr<Waiter>& slot = m_waiters[std::this_thread::get_id()];
      if (!slot) {
        slot = std::make_unique<Waiter>();
        slot->permit = ::CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr);
      }
      waiter = slot.get();
    }
    ++waiter->begun;
    testsupport::NotifyWaiters();
    const HANDLE handles[] = {event, waiter->permit};
    const DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0 + 1)
      return WAIT_TIMEOUT;
    // Its stop: the thread ends, and no later tick waits for it.
    std::lock_guard<std::mutex> hold(m_lock);
    const auto mine = m_waiters.find(std::this_thread::get_id());
    ::CloseHandle(mine->second->permit);
    m_waiters.erase(mine);
    return result;
  }
  // Once `threads` simulators wait on the clock, lets the `index`-th of them (in an order that
  // holds while they run) tick once and waits until it is back in its wait.
  bool TickOne(std::size_t threads, std::size_t index)
  {
    const auto waiters = [&] {
      std::lock_guard<std::mutex> hold(m_lock);
      std::vector<Waiter*> all;
      for (auto& [thread, waiter] : m_waiters)
        all.push_back(waiter.get());
      return all;
    };
    if (!testsupport::WaitFor([&] { return waiters().size() >= threads; }, gnsstest::kPatience))
      return false;
    Waiter* waiter = waiters().at(index);
    const int begun = waiter->begun.load();
    ::ReleaseSemaphore(waiter->permit, 1, nullptr);
    return testsupport::WaitFor([&] { return waiter->begun.load() >= begun + 1; }, gnsstest::kPatience);
  }

private:
  struct Waiter {
    HANDLE permit = nullptr;
    std::atomic<int> begun{0};
  };
  mutable std::mutex m_lock;
  mutable std::map<std::thread::id, std::unique_ptr<Waiter>> m_waiters;
};

class RunCurber : public CCurber {
public:
  explicit RunCurber(CXMLMachineFile& file) : CCurber(L"Curber 2", file) { UpdateParametersFromXML(file); }
};

class CurberRun : public rigvanetest::MachineFactoryFixture {
protected:
  // The curber of the control type and tracks on its simulators, the controller on the bus.
  bool Build(const CString& controlType, const CString& tracks)
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.sensorType = L"pzGPS+GPS";
    spec.controlType = controlType;
    spec.propulsion = tracks;
    file = MakeCurberFile(spec);
    if (controlType == L"Gomaco G+")
      AddGPlusSteeringPoints(*file);
    curber = std::make_unique<RunCurber>(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &simulatorClock;
    seams.TickMs = TickClock::kTickMs;
    seams.Random = [] { return 5; }; // no elevation noise: (5 mod 10) - 5
    curber->SetSimulatorSeams(seams);
    if (!curber->StartSimulator())
      return false;
    mold = dynamic_cast<CpzGPSSimulator*>(curber->MoldpzGPS());
    body = dynamic_cast<CGPSSimulator*>(curber->BodyGPS());
    if (!mold || !body)
      return false;
    auto* can = dynamic_cast<CHalvexCAN*>(curber->Controller());
    if (!can || !bus.Bound())
      return false;
    EmulatorLink::Use(*can, bus.PortBase());
    if (auto* gplus = dynamic_cast<CGomacoGPlus*>(can))
      gplus->SetClock(controllerClock);
    if (auto* sp = dynamic_cast<CWirtgenSP*>(can))
      sp->SetClock(controllerClock);
    curber->SetSteeringSurface(road.get(), false);
    curber->SetElevationSurface(design.get(), false);
    // The stand-still options would hold the controller: the receivers report no speed.
    curber->SetElevation0WhenVelocity0(false);
    curber->SetSteering0WhenVelocity0(false);
    MachineEventTiming timing = curber->EventTiming();
    // No pass of the idle wait's own: each pass is one of a position the test set.
    timing.IdleTimeout = 600000;
    curber->SetEventTiming(timing);
    window = windows.Make();
    curber->Attach(window);
    return true;
  }
  void TearDown() override
  {
    if (!curber)
      return;
    curber->ShutDownEventThread(false);
    curber->Detach(window);
    curber->CloseComms();
    curber->SetSteeringSurface(nullptr, false);
    curber->SetElevationSurface(nullptr, false);
    curber.reset();
  }

  // The mold's antenna at `p` on the design, the body's kBodyApart from it across the heading h
  // (the receivers' baseline); each receiver holds its position, and one tick of both, standing
  // still, has run a pass of the machine on them, when this returns. The receivers stand where
  // their simulators put them: `mold` and `body` are read back.
  bool Place(CGeoPoint p, double h, int passes = 3)
  {
    p.SetGrid(p.Northing(), p.Easting(), DesignAt(p.Northing(), p.Easting()) + height);
    const double across = h + curber->SensorBaselineAngle();
    CGeoPoint s(p.Northing() + kBodyApart * std::cos(across), p.Easting() + kBodyApart * std::sin(across), 0.0);
    s.SetGrid(s.Northing(), s.Easting(), DesignAt(s.Northing(), s.Easting()) + height);
    // Each receiver takes a position on its own thread: a move is waited for until the receiver
    // holds it. The mold moves the body with it; the body is then set where it stands.
    const auto holds = [](CPositionSensor& sensor, CGeoPoint at) {
      return testsupport::WaitFor(
          [&] {
            CGeoPoint held;
            return sensor.GetPosition(held) && std::fabs(held.Northing() - at.Northing()) < 1e-9 &&
                   std::fabs(held.Easting() - at.Easting()) < 1e-9 && std::fabs(held.Elevation() - at.Elevation()) < 1e-9;
          },
          gnsstest::kPatience);
    };
    const auto passAfter = [&](size_t before) {
      return windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= before + 1; });
    };
    // Both stand still, heading h: a tick sets the mold's slope sensors to the design's slopes
    // along and across h.
    for (CGPSSimulator* receiver : {static_cast<CGPSSimulator*>(mold), body}) {
      receiver->SetSimulatorHeightOffset(height);
      receiver->SetSimulatorVelocity(0.0);
      receiver->SetSimHeading(h);
    }
    controllerClock.tick += 5000;
    const size_t first = windows.Count(window, MM_GUIDANCE_UPDATED);
    mold->ChangeSimulatorPos(p);
    if (!holds(*mold, p) || !passAfter(first))
      return false;
    body->ChangeSimulatorPos(s);
    if (!holds(*body, s))
      return false;
    // The mold's path (whose last point the heading is taken from) follows its ticks only: each
    // receiver ticks once, standing, the mold's last (its tick sets the mold's slopes to the
    // design's, the body's may not).
    const auto pathCaughtUp = [&] {
      CGeoPoint held, last;
      return mold->GetPosition(held) && mold->ExtrapolatePosition(0, 0.0, last) &&
             std::fabs(held.Northing() - last.Northing()) < 1e-9 && std::fabs(held.Easting() - last.Easting()) < 1e-9;
    };
    if (!simulatorClock.TickOne(2, 0))
      return false;
    if (pathCaughtUp() && (!simulatorClock.TickOne(2, 1) || !simulatorClock.TickOne(2, 0)))
      return false;
    if (!pathCaughtUp() && !simulatorClock.TickOne(2, 1))
      return false;
    if (!pathCaughtUp()) {
      ADD_FAILURE() << "the mold's path did not catch up";
      return false;
    }
    // Between two passes: the next one starts after the move and reads what the ticks left.
    // Three such passes: a frame the controller sends at most once a period goes out at the first
    // send of a pass, carrying what an earlier pass left; the last one's frames carry a pass at
    // rest.
    for (int pass = 0; pass < passes; ++pass) {
      size_t before = 0;
      {
        CSingleLock between(&curber->EventProcessingLock(), TRUE);
        windows.Pump();
        before = windows.Count(window, MM_GUIDANCE_UPDATED);
        controllerClock.tick += 5000;
        CGeoPoint at;
        mold->GetPosition(at);
        mold->ChangeSimulatorPos(at);
      }
      if (!passAfter(before)) {
        ADD_FAILURE() << "no pass after " << pass;
        return false;
      }
    }
    return mold->GetPosition(moldAt) && body->GetPosition(bodyAt);
  }

  ScopedLocalization localization{ScopedLocalization::Calibrated};
  rigvanetest::ScopedSiteControlFlag control{true};
  TickClock simulatorClock;
  FrameClock controllerClock;
  std::unique_ptr<CGeoRoad> road = steeringtest::ArcRoad();
  std::unique_ptr<CGeoSurface> design =
      simtest::PlaneTIN(kZ0, kGradeNorth, kGradeEast, 2.0 * (steeringtest::kN0 + steeringtest::kE0));
  dovreltest::ControllerBusPeer bus;
  rigvanetest::MachineWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunCurber> curber;
  CpzGPSSimulator* mold = nullptr;
  CGPSSimulator* body = nullptr;
  // The receivers' antennas stand this high above the design.
  double height = 0.0;
  // Where the receivers stood for the last pass.
  CGeoPoint moldAt, bodyAt;
};

// The grid point of a point `ahead`, `right` and `up` of the mold's antenna in the mold's frame:
// rolled by the design's slope across the heading h when the mold has a cross-slope sensor (the
// simulated one reads the design's), pitched by the design's grade along h, then turned to h.
CGeoPoint InMold(CGeoPoint antenna, double h, double ahead, double right, double up, bool rolled = false)
{
  if (rolled) {
    const double roll = std::atan(-std::sin(h) * kGradeNorth + std::cos(h) * kGradeEast);
    const double across = right * std::cos(roll) - up * std::sin(roll);
    up = right * std::sin(roll) + up * std::cos(roll);
    right = across;
  }
  const double pitch = std::atan(kGradeNorth * std::cos(h) + kGradeEast * std::sin(h));
  const double along = ahead * std::cos(pitch) - up * std::sin(pitch);
  const double rise = ahead * std::sin(pitch) + up * std::cos(pitch);
  return CGeoPoint(antenna.Northing() + along * std::cos(h) - right * std::sin(h),
                   antenna.Easting() + along * std::sin(h) + right * std::cos(h), antenna.Elevation() + rise);
}

// The station and the offset (right positive) of a grid point on the arc road's lead or arc.
struct OnRoad {
  double station, offset;
};
OnRoad RoadAt(CGeoPoint p, bool onArc)
{
  if (!onArc)
    return {p.Northing() - steeringtest::kN0, p.Easting() - steeringtest::kE0};
  const double dNorth = p.Northing() - (steeringtest::kN0 + steeringtest::kLead);
  const double dEast = steeringtest::kE0 + steeringtest::kRadius - p.Easting();
  return {steeringtest::kLead + steeringtest::kRadius * std::atan2(dNorth, dEast),
          steeringtest::kRadius - std::hypot(dNorth, dEast)};
}

// The last frame of an identifier.
std::optional<tagCAN_PACKET> LastFrame(const std::vector<tagCAN_PACKET>& frames, DWORD id)
{
  std::optional<tagCAN_PACKET> last;
  for (const tagCAN_PACKET& frame : frames)
    if ((frame.id & 0x1FFFFFFF) == id)
      last = frame;
  return last;
}

int Int16LE(const BYTE* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kMoldGrey = RGB(160, 160, 160);
constexpr COLORREF kBody = RGB(240, 175, 0);

struct RoadCase {
  const char* label;
  bool onArc;
  double station;
};
const RoadCase kRoadCases[] = {{"on the straight lead", false, 50.0}, {"in the arc", true, 130.0}};

TEST_F(CurberRun, OnTheRoadTheLegsRadiusStationingCurvatureAndCutFillAreTheClosedForm)
{
  for (const RoadCase& c : kRoadCases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(Build(L"Gomaco G+", L"3Track"));
    ASSERT_TRUE(curber->OpenComms() || curber->EventThreadRunning());
    const double h = c.onArc ? steeringtest::ArcAzimuth(c.station) : 0.0;
    ASSERT_TRUE(Place(c.onArc ? steeringtest::OnArc(c.station, 0.4) : steeringtest::OnLead(c.station, 0.4), h));
    curber->ShutDownEventThread(false);
    const std::vector<tagCAN_PACKET> frames = bus.Drain();

    // The heading from the receivers' line less the baseline.
    const double baseline = std::atan2(bodyAt.Easting() - moldAt.Easting(), bodyAt.Northing() - moldAt.Northing());
    ASSERT_NEAR(geo_normalised_bearing(baseline - curber->SensorBaselineAngle()), geo_normalised_bearing(h), 1e-9);
    EXPECT_NEAR(curber->Bearing(), geo_normalised_bearing(h), 1e-9);

    // The mold's point in its own frame: the "Gutter" mold's 0.5 behind and 0.2 left of the
    // antenna; then in the grid.
    CGeoPoint local;
    ASSERT_TRUE(curber->Mold()->GetPrimaryPOI(local, false));
    ASSERT_DOUBLE_EQ(local.Northing(), -0.5);
    ASSERT_DOUBLE_EQ(local.Easting(), -0.2);
    const double ahead = -local.Northing(), right = -local.Easting(), above = -local.Elevation();
    CGeoPoint poi = InMold(moldAt, h, -ahead, -right, -above);
    // Its cut/fill: the design under it less its elevation, on both sides.
    const double cut = DesignAt(poi.Northing(), poi.Easting()) - poi.Elevation();
    EXPECT_GT(std::fabs(cut), 0.1) << "the mold stands off the design: a wrong sign shows";
    EXPECT_NEAR(curber->LeftCutFill(), cut, 1e-6);
    EXPECT_NEAR(curber->RightCutFill(), cut, 1e-6);

    // Station, offset and radius at the mold's point.
    const OnRoad at = RoadAt(poi, c.onArc);
    EXPECT_NEAR(curber->Stationing(), at.station, 1e-6);
    const double radius = c.onArc ? steeringtest::kRadius : steeringtest::kStraight;
    EXPECT_DOUBLE_EQ(curber->GetCurrentRadius(), radius);

    // The legs turn about the arc's centre: each at atan(ahead / (R - right)) of its mount
    // point, moved by the current mold's offsets (the "Gutter" mold's 0.5 ahead, 0.2 right); on
    // the straight none turns. The Gomaco G+ steers one side: the front left leg leads.
    ASSERT_TRUE(curber->SingleSideSteering());
    const auto legAngle = [&](double legAhead, double legRight) {
      return c.onArc ? std::atan((legAhead + 0.5) / (steeringtest::kRadius - (legRight + 0.2))) : 0.0;
    };
    const double rearAngle = legAngle(-2.5, -1.0), leadAngle = legAngle(2.0, -1.0);
    EXPECT_NEAR(curber->ThreeTrack()->RearLeftAngle(), rearAngle, 1e-9);
    EXPECT_NEAR(curber->ThreeTrack()->FrontLeftAngle(), leadAngle, 1e-9);
    EXPECT_EQ(curber->ThreeTrack()->RightAngle(), 0.0);
    double station = 0.0, crossTrack = 0.0, angle = 0.0;
    bool flag = false;
    ASSERT_TRUE(curber->GetNavigationDataRear(station, crossTrack, angle, flag));
    EXPECT_NEAR(station, at.station, 1e-6);
    EXPECT_NEAR(crossTrack, at.offset, 1e-6);
    EXPECT_NEAR(angle, rearAngle, 1e-9);
    // The front record: the station of the point the soft wand reaches ahead of the mold's along
    // the heading, and the mold's offset carried that far along the heading against the road's
    // direction at the mold (the look-ahead error takes no curve).
    const double wand = c.onArc ? curber->GetPropulsion()->SoftWandInRadius() : curber->GetPropulsion()->SoftWand();
    ASSERT_GT(wand, 0.5);
    const CGeoPoint reach(poi.Northing() + wand * std::cos(h), poi.Easting() + wand * std::sin(h), poi.Elevation());
    const double roadAzimuth = c.onArc ? steeringtest::ArcAzimuth(at.station) : 0.0;
    ASSERT_TRUE(curber->GetNavigationDataFront(station, crossTrack, angle, flag));
    EXPECT_NEAR(station, RoadAt(reach, c.onArc).station, 1e-6);
    EXPECT_NEAR(crossTrack, at.offset + wand * std::sin(h - roadAzimuth), 1e-6);
    EXPECT_NEAR(angle, leadAngle, 1e-9);

    // On the link: the stationing at the mold's point in millimetres; the main (rear, 0x518) and
    // secondary (front, 0x519) points' curvature: their offsets in millimetres, the radius in
    // centimetres (a straight's as the field's limit) and the distance to the element's end.
    const std::optional<tagCAN_PACKET> stationing = LastFrame(frames, 0x18FF4408);
    ASSERT_TRUE(stationing);
    EXPECT_NEAR(controller_values::GetInt32(stationing->data), at.station * 1000.0, 1.0);
    struct Point {
      DWORD id;
      double x, y;
    };
    for (const Point& q : {Point{0x518, 0.1, -0.5}, Point{0x519, 0.2, 1.5}}) {
      SCOPED_TRACE(q.id);
      const std::optional<tagCAN_PACKET> curvature = LastFrame(frames, q.id);
      ASSERT_TRUE(curvature);
      const OnRoad point = RoadAt(InMold(moldAt, h, -ahead + q.y, -right + q.x, -above), c.onArc);
      const double end = c.onArc ? steeringtest::kLead + steeringtest::kArcLength : steeringtest::kLead;
      EXPECT_NEAR(Int16LE(curvature->data), q.x * 1000.0, 1.0);
      EXPECT_NEAR(Int16LE(curvature->data + 2), q.y * 1000.0, 1.0);
      EXPECT_EQ(Int16LE(curvature->data + 4), c.onArc ? 5000 : -32767);
      EXPECT_NEAR(Int16LE(curvature->data + 6), (end - point.station) * 100.0, 1.0);
    }
    TearDown();
  }
}

// The plan raster after the run in the arc: the rear left track drawn turned by its leg angle about
// its mount point (moved by the mold's offsets), the mold's outline where its point stands.
TEST_F(CurberRun, ThePlanShowsTheTurnedTracksAndTheMoldAtTheirPixels)
{
  ASSERT_TRUE(Build(L"Gomaco G+", L"3Track"));
  ASSERT_TRUE(curber->OpenComms() || curber->EventThreadRunning());
  const double station = 130.0, h = steeringtest::ArcAzimuth(station);
  ASSERT_TRUE(Place(steeringtest::OnArc(station, 0.4), h));
  curber->ShutDownEventThread(false);
  CGeoPoint local;
  ASSERT_TRUE(curber->Mold()->GetPrimaryPOI(local, false));

  // The rear left leg's mount (-2.5 ahead, -1.0 right) moved by the "Gutter" mold's 0.5 and 0.2,
  // from the mold's point; its angle about the arc's centre.
  const double legAhead = local.Northing() - 2.5 + 0.5, legRight = local.Easting() - 1.0 + 0.2;
  const double a = std::atan((-2.5 + 0.5) / (steeringtest::kRadius - (-1.0 + 0.2)));
  ASSERT_LT(a, -0.03) << "the leg is turned enough to tell apart";
  const auto grid = [&](double u, double v) {
    return InMold(moldAt, h, legAhead + u * std::cos(a) - v * std::sin(a), legRight + u * std::sin(a) + v * std::cos(a),
                  0.0);
  };
  // A millimetre a pixel about the track's middle.
  CGeoPoint middle = grid(0.0, 0.0);
  drawtest::PlanView view = drawtest::PlanViewAt(middle.Northing(), middle.Easting(), 1000.0, 700, 700);
  drawtest::Canvas canvas(1400, 1400, kBackground);
  curber->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const auto pixelOf = [&](CGeoPoint p) {
    POINT at{};
    drawtest::PlanView::Map(&view, p, nullptr, at);
    return at;
  };
  // The track is 1.0 m long and 0.3 m wide. Points 4 mm or more inside it are filled; points 4 mm
  // or more outside are not, where an unturned track would have filled them, and the other way.
  constexpr double kMargin = 0.004;
  const auto inside = [&](double u, double v) { return std::fabs(u) <= 0.5 - kMargin && std::fabs(v) <= 0.15 - kMargin; };
  const auto outside = [&](double u, double v) { return std::fabs(u) >= 0.5 + kMargin || std::fabs(v) >= 0.15 + kMargin; };
  int turnedOnly = 0, unturnedOnly = 0;
  for (double u = -0.6; u <= 0.6; u += 0.01) {
    for (double v = -0.25; v <= 0.25; v += 0.01) {
      // The same point in an unturned track's frame.
      const double uu = u * std::cos(a) - v * std::sin(a), vu = u * std::sin(a) + v * std::cos(a);
      const POINT at = pixelOf(grid(u, v));
      if (inside(u, v)) {
        EXPECT_TRUE(canvas.Is(at.x, at.y, kBody)) << u << ", " << v;
        turnedOnly += outside(uu, vu);
      } else if (outside(u, v) && inside(uu, vu)) {
        EXPECT_FALSE(canvas.Is(at.x, at.y, kBody)) << u << ", " << v;
        ++unturnedOnly;
      }
    }
  }
  EXPECT_GT(turnedOnly, 20);
  EXPECT_GT(unturnedOnly, 20);

  // The mold: its length ahead and its width right of its point, a 3-pixel pen about it.
  const double length = curber->Mold()->Length(), width = curber->Mold()->Width();
  ASSERT_DOUBLE_EQ(length, 1.2);
  ASSERT_DOUBLE_EQ(width, 0.45);
  const auto corner = [&](double ahead, double right) {
    return InMold(moldAt, h, local.Northing() + ahead, local.Easting() + right, local.Elevation());
  };
  CGeoPoint poi = corner(0.0, 0.0);
  drawtest::PlanView moldView = drawtest::PlanViewAt(poi.Northing(), poi.Easting(), 100.0, 400, 400);
  drawtest::Canvas moldCanvas(800, 800, kBackground);
  curber->DrawPlanToDC(moldCanvas.Dc(), kBackground, &drawtest::PlanView::Map, &moldView);
  const drawtest::Box expected = drawtest::MappedBox(
      moldView, {corner(0.0, 0.0), corner(0.0, width), corner(length, width), corner(length, 0.0)}, nullptr);
  const drawtest::Box grey = moldCanvas.BoxOf(kMoldGrey);
  ASSERT_FALSE(grey.Empty());
  EXPECT_NEAR(grey.left, expected.left - 1, 1);
  EXPECT_NEAR(grey.right, expected.right + 1, 1);
  EXPECT_NEAR(grey.top, expected.top - 1, 1);
  EXPECT_NEAR(grey.bottom, expected.bottom + 1, 1);
}

// The body's receiver on the localized site, with a fixed solution or without: each pass tells the
// Gomaco G+ whether the body's 3D sensor is good. Only with both sides good does the controller's stationing frame carry the
// design's slopes under the mold (across and along the heading, in ten-thousandths); else it holds
// the slopes it last sent with both good, none here.
TEST_F(CurberRun, TheBodyReceiversFixDecidesWhetherTheGomacoGPlusTakesTheDesignSlopes)
{
  struct Case {
    const char* label;
    WORD fix;
    bool valid;
  };
  for (const Case& c : {Case{"fixed", 0x1F, true}, Case{"float", 0x02, false}}) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(Build(L"Gomaco G+", L"3Track"));
    // The antennas 0.52 m above the design: the mold's point, 0.5 m below its antenna, just
    // above it, within the controller's working window.
    height = 0.52;
    body->SetPosFix(c.fix);
    const double station = 130.0, h = steeringtest::ArcAzimuth(station);
    ASSERT_TRUE(curber->OpenComms() || curber->EventThreadRunning());
    ASSERT_TRUE(Place(steeringtest::OnArc(station, 0.4), h));
    curber->ShutDownEventThread(false);
    const std::vector<tagCAN_PACKET> frames = bus.Drain();

    CString reason;
    ASSERT_EQ(curber->BodyGPS()->PositionDataValid(reason, true), c.valid);
    if (c.valid) {
      // The leg's elevation from the mold's slope (LegDzClosedForms).
      CGeoPoint local;
      ASSERT_TRUE(curber->Mold()->GetPrimaryPOI(local, false));
      CGeoPoint poi = InMold(moldAt, h, local.Northing(), local.Easting(), local.Elevation());
      const std::vector<double> forms =
          LegDzClosedForms(curber->BodyGPS()->AdditionalElevationOffset(), poi, h, curber->Mold()->Length());
      EXPECT_TRUE(IsOneOf(curber->Leg()->GetLastCalcDz(), forms, 1e-6)) << curber->Leg()->GetLastCalcDz();
      // The leg's elevation as the front left command: whole steps of the front multiplier about
      // the neutral 465 (the frame may carry a pass before the last).
      auto* gplus = dynamic_cast<CGomacoGPlus*>(curber->Controller());
      ASSERT_NE(gplus, nullptr);
      const double gain = gplus->RaiseElevationValveGain() / 100.0;
      std::vector<double> fields;
      for (double form : forms)
        fields.push_back(static_cast<int>(form * gplus->ElevationMultiplierFront() * gain) + CGomacoGPlus::kNeutral);
      const std::optional<tagCAN_PACKET> elevation = LastFrame(frames, 0x18FF4008);
      ASSERT_TRUE(elevation);
      EXPECT_TRUE(IsOneOf(Int16LE(elevation->data), fields, 0.0)) << Int16LE(elevation->data);
    }
    const std::optional<tagCAN_PACKET> stationing = LastFrame(frames, 0x18FF4408);
    ASSERT_TRUE(stationing);
    const double across = -std::sin(h) * kGradeNorth + std::cos(h) * kGradeEast;
    const double along = std::cos(h) * kGradeNorth + std::sin(h) * kGradeEast;
    EXPECT_NEAR(Int16LE(stationing->data + 4), c.valid ? across * 10000.0 : 0.0, 1.0);
    EXPECT_NEAR(Int16LE(stationing->data + 6), c.valid ? along * 10000.0 : 0.0, 1.0);
    TearDown();
  }
}

// The body leg's elevation on the Wirtgen slipform controller's link: with the body's receiver
// fixed on the localized site, each pass gives the leg the mold's slope carried the mold's length
// ahead against the plane, plus the body receiver's own offset (LegDzClosedForms); the leg sends
// it as the front elevation (both front words of the elevation frame, in millimetres here), the
// mold its cut/fill as the rear one.
TEST_F(CurberRun, TheLegsElevationFromTheMoldsSlopeIsOnTheWirtgenSPsElevationFrame)
{
  ASSERT_TRUE(Build(L"Wirtgen SP", L"4Track"));
  auto* sp = dynamic_cast<CWirtgenSP*>(curber->Controller());
  ASSERT_NE(sp, nullptr);
  sp->SetUnitsMultiplier(1000);
  // The antennas 0.52 m above the design: the mold's point, 0.5 m below its antenna, just above it.
  height = 0.52;
  const double station = 130.0, h = steeringtest::ArcAzimuth(station);
  ASSERT_TRUE(curber->OpenComms() || curber->EventThreadRunning());
  // Enough passes at rest for the controller to let elevations out.
  ASSERT_TRUE(Place(steeringtest::OnArc(station, 0.4), h, CWirtgenSP::kMovingCyclesBeforeElevation + 2));
  curber->ShutDownEventThread(false);
  const std::vector<tagCAN_PACKET> frames = bus.Drain();

  CString reason;
  ASSERT_TRUE(curber->BodyGPS()->PositionDataValid(reason, true));
  CGeoPoint local;
  ASSERT_TRUE(curber->Mold()->GetPrimaryPOI(local, false));
  // The slipform controller's cross-slope channel is the mold's cross-slope sensor.
  ASSERT_NE(curber->Mold()->CrossSlopeSensor(), nullptr);
  CGeoPoint poi = InMold(moldAt, h, local.Northing(), local.Easting(), local.Elevation(), true);
  const std::vector<double> forms =
      LegDzClosedForms(curber->BodyGPS()->AdditionalElevationOffset(), poi, h, curber->Mold()->Length());
  const double legDz = curber->Leg()->GetLastCalcDz();
  ASSERT_GT(std::fabs(legDz), 0.01) << "the mold stands off the design: a wrong sign shows";
  EXPECT_TRUE(IsOneOf(legDz, forms, 1e-6)) << legDz;
  const std::optional<tagCAN_PACKET> elevation = LastFrame(frames, 0x211);
  ASSERT_TRUE(elevation);
  const auto word = [&](int at) { return static_cast<int16_t>(elevation->data[at] << 8 | elevation->data[at + 1]); };
  // Whole millimetres toward zero; the frame may carry a pass before the last.
  std::vector<double> millimetres;
  for (double form : forms)
    millimetres.push_back(static_cast<int>(form * 1000.0));
  EXPECT_TRUE(IsOneOf(word(0), millimetres, 0.0)) << word(0);
  EXPECT_EQ(word(4), word(0));
  // The mold's cut/fill: the design under its point less its elevation.
  const int cut = static_cast<int>((DesignAt(poi.Northing(), poi.Easting()) - poi.Elevation()) * 1000.0);
  EXPECT_EQ(word(2), cut);
  EXPECT_EQ(word(6), cut);
}

} // namespace curber_run_test

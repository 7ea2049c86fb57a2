// The milling machine on a "Roadtec" controller, driven by its simulated receivers along a road
// read back from its RD3 image (a straight, then an arc): the machine's event thread steers its
// four tracks, and the side-shift frames reach the controller's end of the CAN emulator with the
// rates and directions the road's geometry gives; the plan window then shows the receivers and
// the cutting head where the pass left them.
#include "rigvane/pavers/MillingMachine.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "rigvane/tests/pavers/CuttingHeadRunSupport.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace milling_machine_run_test {

using namespace pavertest;
using cuttingheadrun::OnRoad;
using cuttingheadrun::Place;
using cuttingheadrun::RoadAzimuth;
using cuttingheadrun::RunMachine;
using cuttingheadrun::SteeringPass;

constexpr double kHeadWidth = 2.0;
// The legs as the milling machine's track page stores them by default: 3 m ahead and behind,
// half a metre from the head's sides.
constexpr double kLegAhead = 3.0, kLegSide = 0.5;
// The side-shift frames: the front end's (steering position 4) and the rear end's (position 5).
constexpr DWORD kFrontEndFrame = 0x0CFE36F6, kRearEndFrame = 0x0CFE35F6;
// The controller's scale of a metre of error to flow, and its flow directions.
constexpr double kMultiplier = 1000.0;
constexpr int kLower = 1, kRaise = 2;

// The road-machine controller on the test's emulator ports, its panel time-out on the test's
// clock.
class BusRoadtec : public CRoadtec {
public:
  BusRoadtec(CXMLMachineFile& file, WORD portBase, const CSensorClock& clock) : CRoadtec(file)
  {
    m_emulatorPortBase = portBase;
    m_emulatorReadWaitMs = 10;
    SetClock(clock);
  }
};

// The milling machine keeping, pass by pass, the lean its four tracks gave their front and rear
// legs (the event thread writes them; the test reads the copies).
class RunMill : public RunMachine<CMillingMachine> {
public:
  using RunMachine::RunMachine;
  void CalcSteering(CGeoPoint& point) override
  {
    RunMachine::CalcSteering(point);
    if (C4Track* tracks = FourTrack()) {
      std::lock_guard hold(leanLock);
      lean = {tracks->FrontLegAngle(), tracks->RearLegAngle()};
    }
  }
  std::pair<double, double> Lean()
  {
    std::lock_guard hold(leanLock);
    return lean;
  }

private:
  std::mutex leanLock;
  std::pair<double, double> lean{0.0, 0.0};
};

std::unique_ptr<CXMLMachineFile> MillFile()
{
  PaverFileSpec setup;
  setup.controlType = L"Roadtec";
  setup.propulsion = L"4Track";
  setup.screedWidth = kHeadWidth;
  auto file = PaverFile(setup);
  XMLPropulsion propulsion;
  file->ExtractRecord(propulsion, 0);
  propulsion.Offsets = {{L"Front Left Leg", kLegAhead, kLegSide},
                        {L"Front Right Leg", kLegAhead, -kLegSide},
                        {L"Rear Left Leg", -kLegAhead, kLegSide},
                        {L"Rear Right Leg", -kLegAhead, -kLegSide}};
  file->ModifyRecord(propulsion, false, 0);
  return file;
}

// How far right of the centre line a point lies: east of the lead, or inside the arc's radius.
double OffsetFromRoad(const Place& place, CGeoPoint point)
{
  if (!place.onArc)
    return point.Easting() - steeringtest::kE0;
  const double n = point.Northing() - (steeringtest::kN0 + steeringtest::kLead);
  const double e = point.Easting() - (steeringtest::kE0 + steeringtest::kRadius);
  return steeringtest::kRadius - std::hypot(n, e);
}

// One end's frame as the controller writes it: the error as flow (a metre is kMultiplier),
// less the leg's lean toward the curve (its tangent, with the error's sign), truncated and
// capped at 250; towards the right lowers, towards the left raises.
struct Flow {
  int rate, mode;
};
Flow ExpectedFlow(double error, double legAngle)
{
  const double sign = error >= 0.0 ? 1.0 : -1.0;
  const double v = std::fabs(error) * kMultiplier - sign * std::tan(legAngle) * kMultiplier;
  const int rate = v <= 0.0 ? 0 : v >= 250.0 ? 250 : static_cast<int>(v);
  return {rate, rate == 0 ? 0 : error >= 0.0 ? kLower : kRaise};
}

class MillingMachineRun : public testing::Test {
protected:
  void SetUp() override
  {
    CPropulsion::ForgetLastSteeringRoad();
    ASSERT_TRUE(bus.Bound());
    file = MillFile();
    mill = std::make_unique<RunMill>(L"Paver 3", *file); // the file's machine
    mill->UpdateParametersFromXML(*file);
    ASSERT_NE(mill->FourTrack(), nullptr);
    ASSERT_FALSE(mill->FourTrack()->RadiusSteering());
    roadtec = mill->UseController(new BusRoadtec(*file, bus.PortBase(), roadtecClock));
    roadtec->SetSideShiftMultiplier(kMultiplier);
    roadtec->SetSideShiftDeadband(0);
    roadtec->SetCrossTrackGainFront(1.0);
    roadtec->SetCrossTrackGainRear(1.0);
    roadtec->SetSteeringGainFront(1.0);
    roadtec->SetSteeringGainRear(1.0);

    ASSERT_NO_FATAL_FAILURE(cuttingheadrun::StartOnArcRoad(*mill, held, road));
    // The operator's panel turns every auto on (side shift among them).
    ASSERT_TRUE(bus.Send(CanFrame(0x0CF00D21, CAN_FLAG_EXTENDED, 8, {0, 0x10, 0x01, 0x10, 0, 0, 0, 0})));
    ASSERT_TRUE(testsupport::WaitFor([&] {
      BYTE bytes[8] = {};
      int count = 0;
      roadtec->GetAutoData(bytes, count);
      return count >= 1;
    }, std::chrono::seconds(10)));
  }
  void TearDown() override
  {
    if (mill)
      cuttingheadrun::StopRun(*mill);
    mill.reset();
    CPropulsion::ForgetLastSteeringRoad();
  }

  // Places the receivers so that the head's steering point (`fromLeftEdge` from the head's left
  // side) stands at the place, and waits until three passes have steered there.
  SteeringPass DriveTo(const Place& place, double fromLeftEdge)
  {
    return cuttingheadrun::DriveTo(*mill, place, fromLeftEdge, kHeadWidth);
  }

  // Waits for the bus to carry both ends' frames with these flows; false (with what came last)
  // when it never does.
  bool FramesArrive(const Flow& front, const Flow& rear, std::string& seen)
  {
    std::optional<tagCAN_PACKET> lastFront, lastRear;
    const bool arrived = testsupport::WaitFor([&] {
      while (std::optional<tagCAN_PACKET> frame = bus.NextFrame(20)) {
        const DWORD id = frame->id & 0x1FFFFFFF;
        if (id == kFrontEndFrame)
          lastFront = frame;
        else if (id == kRearEndFrame)
          lastRear = frame;
      }
      const auto is = [](const std::optional<tagCAN_PACKET>& f, const Flow& flow) {
        return f && f->data[0] == flow.rate && f->data[2] == flow.mode;
      };
      return is(lastFront, front) && is(lastRear, rear);
    }, std::chrono::seconds(10));
    const auto show = [](const std::optional<tagCAN_PACKET>& f) {
      return f ? std::to_string(f->data[0]) + "/" + std::to_string(f->data[2]) : std::string("none");
    };
    seen = "front " + show(lastFront) + ", rear " + show(lastRear);
    return arrived;
  }

  // The site's localization that lets the receivers give positions.
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dovreltest::ControllerBusPeer bus;
  dovreltest::ManualClock roadtecClock;
  cuttingheadrun::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoRoad> road;
  std::unique_ptr<RunMill> mill;
  BusRoadtec* roadtec = nullptr;
};

TEST_F(MillingMachineRun, AlongAStraightThenAnArcTheSideShiftFramesCarryTheRoadsGeometry)
{
  // Where the head's steering point sits across the head, from a first pass.
  const SteeringPass first = DriveTo({"first", false, 30.0, 0.0}, 0.0);
  const double w0 = first.fromLeftEdge;
  ASSERT_GE(w0, 0.0);
  ASSERT_LE(w0, kHeadWidth);

  const Place places[] = {
      {"straight, right of the line", false, 40.0, 0.0805},
      {"straight, left of the line", false, 60.0, -0.1215},
      {"arc, outside the line", true, 130.0, 0.1005},
      {"arc, inside the line", true, 140.0, -0.0635},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.label);
    const SteeringPass pass = DriveTo(place, w0);
    // The pass steered the point the receivers put there, heading along the road.
    EXPECT_NEAR(pass.fromLeftEdge, w0, 1e-9);
    EXPECT_NEAR(pass.heading, RoadAzimuth(place), 1e-9);
    const double error = OffsetFromRoad(place, pass.point);
    EXPECT_NEAR(error, place.error, 1e-6);

    // The milling machine steers by cross-track alone (it has no soft wand): heading along the
    // road both ends see the point's own error, and a leg leans toward a curve only as a sign
    // (a micro-radian: the front forwards, the rear backwards), on the straight not at all.
    const double lean = place.onArc ? 1e-6 : 0.0;
    EXPECT_DOUBLE_EQ(mill->Lean().first, lean);
    EXPECT_DOUBLE_EQ(mill->Lean().second, -lean);
    const Flow front = ExpectedFlow(error, lean);
    const Flow rear = ExpectedFlow(error, -lean);
    EXPECT_GT(front.rate + rear.rate, 0);
    std::string seen;
    EXPECT_TRUE(FramesArrive(front, rear, seen))
        << "expected front " << front.rate << "/" << front.mode << ", rear " << rear.rate << "/" << rear.mode
        << "; the bus carried " << seen;
  }
}

TEST_F(MillingMachineRun, ThePlanWindowShowsTheReceiversWhereTheSimulatorLeftThemOnTheArc)
{
  const SteeringPass first = DriveTo({"first", false, 30.0, 0.0}, 0.0);
  const Place place{"arc", true, 120.0, 0.05};
  const double left = place.error - first.fromLeftEdge;
  CGeoPoint l = OnRoad(place, left), r = OnRoad(place, left + kHeadWidth);
  DriveTo(place, first.fromLeftEdge);
  mill->ShutDownEventThread(false);

  // 10 pixels a metre, north up, the window's middle on the midpoint of the receivers.
  platform::gui::UseHeadlessDisplay(800, 600);
  const double north0 = (l.Northing() + r.Northing()) / 2, east0 = (l.Easting() + r.Easting()) / 2;
  planwndtest::TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(200, 200, east0, north0, 10.0, RGB(0, 0, 0)));
  window.SetMachine(mill.get());
  window.DrawMachines();
  const auto near = [&](double x, double y, COLORREF colour) {
    const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (window.Pixel(px + dx, py + dy) == colour)
          return true;
    return false;
  };
  // Each receiver's red cross: arms of 10 pixels about the receiver's pixel.
  for (CGeoPoint at : {l, r}) {
    const double x = 100 + (at.Easting() - east0) * 10.0, y = 100 - (at.Northing() - north0) * 10.0;
    for (int d : {-9, -4, 4, 9}) {
      EXPECT_TRUE(near(x + d, y, RGB(255, 0, 0))) << x << "," << y << " " << d;
      EXPECT_TRUE(near(x, y + d, RGB(255, 0, 0))) << x << "," << y << " " << d;
    }
  }
  window.SetMachine(nullptr);
}

// The section window's view after a run on the straight: across the machine at 20 pixels a
// metre about the head's middle, a red triangle over each edge of the head where the run left it.
TEST_F(MillingMachineRun, TheSectionShowsTheBodyAndTheHeadsEdgesWhereTheRunLeftThem)
{
  constexpr COLORREF kBackground = RGB(0, 0, 0), kRed = RGB(255, 0, 0);
  const SteeringPass first = DriveTo({"first", false, 30.0, 0.0}, 0.0);
  DriveTo({"straight", false, 70.0, 0.15}, first.fromLeftEdge);
  mill->ShutDownEventThread(false);
  CGeoPoint mid, l, r;
  ASSERT_TRUE(mill->CuttingHead()->MidEdge(mid, true));
  ASSERT_TRUE(mill->CuttingHead()->LeftEdge(l, true, false));
  ASSERT_TRUE(mill->CuttingHead()->RightEdge(r, true, false));
  // The head's edges are its width apart, across the road.
  EXPECT_NEAR(r.Easting() - l.Easting(), kHeadWidth, 1e-6);
  EXPECT_NEAR(r.Northing() - l.Northing(), 0.0, 1e-6);

  geo_nee origin{mid.Northing(), mid.Easting(), mid.Elevation()};
  CGeo7PTrans across(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  // Turned and scaled about the head's middle, which the shifts bring to the canvas centre.
  across.Set(origin, std::acos(-1.0) / 2, 0.0, 0.0, 200.0 - origin.east, 200.0 - origin.north,
             200.0 - origin.elev, 20.0, 0.0, 0.0);
  drawtest::Canvas section(400, 400, kBackground);
  mill->DrawSectionToDC(section.Dc(), kBackground, across);
  const auto at = [&](CGeoPoint point) {
    geo_nee p{};
    point.GetGrid(p);
    across.Transform(p);
    return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
  };
  const POINT left = at(l), right = at(r);
  // 20 pixels a metre: the two edges the head's width apart on the screen.
  EXPECT_NEAR(std::abs(right.x - left.x), kHeadWidth * 20.0, 1.0);
  for (const POINT& p : {left, right}) {
    EXPECT_TRUE(section.Is(p.x, p.y - 4, kRed)) << p.x << "," << p.y;
    EXPECT_TRUE(section.Is(p.x - 5, p.y - 6, kRed)) << p.x << "," << p.y;
  }
}

} // namespace milling_machine_run_test

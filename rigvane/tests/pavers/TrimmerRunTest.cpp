// The trimmer on a "Gomaco G+" controller, driven by its simulated receivers along a road read
// back from its RD3 image (a straight, then an arc): the machine's event thread gives each leg
// its correction about the road's radius at that leg (none on the straight), the controller gets
// the station of the pass before, and the stationing frames reach the controller's end of the CAN
// emulator.
#include "rigvane/pavers/Trimmer.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "rigvane/tests/pavers/CuttingHeadRunSupport.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace trimmer_run_test {

using namespace pavertest;
using cuttingheadrun::OnRoad;
using cuttingheadrun::Place;
using cuttingheadrun::RoadAzimuth;
using cuttingheadrun::SteeringPass;

constexpr double kHeadWidth = 2.4;
// The legs 2 m behind the head, 0.4 m outside its sides (right offsets as stored).
constexpr double kLegAhead = -2.0, kLeftLegRight = -0.4, kRightLegRight = 0.4;
// The stationing frame (29-bit and 11-bit identifiers).
constexpr DWORD kStationingFrame = 0x18FF4408, kStationingFrame11 = 0x515;

// The slipform controller on the test's emulator ports, on a clock that moves a second at each
// reading (its frame-rate limits hold nothing back), keeping the leg radii and stations it gets.
class BusGPlus : public CGomacoGPlus {
public:
  BusGPlus(CXMLMachineFile& file, WORD portBase) : CGomacoGPlus(file)
  {
    m_emulatorPortBase = portBase;
    m_emulatorReadWaitMs = 10;
    clock.SetStepPerReading(1000);
    SetClock(clock);
  }
  void SetLeftAndRightRadii(double left, double right) override
  {
    {
      std::lock_guard hold(lock);
      radii.emplace_back(left, right);
    }
    CGomacoGPlus::SetLeftAndRightRadii(left, right);
  }
  void SetStationing(SteeringControlPosition position, double station) override
  {
    {
      std::lock_guard hold(lock);
      stations.push_back(station);
    }
    CGomacoGPlus::SetStationing(position, station);
  }
  dovreltest::ManualClock clock;
  std::mutex lock;
  std::vector<std::pair<double, double>> radii;
  std::vector<double> stations;
};

// The trimmer keeping, pass by pass, the front station it holds for the next pass.
class RunTrimmer : public cuttingheadrun::RunMachine<CTrimmer> {
public:
  using RunMachine::RunMachine;
  void CalcSteering(CGeoPoint& point) override
  {
    RunMachine::CalcSteering(point);
    std::lock_guard hold(keptLock);
    kept.push_back(KeptStation());
  }
  std::mutex keptLock;
  std::vector<double> kept;
};

std::unique_ptr<CXMLMachineFile> TrimmerFile()
{
  PaverFileSpec setup;
  setup.controlType = L"Gomaco G+";
  setup.screedWidth = kHeadWidth;
  auto file = PaverFile(setup);
  XMLPropulsion propulsion;
  file->ExtractRecord(propulsion, 0);
  propulsion.Offsets = {{L"Left Leg", kLegAhead, kLeftLegRight}, {L"Right Leg", kLegAhead, kRightLegRight}};
  file->ModifyRecord(propulsion, false, 0);
  return file;
}

// The station and the offset (right positive) of a point: along the lead, or round the arc's
// centre (kRadius right of the lead's end).
std::pair<double, double> StationOffset(const Place& place, CGeoPoint point)
{
  const double n = point.Northing() - (steeringtest::kN0 + steeringtest::kLead);
  if (!place.onArc)
    return {point.Northing() - steeringtest::kN0, point.Easting() - steeringtest::kE0};
  const double e = point.Easting() - (steeringtest::kE0 + steeringtest::kRadius);
  return {steeringtest::kLead + steeringtest::kRadius * std::atan2(n, -e), steeringtest::kRadius - std::hypot(n, e)};
}

class TrimmerRun : public testing::Test {
protected:
  void SetUp() override
  {
    CPropulsion::ForgetLastSteeringRoad();
    ASSERT_TRUE(bus.Bound());
    file = TrimmerFile();
    trimmer = std::make_unique<RunTrimmer>(L"Paver 3", *file); // the file's machine
    trimmer->UpdateParametersFromXML(*file);
    gplus = trimmer->UseController(new BusGPlus(*file, bus.PortBase()));

    ASSERT_NO_FATAL_FAILURE(cuttingheadrun::StartOnArcRoad(*trimmer, held, road));
  }
  void TearDown() override
  {
    if (trimmer)
      cuttingheadrun::StopRun(*trimmer);
    trimmer.reset();
    CPropulsion::ForgetLastSteeringRoad();
  }

  SteeringPass DriveTo(const Place& place, double fromLeftEdge)
  {
    return cuttingheadrun::DriveTo(*trimmer, place, fromLeftEdge, kHeadWidth);
  }

  // Waits for a stationing frame carrying `station` (in millimetres); the last one seen.
  bool StationingArrives(double station, std::int32_t& seen)
  {
    const auto wanted = static_cast<std::int32_t>(station * 1000.0);
    seen = 0;
    return testsupport::WaitFor([&] {
      while (std::optional<tagCAN_PACKET> frame = bus.NextFrame(20)) {
        const DWORD id = frame->id & 0x1FFFFFFF;
        if (id != kStationingFrame && id != kStationingFrame11)
          continue;
        const auto word = static_cast<std::uint32_t>(frame->data[0]) | static_cast<std::uint32_t>(frame->data[1]) << 8 |
                          static_cast<std::uint32_t>(frame->data[2]) << 16 |
                          static_cast<std::uint32_t>(frame->data[3]) << 24;
        seen = static_cast<std::int32_t>(word);
      }
      return seen == wanted;
    }, std::chrono::seconds(10));
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dovreltest::ControllerBusPeer bus;
  cuttingheadrun::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoRoad> road;
  std::unique_ptr<RunTrimmer> trimmer;
  BusGPlus* gplus = nullptr;
};

TEST_F(TrimmerRun, AlongAStraightThenAnArcEachLegIsCorrectedByTheRoadsRadiusAndTheStationComesOnePassLate)
{
  const SteeringPass first = DriveTo({"first", false, 30.0, 0.0}, 0.0);
  const double w0 = first.fromLeftEdge;
  ASSERT_GE(w0, 0.0);
  ASSERT_LE(w0, kHeadWidth);

  const Place places[] = {
      {"straight", false, 40.0, 0.05},
      {"arc, outside the line", true, 130.0, 0.08},
      {"arc, inside the line", true, 145.0, -0.12},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.label);
    const SteeringPass pass = DriveTo(place, w0);
    EXPECT_NEAR(pass.heading, RoadAzimuth(place), 1e-9);
    const auto [station, error] = StationOffset(place, pass.point);
    EXPECT_NEAR(error, place.error, 1e-6);
    EXPECT_NEAR(station, place.station, 1e-6);
    {
      std::lock_guard hold(trimmer->keptLock);
      ASSERT_FALSE(trimmer->kept.empty());
      EXPECT_NEAR(trimmer->kept.back(), station, 1e-6);
    }

    // Off a curve no leg is corrected. On the arc of radius R to the right each leg's correction
    // is R less the leg's own offset: the left leg 0.4 m left of the head's left side, the right
    // one 0.4 m right of its right side; both take the turn's sign.
    std::pair<double, double> last;
    {
      std::lock_guard hold(gplus->lock);
      ASSERT_FALSE(gplus->radii.empty());
      last = gplus->radii.back();
    }
    const double edge = place.error - w0;
    const double left = place.onArc ? steeringtest::kRadius - (edge + kLeftLegRight) : 0.0;
    const double right = place.onArc ? steeringtest::kRadius - (edge + kHeadWidth + kRightLegRight) : 0.0;
    EXPECT_NEAR(last.first, left, 1e-6);
    EXPECT_NEAR(last.second, right, 1e-6);

    std::int32_t seen = 0;
    EXPECT_TRUE(StationingArrives(station, seen)) << "the last stationing frame carried " << seen << " mm";
  }

  // Every pass sent the station the pass before it kept.
  trimmer->ShutDownEventThread(false);
  std::vector<double> sent, kept;
  {
    std::lock_guard hold(gplus->lock);
    sent = gplus->stations;
  }
  {
    std::lock_guard hold(trimmer->keptLock);
    kept = trimmer->kept;
  }
  ASSERT_GE(kept.size(), 12u);
  ASSERT_EQ(sent.size(), kept.size());
  for (std::size_t i = 1; i < kept.size(); ++i)
    ASSERT_DOUBLE_EQ(sent[i], kept[i - 1]) << "pass " << i;
}

// The plan window after a run on the straight: the receivers' red crosses at their pixels and the
// body's fill its length behind the head, about the head's middle.
TEST_F(TrimmerRun, ThePlanWindowShowsTheReceiversAndTheBodyWhereTheRunLeftThem)
{
  constexpr COLORREF kBody = RGB(0, 176, 240);
  constexpr double kScale = 10.0;
  const SteeringPass first = DriveTo({"first", false, 30.0, 0.0}, 0.0);
  const Place place{"straight", false, 50.0, 0.2};
  const double left = place.error - first.fromLeftEdge;
  CGeoPoint l = OnRoad(place, left), r = OnRoad(place, left + kHeadWidth);
  DriveTo(place, first.fromLeftEdge);
  trimmer->ShutDownEventThread(false);
  trimmer->SetBodyFillColour(kBody);
  trimmer->CreateDrawingPolys();
  CGeoPoint mid;
  ASSERT_TRUE(trimmer->CuttingHead()->MidEdge(mid, true));

  platform::gui::UseHeadlessDisplay(800, 600);
  planwndtest::TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(200, 200, mid.Easting(), mid.Northing(), kScale, RGB(0, 0, 0)));
  window.SetMachine(trimmer.get());
  window.DrawMachines();
  const auto pixelOf = [&](double north, double east) {
    return POINT{static_cast<LONG>(std::lround(100 + (east - mid.Easting()) * kScale)),
                 static_cast<LONG>(std::lround(100 - (north - mid.Northing()) * kScale))};
  };
  const auto near = [&](POINT p, COLORREF colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (window.Pixel(p.x + dx, p.y + dy) == colour)
          return true;
    return false;
  };
  for (CGeoPoint at : {l, r}) {
    const POINT p = pixelOf(at.Northing(), at.Easting());
    for (int d : {-9, -4, 4, 9}) {
      EXPECT_TRUE(near(POINT{p.x + d, p.y}, RGB(255, 0, 0))) << p.x << "," << p.y << " " << d;
      EXPECT_TRUE(near(POINT{p.x, p.y + d}, RGB(255, 0, 0))) << p.x << "," << p.y << " " << d;
    }
  }
  // The body (4 m long: twice the legs' 2 m behind) starts 0.3 m behind the head's middle.
  ASSERT_NEAR(trimmer->BodyLength(), 4.0, 1e-12);
  const POINT body = pixelOf(mid.Northing() - 0.3 - 2.0, mid.Easting());
  EXPECT_EQ(window.Pixel(body.x, body.y), kBody) << body.x << "," << body.y;
  const POINT behind = pixelOf(mid.Northing() - 0.3 - 4.0 - 1.0, mid.Easting());
  EXPECT_NE(window.Pixel(behind.x, behind.y), kBody) << "nothing of the body a metre behind its end";
  window.SetMachine(nullptr);
}

} // namespace trimmer_run_test

// The dual paver end to end: a paver made from its file ("Dual Sensors", "GPS", "Gomaco G+")
// whose two receivers reach a receiver simulator each on a pseudo-terminal, over a sloped
// triangulated design along a straight road read back from its RD3 image. The machine's event
// thread runs the receivers' positions through the control step and the steering step; the test
// reads what reached the Gomaco G+ (and its frames on the CAN emulator's link), each side's
// cut/fill, and the right side's placement once the right receiver loses its fixed solution.
// Every wait ends on its condition.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// Named, not anonymous: the file shares a compilation batch with other tests whose anonymous
// namespaces hold constants of the same names.
namespace dual_paver_end_to_end {

using namespace pavertest;
using simtest::ScopedLocalization;

// The design: z = kZ0 + kGradeNorth * north + kGradeEast * east, triangulated over the road.
constexpr double kZ0 = 40.0, kGradeNorth = 0.01, kGradeEast = -0.02;
double DesignAt(double north, double east) { return kZ0 + kGradeNorth * north + kGradeEast * east; }

// The screed is 3 m wide; its left edge runs 1.5 m left of the road's line at station 50, its
// right edge 1.5 m right of it, each receiver 5 cm above the design under it.
constexpr double kStation = 50.0, kWidth = 3.0, kAbove = 0.05;
// The screed's antenna height above its edge when the file gives none.
constexpr double kAntennaAbove = 0.0268;
constexpr double kNorth = steeringtest::kN0 + kStation;
constexpr double kLeftEast = steeringtest::kE0 - kWidth / 2, kRightEast = steeringtest::kE0 + kWidth / 2;
constexpr int kLeftCom = 23, kRightCom = 24;

class DualPaverEndToEnd : public testing::Test {
protected:
  void SetUp() override
  {
    leftCom.emplace(kLeftCom, leftLine.SlavePath());
    rightCom.emplace(kRightCom, rightLine.SlavePath());
    leftSim = Simulator(leftLine, kLeftEast);
    rightSim = Simulator(rightLine, kRightEast);
    PaverFileSpec spec;
    spec.screedWidth = kWidth;
    spec.receivers = {{L"Implement Left", L"", kLeftCom}, {L"Implement Right", L"", kRightCom}};
    made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    left = dynamic_cast<CGPS*>(paver.Primary());
    right = dynamic_cast<CGPS*>(paver.Secondary());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (CGPS* receiver : {left, right}) {
      GPSWaits waits = gnsstest::FastWaits();
      // Every exchange is answered: a long answer wait costs nothing on a loaded machine.
      waits.CommandTimeout = 3000;
      receiver->SetWaits(waits);
    }
    gplus = paver.UseRecordingGPlus(*made.file);
    ASSERT_TRUE(bus.Bound());
    gplus->UsePortBase(bus.PortBase());
    paver.SetSteeringSurface(road.get(), false);
    paver.SetElevationSurface(design.get(), false);
    // The design the Gomaco G+ is sent is the propulsion's own.
    paver.CurrentPropulsion()->SetElevationSurface(design.get(), false);
    paver.bearing = 0.0;
    // Both sides on their own receiver's 3D elevation, as the cab's mode choice sets it.
    paver.ComboIDChange(13007);
    GuidanceWorkerTiming workers;
    workers.WaitTimeout = 5;
    paver.SetGuidanceWorkerTiming(workers);
  }
  void TearDown() override
  {
    if (made.paver) {
      Stop();
      made.paver->CloseComms();
      made.paver->SetSteeringSurface(nullptr, false);
      made.paver->SetElevationSurface(nullptr, false);
      made.paver->CurrentPropulsion()->SetElevationSurface(nullptr, false);
      made.paver.reset();
    }
    leftSim.reset();
    rightSim.reset();
    leftCom.reset();
    rightCom.reset();
  }

  // A simulator on `line` whose antenna stands at the station's northing, `east`, above the design.
  std::unique_ptr<gnsstest::ReceiverSimulator> Simulator(testsupport::PtyLine& line, double east)
  {
    CGeoPoint antenna;
    antenna.SetTransformation(localization.Transform());
    antenna.SetGrid(kNorth, east, DesignAt(kNorth, east) + kAbove);
    const geo_llh llh = antenna.WGS84();
    gnsstest::ReceiverSimulator::Options options;
    options.Latitude = llh.lat;
    options.Longitude = llh.lon;
    options.Height = llh.height;
    return std::make_unique<gnsstest::ReceiverSimulator>(line, options);
  }

  static bool Near(CGPS* receiver, double east)
  {
    CGeoPoint held;
    CString reason;
    if (!receiver->PositionDataValid(reason, true) || !receiver->GetPosition(held))
      return false;
    return std::fabs(held.Northing() - kNorth) < 1e-4 && std::fabs(held.Easting() - east) < 1e-4 &&
           std::fabs(held.Elevation() - (DesignAt(kNorth, east) + kAbove)) < 1e-4;
  }

  // Opens the paver's links and runs its event thread until both receivers hold the simulators'
  // positions with a fixed solution and the Gomaco G+ was steered twice, and given each side's
  // elevation three times, since.
  bool Run()
  {
    TestPaver& paver = *made.paver;
    if (!paver.OpenComms() && !paver.EventThreadRunning())
      return false;
    if (!testsupport::WaitFor([&] { return Near(left, kLeftEast) && Near(right, kRightEast); }, gnsstest::kPatience))
      return false;
    const int curvatures = gplus->curvatureSends.load();
    const int lefts = gplus->leftElevationSends.load(), rights = gplus->rightElevationSends.load();
    settled = {lefts, rights};
    return testsupport::WaitFor(
        [&] {
          return gplus->curvatureSends.load() >= curvatures + 4 && gplus->leftElevationSends.load() >= lefts + 3 &&
                 gplus->rightElevationSends.load() >= rights + 3;
        },
        gnsstest::kPatience);
  }
  // Stops the passes: what they left is read without racing them.
  void Stop() { made.paver->ShutDownEventThread(false); }

  ScopedLocalization localization{ScopedLocalization::Calibrated};
  testsupport::PtyLine leftLine, rightLine;
  std::optional<testsupport::ScopedComName> leftCom, rightCom;
  std::unique_ptr<gnsstest::ReceiverSimulator> leftSim, rightSim;
  std::unique_ptr<CGeoRoad> road = steeringtest::StraightRoad();
  std::unique_ptr<CGeoSurface> design =
      simtest::PlaneTIN(kZ0, kGradeNorth, kGradeEast, 2.0 * (steeringtest::kN0 + steeringtest::kE0));
  dovreltest::ControllerBusPeer bus;
  MadePaver made;
  CGPS* left = nullptr;
  CGPS* right = nullptr;
  RecordingGPlus* gplus = nullptr;
  // The sides' elevation sends made before both receivers held their positions.
  std::array<int, 2> settled{};
};

TEST_F(DualPaverEndToEnd, TheReceiversPositionsSteerTheGomacoGPlusAndGiveEachSidesCutFill)
{
  ASSERT_TRUE(Run());
  Stop();
  // The straight's curvature to the front (5) and rear (4) controls, the station of the screed
  // on the road's line and the design under the screed's middle.
  ASSERT_GE(gplus->curvatures.size(), 2u);
  for (const RecordingGPlus::Curvature& curvature : gplus->curvatures)
    EXPECT_DOUBLE_EQ(curvature.radius, -327.68);
  ASSERT_FALSE(gplus->stations.empty());
  EXPECT_EQ(gplus->stations.back().first, 5);
  EXPECT_NEAR(gplus->stations.back().second, kStation, 1e-3);
  ASSERT_FALSE(gplus->designs.empty());
  EXPECT_EQ(gplus->designs.back().first, 5);
  EXPECT_NEAR(gplus->designs.back().second, DesignAt(kNorth, steeringtest::kE0), 1e-4);
  // Each side's screed edge stands the receiver's height above the design less the antenna's
  // height above the edge: that much to cut (design less edge), on each side's cut/fill and on
  // each side's elevation sent to the controller (left 0, right 1).
  const double cutFill = -(kAbove - kAntennaAbove);
  EXPECT_NEAR(made.paver->LeftCutFill(), cutFill, 1e-4);
  EXPECT_NEAR(made.paver->RightCutFill(), cutFill, 1e-4);
  // Each side's elevation and cross slope sent once both receivers held their positions (the
  // first two of them may come from passes before that) are the closed form.
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side);
    std::vector<double> errors, slopes;
    for (const auto& [position, error] : gplus->elevations)
      if (position == side)
        errors.push_back(error);
    for (const auto& [position, slope] : gplus->crossSlopes)
      if (position == side)
        slopes.push_back(slope);
    ASSERT_GE(errors.size(), static_cast<size_t>(settled[side]) + 3);
    for (size_t i = settled[side] + 2; i < errors.size(); ++i)
      EXPECT_NEAR(errors[i], cutFill, 1e-4) << i;
    // The design's cross slope: a fall of kGradeEast per metre to the right of a northward run.
    ASSERT_FALSE(slopes.empty());
    EXPECT_NEAR(slopes.back(), std::atan(kGradeEast), 1e-5);
  }
  // The front (0x519) and rear (0x518) curvature frames carry the straight's limit, -32767,
  // low byte first.
  // The last design elevation frame (0x720) carries the design under the screed's middle in
  // millimetres, a signed 32-bit field low byte first.
  int curvatureFrames = 0, designFrames = 0;
  std::int32_t designMm = 0;
  for (const tagCAN_PACKET& frame : bus.Drain()) {
    if ((frame.id & 0xFFF) == 0x720) {
      ++designFrames;
      designMm = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.data[0]) |
                                           (static_cast<std::uint32_t>(frame.data[1]) << 8) |
                                           (static_cast<std::uint32_t>(frame.data[2]) << 16) |
                                           (static_cast<std::uint32_t>(frame.data[3]) << 24));
      continue;
    }
    if ((frame.id & 0xFFF) != 0x518 && (frame.id & 0xFFF) != 0x519)
      continue;
    ++curvatureFrames;
    EXPECT_EQ(frame.data[4], 0x01);
    EXPECT_EQ(frame.data[5], 0x80);
  }
  EXPECT_GE(curvatureFrames, 2);
  EXPECT_GE(designFrames, 1);
  // Whole millimetres cut off toward zero: the millimetre below or at the design.
  EXPECT_NEAR(designMm, DesignAt(kNorth, steeringtest::kE0) * 1000.0, 1.0);
}

TEST_F(DualPaverEndToEnd, WithoutTheRightReceiversFixTheRightSideStandsTheWidthEastOfTheLeft)
{
  ASSERT_TRUE(Run());
  RecordingScreed& screed = *made.paver->recording;
  // While both hold a fixed solution the right side is placed at its own receiver.
  const auto rightPlacedAt = [&](double east) {
    for (const ScreedCall& call : screed.Calls())
      if (call.what == "trans" && call.name == L"Implement Right" && std::fabs(call.east - east) < 1e-4 &&
          std::fabs(call.north - kNorth) < 1e-4)
        return true;
    return false;
  };
  EXPECT_TRUE(rightPlacedAt(kRightEast));
  // A float solution: the right receiver's positions keep coming but are no longer fixed.
  rightSim->SetSolution(3);
  CString reason;
  ASSERT_TRUE(testsupport::WaitFor([&] { return !right->PositionDataValid(reason, true); }, gnsstest::kPatience));
  screed.Clear();
  // The right side now stands the screed's width east of the left receiver, at its elevation.
  const double leftElevation = DesignAt(kNorth, kLeftEast) + kAbove;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        for (const ScreedCall& call : screed.Calls())
          if (call.what == "trans" && call.name == L"Implement Right" &&
              std::fabs(call.east - (kLeftEast + kWidth)) < 1e-4 && std::fabs(call.north - kNorth) < 1e-4 &&
              std::fabs(call.elevation - leftElevation) < 1e-4)
            return true;
        return false;
      },
      gnsstest::kPatience));
  Stop();
}

} // namespace dual_paver_end_to_end

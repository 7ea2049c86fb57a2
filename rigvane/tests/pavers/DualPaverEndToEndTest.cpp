// The dual paver end to end: a paver made from its file ("Dual Sensors", "GPS", "Gomaco G+")
// whose two receivers reach a receiver simulator each on a pseudo-terminal, over a sloped
// triangulated design along a straight road read back from its RD3 image. The machine's event
// thread runs the receivers' positions through the control step and the steering step; the test
// reads what reached the Gomaco G+ (and its frames on the CAN emulator's link), each side's
// cut/fill, and the right side's placement once the right receiver loses its fixed solution.
// Then the same paver on a pair of long-link stations, simulated as the user starts them.
// Every wait ends on its condition.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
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
  // The front (0x519) and rear (0x518) curvature frames carry the straight's limit, -32767,
  // low byte first.
  // The design elevation frame (0x720) carries the design under the screed's middle in
  // millimetres, a signed 32-bit field low byte first. It goes out at most once per 90 ms, so the
  // passes since both receivers held their positions may all have come before that (passes
  // bunch up on a loaded machine), and the frames of the passes before have filled the bus
  // peer's datagram queue, which drops what comes after: the frame of the settled position is
  // read while the passes run, as they go on sending. Once they have stopped, their last frames
  // are drained.
  int curvatureFrames = 0, designFrames = 0;
  std::int32_t designMm = 0;
  const double expectedMm = DesignAt(kNorth, steeringtest::kE0) * 1000.0;
  const auto take = [&](const tagCAN_PACKET& frame) {
    if ((frame.id & 0xFFF) == 0x720) {
      ++designFrames;
      designMm = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.data[0]) |
                                           (static_cast<std::uint32_t>(frame.data[1]) << 8) |
                                           (static_cast<std::uint32_t>(frame.data[2]) << 16) |
                                           (static_cast<std::uint32_t>(frame.data[3]) << 24));
      return;
    }
    if ((frame.id & 0xFFF) != 0x518 && (frame.id & 0xFFF) != 0x519)
      return;
    ++curvatureFrames;
    EXPECT_EQ(frame.data[4], 0x01);
    EXPECT_EQ(frame.data[5], 0x80);
  };
  testsupport::WaitFor(
      [&] {
        if (const std::optional<tagCAN_PACKET> frame = bus.NextFrame(100))
          take(*frame);
        return designFrames >= 1 && std::fabs(designMm - expectedMm) <= 1.0;
      },
      gnsstest::kPatience);
  Stop();
  for (const tagCAN_PACKET& frame : bus.Drain())
    take(frame);
  EXPECT_GE(curvatureFrames, 2);
  EXPECT_GE(designFrames, 1);
  // Whole millimetres cut off toward zero: the millimetre below or at the design.
  EXPECT_NEAR(designMm, expectedMm, 1.0);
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

// A "Dual Sensors" paver on long-link stations ("TotalStation" on the long link, primary P on the
// left, secondary S on the right, A standing by) with its simulator started as the user starts
// it: the primary station, placed on the left edge's line over the sloped design, leads S the
// screed's width east of it; the machine's event thread runs both stations' positions through
// the control step to a recording Gomaco G+ on the CAN emulator.
class DualPaverStationPairEndToEnd : public testing::Test {
protected:
  void SetUp() override
  {
    PaverFileSpec spec;
    spec.sensorFamily = L"TotalStation";
    spec.positionInput = L"Dostrel-SLR4";
    spec.screedWidth = kWidth;
    spec.stations = {{L"P"}, {L"S"}, {L"A"}};
    spec.hasTervasc = true;
    spec.tervasc.PrimaryLPSName = L"P";
    spec.tervasc.SecondaryLPSName = L"S";
    spec.hasPaver = true;
    spec.paver.Screeds[L"Narrow"] = XMLPaverScreed{L"Narrow", kWidth, XML_NULL_DOUBLE};
    spec.paver.Screeds[L"Wide"] = XMLPaverScreed{L"Wide", kWidth + 0.5, XML_NULL_DOUBLE};
    spec.paver.CurrentScreed = L"Narrow";
    made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    gplus = paver.UseRecordingGPlus(*made.file);
    ASSERT_TRUE(bus.Bound());
    gplus->UsePortBase(bus.PortBase());
    TervascSimulatorSeams seams;
    seams.Random = [] { return 5; }; // no elevation noise: (5 mod 10) - 5
    paver.SetStationSimulatorSeams(seams);
    paver.SimulatorRequested();
    primary = dynamic_cast<CTervascLPSSimulator*>(paver.PrimaryLPS());
    secondary = dynamic_cast<CTervascLPSSimulator*>(paver.SecondaryLPS());
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    ASSERT_EQ(primary->Name(), CString(L"P"));
    ASSERT_EQ(secondary->Name(), CString(L"S"));
    paver.SetSteeringSurface(road.get(), false);
    paver.SetElevationSurface(design.get(), false);
    paver.CurrentPropulsion()->SetElevationSurface(design.get(), false);
    paver.bearing = 0.0;
    paver.ComboIDChange(13007);
    GuidanceWorkerTiming workers;
    workers.WaitTimeout = 5;
    paver.SetGuidanceWorkerTiming(workers);
    // The primary on the left edge's line at the station, its simulation standing still; one
    // tick sets it down on the design and moves S with it.
    CGeoPoint start(kNorth, kLeftEast, DesignAt(kNorth, kLeftEast));
    primary->ChangeSimulatorPos(start);
    primary->SetSimHeading(0.0);
    primary->SetSimulatorVelocity(0.0);
    primary->UpdatePosition();
  }
  void TearDown() override
  {
    if (!made.paver)
      return;
    made.paver->ShutDownEventThread(false);
    made.paver->StopSimulator();
    made.paver->CloseComms();
    made.paver->SetSteeringSurface(nullptr, false);
    made.paver->SetElevationSurface(nullptr, false);
    made.paver->CurrentPropulsion()->SetElevationSurface(nullptr, false);
    made.paver.reset();
  }
  // Runs the event thread until each side's elevation was sent `sends` more times.
  bool Run(int sends)
  {
    TestPaver& paver = *made.paver;
    if (!paver.OpenComms() && !paver.EventThreadRunning())
      return false;
    const int lefts = gplus->leftElevationSends.load(), rights = gplus->rightElevationSends.load();
    return testsupport::WaitFor(
        [&] {
          return gplus->leftElevationSends.load() >= lefts + sends && gplus->rightElevationSends.load() >= rights + sends;
        },
        gnsstest::kPatience);
  }
  // The closed form of each side's error: the design under the edge less the edge, which stands
  // its prism's height above it.
  std::array<double, 2> ExpectedErrors(CGeoPoint& left, CGeoPoint& right)
  {
    EXPECT_TRUE(made.paver->PrimaryLPS()->GetPosition(left));
    EXPECT_TRUE(made.paver->SecondaryLPS()->GetPosition(right));
    double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
    made.paver->Screed()->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
    return {DesignAt(left.Northing(), left.Easting()) - (left.Elevation() - lA),
            DesignAt(right.Northing(), right.Easting()) - (right.Elevation() - rA)};
  }
  std::vector<double> Errors(int side) const
  {
    std::vector<double> errors;
    for (const auto& [position, error] : gplus->elevations)
      if (position == side)
        errors.push_back(error);
    return errors;
  }

  std::unique_ptr<CGeoRoad> road = steeringtest::StraightRoad();
  std::unique_ptr<CGeoSurface> design =
      simtest::PlaneTIN(kZ0, kGradeNorth, kGradeEast, 2.0 * (steeringtest::kN0 + steeringtest::kE0));
  dovreltest::ControllerBusPeer bus;
  MadePaver made;
  RecordingGPlus* gplus = nullptr;
  CTervascLPSSimulator* primary = nullptr;
  CTervascLPSSimulator* secondary = nullptr;
};

TEST_F(DualPaverStationPairEndToEnd, ThePairsPositionsGiveEachSidesElevationToTheGomacoGPlus)
{
  ASSERT_TRUE(Run(4));
  made.paver->ShutDownEventThread(false);
  // S stands the screed's width east of P (no offsets across or along in the file), at its
  // height: the pair moves as one body.
  CGeoPoint p, q;
  const std::array<double, 2> expected = ExpectedErrors(p, q);
  EXPECT_NEAR(p.Northing(), kNorth, 1e-9);
  EXPECT_NEAR(p.Easting(), kLeftEast, 1e-9);
  EXPECT_NEAR(q.Northing() - p.Northing(), 0.0, 1e-9);
  EXPECT_NEAR(q.Easting() - p.Easting(), kWidth, 1e-9);
  EXPECT_NEAR(q.Elevation(), p.Elevation(), 1e-9);
  EXPECT_FALSE(made.paver->PrismSeparationError());
  // The last sends of each side carry the closed form (the first may precede the pair's
  // placement).
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side);
    const std::vector<double> errors = Errors(side);
    ASSERT_GE(errors.size(), 4u);
    for (size_t i = errors.size() - 2; i < errors.size(); ++i)
      EXPECT_NEAR(errors[i], expected[side], 1e-4) << i;
  }
  EXPECT_NEAR(made.paver->LeftCutFill(), expected[0], 1e-4);
  EXPECT_NEAR(made.paver->RightCutFill(), expected[1], 1e-4);
  // The design slopes down to the east: the right prism, level with the left, stands higher
  // above its design.
  EXPECT_LT(expected[1], expected[0]);
  EXPECT_EQ(gplus->elevationStops, 0);
  EXPECT_EQ(gplus->steeringStops, 0);
}

// A screed wider than the pair stands apart (the user chose the wrong screed): the prisms are
// out of their separation and both controllers are stopped.
TEST_F(DualPaverStationPairEndToEnd, AScreedWiderThanThePairStopsBothControllers)
{
  ASSERT_TRUE(made.paver->SetCurrentScreed(L"Wide"));
  ASSERT_TRUE(Run(0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return made.paver->PrismSeparationError(); }, gnsstest::kPatience));
  made.paver->ShutDownEventThread(false);
  EXPECT_GE(gplus->elevationStops, 1);
  EXPECT_GE(gplus->steeringStops, 1);
}

// The UI thread changes the mode, the screed and the active secondary station while the event
// thread runs the pair's passes; once it has put them back, the passes after give the closed
// form again (the right side placed anew from the stations in use).
TEST_F(DualPaverStationPairEndToEnd, ModeScreedAndSwapFromTheUIThreadMeetThePairsPasses)
{
  ASSERT_TRUE(Run(1));
  TestPaver& paver = *made.paver;
  mc::CLPS* s = paver.LPSByName().at(L"S");
  mc::CLPS* a = paver.LPSByName().at(L"A");
  const auto makeSecondary = [&](mc::CLPS* to, mc::CLPS* from) {
    paver.SetStandby(from, true);
    paver.SetStandby(to, false);
    paver.SwapActivePositionSensors();
  };
  for (int i = 0; i < 100; ++i) {
    paver.ComboIDChange(i % 2 ? 13007u : 13008u);
    EXPECT_TRUE(paver.SetCurrentScreed(i % 2 ? L"Narrow" : L"Wide"));
    if (i % 10 == 0)
      makeSecondary(i % 20 == 0 ? a : s, i % 20 == 0 ? s : a);
    primary->UpdatePosition();
  }
  makeSecondary(s, a);
  paver.ComboIDChange(13007);
  ASSERT_TRUE(paver.SetCurrentScreed(L"Narrow"));
  ASSERT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(s));
  size_t before[2] = {};
  {
    // The passes still run and record their sends: counted between two of them.
    CSingleLock between(&paver.EventProcessingLock(), TRUE);
    before[0] = Errors(0).size();
    before[1] = Errors(1).size();
  }
  ASSERT_TRUE(Run(3));
  paver.ShutDownEventThread(false);
  CGeoPoint p, q;
  const std::array<double, 2> expected = ExpectedErrors(p, q);
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side);
    const std::vector<double> errors = Errors(side);
    ASSERT_GE(errors.size(), before[side] + 3);
    EXPECT_NEAR(errors.back(), expected[side], 1e-4);
  }
  EXPECT_FALSE(paver.PrismSeparationError());
}

} // namespace dual_paver_end_to_end

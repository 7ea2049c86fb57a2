// The asphalt paver at work: made from its file ("Implement Left", "GPS", "NavitronicCAN"), its
// GNSS simulator drives it north over a sloped triangulated design along a straight road read
// back from its RD3 image, on the machine's event thread paced by the test clock. The controller's
// frames on the CAN emulator's link, read at the controller's end, carry the ram-to-prism
// distances of a left-mounted sensor, the front cross-track of the table's reference point, the
// straight road's radius and the reference point's station, each the closed form of where the
// simulator put the antenna.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Named, not anonymous: the file shares a compilation batch with other tests whose anonymous
// namespaces hold constants of the same names.
namespace asphalt_paver_run {

using namespace asphalttest;

// The design: z = kZ0 + kGradeNorth * (north - kN0), rising along the road and level across it.
constexpr double kZ0 = 40.0, kGradeNorth = 0.02;
double DesignAt(double north, double) { return kZ0 + kGradeNorth * (north - steeringtest::kN0); }

// The antenna starts at station 20, kOffset right of the road's line, kAbove over the design.
constexpr double kStartStation = 20.0, kOffset = 0.8, kAbove = 2.0;
constexpr double kVelocity = 0.5;
constexpr int kTicks = 6;

std::int16_t Int16At(const tagCAN_PACKET& frame, int at)
{
  return static_cast<std::int16_t>(frame.data[at] | (frame.data[at + 1] << 8));
}
std::int32_t Int32At(const tagCAN_PACKET& frame, int at)
{
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.data[at]) |
                                   (static_cast<std::uint32_t>(frame.data[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(frame.data[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(frame.data[at + 3]) << 24));
}

// The paver with the simulator's switch the program's Start simulator sets.
class RunPaver : public TestAsphaltPaver {
public:
  using TestAsphaltPaver::TestAsphaltPaver;
  using CMachine::SetSimulatorActive;
};

class AsphaltPaverRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    pavertest::PaverFileSpec spec = Spec(L"NavitronicCAN", SMP_IMPLEMENT_LEFT);
    file = pavertest::PaverFile(spec);
    paver = std::make_unique<RunPaver>(L"Paver 3", *file);
    paver->UpdateParametersFromXML(*file);
    can = paver->UseController<BusNavitronicCAN>(*file);
    can->SetClock(clock);
    ASSERT_TRUE(bus.Bound());
    can->UsePortBase(bus.PortBase());
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.Random = [] { return 0; };
    paver->SetSimulatorSeams(seams);
    ASSERT_TRUE(paver->StartSimulator());
    simulator = dynamic_cast<CGPSSimulator*>(paver->Primary());
    ASSERT_NE(simulator, nullptr);
    paver->SetSteeringSurface(road.get(), false);
    paver->SetElevationSurface(design.get(), false);
    paver->CurrentPropulsion()->SetElevationSurface(design.get(), false);
    paver->SetSimulatorActive(true);
    simulator->SetSteadyElevation(true);
    const double north = steeringtest::kN0 + kStartStation, east = steeringtest::kE0 + kOffset;
    CGeoPoint start(north, east, DesignAt(north, east) + kAbove);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimHeading(0.0);
    simulator->SetSimulatorVelocity(kVelocity);
  }
  void TearDown() override
  {
    if (!paver)
      return;
    paver->ShutDownEventThread(false);
    paver->CloseComms();
    paver->SetSteeringSurface(nullptr, false);
    paver->SetElevationSurface(nullptr, false);
    paver->CurrentPropulsion()->SetElevationSurface(nullptr, false);
    paver.reset();
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CGeoRoad> road = steeringtest::StraightRoad();
  std::unique_ptr<CGeoSurface> design = simtest::PlaneTIN(kZ0 - kGradeNorth * steeringtest::kN0, kGradeNorth, 0.0,
                                                          2.0 * (steeringtest::kN0 + steeringtest::kE0));
  dovreltest::SteppedClock clock;
  dovreltest::ControllerBusPeer bus;
  rigvanetest::MachineWindows windows;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunPaver> paver;
  BusNavitronicCAN* can = nullptr;
  CGPSSimulator* simulator = nullptr;
};

TEST_F(AsphaltPaverRun, TheControllersFramesCarryTheDistancesAndTheSteeringOfTheClosedForm)
{
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*paver, *simulator, clock, windows, window, kTicks));
  paver->Detach(window);
  // The passes have stopped: every frame they sent is on its way to the controller's end.
  std::vector<tagCAN_PACKET> status, steering, elevation, stationing;
  for (const tagCAN_PACKET& frame : bus.Drain()) {
    switch (frame.id & 0x7FF) {
    case 0x263:
      status.push_back(frame);
      break;
    case 0x223:
      steering.push_back(frame);
      break;
    case 0x323:
      elevation.push_back(frame);
      break;
    case 0x243:
      stationing.push_back(frame);
      break;
    default:
      break;
    }
  }
  CGeoPoint antenna;
  ASSERT_TRUE(simulator->GetPosition(antenna));
  const double travelled = antenna.Northing() - (steeringtest::kN0 + kStartStation);
  EXPECT_NEAR(travelled, kTicks * kVelocity / 5.0, 0.11) << "the run went north, five positions a second";
  EXPECT_NEAR(antenna.Easting(), steeringtest::kE0 + kOffset, 1e-9);

  // The distances and the stationing take turns, one frame per pass, the distances first.
  ASSERT_GE(status.size(), 2u);
  ASSERT_GE(stationing.size(), 2u);
  EXPECT_LE(stationing.size(), status.size());
  // A sensor on the table's left: 0.2 m to the ram on its own side, 2.7 m to the other, in
  // centimetres; the mounting byte says left.
  for (const tagCAN_PACKET& frame : status) {
    EXPECT_EQ(Int16At(frame, 3), -20);
    EXPECT_EQ(Int16At(frame, 5), 270);
    EXPECT_EQ(frame.data[2], 0);
  }
  // The station (tenths of a metre) of the table's reference point at a pass before the frame:
  // the antenna's own, heading north along the road, between the start and where it stands now.
  const std::int32_t lastStation = Int32At(stationing.back(), 2);
  EXPECT_GE(lastStation, static_cast<std::int32_t>(kStartStation * 10.0));
  EXPECT_LE(lastStation, static_cast<std::int32_t>(std::lround((kStartStation + travelled) * 10.0)));

  // The file gives no antenna offsets: the antenna stands over the table's left edge, the 3 m
  // table runs east of it and its reference point lies the left extension (1.25 m) in. Heading
  // north along the straight, the front cross-track is the reference point's offset right of
  // the road's line (millimetres), the left edge's offset from its feature (the line) is the
  // antenna's, and the right edge's goes negated.
  ASSERT_FALSE(steering.empty());
  const tagCAN_PACKET& last = steering.back();
  EXPECT_EQ(Int16At(last, 0), std::lround((kOffset + 1.25) * 1000.0));
  EXPECT_EQ(Int16At(last, 2), std::lround(kOffset * 1000.0));
  EXPECT_EQ(Int16At(last, 4), -std::lround((kOffset + 3.0) * 1000.0));
  EXPECT_NEAR(paver->BodyCrossTrack(), kOffset + 1.25, 1e-6);
  EXPECT_NEAR(paver->Stationing(), kStartStation + travelled, 1e-6);
  // A straight road: radius 0 in the elevation frame's last field.
  ASSERT_FALSE(elevation.empty());
  EXPECT_EQ(Int16At(elevation.back(), 6), 0);
}

} // namespace asphalt_paver_run

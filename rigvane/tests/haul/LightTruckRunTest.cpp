// The light truck driven by its own simulated receiver on the machine's event thread, over a
// sloped plane: each position the receiver reports runs a pass whose control step puts the
// design's height above the reference point into the truck, against the plane's closed form at
// the point the truck reports; while the receiver has no fixed solution the passes go on but the
// control step is left out, so the difference stays that of the last fixed position.
#include "rigvane/haul/LightTruck.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace lighttruck_run_test {

constexpr std::chrono::seconds kPatience(20);

// The design: z = kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0).
constexpr double kN0 = 4900, kE0 = 1900, kZ0 = 100.0, kGradeNorth = 0.02, kGradeEast = -0.01;
double DesignAt(double north, double east)
{
  return kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0);
}

// The reference point seen from the antenna: 0.3 m ahead, 0.45 m left, 1.95 m under it ("Primary"
// holds the antenna seen from the point, Above negated).
constexpr double kPointAhead = 0.3, kPointRight = -0.45, kPointBelow = 1.95;

// A truck that counts its passes and lets the test read between two of them.
class RunTruck : public CLightTruck {
public:
  using CLightTruck::CLightTruck;
  std::atomic<int> passes{0};

  // What one pass left: the difference, the reference point and the body's slopes.
  struct Pass {
    double difference = 0.0;
    CGeoPoint reference;
    double mainSlope = 0.0, crossSlope = 0.0;
    double leftCutFill = 0.0;
  };
  Pass Read()
  {
    CSingleLock between(&EventProcessingLock(), TRUE);
    Pass pass;
    pass.difference = ElevationDifference();
    PrimaryPointOfInterest(pass.reference, true);
    pass.mainSlope = m_mainSlope;
    pass.crossSlope = m_crossSlope;
    pass.leftCutFill = LeftCutFill();
    return pass;
  }

protected:
  void OnPositionSensorChange() override { ++passes; }
};

// The truck's file: its receiver on the cab, its reference point `below` metres under the antenna.
std::unique_ptr<CXMLMachineFile> TruckFile(double below = kPointBelow)
{
  auto file = rigvanetest::TypedMachineFile(CLightTruck::StaticIdentifier(), L"Pick-up 2");
  XMLGPS gps;
  gps.Name = L"Cab";
  gps.Type = CGPS::StaticIdentifier();
  gps.MountedOn = L"Cab";
  EXPECT_TRUE(file->CreateRecord(gps));
  XMLOffset3D primary;
  primary.Name = L"Primary";
  primary.Above = -below;
  primary.Ahead = -kPointAhead;
  primary.Right = -kPointRight;
  EXPECT_TRUE(file->CreateRecord(primary));
  return file;
}

class LightTruckRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = TruckFile();
    truck = std::make_unique<RunTruck>(L"Pick-up 2", *file);
    truck->UpdateParametersFromXML(*file);
    // The simulator never ticks by itself: each position is the one the test gives it.
    GPSSimulatorSeams seams;
    seams.Clock = &held;
    seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
    truck->SetSimulatorSeams(seams);
    ASSERT_TRUE(truck->StartSimulator());
    simulator = dynamic_cast<CGPSSimulator*>(truck->GnssSensor());
    ASSERT_NE(simulator, nullptr);
    simulator->SetSimHeading(0.0); // facing north
    truck->SetElevationSurface(&design, false);
  }
  void TearDown() override
  {
    if (truck) {
      truck->ShutDownEventThread(false);
      truck->SetElevationSurface(nullptr, false);
      truck.reset();
    }
  }
  // Puts the antenna at (north, east, elevation) until `more` passes more ran there.
  bool StandAt(double north, double east, double elevation, int more)
  {
    const int start = truck->passes.load();
    return testsupport::WaitFor(
        [&] {
          CGeoPoint antenna(north, east, elevation);
          simulator->ChangeSimulatorPos(antenna);
          return truck->passes.load() >= start + more;
        },
        kPatience);
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CGeoSurface design{viewstest::PlaneTIN(kN0, kE0, 5100, 2100, kZ0, kGradeNorth, kGradeEast), geosurf_TIN};
  dumptrucktest::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunTruck> truck;
  CGPSSimulator* simulator = nullptr;
};

// Standing still: the second pass at a place takes the attitude the first found, so three passes
// settle it. The reference point is the antenna's offset turned by the design's slopes.
TEST_F(LightTruckRun, TheDifferenceIsTheDesignAboveTheReferencePointAtEachFixedPosition)
{
  ASSERT_TRUE(truck->OpenComms() || truck->EventThreadRunning());
  struct Place {
    double north, east, aboveDesign;
  };
  const Place places[] = {{5000.0, 2000.0, 3.0}, {5030.5, 1985.25, 1.0}, {4950.0, 2050.0, 2.2}};
  const double offset =
      std::sqrt(kPointAhead * kPointAhead + kPointRight * kPointRight + kPointBelow * kPointBelow);
  for (const Place& p : places) {
    SCOPED_TRACE(p.north);
    const double antennaElevation = DesignAt(p.north, p.east) + p.aboveDesign;
    ASSERT_TRUE(StandAt(p.north, p.east, antennaElevation, 4));
    RunTruck::Pass pass = truck->Read();
    CGeoPoint& r = pass.reference;
    // The point is the offset away from the antenna, turned only a little by the slopes.
    const double dn = r.Northing() - p.north, de = r.Easting() - p.east,
                 dz = r.Elevation() - antennaElevation;
    EXPECT_NEAR(std::sqrt(dn * dn + de * de + dz * dz), offset, 1e-9);
    EXPECT_NEAR(dn, kPointAhead, 0.05);
    EXPECT_NEAR(de, kPointRight, 0.05);
    EXPECT_NEAR(dz, -kPointBelow, 0.05);
    // The design's height above that point, and the design's slopes as the body's.
    EXPECT_NEAR(pass.difference, DesignAt(r.Northing(), r.Easting()) - r.Elevation(), 1e-9);
    EXPECT_NEAR(pass.mainSlope, std::atan(kGradeNorth), 1e-9) << "facing north, the slope ahead";
    EXPECT_NEAR(std::abs(pass.crossSlope), std::atan(std::abs(kGradeEast)), 1e-9);
    EXPECT_NEAR(pass.leftCutFill, pass.difference, 1e-12);
  }
}

// Pressing the fix key walks the receiver from fixed (31) through none (0), code (3) and float
// (15) back to fixed: only a fixed position feeds the control step.
TEST_F(LightTruckRun, WithoutAFixedSolutionThePassesRunButLeaveTheDifference)
{
  ASSERT_TRUE(truck->OpenComms() || truck->EventThreadRunning());
  const double north = 5000.0, east = 2000.0, elevation = DesignAt(north, east) + 3.0;
  ASSERT_TRUE(StandAt(north, east, elevation, 4));
  const double fixed = truck->Read().difference;
  ASSERT_NEAR(fixed, -3.0 + kPointBelow, 0.01);

  struct Step {
    WORD fix;
    bool valid;
  };
  const Step steps[] = {{0, false}, {3, false}, {15, false}, {31, true}};
  double north2 = north;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.fix);
    ASSERT_TRUE(simulator->KeyPressed('G'));
    ASSERT_EQ(simulator->PosFix(), s.fix);
    // Somewhere else, 1.5 m above the design there.
    north2 += 20.0;
    const double elevation2 = DesignAt(north2, east) + 1.5;
    ASSERT_TRUE(StandAt(north2, east, elevation2, 4));
    RunTruck::Pass pass = truck->Read();
    if (s.valid) {
      EXPECT_NEAR(pass.difference,
                  DesignAt(pass.reference.Northing(), pass.reference.Easting()) - pass.reference.Elevation(),
                  1e-9);
      EXPECT_NEAR(pass.reference.Northing(), north2 + kPointAhead, 0.05);
    } else {
      EXPECT_EQ(pass.difference, fixed) << "no control step without a fixed position";
    }
  }
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes on a millisecond time-out, two files of other reference
// points in turn: the passes find the point from the implement's offset the reading sets, and the
// thread checker's run shows that the reading's writes of the offset and the passes' reads do not
// meet. Between two passes the point is the offset of the file read last away from the antenna.
TEST_F(LightTruckRun, ItsFileReadAgainWhileTheEventThreadPassesChangesTheReferencePointBetweenTwoPasses)
{
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  truck->SetEventTiming(timing);
  ASSERT_TRUE(truck->OpenComms() || truck->EventThreadRunning());
  const double north = 5000.0, east = 2000.0, elevation = DesignAt(north, east) + 3.0;
  ASSERT_TRUE(StandAt(north, east, elevation, 3));
  const double deeper = 2.5;
  const auto deeperFile = TruckFile(deeper);
  const struct {
    CXMLMachineFile* file;
    double below;
  } reads[] = {{deeperFile.get(), deeper},
               {file.get(), kPointBelow},
               {deeperFile.get(), deeper},
               {file.get(), kPointBelow}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.below);
    const int seen = truck->passes.load();
    truck->UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(testsupport::WaitFor([&] { return truck->passes.load() > seen + 1; }, kPatience));
    const RunTruck::Pass pass = truck->Read();
    CGeoPoint r = pass.reference;
    const double dn = r.Northing() - north, de = r.Easting() - east, dz = r.Elevation() - elevation;
    EXPECT_NEAR(std::sqrt(dn * dn + de * de + dz * dz),
                std::sqrt(kPointAhead * kPointAhead + kPointRight * kPointRight + read.below * read.below),
                1e-9);
  }
}

} // namespace lighttruck_run_test

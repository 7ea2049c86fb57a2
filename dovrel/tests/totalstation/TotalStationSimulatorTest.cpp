// The total-station simulator: built connected and tracking, its update thread paced on a clock
// the test steps ('L' switches between tracking steps and idle waits), the noise of its elevation
// over a flat design surface, the station it places beside the project's surface, its reflector
// constants, and the pacing of a played-back position log.
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/totalstation/PlaybackLog.h"
#include "dovrel/tests/support/totalstation/SimulatorScene.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "dovrel/totalstation/MireloModels.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/WinUser.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

using namespace tstest;

namespace {

struct SimulatorRig {
  explicit SimulatorRig(std::vector<CPositionSensorSimulator*> twins = {}, CGeoPoint start = CGeoPoint(500, 600, 50),
                        const CString& model = L"Halvex Robot")
      : start(start)
  {
    file.NewDocument();
    simulator = std::make_unique<CTotalStationSimulator>(CString(L"TS Sim"), file, nullptr, this->start, twins, model);
  }
  // Restarts the update thread on `clock`.
  bool Pace(const CStationClock& clock)
  {
    simulator->CloseComms();
    simulator->SetStationClock(&clock);
    simulator->OpenComms(true);
    return testsupport::WaitForQuickly(
        [&] { return simulator->CommsConnected() && !simulator->Connecting(); }, std::chrono::seconds(20));
  }
  CXMLMachineFile file;
  CGeoPoint start;
  std::unique_ptr<CTotalStationSimulator> simulator;
};

} // namespace

TEST(TotalStationSimulator, IsBuiltConnectedAndTracking)
{
  SimulatorRig rig;
  CTotalStationSimulator& s = *rig.simulator;
  EXPECT_TRUE(s.CommsConnected());
  EXPECT_TRUE(s.FastPositioningActive());
  EXPECT_TRUE(s.IsTracking());
  CString message;
  EXPECT_TRUE(s.PositionDataValid(message, true));
  EXPECT_TRUE(s.UpdateThreadRunning());
  EXPECT_TRUE(s.Simulator());
  EXPECT_TRUE(s.HasRadio());
  EXPECT_FALSE(s.IsMireloTS());
  EXPECT_EQ(s.Identifier(), CString(L"TotalStation"));
  EXPECT_EQ(s.GetSendCommandTimeout(), 30000u);
  // Nothing is sent: every write succeeds without a line.
  EXPECT_TRUE(s.WriteString("Z34", 3));
}

// The sister brand's models put the simulator in that brand's protocol mode; every other model
// keeps the maker's.
TEST(TotalStationSimulator, TheSisterBrandsModelsChooseItsProtocolMode)
{
  const std::pair<CString, bool> models[] = {{CMireloObelvan::StaticIdentifier(), true},
                                             {CWendrast::StaticIdentifier(), true},
                                             {CMireloNostrabel::StaticIdentifier(), true},
                                             {L"Halvex Robot", false},
                                             {L"", false}};
  for (const auto& [model, sister] : models) {
    SimulatorRig rig({}, CGeoPoint(500, 600, 50), model);
    EXPECT_EQ(rig.simulator->IsMireloTS(), sister) << CStringA(model).GetString();
  }
}

TEST(TotalStationSimulator, LTogglesBetweenTrackingStepsAndIdleWaits)
{
  StepClock clock; // outlives the rig: the update thread waits on it until the simulator goes
  SimulatorRig rig;
  ASSERT_TRUE(rig.Pace(clock));
  CGeoPoint at(500, 600, 50);
  rig.simulator->ChangeSimulatorPos(at);
  rig.simulator->SetSimulatorVelocity(1.0); // 0.2 m a step, along the heading (north)
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_EQ(clock.LastWait(), 100u);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 500.2, 1e-9);

  EXPECT_TRUE(rig.simulator->KeyPressed('L'));
  EXPECT_FALSE(rig.simulator->FastPositioningActive());
  ASSERT_TRUE(clock.Cycle()); // the wait begun before the key ends without a step
  EXPECT_EQ(clock.LastWait(), 1000u);
  const double idle = rig.simulator->SimulatedPosition().Northing();
  ASSERT_TRUE(clock.Cycle());
  EXPECT_DOUBLE_EQ(rig.simulator->SimulatedPosition().Northing(), idle);

  EXPECT_TRUE(rig.simulator->KeyPressed('L'));
  EXPECT_TRUE(rig.simulator->FastPositioningActive());
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(clock.LastWait(), 100u);
}

TEST(TotalStationSimulator, ArrowKeysTurnTheHeadingByTwoDegrees)
{
  SimulatorRig rig;
  double heading = 1.0;
  EXPECT_TRUE(rig.simulator->KeyPressed(VK_RIGHT));
  ASSERT_TRUE(rig.simulator->SimHeading(heading));
  EXPECT_NEAR(heading, 0.03490658503988659, 1e-12);
  EXPECT_TRUE(rig.simulator->KeyPressed(VK_LEFT));
  EXPECT_TRUE(rig.simulator->KeyPressed(VK_NUMPAD4));
  ASSERT_TRUE(rig.simulator->SimHeading(heading));
  EXPECT_NEAR(heading, 2.0 * 3.141592653589793 - 0.03490658503988659, 1e-12);
}

TEST(TotalStationSimulator, ElevationNoiseOverAFlatSurface)
{
  StepClock clock; // outlives the rig
  SimulatorRig rig;
  ASSERT_TRUE(rig.Pace(clock)); // the update thread stays parked: the test steps
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane(geo_nee{500.0, 600.0, 50.0});
  plane->SetValid(1);
  plane->SetActive(1);
  CGeoSurface surface(plane, geosurf_Plane);
  rig.simulator->SetElevationSurface(&surface, false);
  CGeoPoint at(500, 600, 50);
  rig.simulator->ChangeSimulatorPos(at);
  std::set<long long> seen;
  for (int i = 0; i < 200; ++i) {
    rig.simulator->UpdatePosition();
    CGeoPoint p;
    ASSERT_TRUE(rig.simulator->GetPosition(p));
    EXPECT_GE(p.Elevation(), 50.0 - 0.001 - 1e-9);
    EXPECT_LE(p.Elevation(), 50.0 + 0.0008 + 1e-9);
    seen.insert(std::llround((p.Elevation() - 50.0) * 10000.0));
  }
  EXPECT_EQ(seen.size(), 10u); // every step of the noise comes up
  // Steady elevation: on the surface exactly, plus the height offset.
  EXPECT_TRUE(rig.simulator->KeyPressed('E'));
  rig.simulator->SetSimulatorHeightOffset(0.25);
  rig.simulator->UpdatePosition();
  CGeoPoint p;
  ASSERT_TRUE(rig.simulator->GetPosition(p));
  EXPECT_DOUBLE_EQ(p.Elevation(), 50.25);
  rig.simulator->SetElevationSurface(nullptr, false);
}

TEST(TotalStationSimulator, PlacesItsStationBesideTheProjectSurface)
{
  ProjectPlane plane(1000.0, 2000.0, 75.0);
  CXMLMachineFile file;
  file.NewDocument();
  FollowerSim twin(file, CGeoPoint(1000, 2010, 76));
  struct Case {
    std::vector<CPositionSensorSimulator*> twins;
    double easting;
  };
  const Case cases[] = {{{}, 2005.0}, {{&twin}, 1995.0}};
  for (const Case& c : cases) {
    StepClock parked; // outlives the rig
    SimulatorRig rig(c.twins, CGeoPoint(1000, 2000, 76));
    ASSERT_TRUE(rig.Pace(parked));
    CGeoPoint at(1010, 2000, 76);
    rig.simulator->ChangeSimulatorPos(at);
    geo_nee station;
    rig.simulator->GetStation(station);
    EXPECT_DOUBLE_EQ(station.north, 995.0);
    EXPECT_DOUBLE_EQ(station.east, c.easting);
    EXPECT_DOUBLE_EQ(station.elev, 75.0);
    geo_hvd hvd{};
    rig.simulator->GetTargetHVD(&hvd);
    EXPECT_NEAR(hvd.d, std::sqrt(15.0 * 15.0 + (2000.0 - c.easting) * (2000.0 - c.easting) + 1.0), 1e-9);
  }
  // The twin kept its offset from the simulator as it moved.
  EXPECT_NEAR(twin.m_ptPosition.Northing(), 1010.0, 1e-9);
  EXPECT_NEAR(twin.m_ptPosition.Easting(), 2010.0, 1e-9);
}

TEST(TotalStationSimulator, ReflectorConstantsOutsideTheRangeAreIgnored)
{
  SimulatorRig rig;
  CTotalStationSimulator& s = *rig.simulator;
  struct Case {
    int type;
    double constant;
    bool apply;
    double constantAfter;
    bool reflectorless;
  };
  const Case cases[] = {
      {0, 0.15, true, 0.0, false},  {0, 0.05, true, 0.05, false}, {0, -0.2, true, 0.05, false},
      {0, 0.03, false, 0.05, false}, {2, 0.0, true, 0.0, true},    {1, -0.099, true, -0.099, false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(s.SetReflectorType(c.type, c.constant, c.apply));
    EXPECT_DOUBLE_EQ(s.PrismConstant(), c.constantAfter) << c.constant;
    EXPECT_EQ(s.ReflectorlessMode(), c.reflectorless) << c.type;
  }
}

TEST(TotalStationSimulator, PlaybackWaitsTheTimeBetweenRecordsNeverLess)
{
  const PlaybackLog log("$LPS 1000 10 20 30 TS Sim\r\n"
                        "$LPS 3000 11 21 31 TS Sim\r\n"
                        "$LPS 2000 12 22 32 TS Sim\r\n"
                        "$LPS 2500 40 50 60 Right\r\n");
  ASSERT_TRUE(log.Written());
  dovreltest::SteppedClock clock; // outlives the rig
  SimulatorRig rig;
  rig.simulator->CloseComms();
  rig.simulator->SetClock(&clock);
  log.Play();
  ASSERT_TRUE(rig.Pace(CStationClock::System()));
  ASSERT_TRUE(clock.AwaitWaits(1));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(clock.Cycle());
  // 10 ms before the first record, 20 between the first two, none for a record that is older.
  EXPECT_EQ(clock.Waits(), (std::vector<DWORD>{10, 20, 0, 5}));
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 12.0, 1e-9);
  rig.simulator->CloseComms();
}

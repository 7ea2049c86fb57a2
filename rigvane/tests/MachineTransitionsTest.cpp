// Design transitions and avoidance areas on a test machine driven by the GNSS simulator: layered
// TIN design surfaces and a drill pattern for the transitions, a QJ3 project with avoidance layers
// for the avoidance check. The checks run on the test thread; the worker tests let the event
// thread wake the workers and wait on their check counts.
#include "project/DrillPattern.h"
#include "project/QJ3File.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

using namespace rigvanetest;

namespace {

// A flat TIN at `z` over the square [lo, hi] in north and east.
CGeoTIN* TransitionFlatTin(double z, double lo, double hi)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> corners{{lo, lo, z}, {lo, hi, z}, {hi, lo, z}, {hi, hi, z}};
  tin->AddPoints(4, corners.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// The machine clock with a Java time the test sets.
class TransitionTestClock : public MachineClock {
public:
  ULONGLONG JavaTime() const override { return java.load(); }
  std::atomic<ULONGLONG> java{1'700'000'000'000ULL};
};

// A machine type whose elevation point of interest is the primary sensor's position and that can
// switch surfaces and target points.
class TransitionTestMachine : public RecordingMachine {
public:
  using RecordingMachine::RecordingMachine;
  ~TransitionTestMachine() override
  {
    StopDesignTransitionThread();
    StopAvoidanceThread();
  }
  bool PrimaryPointOfInterest(PointOfInterestType, CGeoPoint& point, bool grid) override
  {
    return PrimaryPointOfInterest(point, grid);
  }
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override { return m_primarySensor->GetPosition(point); }
  bool CanDoAutomaticSurfaceSwitching() override { return true; }
  bool CanDoAutomaticTargetPtSwitching() override { return true; }
  bool ElevationAuto() override { return automatic.load(); }
  void ChangePosition(CGeoPoint& position) override { moves.push_back(position); }
  std::vector<CGeoPoint> moves;
  XMLDesignTransitions& Settings() { return *m_transitionSettings; }
  bool InsideFlag() const { return m_insideAvoidanceArea.load(); }
  using CMachine::SetInsideAvoidanceArea;
  using CMachine::StartAvoidanceThread;
  using CMachine::StartDesignTransitionThread;
  using CMachine::StopAvoidanceThread;
  using CMachine::StopDesignTransitionThread;
  std::atomic<bool> automatic{true};
};

class TransitionFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    XMLGPS gps = simtest::Record();
    file->CreateRecord(gps);
    MachineEventTiming timing;
    timing.IdleTimeout = 600000;
    machine.SetEventTiming(timing);
    machine.SetEventClock(&clock);
    window = windows.Make();
    machine.Attach(window);
    simulator = MakeSimulator(L"Body", *file, machine.PositionEvent(), CGeoPoint(10.0, 10.0, 10.30), &clock);
    machine.AddPositionSensor(simulator.get(), true);
    MoveSimulator(*simulator, 10.0, 10.0, 10.30);
  }
  void TearDown() override
  {
    machine.StopDesignTransitionThread();
    machine.StopAvoidanceThread();
    machine.ShutDownEventThread(false);
    machine.AddPositionSensor(machine.NullSensor(), true);
  }
  size_t Messages(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  TransitionTestClock clock;
  MachineWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  TransitionTestMachine machine{L"Test", *file};
  std::unique_ptr<MachineGPSSimulator> simulator;
};

// ---- Design-surface transitions ----

class TransitionSurfaces : public TransitionFixture {
protected:
  void SetUp() override
  {
    TransitionFixture::SetUp();
    // The point (10.30) is 0.7 below layer 0, 0.30 above layer 1 (current), 0.05 above layer 2.
    for (double z : {11.0, 10.0, 10.25})
      layers.push_back(simtest::PlaneTIN(z, 0, 0));
    std::vector<CGeoSurface*> list{layers[0].get(), layers[1].get(), layers[2].get()};
    machine.SetDesignSurfaces(list);
    machine.StopDesignTransitionThread(); // the checks run on the test thread here
    simulator->SetElevationSurface(layers[1].get(), false);
    XMLDesignTransitions& s = machine.Settings();
    s.Flags = 0x1 | 0x8 | 0x20 | 0x40;
    s.MinSurfaceSwitchSeparationAny = 0.1;
    s.MinSurfaceSwitchTravelDistance = 1.0;
    s.MinSurfaceSwitchSeparationHigher = 0.2;
    s.MinSurfaceSwitchSeparationLower = 0.2;
  }
  std::vector<std::unique_ptr<CGeoSurface>> layers;
};

TEST_F(TransitionSurfaces, ProposesTheNextLayerOnceAfterTheMinimumTravel)
{
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(machine.GetTransitionSurface(), layers[2].get()) << "pending at the first check";
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 0u);

  MoveSimulator(*simulator, 10.5, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 0u) << "0.5 m is short of the minimum travel";

  clock.java.store(1'700'000'123'456ULL);
  MoveSimulator(*simulator, 11.2, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 1u);
  EXPECT_EQ(machine.GetTransitionSurface(), layers[2].get());
  EXPECT_EQ(machine.GetTimeOfSurfaceTransition(), 1'700'000'123'456ULL);

  // The pending state was cleared: the next check starts a new wait instead of posting again.
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 1u);
}

TEST_F(TransitionSurfaces, ReversingWithoutItsFlagClearsThePendingTransition)
{
  machine.DoDesignSurfaceTransitionCheck();
  machine.SetDirection(true);
  machine.DoDesignSurfaceTransitionCheck();
  machine.SetDirection(false);
  MoveSimulator(*simulator, 12.0, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 0u) << "the wait started again where the point is now";
  MoveSimulator(*simulator, 13.5, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 1u);
}

TEST_F(TransitionSurfaces, TwoNearSurfacesRefuseTheSwitchWithFlag2)
{
  machine.Settings().Flags |= 0x2;
  machine.Settings().MinSurfaceSwitchSeparationAny = 0.4; // layers 1 (0.30) and 2 (0.05) are near
  machine.DoDesignSurfaceTransitionCheck();
  MoveSimulator(*simulator, 12.0, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(machine.GetTransitionSurface(), nullptr);
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 0u);
}

TEST_F(TransitionSurfaces, ManualModeWithoutItsFlagNeverSwitches)
{
  machine.automatic.store(false);
  machine.Settings().Flags &= ~0x40u;
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(machine.GetTransitionSurface(), nullptr);
}

TEST_F(TransitionSurfaces, AnEmptyListOnlyClearsThePendingPoint)
{
  machine.DoDesignSurfaceTransitionCheck();
  std::vector<CGeoSurface*> none;
  machine.SetDesignSurfaces(none);
  machine.StopDesignTransitionThread();
  EXPECT_EQ(machine.GetTransitionSurface(), nullptr);
  MoveSimulator(*simulator, 13.0, 10.0, 10.30);
  machine.DoDesignSurfaceTransitionCheck();
  EXPECT_EQ(Messages(MM_SURFACE_TRANSITION), 0u);
}

TEST(MachineTransitionsCommandLine, TheOptionCountsOnlyAsAWholeArgument)
{
  EXPECT_TRUE(CMachine::CommandLineHasOption(L"prog.exe -autosurfaceswitch", L"-autosurfaceswitch"));
  EXPECT_TRUE(CMachine::CommandLineHasOption(L"prog.exe -AutoSurfaceSwitch x", L"-autosurfaceswitch"));
  EXPECT_FALSE(CMachine::CommandLineHasOption(L"prog.exe -autosurfaceswitchx", L"-autosurfaceswitch"));
  EXPECT_FALSE(CMachine::CommandLineHasOption(L"prog.exe \"a -autosurfaceswitch\"", L"-autosurfaceswitch"));
  EXPECT_FALSE(CMachine::CommandLineHasOption(nullptr, L"-autosurfaceswitch"));
}

TEST_F(TransitionFixture, DesignDataReachTheSensorsAndPlaceAnIdleMachine)
{
  auto design = simtest::PlaneTIN(10.0, 0, 0);
  machine.SetElevationSurface(design.get(), false);
  EXPECT_EQ(machine.PrimaryElevationIterator()->Surface(), design.get());
  EXPECT_TRUE(machine.moves.empty()) << "a connected sensor keeps its place";
  EXPECT_TRUE(machine.CanDisplaySurfaceIn2D());

  machine.AddPositionSensor(machine.NullSensor(), true);
  machine.SetElevationSurface(design.get(), false);
  ASSERT_EQ(machine.moves.size(), 1u);
  EXPECT_EQ(machine.moves[0].Northing(), 0.0);
  EXPECT_FALSE(machine.CanDisplaySurfaceIn2D());

  // Nothing to start from (no project, no pattern, no road): the machine goes to (0, 0, 0).
  machine.SetSteeringSurface(nullptr, true);
  ASSERT_EQ(machine.moves.size(), 2u);
  EXPECT_EQ(machine.moves[1].Elevation(), 0.0);
  machine.SetSteeringSurface(nullptr, false);
  EXPECT_EQ(machine.moves.size(), 2u) << "no repositioning asked";
}

TEST_F(TransitionFixture, SwitchingFlagsRestartTheWorker)
{
  EXPECT_FALSE(machine.AutoDesignSurfaceSwitchingEnabled());
  machine.EnableDesignSurfaceSwitching(true);
  machine.EnableDesignTargetPtSwitching(true);
  EXPECT_TRUE(machine.AutoDesignSurfaceSwitchingEnabled());
  EXPECT_TRUE(machine.AutoDesignTargetPtSwitchingEnabled());
  EXPECT_TRUE(machine.DesignTransitionThreadRunning());
  machine.EnableDesignSurfaceSwitching(false);
  EXPECT_FALSE(machine.AutoDesignSurfaceSwitchingEnabled());
  EXPECT_TRUE(machine.AutoDesignTargetPtSwitchingEnabled());
}

// ---- Target-point transitions ----

TEST_F(TransitionFixture, AHoleWithinTheCaptureRadiusIsProposedOnce)
{
  CDrillPattern pattern;
  pattern.push_back(CDrillHole(L"H1", CGeoPoint(10.2, 10.0, 10.0), CGeoPoint(10.2, 10.0, 5.0), 0.1));
  pattern.push_back(CDrillHole(L"H2", CGeoPoint(30.0, 30.0, 10.0), CGeoPoint(30.0, 30.0, 5.0), 0.1));
  machine.SetDesignPattern(&pattern);
  machine.StopDesignTransitionThread();
  machine.Settings().Flags = 0x10000000;
  machine.Settings().MinTargetPointSwitchProximity = 0.5;

  machine.DoDesignTargetPtTransitionCheck();
  EXPECT_EQ(Messages(MM_TARGET_POINT_TRANSITION), 1u);
  ASSERT_NE(machine.GetTransitionTargetPt(), nullptr);
  EXPECT_EQ(machine.GetTransitionTargetPt()->Name(), CString(L"H1"));
  machine.DoDesignTargetPtTransitionCheck();
  EXPECT_EQ(Messages(MM_TARGET_POINT_TRANSITION), 1u) << "not announced again until reset";

  MoveSimulator(*simulator, 20.0, 20.0, 10.30); // no hole within 0.5 m resets
  machine.DoDesignTargetPtTransitionCheck();
  MoveSimulator(*simulator, 10.0, 10.0, 10.30);
  machine.DoDesignTargetPtTransitionCheck();
  EXPECT_EQ(Messages(MM_TARGET_POINT_TRANSITION), 2u);
}

// ---- Avoidance ----

class AvoidanceProject : public TransitionFixture {
protected:
  std::uint16_t Layer(std::uint16_t bits, double proximity)
  {
    const std::uint16_t layer = project.CreateNewLayer(L"Avoid", 1, L"1", L"");
    project.SetLayerState(layer, project.LayerState(layer) | qjfile_LayerVisible | bits);
    project.SetLayerAvoidanceProximity(layer, proximity);
    return layer;
  }
  bool Check()
  {
    machine.DoAvoidanceProximityCheck();
    return machine.InsideFlag();
  }
  CQJ3File project;
};

TEST_F(AvoidanceProject, APointInsideTheProximityPutsTheMachineInside)
{
  struct Case {
    double proximity;
    bool inside;
  };
  for (const Case& c : {Case{0.5, true}, Case{0.2, false}}) {
    CQJ3File fresh;
    const std::uint16_t layer = fresh.CreateNewLayer(L"Avoid", 1, L"1", L"");
    fresh.SetLayerState(layer, fresh.LayerState(layer) | qjfile_LayerVisible | 0x200);
    fresh.SetLayerAvoidanceProximity(layer, c.proximity);
    CGeoPoint point(10.3, 10.0, 10.30);
    fresh.AddPointBasic(L"P1", L"", point, layer, qjfile_PtGrid, 0, 1);
    machine.SetAvoidanceData(&fresh);
    machine.StopAvoidanceThread();
    machine.DoAvoidanceProximityCheck();
    EXPECT_EQ(machine.InsideFlag(), c.inside) << "proximity " << c.proximity;
    machine.SetAvoidanceData(nullptr);
  }
}

TEST_F(AvoidanceProject, AnOpenLineWithinTheProximityPutsTheMachineInside)
{
  const std::uint16_t layer = Layer(0x200, 0.5);
  const std::uint16_t line = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, line, geo_nee{0.0, 10.3, 10.0}, 0.0);
  project.AddPLineVertex(layer, line, geo_nee{20.0, 10.3, 10.0}, 0.0);
  machine.SetAvoidanceData(&project);
  machine.StopAvoidanceThread();
  EXPECT_TRUE(Check()) << "the line runs 0.3 m east of the machine";
  MoveSimulator(*simulator, 10.0, 9.0, 10.30);
  EXPECT_FALSE(Check()) << "1.3 m away";
}

TEST_F(AvoidanceProject, OffSurfaceLayerCountsOnlyOffTheSurface)
{
  const std::uint16_t layer = Layer(0x200 | 0x1000, 0.5);
  project.AddTin(TransitionFlatTin(9.0, 0.0, 5.0), layer, 0x0100, 0, 0, L"Pad");
  machine.SetAvoidanceData(&project);
  machine.StopAvoidanceThread();
  EXPECT_TRUE(Check()) << "(10, 10) is off the pad";
  MoveSimulator(*simulator, 2.5, 2.5, 10.30);
  EXPECT_FALSE(Check()) << "over the pad";
}

TEST_F(AvoidanceProject, AboveLayerWithLimitCountsPointsAboveWithinIt)
{
  const std::uint16_t layer = Layer(0x200 | 0x400 | 0x2000, 1.0);
  project.AddTin(TransitionFlatTin(9.80, -200.0, 200.0), layer, 0x0100, 0, 0, L"Pipe");
  machine.SetAvoidanceData(&project);
  machine.StopAvoidanceThread();
  EXPECT_TRUE(Check()) << "0.5 above";
  MoveSimulator(*simulator, 10.0, 10.0, 9.30);
  EXPECT_FALSE(Check()) << "0.5 below";
}

TEST_F(AvoidanceProject, EntryTimeIsSetOnEntryOnly)
{
  machine.SetInsideAvoidanceArea(true);
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), 1'700'000'000'000ULL);
  clock.java.store(1'700'000'000'500ULL);
  machine.SetInsideAvoidanceArea(true);
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), 1'700'000'000'000ULL) << "staying inside keeps it";
  machine.SetInsideAvoidanceArea(false);
  machine.SetInsideAvoidanceArea(true);
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), 1'700'000'000'500ULL);
}

TEST_F(AvoidanceProject, WithoutAConnectedSensorTheMachineIsOutside)
{
  machine.SetInsideAvoidanceArea(true);
  ASSERT_TRUE(simulator->CommsConnected());
  EXPECT_TRUE(machine.IsInsideAvoidanceArea());
  machine.AddPositionSensor(machine.NullSensor(), true); // no connected primary sensor
  EXPECT_FALSE(machine.IsInsideAvoidanceArea()) << "whatever the last check found";
  EXPECT_TRUE(machine.InsideFlag());
  machine.SetAvoidanceData(nullptr);
  EXPECT_FALSE(machine.AvoidanceThreadRunning());
  EXPECT_FALSE(machine.InsideFlag());
  EXPECT_EQ(machine.EntryTimeIntoAvoidanceArea(), 0u);
}

// ---- Workers ----

TEST_F(AvoidanceProject, PositionPassesWakeBothWorkers)
{
  const std::uint16_t layer = Layer(0x200, 0.5);
  CGeoPoint point(10.3, 10.0, 10.30);
  project.AddPointBasic(L"P1", L"", point, layer, qjfile_PtGrid, 0, 1);
  machine.SetAvoidanceData(&project);
  machine.StartDesignTransitionThread();
  ASSERT_TRUE(machine.AvoidanceThreadRunning());
  ASSERT_TRUE(machine.DesignTransitionThreadRunning());
  ASSERT_TRUE(machine.OpenComms());
  for (int i = 0; i < 40 && (machine.AvoidanceChecksRun() == 0 || machine.DesignTransitionChecksRun() == 0);
       ++i) {
    const int before = machine.switchPasses.load();
    MoveSimulator(*simulator, 10.0 + 0.001 * (i + 1), 10.0, 10.30);
    ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  }
  EXPECT_TRUE(testsupport::WaitFor([&] { return machine.InsideFlag(); }, kPatience));
  EXPECT_GT(machine.DesignTransitionChecksRun(), 0u);
  machine.ShutDownEventThread(false);
  machine.PreloadProject();
  EXPECT_FALSE(machine.AvoidanceThreadRunning());
  EXPECT_FALSE(machine.DesignTransitionThreadRunning());
}

} // namespace

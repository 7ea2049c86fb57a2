// The concrete screed machine: its identity and registration, the file's fixed adjustments (track
// layout, body colour), the heading held for 3 cm after each direction change the Zuzizoru
// controller's heartbeat frames report, the reversing decision, the machines' own direction
// memories, the sensor buttons and the profile outlines.
#include "rigvane/tests/pavers/ConcreteScreedTestSupport.h"

#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/support/GuidanceRemaindersTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace concrete_screed_machine_test {
namespace {

using namespace screedtest;
constexpr double kPi = std::numbers::pi;

TEST(ConcreteScreedMachine, NamesItselfAndIsMadeByTheFactoryForItsType)
{
  Made made = MakeScreed();
  CConcreteScreedMachine& m = *made.machine;
  EXPECT_EQ(m.Identifier(), CString(L"Concrete Screed"));
  EXPECT_EQ(m.StringID(), 13270u);
  EXPECT_EQ(m.MenuIconID(), 13338u);
  EXPECT_FALSE(m.CanUseLPSAndGPS());
  EXPECT_FALSE(m.CanUsepzGPSAndGPS());
  EXPECT_FALSE(m.UsesSoftwand());
  EXPECT_TRUE(m.NoCalibrateMenu());
  ASSERT_NE(m.Screed(), nullptr);
  EXPECT_FALSE(m.Screed()->IsBestFitElevationControl()) << "single point on the blade";

  XMLMachine header;
  header.Name = L"Paver 3";
  ASSERT_TRUE(made.file->ExtractHeader(header, true));
  header.Type = L"Concrete Screed";
  made.file->ModifyHeader(header, 0);
  std::unique_ptr<CMachine> fromFactory(CMachineFactory::Instance()->CreateMachine(L"Paver 3", made.file.get()));
  ASSERT_NE(fromFactory, nullptr);
  EXPECT_NE(dynamic_cast<CConcreteScreedMachine*>(fromFactory.get()), nullptr);
}

TEST(ConcreteScreedMachine, EveryFileReadGivesTheFixedBodyColour)
{
  Made made = MakeScreed();
  CConcreteScreedMachine& m = *made.machine;
  EXPECT_EQ(m.GetBodyColor(), RGB(240, 175, 0));
  for (COLORREF other : {RGB(10, 20, 30), RGB(255, 255, 255)}) {
    m.SetBodyColor(other);
    m.BuildXML(*made.file);
    m.UpdateParametersFromXML(*made.file);
    EXPECT_EQ(m.GetBodyColor(), RGB(240, 175, 0)) << other;
  }
}

TEST(ConcreteScreedMachine, FourTracksSitAtTheMachinesFixedPlaces)
{
  pavertest::PaverFileSpec spec = ScreedSpec();
  spec.propulsion = C4Track::StaticIdentifier();
  Made made = MakeScreed(spec);
  C4Track* tracks = made.machine->FourTrack();
  ASSERT_NE(tracks, nullptr);
  const struct {
    C4Track::Leg leg;
    double ahead, right;
  } legs[] = {{tracks->FrontLeftLeg(), -3.0, 1.2},
              {tracks->FrontRightLeg(), -3.0, -1.2},
              {tracks->RearLeftLeg(), -4.5, 1.2},
              {tracks->RearRightLeg(), -4.5, -1.2}};
  for (const auto& l : legs) {
    EXPECT_DOUBLE_EQ(l.leg.ahead, l.ahead);
    EXPECT_DOUBLE_EQ(l.leg.right, l.right);
  }
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes on a millisecond time-out, steering the four tracks by a
// straight road with the site's control on: the reading takes the file's track layout and then
// moves the tracks back to the machine's places while the passes take the legs' angles and
// outlines from them, and the thread checker's run shows that the two do not meet. The tracks are
// moved in a moment: the file is read many times, so that some reads land while a pass places
// them. Between two passes the tracks are at the machine's places.
TEST(ConcreteScreedMachine, ItsFileReadAgainWhileTheEventThreadSteersItKeepsTheTracksBetweenTwoPasses)
{
  const rigvanetest::ScopedSiteControlFlag control(true);
  // The road outlives the machine, which steers by it until it stops.
  const auto road = steeringtest::StraightRoad();
  ASSERT_NE(road, nullptr);
  pavertest::PaverFileSpec spec = ScreedSpec();
  spec.propulsion = C4Track::StaticIdentifier();
  Made made = MakeScreed(spec);
  TestScreedMachine& m = *made.machine;
  C4Track* tracks = m.FourTrack();
  ASSERT_NE(tracks, nullptr);
  m.SetSteeringSurface(road.get(), false);
  m.fix->position.SetGrid(steeringtest::kN0 + 20.0, steeringtest::kE0 + 0.5, 50.0);
  m.fix->valid = true;
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  m.SetEventTiming(timing);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  m.Attach(window);
  ASSERT_TRUE(m.OpenComms() || m.EventThreadRunning());
  const auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  ASSERT_TRUE(windows.PumpUntil([&] { return passes() > 2; }));

  for (int read = 0; read < 100; ++read) {
    SCOPED_TRACE(read);
    const size_t seen = passes();
    m.UpdateParametersFromXML(*made.file);
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > seen + 1; }));
    CSingleLock between(&m.EventProcessingLock(), TRUE);
    EXPECT_DOUBLE_EQ(tracks->FrontLeftLeg().ahead, -3.0);
    EXPECT_DOUBLE_EQ(tracks->RearRightLeg().right, -1.2);
  }
  m.ShutDownEventThread(false);
  m.Detach(window);
  m.SetSteeringSurface(nullptr, false);
}

// ---- The held heading ----

// One control step: the controller's directions, then the receiver's fix `east` metres east of
// the start.
struct Step {
  int screed, driving;
  double east;
};

void Drive(TestScreedMachine& m, const std::vector<Step>& steps)
{
  for (const Step& s : steps) {
    m.zuzizoru->Directions(s.screed, s.driving);
    m.StepAt(1000.0, 2000.0 + s.east);
  }
}

TEST(ConcreteScreedHeading, HoldsTheHeadingForThreeCentimetresAfterADirectionChange)
{
  Made made = MakeScreed();
  TestScreedMachine& m = *made.machine;
  Drive(m, {{0, 0, 0.0}}); // the first step learns the directions
  m.SetHeadingNow(1.0);
  Drive(m, {{1, 0, 0.0}}); // the screed reverses: held at 1.0
  EXPECT_TRUE(m.HoldingHeading());
  EXPECT_DOUBLE_EQ(m.HeldHeading(), 1.0);
  EXPECT_DOUBLE_EQ(m.HeadingNow(), 1.0);
  EXPECT_FALSE(m.ReversingNow()) << "no reversing while the heading is held";
  Drive(m, {{1, 0, 0.02}});
  EXPECT_TRUE(m.HoldingHeading());
  EXPECT_DOUBLE_EQ(m.HeadingNow(), 1.0);
  EXPECT_FALSE(m.ReversingNow());
  // 4 cm east: the path's bearing (east), turned round for the reversing machine.
  Drive(m, {{1, 0, 0.04}});
  EXPECT_FALSE(m.HoldingHeading());
  EXPECT_TRUE(m.ReversingNow());
  EXPECT_NEAR(m.HeadingNow(), 1.5 * kPi, 1e-9);
  double screedHeading = 0.0;
  ASSERT_TRUE(m.Screed()->GetHeading(screedHeading));
  EXPECT_NEAR(screedHeading, 1.5 * kPi, 1e-9);
}

TEST(ConcreteScreedHeading, OnZuzizoruFramesFromTheBusTheHeadingHoldsForThreeCentimetres)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  Made made = MakeScreed();
  TestScreedMachine& m = *made.machine;
  m.zuzizoru->UsePortBase(bus.PortBase());
  ASSERT_TRUE(m.zuzizoru->OpenComms());
  // The machine's controller sends its heartbeat; the link's thread decodes it.
  const auto heartbeat = [&](int screed, int driving) {
    ASSERT_TRUE(bus.Send(FrameZuzizoru::Heartbeat(screed, driving)));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          return static_cast<int>(m.zuzizoru->ScreedDirection()) == screed &&
                 static_cast<int>(m.zuzizoru->DrivingDirection()) == driving;
        },
        std::chrono::seconds(30)));
  };
  heartbeat(0, 0);
  m.StepAt(1000.0, 2000.0);
  m.SetHeadingNow(0.7);
  heartbeat(2, 0);
  for (double east : {0.0, 0.01, 0.02, 0.029}) {
    m.StepAt(1000.0, 2000.0 + east);
    EXPECT_DOUBLE_EQ(m.HeadingNow(), 0.7) << east;
    EXPECT_TRUE(m.HoldingHeading()) << east;
  }
  m.StepAt(1000.0, 2000.031);
  EXPECT_FALSE(m.HoldingHeading());
  EXPECT_NEAR(m.HeadingNow(), kPi / 2, 1e-9) << "the path's bearing: east";
  EXPECT_FALSE(m.ReversingNow());
  m.zuzizoru->CloseComms();
}

TEST(ConcreteScreedHeading, OnlyAChangeToADirectionOfTravelReArmsTheHold)
{
  // From a released hold after (2, 2): the directions of the last step.
  const struct {
    const char* label;
    std::vector<Step> then;
    bool holding;
  } cases[] = {
      {"screed stops (0)", {{0, 2, 0.06}}, false},
      {"screed unknown (3)", {{3, 2, 0.06}}, false},
      {"driving stops (0)", {{2, 0, 0.06}}, false},
      {"driving unknown (3)", {{2, 3, 0.06}}, false},
      {"no change", {{2, 2, 0.06}}, false},
      {"screed reverses", {{1, 2, 0.06}}, true},
      {"driving reverses", {{2, 1, 0.06}}, true},
      {"both reverse in one step", {{1, 1, 0.06}}, true},
      {"back from a stop", {{0, 2, 0.06}, {2, 2, 0.07}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Made made = MakeScreed();
    TestScreedMachine& m = *made.machine;
    Drive(m, {{0, 0, 0.0}, {2, 2, 0.0}, {2, 2, 0.05}});
    ASSERT_FALSE(m.HoldingHeading());
    Drive(m, std::vector<Step>(c.then.begin(), c.then.end() - 1));
    const double before = m.HeadingNow();
    Drive(m, {c.then.back()});
    EXPECT_EQ(m.HoldingHeading(), c.holding);
    if (c.holding) {
      EXPECT_DOUBLE_EQ(m.HeldHeading(), before) << "re-armed once, at the heading of that moment";
      EXPECT_DOUBLE_EQ(m.HoldPoint().Easting(), 2000.0 + c.then.back().east);
    }
  }
}

TEST(ConcreteScreedHeading, TheScreedDirectionDecidesReversingBeforeTheDrivingDirection)
{
  const struct {
    const char* label;
    std::vector<Step> steps;
    bool reversing;
  } cases[] = {
      {"screed 1 over driving 1", {{0, 0, 0.0}, {1, 1, 0.0}, {1, 1, 0.05}}, true},
      {"screed 2 over driving 2", {{0, 0, 0.0}, {2, 2, 0.0}, {2, 2, 0.05}}, false},
      {"driving 2 with the screed still", {{0, 0, 0.0}, {0, 2, 0.0}, {0, 2, 0.05}}, true},
      {"driving 1 with the screed unknown", {{0, 0, 0.0}, {3, 1, 0.0}, {3, 1, 0.05}}, false},
      {"neither keeps the flag", {{0, 0, 0.0}, {1, 0, 0.0}, {1, 0, 0.05}, {0, 0, 0.10}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Made made = MakeScreed();
    Drive(*made.machine, c.steps);
    EXPECT_FALSE(made.machine->HoldingHeading());
    EXPECT_EQ(made.machine->ReversingNow(), c.reversing);
  }
}

TEST(ConcreteScreedHeading, EachMachineKeepsItsOwnLastDirections)
{
  Made first = MakeScreed();
  Made second = MakeScreed();
  Drive(*first.machine, {{0, 0, 0.0}});
  Drive(*second.machine, {{0, 0, 0.0}});
  Drive(*first.machine, {{1, 0, 0.0}});
  CGeoPoint firstHeld = first.machine->HoldPoint();
  EXPECT_TRUE(firstHeld.Ok2DGrid());
  // The second machine's controller reports the same change: it re-arms its own hold.
  Drive(*second.machine, {{1, 0, 0.0}});
  CGeoPoint held = second.machine->HoldPoint();
  EXPECT_TRUE(held.Ok2DGrid()) << "the change was taken as the first machine's";
}

TEST(ConcreteScreedHeading, AnotherControllerOrMountUsesTheMachineHeadingWithoutHold)
{
  const struct {
    const char* label;
    SensorMountPoint mount;
    const wchar_t* controlType;
  } cases[] = {
      {"another control type", SMP_IMPLEMENT_LEFT, L"Gomaco G+"},
      {"dual sensors", SMP_DUAL_SENSORS, L"Zuzizoru"},
      {"both sides", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Zuzizoru"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Made made = MakeScreed(ScreedSpec(c.mount, c.controlType));
    TestScreedMachine& m = *made.machine;
    m.SetHeadingNow(1.0);
    Drive(m, {{0, 0, 0.0}, {1, 0, 0.0}, {2, 1, 0.01}});
    CGeoPoint held = m.HoldPoint();
    EXPECT_FALSE(held.Ok2DGrid());
    EXPECT_DOUBLE_EQ(m.HeldHeading(), 0.0);
    EXPECT_FALSE(m.ReversingNow());
  }
}

TEST(ConcreteScreedHeading, TheSimulatorDecidesReversing)
{
  Made made = MakeScreed();
  TestScreedMachine& m = *made.machine;
  Drive(m, {{0, 0, 0.0}, {1, 0, 0.0}, {1, 0, 0.05}});
  ASSERT_TRUE(m.ReversingNow());
  m.SetSimulatorActive(true);
  Drive(m, {{1, 0, 0.10}});
  EXPECT_EQ(m.ReversingNow(), m.PrimarySensor()->SimReversing());
}

// ---- Sensor buttons and drawing ----

TEST(ConcreteScreedMachine, SensorButtonsByMountWithout2DSensors)
{
  const struct {
    SensorMountPoint mount;
    unsigned defaultMode;
    std::vector<unsigned> present, absent;
  } cases[] = {
      {SMP_DUAL_SENSORS, 13007, {13007}, {13018, 13019, 13005, 13006}},
      {SMP_IMPLEMENT_LEFT, 13018, {}, {13018, 13007, 13005}},
      {SMP_IMPLEMENT_RIGHT, 13019, {}, {13019, 13006}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mount));
    Made made = MakeScreed(ScreedSpec(c.mount));
    std::vector<unsigned> templates = {1, 2};
    made.machine->ButtonList() = new CSensorButtonList(nullptr, templates);
    made.machine->PopulateSensorButtonList();
    CSensorButtonList& list = *made.machine->ButtonList();
    EXPECT_EQ(list.DefaultCombination(), c.defaultMode);
    for (unsigned id : c.present)
      EXPECT_TRUE(list.IsCombinationValid(id)) << id;
    for (unsigned id : c.absent)
      EXPECT_FALSE(list.IsCombinationValid(id)) << id;
  }
}

TEST(ConcreteScreedMachine, TheProfileHangsOffTheScreedsMiddle)
{
  Made made = MakeScreed();
  CConcreteScreedMachine& m = *made.machine;
  m.CreateDrawingPolys();
  CGeoPoint mid;
  m.Screed()->MidEdge(mid, false);
  const std::vector<CGeoPoint> body = m.DrawingPolys()[0];
  ASSERT_EQ(body.size(), 4u);
  const double expected[4][2] = {{-5.0, 1.0}, {-5.0, 2.0}, {-2.5, 2.0}, {-2.5, 1.0}};
  for (int i = 0; i < 4; ++i) {
    CGeoPoint p = body[i];
    EXPECT_DOUBLE_EQ(p.Northing(), mid.Northing() + expected[i][0]) << i;
    EXPECT_DOUBLE_EQ(p.Elevation(), mid.Elevation() + expected[i][1]) << i;
    EXPECT_DOUBLE_EQ(p.Easting(), mid.Easting() + 0.5) << i;
  }
  // The circles: front and rear wheels of radius 0.5, their hubs of 0.2, 0.5 m above the middle.
  const struct {
    int index;
    double along, radius;
  } circles[] = {{0, -3.0, 0.5}, {1, -4.5, 0.5}, {2, -3.0, 0.2}, {3, -4.5, 0.2}};
  for (const auto& c : circles) {
    const std::vector<CGeoPoint> points = m.ProfileCircle(c.index);
    ASSERT_EQ(points.size(), 12u) << c.index;
    for (CGeoPoint p : points)
      EXPECT_NEAR(std::hypot(p.Northing() - (mid.Northing() + c.along), p.Elevation() - (mid.Elevation() + 0.5)),
                  c.radius, 1e-9)
          << c.index;
  }
}

TEST(ConcreteScreedMachine, TheProfileDrawsTheBodyWheelsAndScreedInTheirColours)
{
  constexpr COLORREF kBackground = RGB(255, 255, 255);
  Made made = MakeScreed();
  CConcreteScreedMachine& m = *made.machine;
  m.CreateDrawingPolys();
  // The machine's side at 20 pixels a metre about (200, 200).
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans side(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  side.Set(origin, 0.0, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  drawtest::Canvas profile(400, 400, kBackground);
  m.DrawProfileToDC(profile.Dc(), kBackground, side);
  EXPECT_GT(profile.Count(RGB(240, 175, 0)), 0) << "the body and the wheels' hubs";
  EXPECT_GT(profile.Count(m.GetPropulsionColor()), 0) << "the wheels";
  EXPECT_GT(profile.Count(RGB(80, 80, 80)), 0) << "the screed";
  EXPECT_GT(profile.Count(RGB(50, 50, 50)), 0) << "the wheels' rims";
}

} // namespace
} // namespace concrete_screed_machine_test

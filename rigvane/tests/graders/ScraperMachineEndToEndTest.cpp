// The scraper machine end to end: made by the machine factory from its file, its control box on
// the emulated box over loopback UDP, its two receivers switched to the machine's own simulators
// on a stepped clock, driving north over a plane design. The machine's event thread runs the
// front bowl's cycle on every front position and the rear bowl's on every rear one; the test
// reads what reached the box, each bowl's cut/fill and the steer offset onto the grid, and the
// machine plan window's raster: tractor, tyres and both bowls where the bowls now stand. Every
// wait ends on its condition.
#include "rigvane/graders/ScraperMachine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/AgScraper.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

// The headless screen the plan window's buffer is made for (the display header is the layer's own).
namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

// Named, not anonymous: the file shares a compilation batch with other tests.
namespace scraper_machine_end_to_end {

// The design: z = kZ0 + kGradeNorth * north, level across.
constexpr double kZ0 = 30.0, kGradeNorth = 0.02;
double DesignAt(double north) { return kZ0 + kGradeNorth * north; }

// The front antenna starts here, 2.25 m right of the steer grid's line 3 intervals east.
constexpr double kNorth0 = 50.0;
constexpr double kEast0 = 3 * CScraperMachine::kSteerGridInterval + 2.25;
constexpr double kElevation = 31.0;
// Each bowl's receiver over its bowl: height, ahead and right of the bowl's edge.
constexpr double kFrontAbove = 2.5, kFrontAhead = 0.4;
constexpr double kRearAbove = 2.0, kRearAhead = -0.3;
constexpr double kSpeed = 2.0; // m/s north
// The rear receiver starts 3 m south of the front one and is carried with it.
constexpr double kRearBehind = 3.0;

// The box's identifiers of the commands that matter here.
std::uint8_t Wire(int command) { return kordel::CommandFor(command)->id; }

std::unique_ptr<CXMLMachineFile> DualScraperFile(const XMLComms& box)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CScraperMachine::StaticIdentifier();
  header.Name = L"Leveller 5";
  header.CurrentSensorType = L"GPS";
  file->CreateHeader(header);
  XMLAgScraper bowls;
  bowls.Scrapers = 2;
  file->CreateRecord(bowls);
  for (const wchar_t* name : {CScraperMachine::kFrontReceiverName, CScraperMachine::kRearReceiverName}) {
    XMLGPS gps;
    gps.Name = name;
    gps.Comms.ConnectionType = L"UDP";
    gps.Comms.Port = 9000;
    file->CreateRecord(gps);
  }
  XMLKordel kordel;
  kordel.Comms = box;
  file->CreateRecord(kordel);
  return file;
}

class ScraperMachineEndToEnd : public testing::Test {
protected:
  void SetUp() override
  {
    site = CSiteParameters::Instance();
    controlFlag = site->ControlFlag();
    site->SetControlFlag(true);
    file = DualScraperFile(link->Comms());
    // An agricultural type: the factory makes it in agricultural mode only (off again after).
    CMachineFactory::Instance()->UseAgMachines(true);
    std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Leveller 5", file.get()));
    CMachineFactory::Instance()->UseAgMachines(false);
    ASSERT_NE(dynamic_cast<CScraperMachine*>(made.get()), nullptr);
    machine.reset(static_cast<CScraperMachine*>(made.release()));
    ASSERT_TRUE(machine->DualScraperMode());
    machine->ControlBox()->SetTiming(kordeltest::FastTiming(&boxClock));
    machine->FrontScraper()->ChangeSensorOffset(kFrontAbove, kFrontAhead, 0.0);
    machine->RearScraper()->ChangeSensorOffset(kRearAbove, kRearAhead, 0.0);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    machine->SetSimulatorSeams(seams);
    ASSERT_TRUE(machine->StartSimulator());
    front = dynamic_cast<CGPSSimulator*>(machine->FrontReceiver());
    rear = dynamic_cast<CGPSSimulator*>(machine->RearReceiver());
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr);
    // The bowls level to the site's scraper designs: both to the one sloping plane.
    plane.SetSlopingPlane(geo_nee{0.0, 0.0, kZ0}, 0.0, std::atan(kGradeNorth), 0.0); // falls are angles
    planeIterator.Set(&plane);
    ScraperDesignSet set;
    set.planes = {&planeIterator};
    site->m_scraperFrontDesign = set;
    site->m_scraperRearDesign = set;
    machine->SetElevationSurface(design.get(), false);
    for (CGPSSimulator* simulator : {front, rear})
      simulator->SetSteadyElevation(true);
    CGeoPoint start(kNorth0, kEast0, kElevation);
    front->ChangeSimulatorPos(start);
    front->SetSimHeading(0.0);
  }
  void TearDown() override
  {
    if (machine) {
      machine->ShutDownEventThread(false);
      machine->CloseComms();
      machine->SetElevationSurface(nullptr, false);
      machine.reset();
    }
    site->m_scraperFrontDesign = {};
    site->m_scraperRearDesign = {};
    site->SetControlFlag(controlFlag);
  }

  // Cycles the simulators' clock until `done` holds, at most `cycles` times. With `paced`, after
  // each cycle the machine's passes catch up with both positions: a pass of each bowl for each
  // position, however loaded the machine (positions without a fixed solution are not taken, and
  // are not waited for).
  bool DriveUntil(const std::function<bool()>& done, bool paced, int cycles = 100)
  {
    for (int i = 0; i < cycles; ++i) {
      if (done())
        return true;
      if (!clock.Cycle())
        return false;
      if (paced && !testsupport::WaitFor([&] { return CaughtUp(true); }, std::chrono::seconds(10)))
        return false;
    }
    return done();
  }
  bool CaughtUp(bool rearToo)
  {
    CGeoPoint frontAt, rearAt, machineAt;
    if (!front->GetPosition(frontAt) || !rear->GetPosition(rearAt))
      return false;
    // Read between the event thread's passes.
    CSingleLock pass(&machine->EventProcessingLock(), TRUE);
    double bearing = 0.0;
    machine->GetPositionAndBearing(machineAt, bearing);
    return machineAt.Northing() == frontAt.Northing() &&
           (!rearToo || machine->RearScraper()->Trans().ShiftY() == rearAt.Northing());
  }
  // Presses the simulators' solution key on both receivers `times` times.
  void CycleFix(int times)
  {
    for (int i = 0; i < times; ++i)
      for (CGPSSimulator* simulator : {front, rear})
        simulator->KeyPressed('G');
  }
  // The last command of `id` the box received, or none.
  std::vector<std::uint8_t> Last(std::uint8_t id) const
  {
    std::vector<std::uint8_t> last;
    for (const kordeltest::Received& r : link->Box().Commands())
      if (r.id == id)
        last = r.data;
    return last;
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CSiteParameters* site = nullptr;
  bool controlFlag = false;
  std::unique_ptr<kordeltest::KordelBoxLink> link = kordeltest::MakeBoxLink(kordeltest::LinkKind::Udp);
  kordeltest::TestClock boxClock;
  dovreltest::SteppedClock clock;
  std::unique_ptr<CGeoSurface> design = simtest::PlaneTIN(kZ0, kGradeNorth, 0.0, 1000.0);
  CGeoPlane plane;
  CGeoPlaneIterator planeIterator;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CScraperMachine> machine;
  CGPSSimulator* front = nullptr;
  CGPSSimulator* rear = nullptr;
};

TEST_F(ScraperMachineEndToEnd, BothBowlsCutFillReachTheBoxOnlyWithFixedSolutionsAndTheSteerOffsetFollowsTheGrid)
{
  kordeltest::KordelBox& box = link->Box();
  for (const double north : {0.0, 100.0, 250.0}) {
    CGeoPoint at(north, kEast0, 0.0);
    ASSERT_NEAR(planeIterator.Elevation(at), DesignAt(north), 1e-9) << "the plane is the design's";
  }
  const std::uint8_t frontData = Wire(KORDEL_ControlData), rearData = Wire(KORDEL_ControlData2ndGPS);

  // The front simulator's thread moves both: the rear one is carried along.
  ASSERT_TRUE(clock.AwaitWaits(1));
  // A differential solution, not a fixed one, before the box opens: the simulators start on a
  // fixed solution, and the event thread the opening starts may take a pass at once, before
  // anything the test does next on a loaded machine.
  CycleFix(3);
  ASSERT_EQ(front->PosFix() & 0x18, 0x08);
  ASSERT_EQ(rear->PosFix() & 0x18, 0x08);

  // Opening configures the box: the scraper's valve mode, its options and the dual simple switches.
  machine->OpenComms();
  ASSERT_TRUE(box.AwaitCount(Wire(KORDEL_SetSwitchConfiguration), 1));
  EXPECT_EQ(kordel::U32(Last(Wire(KORDEL_SetValveControlMode)).data()), 0x5004Du);
  EXPECT_EQ(kordel::U32(Last(Wire(KORDEL_SetOptions)).data()), 1u);
  EXPECT_EQ(kordel::U16(Last(Wire(KORDEL_SetSwitchConfiguration)).data()), kordel::SwitchConfigurationBit(2));

  // On a differential solution the bowls are not driven.
  front->SetSimulatorVelocity(kSpeed);
  const double startNorth = [&] {
    CGeoPoint p;
    front->GetPosition(p);
    return p.Northing();
  }();
  ASSERT_TRUE(DriveUntil(
      [&] {
        CGeoPoint p;
        return front->GetPosition(p) && p.Northing() > startNorth + 2.0;
      },
      false));
  EXPECT_EQ(box.Count(frontData), 0u);
  EXPECT_EQ(box.Count(rearData), 0u);

  // Fixed: both bowls' valve data reach the box.
  CycleFix(1);
  ASSERT_EQ(front->PosFix() & 0x10, 0x10);
  ASSERT_TRUE(DriveUntil([&] { return box.Count(frontData) >= 3 && box.Count(rearData) >= 3; }, true));
  front->SetSimulatorVelocity(0.0);
  // The passes have caught up with the last positions: they stop, and what they left is read.
  CGeoPoint frontAt, rearAt;
  ASSERT_TRUE(front->GetPosition(frontAt));
  ASSERT_TRUE(rear->GetPosition(rearAt));
  ASSERT_TRUE(CaughtUp(true));
  machine->ShutDownEventThread(false);

  // The rear receiver was carried 3 m behind the front one.
  EXPECT_NEAR(frontAt.Northing() - rearAt.Northing(), kRearBehind, 1e-6);
  EXPECT_NEAR(rearAt.Easting(), frontAt.Easting(), 1e-6);
  EXPECT_NEAR(machine->Bearing(), 0.0, 1e-6);

  // Each bowl's edge stands its receiver's height below and its distance ahead behind the
  // antenna; on a design level across, the cut/fill is the design there less the edge.
  const double frontCut = DesignAt(frontAt.Northing() - kFrontAhead) - (frontAt.Elevation() - kFrontAbove);
  const double rearCut = DesignAt(rearAt.Northing() - kRearAhead) - (rearAt.Elevation() - kRearAbove);
  EXPECT_NEAR(machine->FrontCutFill(), frontCut, 1e-6);
  EXPECT_NEAR(machine->RearCutFill(), rearCut, 1e-6);
  EXPECT_EQ(kordel::U16(Last(frontData).data()), kordel::MillimetreWord(frontCut));
  EXPECT_EQ(kordel::U16(Last(rearData).data()), kordel::MillimetreWord(rearCut));

  // The steer offset: how far the front bowl's middle stands right of the nearest line of the
  // grid (north-south lines every interval east of the origin), driving the grid's way.
  CGeoPoint middle;
  ASSERT_TRUE(machine->FrontScraper()->MidEdge(middle, true));
  const double right = middle.Easting() - 3 * CScraperMachine::kSteerGridInterval;
  ASSERT_LT(std::fabs(right), CScraperMachine::kSteerGridInterval / 2);
  ASSERT_GT(std::fabs(right), 0.5) << "off the line, so that the offset shows";
  EXPECT_NEAR(machine->Wheels()->AdditionalSteerOffset(), right, 1e-6);

  // The plan window's raster, north up at 20 pixels a metre, centred 1.5 m ahead of the front
  // bowl's middle edge.
  platform::gui::UseHeadlessDisplay(800, 600);
  constexpr COLORREF kGround = RGB(0, 0, 0), kTyres = RGB(50, 50, 50), kBody = RGB(240, 175, 0);
  constexpr COLORREF kOutline = RGB(255, 255, 255); // the complement of the ground
  planwndtest::TestPlanWnd plan;
  ASSERT_TRUE(plan.ShowAt(400, 400, middle.Easting(), middle.Northing() + 1.5, 20.0, kGround));
  plan.SetMachine(machine.get());
  plan.DrawMachines();
  // The pixel of a place `ahead` and `right` of a bowl's middle edge, in that bowl's frame.
  const auto at = [&](CAgScraper& bowl, double ahead, double right) {
    CGeoPoint local;
    EXPECT_TRUE(bowl.MidEdge(local, false));
    CGeoPoint place(local.Northing() + ahead, local.Easting() + right, local.Elevation());
    CGeo7PTrans frame = bowl.Trans();
    place.GridTransform(frame);
    int x = 0, y = 0;
    plan.WorldToWindow(place.Easting(), place.Northing(), x, y);
    return plan.Pixel(x, y);
  };
  CAgScraper& frontBowl = *machine->FrontScraper();
  CAgScraper& rearBowl = *machine->RearScraper();
  // The tyres: 1.6 m back and 0.4 m right of their corners at 3.4 and 6.0 m ahead; the cab covers
  // the inner halves of the inner ones, whose outer quarter still shows.
  for (const double corner : {3.4, 6.0})
    for (const double across : {-0.95, -1.39, 0.55, 0.99}) {
      SCOPED_TRACE(testing::Message() << corner << " " << across);
      EXPECT_EQ(at(frontBowl, corner - 0.8, across < 0.0 ? across + 0.1 : across + 0.3), kTyres);
    }
  EXPECT_EQ(at(frontBowl, 5.3, 0.0), kBody) << "drawbar";
  EXPECT_EQ(at(frontBowl, 3.3, 0.5), kBody) << "cab";
  EXPECT_EQ(at(frontBowl, 3.3, -0.5), kBody) << "cab";
  EXPECT_EQ(at(frontBowl, 4.3, 0.7), kGround) << "beside the drawbar, between the axles";
  EXPECT_EQ(at(frontBowl, 7.0, 0.0), kGround) << "ahead of the tractor";
  // The front receiver surveys, the front bowl alone is the combination: the rear bowl's edge
  // is drawn hollow, its outline round the ground.
  const auto outlined = [&](CAgScraper& bowl, double right) {
    for (const double ahead : {-0.05, 0.0, 0.05})
      if (at(bowl, ahead, right) == kOutline)
        return true;
    return false;
  };
  EXPECT_EQ(at(rearBowl, -0.15, 0.0), kGround) << "the rear bowl hollow";
  EXPECT_TRUE(outlined(rearBowl, 0.0)) << "the rear bowl's outline";
  EXPECT_EQ(at(frontBowl, -0.15, 0.0), kBody) << "the front bowl filled";
  // Both bowls in use (the combination of both receivers): both filled.
  machine->SelectSurveySensor(0, false);
  plan.Fill(kGround);
  plan.DrawMachines();
  // Each bowl's cutting edge, 0.3 m deep behind its middle edge, across the bowl's width.
  for (CAgScraper* bowl : {&frontBowl, &rearBowl}) {
    SCOPED_TRACE(bowl == &frontBowl ? "front bowl" : "rear bowl");
    const double half = bowl->Width() / 2.0;
    for (const double across : {-half + 0.1, 0.0, half - 0.1})
      EXPECT_EQ(at(*bowl, -0.15, across), kBody) << across;
    EXPECT_EQ(at(*bowl, -0.15, half + 0.2), kGround) << "beyond the right edge";
    EXPECT_EQ(at(*bowl, -1.0, 0.0), kGround) << "behind the edge";
  }
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes on a millisecond time-out, a one-bowl file and the
// two-bowl one in turn: the reading adds the rear receiver to the machine's sensors or takes it
// off while the passes walk the list, and the thread checker's run shows that the two do not
// meet. Between two passes the machine has the bowls and receivers of the file read last.
TEST_F(ScraperMachineEndToEnd, TheFileReadAgainWhileTheEventThreadPassesChangesTheBowlsBetweenTwoPasses)
{
  auto single = DualScraperFile(link->Comms());
  XMLAgScraper one;
  ASSERT_TRUE(single->ExtractRecord(one, 0));
  one.Scrapers = 1;
  ASSERT_TRUE(single->ModifyRecord(one, 0));
  ASSERT_TRUE(clock.AwaitWaits(1));
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  machine->SetEventTiming(timing);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  machine->Attach(window);
  machine->OpenComms();
  const auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  ASSERT_TRUE(windows.PumpUntil([&] { return passes() > 2; }));

  const struct {
    CXMLMachineFile* file;
    bool dual;
    size_t sensors;
  } reads[] = {
      {single.get(), false, 1}, {file.get(), true, 2}, {single.get(), false, 1}, {file.get(), true, 2}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.dual);
    const size_t seen = passes();
    machine->UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > seen + 1; }));
    CSingleLock between(&machine->EventProcessingLock(), TRUE);
    EXPECT_EQ(machine->DualScraperMode(), read.dual);
    EXPECT_EQ(machine->PositionSensors().size(), read.sensors);
  }
  machine->ShutDownEventThread(false);
  machine->Detach(window);
}

} // namespace scraper_machine_end_to_end

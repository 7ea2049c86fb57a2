// The guidance pieces that wait on the site and the implement: an elevation offset given to one
// position sensor spread over the sensors sharing its mount, the steering road and the site's
// iterator of the current surface; the site's per-surface iterator table; the observer's request
// to reduce a point or carry it to the primary point of interest; and the control condition with
// the site's control flag, in the condition itself and on the event thread.
#include "rigvane/tests/support/GuidanceRemaindersTestSupport.h"

#include "dovrel/propulsion/Propulsion.h"
#include "project/QJ3Surface.h"
#include "rigvane/machine/SiteSurfaceIterators.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rigvanetest;

namespace {

// The expected offsets are sums and means such as 0.04 / 3, which doubles cannot hold exactly, so
// they are compared within this bound. It lies far below the 0.01 and 0.02 steps the cases use, so
// a missed or doubled change still shows.
constexpr double kRemaindersTight = 1e-12;

// A flat TIN at `z` over [0, 100] in north and east.
CGeoTIN* RemaindersFlatTin(double z)
{
  auto* tin = new CGeoTIN;
  // All four corners share one height, so a point inside the square interpolates to `z` however
  // the square is split into triangles. The count passed to AddPoints has to match this list.
  std::vector<geo_nee> corners{{0.0, 0.0, z}, {0.0, 100.0, z}, {100.0, 0.0, z}, {100.0, 100.0, z}};
  tin->AddPoints(4, corners.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  // The points form a surface that can be asked for an elevation only once they are triangulated,
  // so this follows AddPoints.
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// A GNSS receiver record of the given name on the given mount.
XMLGPS RemaindersReceiver(const CString& name, const CString& mount)
{
  XMLGPS gps;
  gps.Name = name;
  // The mount name is what groups sensors when an offset is spread: receivers with equal names
  // here move together.
  gps.MountedOn = mount;
  return gps;
}

// A guidance machine with three GNSS receivers: "Left" and "Right" both on the implement's
// middle, "Cab" on the body; "Left" is the primary.
class GuidanceRemaindersFixture : public ::testing::Test {
protected:
  // All three records are written before the first simulator is made, because each receiver then
  // reads its parameters back from `receiverFile`.
  GuidanceRemaindersFixture()
      : file(PlainMachineFile()), implement(*file, 3.0),
        machine(std::make_unique<GuidanceMachine>(L"Test", *file))
  {
    // The machine is lent the fixture's own implement by address, so a test can switch the sharing
    // of offsets on `implement` and the machine sees it at its next call.
    machine->SetImplementForTest(&implement);
    receiverFile.NewDocument();
    for (const XMLGPS& record :
         {RemaindersReceiver(L"Left", L"Implement Middle"), RemaindersReceiver(L"Right", L"Implement Middle"),
          RemaindersReceiver(L"Cab", L"Body")})
      receiverFile.CreateRecord(record);
    // An auto-reset event, not signalled at the start, shared by the three receivers.
    event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (const wchar_t* name : {L"Left", L"Right", L"Cab"}) {
      receivers.push_back(MakeSimulator(name, receiverFile, event, CGeoPoint(50.0, 50.0, 10.0), &clock));
      bool changed = false;
      receivers.back()->UpdateParametersFromXML(receiverFile, changed);
      // The receiver has just been appended, so the size is 1 for "Left" alone. That makes "Left"
      // the primary, and "Right" and "Cab" plain members of the list.
      machine->AddPositionSensor(receivers.back().get(), receivers.size() == 1);
    }
  }
  ~GuidanceRemaindersFixture() override
  {
    // The machine holds bare pointers to the receivers, so it goes first. The receivers were given
    // the event handle, so they go before it is closed; left to the members' own destruction, they
    // would outlive the handle.
    machine.reset();
    receivers.clear();
    ::CloseHandle(event);
  }
  // The iterator that receives the mean of the offsets, or the primary's own offset when the
  // implement does not share.
  CGeoRoadIterator& Road() { return *machine->Propulsion()->SteeringSurfaceIterator(); }

  // The implement and the machine are built from `*file` in the initializer list, and members are
  // initialized in declaration order, so the file has to stay declared before them.
  std::unique_ptr<CXMLMachineFile> file;
  GuidanceImplement implement;
  std::unique_ptr<GuidanceMachine> machine;
  CXMLMachineFile receiverFile;
  MachineClock clock;
  HANDLE event = nullptr;
  std::vector<std::unique_ptr<MachineGPSSimulator>> receivers;
};

// ---- Spreading an offset ----

TEST_F(GuidanceRemaindersFixture, TheReceiversKnowTheirMounts)
{
  // Asserted rather than expected, as the lines below index the vector.
  ASSERT_EQ(receivers.size(), 3u);
  EXPECT_EQ(receivers[0]->MountedOn(), CString(L"Implement Middle"));
  EXPECT_EQ(receivers[1]->MountedOn(), CString(L"Implement Middle"));
  EXPECT_EQ(receivers[2]->MountedOn(), CString(L"Body"));
}

TEST_F(GuidanceRemaindersFixture, AnOffsetGivenToOneSensorReachesItsMountAndTheRoadTakesTheMean)
{
  // The offsets of Left, Right and Cab before the call (the caller has already given `given`
  // its own change), the change, and what each sensor and the road hold afterwards. A road that
  // is not told keeps 9.0.
  struct Case {
    const char* name;
    bool shared;
    // Index into `receivers` of the sensor passed to the call; 0 is the primary, "Left".
    int given;
    double change;
    double before[3];
    double after[3];
    double road;
  } cases[] = {
      {"two sensors on one mount: +0.02 to the other, the mean to the road",
       true,
       0,
       0.02,
       {0.02, 0.0, 0.0},
       {0.02, 0.02, 0.0},
       0.04 / 3},
      {"the other keeps what it had and adds the change",
       true,
       0,
       0.02,
       {0.05, 0.01, 0.3},
       {0.05, 0.03, 0.3},
       0.38 / 3},
      {"a lowering is spread as well", true, 1, -0.1, {0.0, -0.1, 0.0}, {-0.1, -0.1, 0.0}, -0.2 / 3},
      {"alone on its mount: only the mean", true, 2, 0.5, {0.0, 0.0, 0.5}, {0.0, 0.0, 0.5}, 0.5 / 3},
      {"not shared, the primary: its own offset to the road",
       false,
       0,
       0.02,
       {0.07, 0.0, 0.4},
       {0.07, 0.0, 0.4},
       0.07},
      {"not shared, another sensor: nothing moves",
       false,
       1,
       0.02,
       {0.07, 0.02, 0.4},
       {0.07, 0.02, 0.4},
       9.0},
  };
  // Worked through for the second case: "Left" is given with a change of 0.02, so "Right" on the
  // same mount goes from 0.01 to 0.03 while "Cab" on the body keeps 0.3. "Left" stays at 0.05,
  // since its change is already in. The road gets (0.05 + 0.03 + 0.3) / 3 = 0.38 / 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    implement.SetSharesElevationOffset(c.shared);
    // The receivers live through the whole loop, so each case has to overwrite what the one before
    // left on them.
    for (int i = 0; i < 3; ++i)
      receivers[i]->SetElevationOffset(c.before[i]);
    // No case's mean or primary offset equals 9.0, so finding it afterwards proves that the road
    // was not written to.
    Road().SetAdditionalOffset(9.0);
    machine->MatchPSElevationOffsetsOnImplement(receivers[c.given].get(), c.change);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(receivers[i]->AdditionalElevationOffset(), c.after[i], kRemaindersTight) << "sensor " << i;
    EXPECT_NEAR(Road().AdditionalOffset(), c.road, kRemaindersTight);
  }
}

TEST_F(GuidanceRemaindersFixture, ASensorOutsideTheMachinesListSpreadsToItsMountButIsNotCounted)
{
  // A sensor the machine does not list (a survey rover, say) still moves the machine's sensors on
  // its mount; the mean is of the machine's own sensors.
  auto rover = MakeSimulator(L"Left", receiverFile, event, CGeoPoint(50.0, 50.0, 10.0), &clock);
  bool changed = false;
  // The rover reads the same "Left" record and so lands on the implement's middle, but it is not
  // handed to AddPositionSensor.
  rover->UpdateParametersFromXML(receiverFile, changed);
  // A large offset makes a wrong count visible: with the rover included the mean would be (0.1 +
  // 0.1 + 0.0 + 1.0) / 4 = 0.3 instead of 0.2 / 3.
  rover->SetElevationOffset(1.0);
  machine->MatchPSElevationOffsetsOnImplement(rover.get(), 0.1);
  // The machine's own "Left" moves although the rover bears the same name, so the sensor left out
  // of the spreading is not picked by name.
  EXPECT_NEAR(receivers[0]->AdditionalElevationOffset(), 0.1, kRemaindersTight);
  EXPECT_NEAR(receivers[1]->AdditionalElevationOffset(), 0.1, kRemaindersTight);
  EXPECT_NEAR(receivers[2]->AdditionalElevationOffset(), 0.0, kRemaindersTight);
  EXPECT_NEAR(Road().AdditionalOffset(), 0.2 / 3, kRemaindersTight);
  EXPECT_NEAR(rover->AdditionalElevationOffset(), 1.0, kRemaindersTight);
  // A null sensor changes nothing: another spread of 0.1 would have taken the first receiver to
  // 0.2.
  machine->MatchPSElevationOffsetsOnImplement(nullptr, 0.1);
  EXPECT_NEAR(receivers[0]->AdditionalElevationOffset(), 0.1, kRemaindersTight);
}

// ---- The site's per-surface iterators ----

class GuidanceRemaindersSiteTable : public GuidanceRemaindersFixture {
protected:
  // Adds three flat surfaces whose heights differ, so an elevation read through an iterator tells
  // which surface it belongs to: index 0 gives 10.0, index 1 gives 9.5 and index 2 gives 9.0. No
  // iterator table is installed here; each test decides that itself.
  GuidanceRemaindersSiteTable()
  {
    CQJ3File& project = site.project;
    const std::uint16_t layer = project.CreateNewLayer(L"Design", 1, L"1", L"");
    for (double z : {10.0, 9.5, 9.0})
      project.AddTin(RemaindersFlatTin(z), layer, 0x0100, 0, 0, L"Layer");
  }
  CQJ3File& Project() { return site.project; }

  // A member of the derived fixture, so it is built after the machine and the receivers and
  // destroyed before the base destructor releases them.
  ScopedSiteProject site;
};

TEST_F(GuidanceRemaindersSiteTable, TheTableHasOneIteratorPerSurfaceInTheProjectsOrder)
{
  CSiteSurfaceIterators table;
  ASSERT_TRUE(table.Install(*CSiteParameters::Instance()));
  EXPECT_TRUE(table.Installed());
  ASSERT_EQ(table.Size(), 3u);
  // The site keeps a bare pointer to the first entry, so an entry is reached by the project's
  // surface index and the table must withdraw the pointer before its entries go.
  EXPECT_EQ(CSiteParameters::Instance()->m_pSurfaceIterators, &table[0]);
  for (std::uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table[i].Surface(), static_cast<CGeoSurface*>(Project().Surface(i))) << "entry " << i;
    EXPECT_EQ(table[i].AdditionalOffset(), 0.0);
  }
  CGeoPoint over(50.0, 50.0, 20.0);
  // The point's own elevation of 20.0 plays no part; the answer is the height of surface 1 below
  // it.
  EXPECT_DOUBLE_EQ(table[1].FastElevation(over), 9.5);
  // Northing 500 is outside the 0 to 100 square, so there is no height to give.
  CGeoPoint off(500.0, 50.0, 20.0);
  EXPECT_EQ(table[1].FastElevation(off), GEO_UNSET) << "no extrapolation beyond the surface";

  table.Withdraw();
  EXPECT_FALSE(table.Installed());
  EXPECT_EQ(CSiteParameters::Instance()->m_pSurfaceIterators, nullptr);
}

TEST_F(GuidanceRemaindersSiteTable, ATableGoesWithItsHolderButLeavesAnotherInstalledAfterIt)
{
  CSiteParameters& parameters = *CSiteParameters::Instance();
  // Held by pointer so that the test can destroy it while a newer table is installed.
  auto first = std::make_unique<CSiteSurfaceIterators>();
  ASSERT_TRUE(first->Install(parameters));
  {
    // Installing `inner` replaces the pointer to `first`. When `inner` goes, it clears the pointer
    // and does not put `first` back, hence the null below.
    CSiteSurfaceIterators inner;
    ASSERT_TRUE(inner.Install(parameters));
  }
  EXPECT_EQ(parameters.m_pSurfaceIterators, nullptr) << "the table installed last went";

  CSiteSurfaceIterators second;
  // `first` has to be installed again because the block above left the site without a table;
  // `second` then takes its place.
  ASSERT_TRUE(first->Install(parameters));
  ASSERT_TRUE(second.Install(parameters));
  // On its way out the older table finds that the site points at other entries than its own and
  // leaves the pointer alone.
  first.reset();
  EXPECT_EQ(parameters.m_pSurfaceIterators, &second[0]) << "an older table going leaves the newer";

  // Installing again follows the project's surfaces; a project without any leaves no table.
  Project().AddTin(RemaindersFlatTin(8.0), 0, 0x0100, 0, 0, L"Fourth");
  ASSERT_TRUE(second.Install(parameters));
  EXPECT_EQ(second.Size(), 4u);
  CQJ3File empty;
  parameters.m_pProject = &empty;
  // With no surfaces to iterate, Install returns false, empties the table and clears the site's
  // pointer, so nothing keeps pointing at the four old entries.
  EXPECT_FALSE(second.Install(parameters));
  EXPECT_EQ(parameters.m_pSurfaceIterators, nullptr);
  EXPECT_EQ(second.Size(), 0u);
  // `empty` is a local, so the site must be pointed back at the fixture's project before the test
  // returns.
  parameters.m_pProject = &Project();
}

TEST_F(GuidanceRemaindersSiteTable, TheCurrentSurfacesIteratorBecomesACopyOfThePrimarysOwn)
{
  CSiteSurfaceIterators table;
  ASSERT_TRUE(table.Install(*CSiteParameters::Instance()));
  struct Case {
    std::uint16_t current;
    int written; // the entry that becomes the copy; -1 none
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {qjfile_None16, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Without this the copy made for one case would stay in the next: entry 0 would still hold
    // 0.04 when entry 1 is expected to be the single changed one.
    ASSERT_TRUE(table.Install(*CSiteParameters::Instance())) << "a fresh table for every case";
    Project().SetCurrentSurfaceIndex(c.current, geosurf_None);
    ASSERT_EQ(Project().CurrentSurfaceIndex(geosurf_None), c.current);
    // The primary works to the current surface (or to the first when there is none) with its
    // own offset.
    CQJ3Surface* design = Project().Surface(c.current == qjfile_None16 ? 0 : c.current);
    receivers[0]->SetElevationSurface(design, false);
    // The caller of MatchPSElevationOffsetsOnImplement changes its own sensor first, so the
    // primary already holds 0.04 when the call is made.
    receivers[0]->SetElevationOffset(0.04);
    machine->MatchPSElevationOffsetsOnImplement(receivers[0].get(), 0.04);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // With `written` at -1 this is false for each entry, which covers the case without a current
      // surface.
      const bool copy = i == c.written;
      // Exact equality holds because the value is copied, not computed. It is the primary's own
      // 0.04 and not the mean the road gets, which in the first case is (0.04 + 0.04 + 0.0) / 3.
      EXPECT_EQ(table[i].AdditionalOffset(), copy ? 0.04 : 0.0);
      // The copy does not move the entry to another surface, since the primary was set to work on
      // the current one.
      EXPECT_EQ(table[i].Surface(),
                static_cast<CGeoSurface*>(Project().Surface(static_cast<std::uint16_t>(i))));
    }
  }
}

TEST_F(GuidanceRemaindersSiteTable, WithoutATableOrAProjectTheSpreadingStillRuns)
{
  // A current surface is chosen but no table is installed, so there is no entry to write the copy
  // to.
  Project().SetCurrentSurfaceIndex(1, geosurf_None);
  machine->MatchPSElevationOffsetsOnImplement(receivers[0].get(), 0.02);
  EXPECT_NEAR(receivers[1]->AdditionalElevationOffset(), 0.02, kRemaindersTight);
  CSiteParameters::Instance()->m_pProject = nullptr;
  machine->MatchPSElevationOffsetsOnImplement(receivers[0].get(), 0.02);
  // The second call adds to the first: 0.02 + 0.02 = 0.04. The missing project stops the table
  // update at most, not the spreading.
  EXPECT_NEAR(receivers[1]->AdditionalElevationOffset(), 0.04, kRemaindersTight);
  CSiteParameters::Instance()->m_pProject = &Project();
}

// ---- Observations ----

class GuidanceRemaindersObservation : public ::testing::Test {
protected:
  GuidanceRemaindersObservation()
      : file(PlainMachineFile()), implement(*file, 3.6),
        machine(std::make_unique<GuidanceMachine>(L"Test", *file))
  {
    machine->SetImplementForTest(&implement);
    machine->SetPrimary(&primary);
    // Selecting the right edge puts the primary point half the 3.6 m width from the middle, which
    // is the 1.8 m the cases rely on.
    machine->SetSelection(1, L"Blade", CImplement::kRight);
  }
  ~GuidanceRemaindersObservation() override { machine.reset(); }

  std::unique_ptr<CXMLMachineFile> file;
  GuidanceImplement implement;
  // Stands in for the receiver: it hands out `observed` as the measured point and keeps each
  // height it is asked to reduce by in `reductions`. It is declared before the machine that points
  // to it, and so outlives it.
  ReducingPositionSensor primary{0};
  std::unique_ptr<GuidanceMachine> machine;
};

TEST_F(GuidanceRemaindersObservation, TheRequestDecidesWhereTheObservedPointEnds)
{
  // Measured at (100, 200, 10) on a level implement facing north whose primary point (the right
  // edge) lies 1.8 m to the right of the sensor.
  const double above = implement.SensorOffsetAbove();
  struct Case {
    const char* name;
    bool reduce, move;
    double north, east, elevation;
    // How many times the sensor itself must be asked to reduce the point.
    size_t reductions;
  } cases[] = {
      {"neither: as measured", false, false, 100.0, 200.0, 10.0, 0},
      {"reduced by the sensor height", true, false, 100.0, 200.0, 10.0 - above, 1},
      {"moved to the primary point", false, true, 100.0, 201.8, 10.0, 0},
      {"both: the reduction wins", true, true, 100.0, 200.0, 10.0 - above, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sensor lives through the loop, so the heights recorded for the previous case must go
    // before they are counted again.
    primary.reductions.clear();
    primary.observed = CGeoPoint(100.0, 200.0, 10.0);
    SensorObservation observation;
    observation.reduceBySensorHeight = c.reduce;
    observation.moveToPrimaryPOI = c.move;
    // Facing north, right is east, so moving to the primary point changes the easting alone: 200.0
    // + 1.8 = 201.8. When both are asked for, the easting stays at 200.0, which shows that the
    // move was skipped.
    ASSERT_TRUE(machine->MakeObservation(observation));
    EXPECT_NEAR(observation.point.Northing(), c.north, 1e-9);
    EXPECT_NEAR(observation.point.Easting(), c.east, 1e-9);
    EXPECT_NEAR(observation.point.Elevation(), c.elevation, 1e-9);
    ASSERT_EQ(primary.reductions.size(), c.reductions);
    if (c.reductions) {
      EXPECT_EQ(primary.reductions[0], above);
    }
  }
}

TEST_F(GuidanceRemaindersObservation, AFailedObservationIsNeitherReducedNorMoved)
{
  // The primary is given no observed point here, unlike in the test above, so the observation
  // fails.
  SensorObservation observation;
  // Three different values, set beforehand, show that a failed request leaves the caller's point
  // as it was.
  observation.point = CGeoPoint(1.0, 2.0, 3.0);
  observation.reduceBySensorHeight = true;
  observation.moveToPrimaryPOI = true;
  EXPECT_FALSE(machine->MakeObservation(observation));
  EXPECT_TRUE(primary.reductions.empty());
  EXPECT_EQ(observation.point.Easting(), 2.0);
  EXPECT_EQ(observation.point.Elevation(), 3.0);
}

// ---- The control condition ----

TEST(GuidanceRemaindersControl, ControlWaitsForTheSitesFlagAndAGNSSReceiversCalibration)
{
  auto file = PlainMachineFile();
  RemaindersMachine machine(L"Test", *file);
  CXMLMachineFile receiverFile;
  MachineClock clock;
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto receiver = MakeSimulator(L"Body", receiverFile, event, CGeoPoint(1000.0, 2000.0, 30.0), &clock);
  ScriptedPositionSensor station{0};
  // The table follows one rule: the condition is not met when the flag is off, or when the primary
  // is a GNSS receiver and the site is uncalibrated. An uncalibrated site with the station as
  // primary therefore still passes.
  struct Case {
    bool flag, calibrated, gnss;
    bool notMet;
  } cases[] = {
      {true, true, true, false},   {true, false, true, true}, {true, false, false, false},
      {true, true, false, false},  {false, true, true, true}, {false, true, false, true},
      {false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " calibrated " << c.calibrated << " gnss "
                                    << c.gnss);
    // Both scopes end with each turn of the loop, so no case inherits the flag or the calibration
    // of the one before.
    ScopedSiteControlFlag flag(c.flag);
    simtest::ScopedLocalization localization(c.calibrated ? simtest::ScopedLocalization::Calibrated
                                                          : simtest::ScopedLocalization::Uncalibrated);
    // The two sensors have different types, so the cast to the common base is needed for the
    // conditional expression to compile.
    machine.SetPrimary(c.gnss ? static_cast<CPositionSensor*>(receiver.get()) : &station);
    EXPECT_EQ(machine.CalcControlConditionNotMet(), c.notMet);
  }
  // The machine outlives the receiver, so it is turned to its null sensor before the receiver is
  // freed.
  machine.SetPrimary(machine.NullSensor());
  receiver.reset();
  ::CloseHandle(event);
}

TEST(GuidanceRemaindersControl, WithTheFlagOffAPositionPassKeepsTheRecordButComputesNoControlData)
{
  // Calibrated for the whole test, so that the site's flag is what makes the condition fail.
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  auto file = PlainMachineFile();
  XMLGPS gps;
  gps.Name = L"Body";
  file->CreateRecord(gps);
  MachineClock clock;
  RecordingMachine machine(L"Test", *file);
  MachineEventTiming timing;
  // The exact counts below need passes that come from the moves alone, hence an idle timeout far
  // longer than the test.
  timing.IdleTimeout = 600000;
  machine.SetEventTiming(timing);
  machine.SetEventClock(&clock);
  auto receiver =
      MakeSimulator(L"Body", *file, machine.PositionEvent(), CGeoPoint(1000.0, 2000.0, 30.0), &clock);
  machine.AddPositionSensor(receiver.get(), true);
  ASSERT_TRUE(machine.OpenComms());

  // Read before the move; read afterwards, it could already include the pass being waited for.
  int before = machine.switchPasses.load();
  MoveSimulator(*receiver, 1001.0, 2000.0, 30.0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  EXPECT_EQ(machine.controlData.load(), 1);
  EXPECT_EQ(machine.failedConditions.load(), 0);
  const int logged = machine.veskLogging.load();
  {
    // The flag has to stay off until the wait returns, because the event thread reads it during
    // the pass and not when the simulator is moved.
    ScopedSiteControlFlag off(false);
    before = machine.switchPasses.load();
    MoveSimulator(*receiver, 1002.0, 2000.0, 30.0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  }
  // The second pass leaves the control data count at 1, counts one failed condition and still logs
  // once more: the flag holds back the control, not the record.
  EXPECT_EQ(machine.controlData.load(), 1);
  EXPECT_EQ(machine.failedConditions.load(), 1);
  EXPECT_EQ(machine.veskLogging.load(), logged + 1);
  // The event thread is stopped before the primary is swapped, so it cannot be using the receiver
  // meanwhile. The receiver is declared after the machine and destroyed before it, which is why
  // the null sensor takes its place.
  machine.ShutDownEventThread(false);
  machine.AddPositionSensor(machine.NullSensor(), true);
}

} // namespace

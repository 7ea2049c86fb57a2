// The automatic topo survey: when it starts, the filters that decide which shots become points or
// polyline vertices, what a stored point carries, the bound on waiting shots, and its threads
// (the event thread only appending, the storage thread writing, Stop and Pause joining it).
#include "rigvane/tests/support/AutoTopoTestSupport.h"

#include "dovrel/totalstation/TotalStation.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace rigvanetest;

namespace {

class AutoTopoSurveyTest : public ::testing::Test {
protected:
  AutoTopoSurveyTest() : file(PlainMachineFile()), machine(std::make_unique<ShotMachine>(*file)) {}
  ~AutoTopoSurveyTest() override { machine.reset(); }

  CAutoTopoSurvey& Survey() { return machine->Survey(); }
  // A started survey of the given kind on the project's layer.
  void StartSurvey(AutoTopoSurveyType type, AutoTopoSurveyMode mode)
  {
    ConfigureSurvey(*machine, project, clock, type, mode);
    ASSERT_TRUE(Survey().Start());
  }
  // One shot at the point, filtered and stored on this thread as the storage thread would.
  void ShootAt(double north, double east, double elevation)
  {
    machine->SetPoint(north, east, elevation);
    TopoItem shot;
    ASSERT_TRUE(Survey().TakeShot(shot));
    Survey().Survey(shot, false);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ShotMachine> machine;
  TopoProject project;
  ShotClock clock;
};

// ---- Starting ----

TEST_F(AutoTopoSurveyTest, StartNeedsASiteALayerAndAMachineThatMaySurvey)
{
  struct Case {
    const char* what;
    bool site;
    bool layerSet;
    bool canSurvey;
    bool starts;
  } cases[] = {
      {"everything there", true, true, true, true},
      {"no site", false, true, true, false},
      {"no layer configured", true, false, true, false},
      {"no sensor allows automatic topo", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine = std::make_unique<ShotMachine>(*file);
    machine->canSurvey = c.canSurvey;
    Survey().SetLayer(c.layerSet ? project.layer : CAutoTopoSurvey::kNoLayer);
    Survey().SetSurvey(TopoSurveyPoints, TopoModeDistance);
    if (c.site)
      Survey().SetSite(&project.file);
    EXPECT_EQ(Survey().Start(), c.starts);
    EXPECT_EQ(Survey().IsRunning(), c.starts);
    EXPECT_EQ(Survey().IsActive(), c.starts);
  }
}

TEST_F(AutoTopoSurveyTest, AStoppedSurveyTakesNoShots)
{
  ConfigureSurvey(*machine, project, clock, TopoSurveyPoints, TopoModeDistance);
  machine->SetPoint(10.0, 20.0, 5.0);
  machine->StepAutoTopoSurvey();
  EXPECT_EQ(Survey().WaitingShots(), 0u);
  EXPECT_FALSE(Survey().StoreThreadRunning());
  EXPECT_EQ(project.Points(), 0u);
}

TEST_F(AutoTopoSurveyTest, NoValidPositionOrNoTopoPointsGiveNoShot)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  TopoItem shot;
  machine->SetPoint(1.0, 2.0, 3.0);
  machine->sensor.valid = false;
  EXPECT_FALSE(Survey().TakeShot(shot));
  machine->sensor.valid = true;
  machine->SetPoints({});
  EXPECT_FALSE(Survey().TakeShot(shot));
}

// ---- The filters ----

TEST_F(AutoTopoSurveyTest, ALayerWithoutPointsStoresTheFirstShotInEveryPointsMode)
{
  for (AutoTopoSurveyMode mode : {TopoModeDistance, TopoModeElevation, TopoModeTime}) {
    SCOPED_TRACE(static_cast<int>(mode));
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPoints, mode);
    ASSERT_TRUE(Survey().Start());
    clock.Advance(10);
    machine->SetPoint(100.0, 200.0, 50.0);
    TopoItem shot;
    ASSERT_TRUE(Survey().TakeShot(shot));
    Survey().Survey(shot, false);
    EXPECT_EQ(fresh.Points(), 1u);
    EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 1u);
    machine.reset(); // before the project it writes into goes
  }
}

TEST_F(AutoTopoSurveyTest, DistanceModeStoresAShotOnlyFromTheMinimumDistanceOn)
{
  struct Case {
    double metres;
    bool checkAll;
    bool stored;
  } cases[] = {
      {0.99, false, false},
      {1.0, false, true},
      {1.5, false, true},
      // Against the closest stored point: within the minimum it is a neighbour, and equal is
      // not beyond it.
      {0.99, true, false},
      {1.0, true, false},
      {1.5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metres << " m, check all " << c.checkAll);
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    fresh.AddPoint(500.0, 500.0, 10.0);
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPoints, TopoModeDistance);
    Survey().SetCheckAllPoints(c.checkAll);
    Survey().SetMinimunDistance(1.0);
    ASSERT_TRUE(Survey().Start()); // the newest point of the layer is the last position
    machine->SetPoint(500.0, 500.0 + c.metres, 10.0);
    TopoItem shot;
    ASSERT_TRUE(Survey().TakeShot(shot));
    Survey().Survey(shot, false);
    EXPECT_EQ(fresh.Points(), c.stored ? 2u : 1u);
    machine.reset();
  }
}

TEST_F(AutoTopoSurveyTest, DistanceModeMeasuresFromTheLastKeptShot)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  Survey().SetMinimunDistance(1.0);
  for (double east : {0.0, 0.6, 1.0, 1.9, 2.5})
    ShootAt(0.0, east, 0.0);
  // 0 kept, 0.6 too close to it, 1.0 kept, 1.9 too close to 1.0, 2.5 kept.
  ASSERT_EQ(project.Points(), 3u);
  EXPECT_DOUBLE_EQ(project.Point(1).east, 1.0);
  EXPECT_DOUBLE_EQ(project.Point(2).east, 2.5);
}

TEST_F(AutoTopoSurveyTest, ElevationModeStoresTheFirstShotAfterStartAndThenOnlyChangesAboveTheMinimum)
{
  project.AddPoint(0.0, 0.0, 100.0);
  StartSurvey(TopoSurveyPoints, TopoModeElevation);
  Survey().SetMinimumElevation(0.25);
  struct Step {
    double elevation;
    std::uint32_t points;
  } steps[] = {
      {100.0, 2},  // the first shot after Start, even without a change
      {100.25, 2}, // exactly the minimum is not enough
      {99.75, 2},  // nor the minimum downwards
      {100.5, 3},  // above it
      {100.5, 3},  // against the newest point now
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.elevation);
    ShootAt(0.0, 5.0, s.elevation);
    EXPECT_EQ(project.Points(), s.points);
  }
  // A new start lets the first shot pass again.
  Survey().Stop();
  ASSERT_TRUE(Survey().Start());
  ShootAt(0.0, 5.0, 100.5);
  EXPECT_EQ(project.Points(), 4u);
}

TEST_F(AutoTopoSurveyTest, TimeModeStoresAShotAPeriodOfTheIntervalLessATenthOfASecondAfterTheLast)
{
  struct Case {
    std::uint32_t intervalSeconds;
    std::uint64_t apartMs;
    bool secondStored;
  } cases[] = {
      {5, 4950, true},
      {5, 4900, false}, // exactly the period is not past it
      {5, 4800, false},
      {5, 5000, true},
      // Taken in 64 bits: in 32 an interval of 5,000,000 s would wrap to about 8.1 days.
      {5'000'000, 10ull * 24 * 3600 * 1000, false},
      {5'000'000, 5'000'000'000ull, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.intervalSeconds << " s, " << c.apartMs << " ms apart");
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    fresh.AddPoint(0.0, 0.0, 0.0);
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPoints, TopoModeTime);
    Survey().SetInterval(c.intervalSeconds);
    ASSERT_TRUE(Survey().Start());
    machine->SetPoint(1.0, 1.0, 1.0);
    for (std::uint64_t step : {std::uint64_t{1}, c.apartMs}) {
      clock.Advance(step);
      TopoItem shot;
      ASSERT_TRUE(Survey().TakeShot(shot));
      Survey().Survey(shot, false);
    }
    EXPECT_EQ(fresh.Points(), c.secondStored ? 3u : 2u);
    machine.reset();
  }
}

TEST_F(AutoTopoSurveyTest, AShotAtTheStartTimeItselfIsNotPastTheTimeFilter)
{
  StartSurvey(TopoSurveyPoints, TopoModeTime);
  ShootAt(0.0, 0.0, 0.0);
  EXPECT_EQ(project.Points(), 0u);
  clock.Advance(1);
  ShootAt(0.0, 0.0, 0.0);
  EXPECT_EQ(project.Points(), 1u);
}

TEST_F(AutoTopoSurveyTest, APolylineGetsVerticesInDistanceModeOnlyBeyondTheMinimum)
{
  struct Case {
    AutoTopoSurveyMode mode;
    std::uint16_t vertices;
  } cases[] = {
      // 0 m (first), 0.5 m (too close), 1.0 m (not beyond), 1.5 m (beyond the first).
      {TopoModeDistance, 2},
      {TopoModeElevation, 0},
      {TopoModeTime, 0},
      {TopoModeNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    const std::uint16_t line = fresh.file.CreateNewPLine(fresh.layer, 0, 0, 0);
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPolyline, c.mode);
    Survey().SetPolyline(line);
    ASSERT_TRUE(Survey().Start());
    for (double east : {0.0, 0.5, 1.0, 1.5}) {
      clock.Advance(10'000'000);
      machine->SetPoint(0.0, east, 3.0);
      TopoItem shot;
      ASSERT_TRUE(Survey().TakeShot(shot));
      EXPECT_EQ(shot.flags, 0u); // polyline shots carry no point flags
      Survey().Survey(shot, false);
    }
    EXPECT_EQ(fresh.file.PLineVCount(fresh.layer, line), c.vertices);
    EXPECT_EQ(Survey().GetNumStoredTopoPoints(), c.vertices);
    EXPECT_EQ(fresh.Points(), 0u);
    machine.reset();
  }
}

TEST_F(AutoTopoSurveyTest, APolylineThatDoesNotExistGetsNothing)
{
  ConfigureSurvey(*machine, project, clock, TopoSurveyPolyline, TopoModeDistance);
  Survey().SetPolyline(3);
  ASSERT_TRUE(Survey().Start());
  ShootAt(0.0, 0.0, 0.0);
  EXPECT_EQ(project.file.NumberOfPLines(project.layer, 1), 0u);
  EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 0u);
}

TEST_F(AutoTopoSurveyTest, ALayerTheProjectDoesNotHaveGetsNothingAndBreaksNothing)
{
  ConfigureSurvey(*machine, project, clock, TopoSurveyPoints, TopoModeDistance);
  Survey().SetLayer(project.layer + 5);
  ASSERT_TRUE(Survey().Start());
  machine->SetPoint(0.0, 0.0, 0.0);
  TopoItem shot;
  ASSERT_TRUE(Survey().TakeShot(shot));
  Survey().Survey(shot, true);
  EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 0u);
  EXPECT_EQ(project.Points(), 0u);
}

TEST_F(AutoTopoSurveyTest, ForceStoresAShotThatTheFilterWouldRefuse)
{
  StartSurvey(TopoSurveyPoints, TopoModeNone);
  machine->SetPoint(0.0, 0.0, 0.0);
  TopoItem shot;
  ASSERT_TRUE(Survey().TakeShot(shot));
  TopoItem copy = shot;
  Survey().Survey(shot, false);
  EXPECT_EQ(project.Points(), 0u);
  Survey().Survey(copy, true);
  EXPECT_EQ(project.Points(), 1u);
}

TEST_F(AutoTopoSurveyTest, WithoutASiteNothingIsStored)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  machine->SetPoint(0.0, 0.0, 0.0);
  TopoItem shot;
  ASSERT_TRUE(Survey().TakeShot(shot));
  Survey().SetSite(nullptr);
  EXPECT_FALSE(Survey().IsRunning());
  Survey().Survey(shot, true);
  EXPECT_EQ(project.Points(), 0u);
}

// ---- What a stored point carries ----

TEST_F(AutoTopoSurveyTest, StoredPointsCarryTheSensorsFlagAndTheCodeFlags)
{
  struct Case {
    CString sensorType;
    bool codes;
    bool format;
    std::uint32_t flags;
  } cases[] = {
      {CTotalStation::StaticIdentifier(), false, false, 0xA0009},
      {L"GPS", false, false, 0x90009},
      {L"Laser", false, false, 0x80009},
      {L"GPS", true, false, 0x90209},
      {L"GPS", false, true, 0x90409},
      {CTotalStation::StaticIdentifier(), true, true, 0xA0609},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorType).GetString() << " codes " << c.codes
                                    << " format " << c.format);
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    machine->sensor.SetType(c.sensorType);
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPoints, TopoModeDistance);
    std::vector<CString> codes{L"A1", L"B2"};
    if (c.codes)
      Survey().SetExtendedCodes(&codes);
    if (c.format)
      Survey().SetExtendedCodeFormat(L"%1 %2");
    ASSERT_TRUE(Survey().Start());
    machine->SetPoint(1.0, 2.0, 3.0);
    TopoItem shot;
    ASSERT_TRUE(Survey().TakeShot(shot));
    Survey().Survey(shot, false);
    ASSERT_EQ(fresh.Points(), 1u);
    EXPECT_EQ(fresh.Flags(0), c.flags) << std::hex << fresh.Flags(0);
    machine.reset();
  }
}

TEST_F(AutoTopoSurveyTest, AShotOfThreeTopoPointsStoresThreePointsAndCountsOneShot)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  Survey().SetPointsDescription(L"Ground");
  Survey().SetElevationOffset(0.5);
  machine->SetPoints({CGeoPoint(10.0, 20.0, 5.0), CGeoPoint(10.0, 21.0, 5.5), CGeoPoint(10.0, 22.0, 6.0)});
  TopoItem shot;
  ASSERT_TRUE(Survey().TakeShot(shot));
  Survey().Survey(shot, false);

  ASSERT_EQ(project.Points(), 3u);
  EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 1u);
  EXPECT_EQ(machine->PendingTopoPoints(), 3);
  const double elevations[] = {4.5, 5.0, 5.5}; // less the elevation offset
  const wchar_t* names[] = {L"1", L"2", L"3"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(project.Point(i).elev, elevations[i]);
    EXPECT_DOUBLE_EQ(project.Point(i).east, 20.0 + i);
    EXPECT_STREQ(project.file.PointName(project.layer, i), names[i]);
    EXPECT_EQ(project.file.PointDescription(project.layer, i), CString(L"Ground"));
    EXPECT_EQ(project.file.PointColorIdx(project.layer, i), CAutoTopoSurvey::kAutoTopoSource);
  }
}

TEST_F(AutoTopoSurveyTest, PointsAreLeftUnnamedWhenNamingIsOff)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  Survey().SetNamePoints(false);
  ShootAt(0.0, 0.0, 0.0);
  ASSERT_EQ(project.Points(), 1u);
  EXPECT_STREQ(project.file.PointName(project.layer, 0), L"");
}

// The cut-sheet observer sees every stored point with its name and layer, and the end of a run.
class RecordingCutSheet : public ICutSheetLogging {
public:
  void LogTopoPoint(const TopoItem&, CString pointName, CString layerName) override
  {
    std::lock_guard<std::mutex> hold(lock);
    logged.push_back(pointName + L"@" + layerName);
  }
  void EndTopoLog() override { ++ends; }
  std::mutex lock;
  std::vector<CString> logged;
  std::atomic<int> ends{0};
};

TEST_F(AutoTopoSurveyTest, TheCutSheetLoggerSeesEveryStoredPointAndTheEndOfARun)
{
  RecordingCutSheet cutSheet;
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  Survey().SetCSLogInstance(&cutSheet);
  machine->SetPoints({CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(0.0, 1.0, 0.0)});
  TopoItem shot;
  ASSERT_TRUE(Survey().TakeShot(shot));
  Survey().Survey(shot, false);
  Survey().Stop();
  EXPECT_EQ(cutSheet.logged, (std::vector<CString>{L"1@Topo", L"2@Topo"}));
  EXPECT_EQ(cutSheet.ends.load(), 1);
  Survey().SetCSLogInstance(nullptr);
}

// ---- Run states ----

TEST_F(AutoTopoSurveyTest, PauseAndResumeKeepTheCountAndSetSiteResetsIt)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  ShootAt(0.0, 0.0, 0.0);
  ShootAt(0.0, 2.0, 0.0);
  ASSERT_EQ(Survey().GetNumStoredTopoPoints(), 2u);

  Survey().Pause();
  EXPECT_TRUE(Survey().IsPaused());
  EXPECT_TRUE(Survey().IsActive());
  EXPECT_FALSE(Survey().IsRunning());
  Survey().Resume();
  EXPECT_TRUE(Survey().IsRunning());
  EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 2u);

  Survey().SetSite(&project.file);
  EXPECT_TRUE(Survey().IsRunning());
  EXPECT_EQ(Survey().GetNumStoredTopoPoints(), 0u);

  // A paused survey is left stopped by SetSite, and Resume does not start a stopped one.
  Survey().Pause();
  Survey().SetSite(&project.file);
  EXPECT_FALSE(Survey().IsActive());
  Survey().Resume();
  EXPECT_FALSE(Survey().IsActive());
}

TEST_F(AutoTopoSurveyTest, ARunningOrPausedSurveyMarksTheMachinesSiteRecords)
{
  auto surveyFlag = [&] {
    qelv_vesk::VeskMachinePosition record{};
    machine->UpdateVeskMachineData(record);
    return (record.statusFlags & 0x1000u) != 0;
  };
  EXPECT_FALSE(surveyFlag());
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  EXPECT_TRUE(surveyFlag());
  Survey().Pause();
  EXPECT_TRUE(surveyFlag());
  Survey().Stop();
  EXPECT_FALSE(surveyFlag());
}

TEST_F(AutoTopoSurveyTest, AProjectReloadStartsAgainOnlyASurveyThatWasRunning)
{
  for (bool running : {true, false}) {
    SCOPED_TRACE(running);
    ConfigureSurvey(*machine, project, clock, TopoSurveyPoints, TopoModeDistance);
    if (running) {
      ASSERT_TRUE(Survey().Start());
    }
    machine->PreloadProject();
    Survey().Stop(); // what unloading the project leaves
    machine->PostloadProject();
    EXPECT_EQ(Survey().IsRunning(), running);
    Survey().Stop();
  }
}

// ---- The storage thread ----

TEST_F(AutoTopoSurveyTest, TheEventThreadsStepOnlyQueuesAndTheStorageThreadStores)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  machine->SetPoint(0.0, 0.0, 0.0);
  machine->StepAutoTopoSurvey();
  ASSERT_TRUE(WaitForStored(Survey(), 1));
  EXPECT_EQ(project.Points(), 1u);
  EXPECT_EQ(machine->PendingTopoPoints(), 1);
}

TEST_F(AutoTopoSurveyTest, ABusyDesignFileNeverHoldsTheEventThreadsStep)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  {
    CQJ3File::Lock busy(project.file);
    // The steps run on their own thread, as on the event thread, while this one holds the file
    // (and asks the survey nothing meanwhile: the survey's lock comes before the file's).
    auto steps = std::async(std::launch::async, [&] {
      for (int i = 0; i < 5; ++i) {
        machine->SetPoint(0.0, 2.0 * i, 0.0);
        machine->StepAutoTopoSurvey();
      }
      return Survey().WaitingShots();
    });
    ASSERT_EQ(steps.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The first shot's thread waits for the file; the others wait in the buffer.
    EXPECT_EQ(steps.get(), 4u);
    EXPECT_EQ(project.file.NumberOfPoints(project.layer, 1), 0u);
  }
  ASSERT_TRUE(WaitForStored(Survey(), 1));
  // One more step hands the four waiting shots and its own to a new thread.
  machine->SetPoint(0.0, 10.0, 0.0);
  machine->StepAutoTopoSurvey();
  ASSERT_TRUE(WaitForStored(Survey(), 6));
  EXPECT_EQ(project.Points(), 6u);
}

TEST_F(AutoTopoSurveyTest, TheHundredAndFirstWaitingShotIsDropped)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  // The first thread stays after its shot until told, so the next shots wait.
  Survey().SetStoreLinger(INFINITE);
  machine->SetPoint(0.0, 0.0, 0.0);
  machine->StepAutoTopoSurvey();
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return Survey().GetNumStoredTopoPoints() == 1; }, std::chrono::seconds(30)));

  for (int i = 1; i <= 101; ++i) {
    machine->SetPoint(0.0, 2.0 * i, 0.0);
    machine->StepAutoTopoSurvey();
  }
  EXPECT_EQ(Survey().WaitingShots(), CAutoTopoSurvey::kMaxWaitingShots);

  Survey().SetStoreLinger(0);
  Survey().EndStoreLinger();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !Survey().StoreThreadRunning(); }, std::chrono::seconds(30)));
  // This shot finds the buffer full too; the hundred waiting ones go to a new thread.
  machine->SetPoint(0.0, 500.0, 0.0);
  machine->StepAutoTopoSurvey();
  ASSERT_TRUE(WaitForStored(Survey(), 101));
  EXPECT_EQ(project.Points(), 101u);
  EXPECT_DOUBLE_EQ(project.Point(100).east, 200.0); // the hundredth waiting shot, the last kept
}

TEST_F(AutoTopoSurveyTest, StopAndPauseWaitForTheStorageThreadAndDropTheWaitingShots)
{
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "Pause" : "Stop");
    machine = std::make_unique<ShotMachine>(*file);
    TopoProject fresh;
    ConfigureSurvey(*machine, fresh, clock, TopoSurveyPoints, TopoModeDistance);
    Survey().SetStoreLinger(INFINITE);
    ASSERT_TRUE(Survey().Start());
    for (int i = 0; i < 3; ++i) {
      machine->SetPoint(0.0, 2.0 * i, 0.0);
      machine->StepAutoTopoSurvey();
    }
    // The lingering thread ends at once when stopped.
    if (pause)
      Survey().Pause();
    else
      Survey().Stop();
    EXPECT_FALSE(Survey().StoreThreadRunning());
    EXPECT_EQ(Survey().WaitingShots(), 0u);
    EXPECT_EQ(fresh.Points(), 1u);
    EXPECT_EQ(Survey().IsPaused(), pause);
    machine.reset();
  }
}

TEST_F(AutoTopoSurveyTest, StepsPauseResumeAndStopFromOtherThreadsKeepEveryStoredShot)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  std::atomic<bool> done{false};
  std::atomic<int> step{0};
  std::thread events([&] {
    while (!done.load()) {
      const int i = step.fetch_add(1);
      machine->SetPoint(0.0, 2.0 * i, 0.0);
      machine->StepAutoTopoSurvey();
      std::this_thread::yield();
    }
  });
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return Survey().GetNumStoredTopoPoints() >= 3; }, std::chrono::seconds(30)));
  for (int round = 0; round < 5; ++round) {
    Survey().Pause();
    Survey().Resume();
  }
  Survey().Stop();
  done = true;
  events.join();
  // Every point stored went through a shot the survey counted since its last (re)start, and no
  // storage thread is left.
  EXPECT_FALSE(Survey().StoreThreadRunning());
  EXPECT_GE(project.Points(), 3u);
  EXPECT_EQ(static_cast<int>(project.Points()), machine->PendingTopoPoints());
}

TEST_F(AutoTopoSurveyTest, DestroyingAMachineJoinsARunningStorageThread)
{
  StartSurvey(TopoSurveyPoints, TopoModeDistance);
  Survey().SetStoreLinger(INFINITE);
  machine->SetPoint(0.0, 0.0, 0.0);
  machine->StepAutoTopoSurvey();
  ASSERT_TRUE(testsupport::WaitFor([&] { return project.Points() == 1; }, std::chrono::seconds(30)));
  machine.reset(); // must not hang or leave the thread behind
  EXPECT_EQ(project.Points(), 1u);
}

} // namespace

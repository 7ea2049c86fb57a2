// Playback of a position log through the machine: the recorded pace on a stepped clock, where
// playback starts and loops, logs of one time stamp, the stop, and the playback thread against
// the machine's event thread.
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace rigvanetest;

namespace {

constexpr ULONGLONG kPlaybackT0 = 1709647503000ull; // 2024-03-05 14:05:03 UTC
constexpr DWORD kForever = INFINITE;

// Five records: two at one time, the second one reversing.
std::vector<mblog_Position> FiveRecords()
{
  return {
      PlaybackRecordAt(kPlaybackT0, 100.0, 200.0, 30.0, 0.1, 0.01, 0.02),
      PlaybackRecordAt(kPlaybackT0 + 200, 101.0, 200.0, 30.1, 0.2, 0.02, 0.03, true),
      PlaybackRecordAt(kPlaybackT0 + 500, 102.0, 200.5, 30.2, 0.3, 0.03, 0.04),
      PlaybackRecordAt(kPlaybackT0 + 500, 103.0, 201.0, 30.3, 0.4, 0.04, 0.05),
      PlaybackRecordAt(kPlaybackT0 + 900, 104.0, 201.5, 30.4, 0.5, 0.05, 0.06),
  };
}

// A machine with a recording primary sensor, paced by a stepped clock.
struct PlaybackRig {
  PlaybackRig() : file(PlainMachineFile()), machine(L"Test", *file)
  {
    machine.AddPositionSensor(&sensor, true);
    machine.SetEventClock(&clock);
  }
  ~PlaybackRig() { machine.EndSimulatorPlayback(); }

  bool Begin(std::vector<mblog_Position> records, ULONGLONG offset = 0, ULONGLONG startTime = 0)
  {
    machine.SetSimulatorPlaybackFile(L"Excavator 1_05Mar2024_140503.ml3", offset, startTime);
    return machine.BeginSimulatorPlayback(std::make_unique<MemoryPlaybackLog>(std::move(records)));
  }
  // The northings placed so far.
  std::vector<double> Northings()
  {
    std::vector<double> out;
    for (const auto& p : sensor.PlacedAt())
      out.push_back(p.north);
    return out;
  }

  dovreltest::SteppedClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  SimulatorCallSensor sensor; // outlives the machine
  SimulatorMachine machine;
};

} // namespace

TEST(MachinePlayback, RecordsReplayAtTheirRecordedGapsAndTheLogStartsOverAfterItsLast)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin(FiveRecords()));
  EXPECT_TRUE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_TRUE(rig.machine.PlaybackThreadRunning());
  // The first pass reads the first record and shows it at once.
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(rig.clock.Cycle());
  // Each wait is the recorded time to the next record; after the last one the first follows
  // at once, and the round goes on at the recorded pace.
  EXPECT_EQ(rig.clock.Waits(), (std::vector<DWORD>{kForever, 0, 200, 300, 0, 400, 0, 200}));
  EXPECT_EQ(rig.Northings(), (std::vector<double>{100.0, 101.0, 102.0, 103.0, 104.0, 100.0}));
  EXPECT_EQ(rig.machine.applied.load(), 6);
  EXPECT_EQ(rig.machine.appliedDuringPossiblePass.load(), 0);
  rig.machine.EndSimulatorPlayback();
  EXPECT_FALSE(rig.machine.PlaybackThreadRunning());
  EXPECT_FALSE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_TRUE(rig.machine.PlaybackFile().IsEmpty());
  // The last record applied set the pose.
  EXPECT_EQ(rig.machine.Heading(), 0.1);
  EXPECT_EQ(rig.machine.MainSlope(), 0.01);
  EXPECT_EQ(rig.machine.CrossSlope(), 0.02);
  EXPECT_FALSE(rig.machine.IsReversing());
  EXPECT_EQ(rig.sensor.simHeading.load(), 0.1);
}

TEST(MachinePlayback, APlayedRecordCarriesItsReversingFlagAndPoseToTheMachine)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin(FiveRecords()));
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  ASSERT_TRUE(rig.clock.Cycle());
  ASSERT_TRUE(rig.clock.Cycle());
  rig.machine.EndSimulatorPlayback();
  ASSERT_EQ(rig.Northings(), (std::vector<double>{100.0, 101.0}));
  const auto placed = rig.sensor.PlacedAt();
  EXPECT_EQ(placed[1].east, 200.0);
  EXPECT_EQ(placed[1].elevation, 30.1);
  EXPECT_TRUE(rig.machine.IsReversing());
  EXPECT_EQ(rig.machine.Heading(), 0.2);
  EXPECT_EQ(rig.machine.MainSlope(), 0.02);
  EXPECT_EQ(rig.machine.CrossSlope(), 0.03);
}

TEST(MachinePlayback, WherePlaybackStartsFollowsTheStartTimeOrTheOffsetModuloTheDuration)
{
  struct Case {
    ULONGLONG offset;
    ULONGLONG startTime;
    double firstNorthing;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 100.0, "from the start"},
      {3 * 900 + 500, 0, 102.0, "offset beyond the duration"},
      {200, 0, 101.0, "offset inside"},
      {0, kPlaybackT0 + 5000, 104.0, "start time after the last record: the last"},
      {0, kPlaybackT0 - 5000, 100.0, "start time before the first record: the first"},
      {700, kPlaybackT0 + 200, 101.0, "a start time wins over the offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackRig rig;
    ASSERT_TRUE(rig.Begin(FiveRecords(), c.offset, c.startTime));
    ASSERT_TRUE(rig.clock.AwaitWaits(2));
    ASSERT_TRUE(rig.clock.Cycle());
    rig.machine.EndSimulatorPlayback();
    const auto northings = rig.Northings();
    ASSERT_EQ(northings.size(), 1u);
    EXPECT_EQ(northings[0], c.firstNorthing);
  }
}

TEST(MachinePlayback, AStartTimeAfterTheLastRecordKeepsPlayingTheLast)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin(FiveRecords(), 0, kPlaybackT0 + 5000));
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(rig.clock.Cycle());
  rig.machine.EndSimulatorPlayback();
  EXPECT_EQ(rig.Northings(), (std::vector<double>{104.0, 104.0, 104.0}));
}

TEST(MachinePlayback, ALogOfOneTimeStampPlaysFromItsFirstRecordAndEnds)
{
  struct Case {
    std::vector<mblog_Position> records;
    ULONGLONG offset;
    std::vector<double> northings;
    const char* what;
  };
  const Case cases[] = {
      {{PlaybackRecordAt(kPlaybackT0, 100.0, 200.0, 30.0)}, 700, {100.0}, "a single record, an offset"},
      {{PlaybackRecordAt(kPlaybackT0, 100.0, 200.0, 30.0), PlaybackRecordAt(kPlaybackT0, 101.0, 200.0, 30.0)},
       0,
       {100.0, 101.0},
       "two records of one time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackRig rig;
    ASSERT_TRUE(rig.Begin(c.records, c.offset));
    ASSERT_TRUE(rig.clock.AwaitWaits(2));
    for (std::size_t i = 1; i < c.records.size(); ++i)
      ASSERT_TRUE(rig.clock.Cycle());
    // The last wait ends the round; with nothing to loop over the thread ends by itself.
    rig.clock.Step();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !rig.machine.PlaybackThreadRunning(); }, kPatience));
    EXPECT_FALSE(rig.machine.SimulatorInPlaybackMode());
    EXPECT_EQ(rig.Northings(), c.northings);
  }
}

TEST(MachinePlayback, ALogWithoutRecordsOrNoneAtAllPlaysNothing)
{
  PlaybackRig rig;
  EXPECT_FALSE(rig.Begin({}));
  EXPECT_FALSE(rig.machine.PlaybackThreadRunning());
  EXPECT_FALSE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_TRUE(rig.machine.PlaybackFile().IsEmpty());

  rig.machine.SetSimulatorPlaybackFile(L"run.ml3", 0, 0);
  EXPECT_FALSE(rig.machine.BeginSimulatorPlayback(nullptr));
  EXPECT_FALSE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_EQ(rig.sensor.PlacedCount(), 0u);
}

TEST(MachinePlayback, APlaybackFileThatCannotBeOpenedAnswersFalseAndEndsPlayback)
{
  PlaybackRig rig;
  rig.machine.SetSimulatorPlaybackFile(L"Excavator 1_05Mar2024_140503.ml3", 0, 0);
  ASSERT_TRUE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_FALSE(rig.machine.BeginSimulatorPlayback());
  EXPECT_FALSE(rig.machine.PlaybackThreadRunning());
  EXPECT_FALSE(rig.machine.SimulatorInPlaybackMode());
  EXPECT_TRUE(rig.machine.PlaybackFile().IsEmpty());
}

TEST(MachinePlayback, EndStopsAThreadInTheMiddleOfALongGapAndNothingMoreIsApplied)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin({PlaybackRecordAt(kPlaybackT0, 100.0, 200.0, 30.0),
                         PlaybackRecordAt(kPlaybackT0 + 3600000, 101.0, 200.0, 30.0)}));
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  ASSERT_TRUE(rig.clock.Cycle());
  ASSERT_EQ(rig.clock.Waits().back(), 3600000u);
  rig.machine.EndSimulatorPlayback();
  EXPECT_FALSE(rig.machine.PlaybackThreadRunning());
  EXPECT_EQ(rig.Northings(), (std::vector<double>{100.0}));
}

TEST(MachinePlayback, AStartWhilePlayingChangesNothingAndAStartAfterTheEndPlaysTheNewLog)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin(FiveRecords()));
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  EXPECT_FALSE(rig.machine.BeginSimulatorPlayback(std::make_unique<MemoryPlaybackLog>(
      std::vector<mblog_Position>{PlaybackRecordAt(kPlaybackT0, 7.0, 7.0, 7.0)})));
  ASSERT_TRUE(rig.clock.Cycle());
  EXPECT_EQ(rig.Northings(), (std::vector<double>{100.0}));
  rig.machine.EndSimulatorPlayback();

  const std::size_t waits = rig.clock.WaitCount();
  ASSERT_TRUE(rig.Begin(
      {PlaybackRecordAt(kPlaybackT0, 7.0, 7.0, 7.0), PlaybackRecordAt(kPlaybackT0 + 50, 8.0, 8.0, 8.0)}));
  ASSERT_TRUE(rig.clock.AwaitWaits(waits + 2));
  ASSERT_TRUE(rig.clock.Cycle());
  rig.machine.EndSimulatorPlayback();
  EXPECT_EQ(rig.Northings(), (std::vector<double>{100.0, 7.0}));
}

// ---- Against the event thread ----

TEST(MachinePlaybackEventThread, PlayedRecordsDriveTheGNSSSimulatorWhileTheEventThreadRunsItsPasses)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dovreltest::SteppedClock clock;
  auto file = PlainMachineFile();
  SimulatorMachine machine(L"Test", *file);
  auto simulator =
      MakeSimulator(L"Cab", *file, machine.PositionEvent(), CGeoPoint(1000.0, 2000.0, 30.0), &clock);
  machine.AddPositionSensor(simulator.get(), true);
  machine.SetEventClock(&clock);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  machine.SetEventTiming(timing);
  MachineWindows windows;
  CWnd* window = windows.Make();
  machine.Attach(window);
  machine.OpenComms();

  std::vector<mblog_Position> records;
  for (int i = 0; i < 12; ++i)
    records.push_back(PlaybackRecordAt(kPlaybackT0 + 100 * i, 1000.0 + i, 2000.0, 30.0, 0.05 * i, 0.001 * i,
                                       0.002 * i, i % 3 == 0));
  machine.SetSimulatorPlaybackFile(L"run.ml3", 0, 0);
  ASSERT_TRUE(machine.BeginSimulatorPlayback(std::make_unique<MemoryPlaybackLog>(records)));
  ASSERT_TRUE(clock.AwaitWaits(2));
  for (int i = 0; i < 11; ++i)
    ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 3; }));
  machine.EndSimulatorPlayback();
  machine.ShutDownEventThread(false);
  // Every pass saw the slopes of one whole record.
  EXPECT_GT(machine.poseSamples.load(), 0);
  EXPECT_EQ(machine.mixedPoses.load(), 0);

  double heading = 0.0;
  ASSERT_TRUE(simulator->SimHeading(heading));
  EXPECT_NEAR(heading, 0.05 * 10, 1e-12);
  EXPECT_EQ(machine.MainSlope(), 0.001 * 10);
  machine.SetImplementForTest(nullptr);
}

TEST(MachinePlayback, ARoundThatStartsInsideTheLogStartsOverThereWithoutAPause)
{
  PlaybackRig rig;
  ASSERT_TRUE(rig.Begin(FiveRecords(), 200));
  ASSERT_TRUE(rig.clock.AwaitWaits(2));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(rig.clock.Cycle());
  rig.machine.EndSimulatorPlayback();
  // From the second record: 300, 0, 400 to the last; the second record again at once.
  EXPECT_EQ(rig.clock.Waits(), (std::vector<DWORD>{kForever, 0, 300, 0, 400, 0, 300}));
  EXPECT_EQ(rig.Northings(), (std::vector<double>{101.0, 102.0, 103.0, 104.0, 101.0}));
}

// From a running machine to its replay: a simulated custom machine logs ten seconds of the test
// clock into its data root's log folder; the log gives back a virtual machine of the same class
// and name, and a machine plays the log at the recorded gaps.
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/machine/VirtualMachine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

namespace position_log_end_to_end_test {
namespace {

using namespace rigvanetest;
namespace fs = std::filesystem;

// The stepped clock whose time runs with its ticks from a fixed start.
class RunningClock : public dovreltest::SteppedClock {
public:
  ULONGLONG JavaTime() const override { return positionlogtest::kT0 + TickCount(); }
};

class LoggingCustomMachine : public CCustomMachine {
public:
  using CCustomMachine::CCustomMachine;
  LoggingCustomMachine() = default;
  using CMachine::SetSimulatorActive;
};

std::unique_ptr<CXMLMachineFile> RigFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Rig 4";
  spec.header.Type = CCustomMachine::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CCustomMachine::kReceiverName, 17));
  XMLOffset3D point;
  point.Name = L"A";
  point.Above = 1.5;
  point.Ahead = 2.0;
  point.Right = -0.5;
  file->CreateRecord(point);
  return file;
}

// The number of whole records of the one log in `folder`; 0 before it exists.
std::uint64_t RecordsOf(const fs::path& folder)
{
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto size = fs::file_size(entry.path(), error);
    return !error && size > 51228 ? (size - 51228) / 48 : 0;
  }
  return 0;
}

TEST(MachinePositionLogEndToEnd, ACustomMachineLogsTenSecondsAndItsLogReplaysAtTheRecordedGaps)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  custommachinetest::ScratchFolder folder("positionlogrun");
  fs::create_directories(folder.Path("root"));
  positionlogtest::ScopedDataRoot root(folder.PathText("root"));
  const fs::path logs = folder.Path("root") / "Logs";

  // ---- Ten seconds of logging ----
  auto file = RigFile();
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0, [](double, double) { return 30.0; });
  CGeoSurface design(tin, geosurf_TIN);
  RunningClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  std::unique_ptr<CMachine> made = custommachinetest::MachineFor<LoggingCustomMachine>(*file);
  auto* machine = dynamic_cast<LoggingCustomMachine*>(made.get());
  ASSERT_NE(machine, nullptr);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  machine->SetEventClock(&clock);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine->SetElevationSurface(&design, false);
  machine->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimulatorVelocity(0.5);
  ASSERT_TRUE(machine->EnableMachineLogging(true));

  machine->Attach(window);
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));
  // Each 100 ms tick moves the simulator; its pass logs one record before the next tick.
  for (int tick = 0; tick < 100; ++tick) {
    const std::uint64_t before = RecordsOf(logs);
    ASSERT_TRUE(clock.Cycle());
    ASSERT_TRUE(testsupport::WaitFor([&] { return RecordsOf(logs) > before; }, kPatience,
                                     std::chrono::milliseconds(1)))
        << "tick " << tick;
  }
  machine->ShutDownEventThread(false);
  simulator->SetSimulatorVelocity(0.0);
  ASSERT_TRUE(machine->EnableMachineLogging(false));
  machine->SetElevationSurface(nullptr, false);

  // ---- The log ----
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(logs))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const CString path(files[0].wstring().c_str());
  std::vector<mblog_Position> recorded;
  {
    CMachinePositionLogFile log;
    ASSERT_EQ(log.Open(path, CFile::modeRead | CFile::shareDenyWrite), 1);
    std::unique_ptr<CVirtualMachine> virtualMachine(log.GetMachineInfo());
    ASSERT_NE(virtualMachine, nullptr);
    ASSERT_NE(virtualMachine->Machine(), nullptr);
    EXPECT_EQ(virtualMachine->Machine()->Identifier(), CCustomMachine::StaticIdentifier());
    EXPECT_EQ(virtualMachine->Machine()->Name(), CString(L"Rig 4"));
    ASSERT_EQ(log.SeekToFirstPosition(), 1);
    mblog_Position p;
    while (log.ReadPosition(p))
      recorded.push_back(p);
  }
  ASSERT_GE(recorded.size(), 100u);
  EXPECT_EQ(recorded.back().time - recorded.front().time, 100u * (recorded.size() - 1));
  EXPECT_GT(recorded.back().northing, recorded.front().northing + 4.0); // 0.5 m/s for 10 s

  // ---- The replay ----
  dovreltest::SteppedClock playClock;
  auto playFile = PlainMachineFile();
  SimulatorCallSensor sensor;
  {
    SimulatorMachine player(L"Player", *playFile);
    player.AddPositionSensor(&sensor, true);
    player.SetEventClock(&playClock);
    player.SetSimulatorPlaybackFile(path, 0, 0);
    ASSERT_TRUE(player.BeginSimulatorPlayback());
    ASSERT_TRUE(playClock.AwaitWaits(2));
    // One cycle applies one record.
    for (std::size_t i = 0; i < recorded.size(); ++i)
      ASSERT_TRUE(playClock.Cycle());
    player.EndSimulatorPlayback();
  }
  // The first record at once, then each recorded gap.
  std::vector<DWORD> expected{INFINITE, 0};
  for (std::size_t i = 1; i < recorded.size(); ++i)
    expected.push_back(static_cast<DWORD>(recorded[i].time - recorded[i - 1].time));
  expected.push_back(0); // after the last record the first follows at once
  EXPECT_EQ(playClock.Waits(), expected);
  const auto placed = sensor.PlacedAt();
  ASSERT_EQ(placed.size(), recorded.size());
  for (std::size_t i = 0; i < placed.size(); ++i)
    EXPECT_DOUBLE_EQ(placed[i].north, recorded[i].northing) << i;
}

} // namespace
} // namespace position_log_end_to_end_test

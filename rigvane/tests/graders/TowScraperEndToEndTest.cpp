// The tow scraper end to end: a two-bowl tow scraper from its stored file, its receivers switched to its
// own simulators on a stepped clock (the rear one carried behind the front one), driving north
// over a level triangulated design with the machine's event thread running both bowls' cycles
// and the switch box's scripted presses. The test reads each bowl's cut/fill and what a recording
// controller on both bowls received (the front bowl on its first channel, the rear on its
// second), the receivers' offsets that bumps, zeroing and a preset change leave, the machine file
// they are saved in, and the office's virtual machine made from that file. Every wait ends on its
// condition.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/tests/AudioTestSupport.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

// Named, not anonymous: the file shares a compilation batch with other tests.
namespace tow_scraper_end_to_end {

using rigvanetest::TestSwitches;

// A level design; the front antenna starts here and runs north.
constexpr double kDesign = 30.0;
constexpr double kNorth0 = 40.0, kEast0 = 12.0, kElevation = 31.5;
constexpr double kSpeed = 2.0;
// Each bowl's receiver height above its bowl's edge, as the stored file has them.
constexpr double kFrontAbove = towscrapertest::kStoredFrontAbove,
                 kRearAbove = towscrapertest::kStoredRearAbove;

// The simulators' tick period on the stepped clock.
constexpr DWORD kTickMs = 250;

class TowScraperEndToEnd : public audio_test::AudioTest {
protected:
  // The bumps' and the preset change's sounds go to the recording sinks.
  void SetUp() override
  {
    AudioTest::SetUp();
    // The reporter plays on the sinks of its making: a new one on the recording sinks, gone
    // again before they go.
    CAudioReporter::DestroyInstance();
    site = CSiteParameters::Instance();
    controlFlag = site->ControlFlag();
    site->SetControlFlag(true);
    file = towscrapertest::StoredTwoBowlsFile();
    ASSERT_NE(file, nullptr);
    machine = towscrapertest::MakeTowScraper(*file);
    ASSERT_NE(machine->RearScraper(), nullptr);
    ASSERT_EQ(machine->FrontScraper()->SensorOffsetAbove(), kFrontAbove);
    ASSERT_EQ(machine->RearScraper()->SensorOffsetAbove(), kRearAbove);
    // One controller drives both bowls, each on its own channel.
    machine->FrontScraper()->SetControlInterface(&controller);
    machine->RearScraper()->SetControlInterface(&controller);
    machine->SetEventClock(&eventClock);
    machine->SetSwitches(&switches);
    // Saved where the test can read it back.
    path = (std::filesystem::path(folder.Path()) / "Tow 3.mx3").wstring().c_str();
    ASSERT_TRUE(machine->SaveXML(path, false));
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = kTickMs;
    machine->SetSimulatorSeams(seams);
    ASSERT_TRUE(machine->StartSimulator());
    front = dynamic_cast<CGPSSimulator*>(machine->FrontSensor());
    rear = dynamic_cast<CGPSSimulator*>(machine->RearSensor());
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr);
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
      machine->SetSwitches(nullptr);
      machine.reset();
    }
    site->SetControlFlag(controlFlag);
    CAudioReporter::DestroyInstance();
    AudioTest::TearDown();
  }

  // The machine's passes have taken both receivers' last positions (read between passes).
  bool CaughtUp()
  {
    CGeoPoint frontAt, rearAt, machineAt;
    if (!front->GetPosition(frontAt) || !rear->GetPosition(rearAt))
      return false;
    CSingleLock pass(&machine->EventProcessingLock(), TRUE);
    double bearing = 0.0;
    machine->GetPositionAndBearing(machineAt, bearing);
    return machineAt.Northing() == frontAt.Northing() &&
           machine->RearScraper()->Trans().ShiftY() == rearAt.Northing();
  }
  // One tick of the simulators, the event clock a switch poll's interval on, and the passes
  // caught up with it.
  bool Tick()
  {
    eventClock.Advance(100);
    return clock.Cycle() && testsupport::WaitFor([&] { return CaughtUp(); }, std::chrono::seconds(10));
  }
  bool TickUntil(const std::function<bool()>& done, int ticks = 60)
  {
    for (int i = 0; i < ticks; ++i) {
      if (done())
        return true;
      if (!Tick())
        return false;
    }
    return done();
  }
  // What a bowl's receiver reads now over the level design: the design less the bowl's edge.
  double ClosedCut(CGPSSimulator* receiver, double above)
  {
    CGeoPoint at;
    receiver->GetPosition(at);
    return kDesign - (at.Elevation() - above);
  }
  double Offset(CPositionSensor* receiver)
  {
    CSingleLock pass(&machine->EventProcessingLock(), TRUE);
    return receiver->AdditionalElevationOffset();
  }
  // The offsets a tow scraper made from the saved file gives its front and rear receivers.
  std::pair<double, double> SavedOffsets()
  {
    CXMLMachineFile saved;
    EXPECT_TRUE(saved.ReadFromFile(path));
    auto reread = towscrapertest::MakeTowScraper(saved);
    if (!reread->FrontSensor() || !reread->RearSensor()) {
      ADD_FAILURE() << "the saved file lost a receiver";
      return {GEO_UNSET, GEO_UNSET};
    }
    return {reread->FrontSensor()->AdditionalElevationOffset(), reread->RearSensor()->AdditionalElevationOffset()};
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  simtest::TempFolder folder;
  CSiteParameters* site = nullptr;
  bool controlFlag = false;
  dovreltest::SteppedClock clock;
  rigvanetest::MachineClock eventClock;
  implementtest::RecordingController controller;
  TestSwitches switches;
  std::unique_ptr<CGeoSurface> design = simtest::PlaneTIN(kDesign, 0.0, 0.0, 1000.0);
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<towscrapertest::TowScraperUnderTest> machine;
  CString path;
  CGPSSimulator* front = nullptr;
  CGPSSimulator* rear = nullptr;
};

TEST_F(TowScraperEndToEnd, BothBowlsCutFillAndTheSwitchesChangeTheReceiversOffsetsWhichAreSaved)
{
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1)) << "the front simulator's thread moves both";
  front->SetSimulatorVelocity(kSpeed);
  ASSERT_TRUE(TickUntil([&] {
    return machine->FrontCutFill() != GEO_UNSET && machine->RearCutFill() != GEO_UNSET;
  }));
  ASSERT_TRUE(Tick());
  EXPECT_NEAR(machine->FrontCutFill(), ClosedCut(front, kFrontAbove), 1e-6);
  EXPECT_NEAR(machine->RearCutFill(), ClosedCut(rear, kRearAbove), 1e-6);
  EXPECT_NEAR(machine->LeftCutFill(), machine->FrontCutFill(), 1e-9);
  // The controller received each bowl's cut/fill as its elevation on that bowl's channel.
  const auto lastElevation = [&](int channel) {
    double value = GEO_UNSET;
    for (const implementtest::Send& send : controller.Sends(implementtest::Send::Elevation))
      if (send.position == channel)
        value = send.value;
    return value;
  };
  EXPECT_NEAR(lastElevation(IMPLEMENT_CONTROL_LEFT), ClosedCut(front, kFrontAbove), 1e-6) << "front bowl";
  EXPECT_NEAR(lastElevation(IMPLEMENT_CONTROL_RIGHT), ClosedCut(rear, kRearAbove), 1e-6) << "rear bowl";
  CGeoPoint frontAt, rearAt;
  ASSERT_TRUE(front->GetPosition(frontAt));
  ASSERT_TRUE(rear->GetPosition(rearAt));
  EXPECT_GT(frontAt.Northing(), rearAt.Northing()) << "the rear bowl is dragged behind";

  // Two presses of the left raise switch bump the front receiver up two increments.
  const double step = machine->GradeSetPointIncrement();
  const double frontBefore = Offset(front);
  switches.Set(TestSwitches::RaiseLeft, true, false, false, 2);
  ASSERT_TRUE(TickUntil([&] { return Offset(front) != frontBefore; }));
  EXPECT_NEAR(Offset(front), frontBefore + 2 * step, 1e-12);
  switches.Set(TestSwitches::RaiseLeft, false, false, false);

  // The right survey switch zeroes the rear side: its offset takes the rear bowl's cut away.
  ASSERT_TRUE(Tick());
  const double rearCut = ClosedCut(rear, kRearAbove);
  const double rearBefore = Offset(rear);
  switches.Set(TestSwitches::SurveyRight, true, true, true);
  ASSERT_TRUE(TickUntil([&] { return Offset(rear) != rearBefore; }));
  switches.Set(TestSwitches::SurveyRight, false, false, false);
  EXPECT_NEAR(Offset(rear), rearBefore - rearCut, 1e-6);
  ASSERT_TRUE(TickUntil([&] { return std::fabs(machine->RearCutFill()) < 1e-6; }))
      << "the rear bowl is on grade from the zeroing on";
  EXPECT_EQ(SavedOffsets(), std::make_pair(Offset(front), Offset(rear))) << "a zeroing is saved";
  // The bowls' values differ now, and each still goes out on its own bowl's channel.
  ASSERT_TRUE(Tick());
  ASSERT_GT(std::fabs(machine->FrontCutFill() - machine->RearCutFill()), 0.5);
  EXPECT_NEAR(lastElevation(IMPLEMENT_CONTROL_LEFT), machine->FrontCutFill(), 1e-6) << "front bowl";
  EXPECT_NEAR(lastElevation(IMPLEMENT_CONTROL_RIGHT), machine->RearCutFill(), 1e-6) << "rear bowl";

  // The left momentary switch with its second flag changes to the next preset at once.
  ASSERT_EQ(machine->ActivePresetSetPoint(), 0);
  switches.Set(TestSwitches::MomentaryLeft, true, true, true);
  ASSERT_TRUE(TickUntil([&] { return machine->ActivePresetSetPoint() == 1; }));
  switches.Set(TestSwitches::MomentaryLeft, false, false, false);
  ASSERT_TRUE(Tick());
  machine->ShutDownEventThread(false);
  EXPECT_EQ(machine->Preset(0).additionalElevationOffset, frontBefore + 2 * step)
      << "the slot left keeps the front offset";
  CXMLMachineFile saved;
  ASSERT_TRUE(saved.ReadFromFile(path));
  XMLMachine header;
  ASSERT_TRUE(saved.ExtractHeader(header, 0));
  EXPECT_EQ(header.SetPointIndex, 1) << "a preset change is saved";
  // The new slot's offsets (none stored yet) are the receivers' now, and saved as theirs.
  EXPECT_EQ(Offset(front), 0.0);
  EXPECT_EQ(SavedOffsets(), std::make_pair(0.0, 0.0));
  // Each save re-read the file on the event thread; the simulated receivers were asked nothing.
  EXPECT_EQ(front->CommandsSent(), 0u);
  EXPECT_EQ(rear->CommandsSent(), 0u);

  // The saved file is what the office meets: a virtual tow scraper.
  std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Tow 3", &saved));
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->Identifier(), CTowScraper::StaticIdentifier());
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes on a millisecond time-out, a file with both bowls'
// combination and one with another in turn: the reading sets the combination, the rear
// receiver's mount and the rear path while the passes read them, and the thread checker's run
// shows that the two do not meet. Between two passes the machine has the combination of the file
// read last, and the rear receiver stays on the right.
TEST_F(TowScraperEndToEnd, TheFileReadAgainWhileTheEventThreadPassesChangesTheCombinationBetweenTwoPasses)
{
  constexpr unsigned kBothBowls = 13007, kElevationCrossSlope = 13005;
  // Each read from the test's folder: the machine keeps the path of the file it read last, and
  // saves there when it goes.
  const auto withCombination = [&](unsigned combination, const char* name) {
    auto made = towscrapertest::StoredTwoBowlsFile();
    XMLMachine header;
    if (!made || !made->ExtractHeader(header, 0))
      return std::unique_ptr<CXMLMachineFile>();
    header.Last2D3DButtonCombo = combination;
    const CString at = (std::filesystem::path(folder.Path()) / name).wstring().c_str();
    if (!made->ModifyHeader(header, 0) || !made->WriteToFile(at, true))
      return std::unique_ptr<CXMLMachineFile>();
    auto read = std::make_unique<CXMLMachineFile>();
    return read->ReadFromFile(at) ? std::move(read) : nullptr;
  };
  auto both = withCombination(kBothBowls, "Both.mx3");
  auto other = withCombination(kElevationCrossSlope, "Other.mx3");
  ASSERT_NE(both, nullptr);
  ASSERT_NE(other, nullptr);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  machine->SetEventTiming(timing);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  machine->Attach(window);
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1)) << "the front simulator's thread moves both";
  ASSERT_TRUE(Tick());
  const auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  ASSERT_TRUE(windows.PumpUntil([&] { return passes() > 2; }));

  const struct {
    CXMLMachineFile* file;
    unsigned combination;
  } reads[] = {{other.get(), kElevationCrossSlope},
               {both.get(), kBothBowls},
               {other.get(), kElevationCrossSlope},
               {both.get(), kBothBowls}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.combination);
    const size_t seen = passes();
    machine->UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > seen + 1; }));
    CSingleLock between(&machine->EventProcessingLock(), TRUE);
    EXPECT_EQ(machine->CurrentCombination(), read.combination);
    EXPECT_EQ(machine->RearSensor()->MountPosition(), SMP_IMPLEMENT_RIGHT);
  }
  machine->ShutDownEventThread(false);
  machine->Detach(window);
}

} // namespace tow_scraper_end_to_end

// The machine's switch handling against a test switch box and the test clock: set-point bumps by
// side and slope, surveys by the survey switch or by raise and lower held together, the
// momentary left side swap, the momentary right offset change with its pending state, the rate
// limit and the auto switches.
#include "rigvane/tests/support/MachineTestSupport.h"

#include <gtest/gtest.h>

namespace machine_switches_test {
namespace {

using namespace rigvanetest;
using S = TestSwitches;

// Each test moves the time itself and runs the handling by hand, so a hold lasts exactly the sum
// of the advances between the passes.
class MachineSwitches : public ::testing::Test {
protected:
  void SetUp() override
  {
    machine.SetEventClock(&clock);
    machine.SetSwitches(&switches);
    window = windows.Make();
    machine.Attach(window);
  }
  // The implement a test sets is a local of its body and is gone by now. Clearing the pointer
  // keeps the machine from going into its own destruction with it.
  void TearDown() override { machine.SetImplementForTest(nullptr); }
  // One handling, after the rate limit has passed.
  void Handle(DWORD after = 100)
  {
    // The clock moves before the call, so the pass sees the whole interval as elapsed. The default
    // of 100 ms is just enough for the rate limit to let the pass through.
    clock.Advance(after);
    machine.HandleSwitches();
  }
  size_t OffsetMessages()
  {
    // Posted messages must be pumped before they can be counted. The count runs on over the whole
    // test, which is why later checks expect 2 and not 1 more.
    windows.Pump();
    return windows.Count(window, MM_OFFSET_CHANGE);
  }

  MachineClock clock;
  MachineWindows windows;
  CWnd* window = nullptr;
  TestSwitches switches;
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  // Declared last because it is built from *file and uses the clock, windows and switches. It is
  // therefore destroyed first, while these still exist.
  RecordingMachine machine{L"Test", *file};
};

TEST_F(MachineSwitches, MomentaryRightReleasedWithinTheHoldLeavesNothingPending)
{
  // After the switch come its state flags as the tests use them: present, in mode, held down. An
  // optional last number is the count of presses waiting to be read.
  switches.Set(S::MomentaryRight, true, false, true);
  Handle();
  EXPECT_EQ(OffsetMessages(), 1u) << "first sight tells the windows";
  EXPECT_TRUE(machine.OffsetChangePending());
  Handle(500);
  // The hold counts from the pass that first saw the press: 500 + 400 = 900 ms is still too short,
  // while the 1100 ms of the next test are enough.
  Handle(400); // held 900 ms
  EXPECT_EQ(OffsetMessages(), 1u);
  EXPECT_TRUE(machine.OffsetChangePending());
  switches.Set(S::MomentaryRight, true, false, false);
  Handle();
  EXPECT_EQ(OffsetMessages(), 2u) << "the release tells them again";
  EXPECT_FALSE(machine.OffsetChangePending());
  EXPECT_EQ(machine.offsetChanges.load(), 0);
}

TEST_F(MachineSwitches, MomentaryRightHeldPastTheHoldChangesTheOffsetOnce)
{
  switches.Set(S::MomentaryRight, true, false, true);
  Handle();
  Handle(600);
  Handle(500); // held 1100 ms
  EXPECT_EQ(machine.offsetChanges.load(), 1);
  EXPECT_FALSE(machine.OffsetChangePending());
  EXPECT_EQ(OffsetMessages(), 2u) << "first sight and the change itself";
  // Acting uses up the press. However long the switch stays down, only a handled release arms it
  // again.
  Handle(2000); // still held: not armed
  EXPECT_EQ(machine.offsetChanges.load(), 1);
  switches.Set(S::MomentaryRight, true, false, false);
  Handle();
  EXPECT_EQ(OffsetMessages(), 2u) << "nothing was pending at the release";
  switches.Set(S::MomentaryRight, true, false, true);
  Handle();
  EXPECT_TRUE(machine.OffsetChangePending()) << "armed again after the release";
}

TEST_F(MachineSwitches, MomentaryRightInModeChangesAtOnceAndNotWhileTheAdjustDialogHoldsIt)
{
  switches.Set(S::MomentaryRight, true, true, true);
  Handle();
  EXPECT_EQ(machine.offsetChanges.load(), 1);
  // The switch is still down, and in mode too a press acts once and not on each pass.
  Handle();
  EXPECT_EQ(machine.offsetChanges.load(), 1);

  // A hold that ends while the sensor adjust dialog is open does not act.
  switches.Set(S::MomentaryRight, true, false, false);
  // The release needs a pass of its own. Without it the next press would look like the old one
  // still held.
  Handle();
  machine.SetSensorAdjustOpen(true);
  switches.Set(S::MomentaryRight, true, false, true);
  Handle();
  // 1500 ms is longer than the hold that acts elsewhere, so the open dialog alone stops the
  // change. The count of 1 comes from the in-mode press above, and the press stays pending.
  Handle(1500);
  EXPECT_EQ(machine.offsetChanges.load(), 1);
  EXPECT_TRUE(machine.OffsetChangePending());
}

struct SurveyCase {
  const char* what;
  bool right;
  bool slopeOnSide;
  bool useSurveySwitch; // else raise and lower held together
};

class MachineSurveys : public MachineSwitches, public ::testing::WithParamInterface<SurveyCase> {};

// Every case must end with exactly one survey in one counter. With slope on the side it is the
// slope counter, else the elevation counter of that side, and the opposite side stays at 0.
TEST_P(MachineSurveys, OneSurveyPerPressOrHold)
{
  const SurveyCase& c = GetParam();
  (c.right ? machine.slopeRight : machine.slopeLeft) = c.slopeOnSide;
  // The survey switch acts on the first pass. Raise and lower together need a hold, which the
  // checks place between 600 and 1200 ms.
  if (c.useSurveySwitch) {
    switches.Set(c.right ? S::SurveyRight : S::SurveyLeft, true, true, true);
    Handle();
  } else {
    switches.Set(c.right ? S::RaiseRight : S::RaiseLeft, true, false, true);
    // Both switches go down before the first pass, so the common hold starts there.
    switches.Set(c.right ? S::LowerRight : S::LowerLeft, true, false, true);
    Handle();
    Handle(600);
    EXPECT_EQ(machine.leftSurveys + machine.rightSurveys + machine.slopeSurveys, 0) << "held 600 ms";
    Handle(600); // held 1200 ms
  }
  // Two more passes with the switches still down must not add a second survey.
  Handle(300);
  Handle(300);
  const int elevation = c.right ? machine.rightSurveys.load() : machine.leftSurveys.load();
  const int other = c.right ? machine.leftSurveys.load() : machine.rightSurveys.load();
  EXPECT_EQ(c.slopeOnSide ? machine.slopeSurveys.load() : elevation, 1);
  EXPECT_EQ(c.slopeOnSide ? elevation : machine.slopeSurveys.load(), 0);
  EXPECT_EQ(other, 0);
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Sides, MachineSurveys,
                         ::testing::Values(SurveyCase{"LeftHeld", false, false, false},
                                           SurveyCase{"LeftHeldSlope", false, true, false},
                                           SurveyCase{"RightHeld", true, false, false},
                                           SurveyCase{"LeftSurveySwitch", false, false, true},
                                           SurveyCase{"RightSurveySwitchSlope", true, true, true}),
                         [](const ::testing::TestParamInfo<SurveyCase>& info) { return std::string(info.param.what); });

// The three lists are the bumps expected in each recorder after one pass; an empty list means that
// the recorder must stay untouched.
struct BumpCase {
  const char* what;
  S::Switch which;
  bool slopeLeft, slopeRight;
  std::vector<int> slope, left, right;
};

class MachineBumps : public MachineSwitches, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(MachineBumps, PressesBumpTheSetPointOfTheirSide)
{
  const BumpCase& c = GetParam();
  machine.slopeLeft = c.slopeLeft;
  machine.slopeRight = c.slopeRight;
  // Three presses wait and the switch is up again. They must arrive as one bump of 3, or -3 for
  // lowering, not as three bumps of 1.
  switches.Set(c.which, true, false, false, 3);
  Handle();
  EXPECT_EQ(machine.Bumps(machine.slopeBumps), c.slope);
  EXPECT_EQ(machine.Bumps(machine.leftBumps), c.left);
  EXPECT_EQ(machine.Bumps(machine.rightBumps), c.right);
  Handle(); // the count was read
  // The sizes of the three lists add up to the single bump of the first pass, so the second pass
  // found no presses left.
  EXPECT_EQ(machine.Bumps(machine.slopeBumps).size() + machine.Bumps(machine.leftBumps).size() +
                machine.Bumps(machine.rightBumps).size(),
            1u);
}

// A side's own slope flag chooses between its elevation and the slope. The right switches turn the
// sign only when both sides are on slope: three raises on the right give -3 then, but 3 with slope
// on the right alone.
INSTANTIATE_TEST_SUITE_P(
    Switches, MachineBumps,
    ::testing::Values(BumpCase{"RaiseLeftElevation", S::RaiseLeft, false, false, {}, {3}, {}},
                      BumpCase{"LowerLeftElevation", S::LowerLeft, false, true, {}, {-3}, {}},
                      BumpCase{"RaiseLeftSlope", S::RaiseLeft, true, false, {3}, {}, {}},
                      BumpCase{"LowerLeftSlope", S::LowerLeft, true, true, {-3}, {}, {}},
                      BumpCase{"RaiseRightElevation", S::RaiseRight, true, false, {}, {}, {3}},
                      BumpCase{"LowerRightElevation", S::LowerRight, false, false, {}, {}, {-3}},
                      BumpCase{"RaiseRightSlopeOnBothSidesBumpsDown", S::RaiseRight, true, true, {-3}, {}, {}},
                      BumpCase{"RaiseRightSlopeOnRightOnly", S::RaiseRight, false, true, {3}, {}, {}},
                      BumpCase{"LowerRightSlopeOnBothSidesBumpsUp", S::LowerRight, true, true, {3}, {}, {}},
                      BumpCase{"LowerRightSlopeOnRightOnly", S::LowerRight, false, true, {-3}, {}, {}}),
    [](const ::testing::TestParamInfo<BumpCase>& info) { return std::string(info.param.what); });

TEST_F(MachineSwitches, NoBumpWhileTheSensorAdjustDialogIsOpenOrTheSwitchIsAbsent)
{
  machine.SetSensorAdjustOpen(true);
  switches.Set(S::RaiseLeft, true, false, false, 2);
  Handle();
  // The next pass runs with the dialog closed and must still give no left bump: presses made while
  // it was open are not made up for later.
  machine.SetSensorAdjustOpen(false);
  switches.Set(S::RaiseRight, false, false, false, 2);
  Handle();
  EXPECT_TRUE(machine.Bumps(machine.leftBumps).empty());
  EXPECT_TRUE(machine.Bumps(machine.rightBumps).empty());
}

TEST_F(MachineSwitches, MomentaryLeftSwapsTheFixedCrossSlopeOncePerPress)
{
  CountingImplement blade(*file);
  blade.fixedCrossSlope = 0.02;
  machine.SetImplementForTest(&blade);
  machine.swapSides = true;
  switches.Set(S::MomentaryLeft, true, false, true);
  Handle();
  Handle(600);
  EXPECT_EQ(blade.fixedCrossSlope.load(), 0.02) << "held 600 ms";
  Handle(500);
  EXPECT_EQ(blade.fixedCrossSlope.load(), -0.02);
  Handle(1500);
  EXPECT_EQ(blade.fixedCrossSlope.load(), -0.02) << "once per hold";
  switches.Set(S::MomentaryLeft, true, true, false);
  Handle();
  switches.Set(S::MomentaryLeft, true, true, true);
  Handle();
  EXPECT_EQ(blade.fixedCrossSlope.load(), 0.02) << "in mode it acts at once";
  // From here a swap would show as -0.02, so the unchanged 0.02 proves that the press had no
  // effect.
  machine.swapSides = false;
  switches.Set(S::MomentaryLeft, true, true, false);
  Handle();
  switches.Set(S::MomentaryLeft, true, true, true);
  Handle();
  EXPECT_EQ(blade.fixedCrossSlope.load(), 0.02) << "no swap for a combination that does not swap sides";
}

TEST_F(MachineSwitches, HandlingRunsAtMostEveryHundredMillisecondsAndSetsTheAutoSwitches)
{
  switches.Set(S::AutoLeft, true, false, true);
  switches.Set(S::AutoRight, true, false, false);
  Handle();
  EXPECT_TRUE(machine.autoLeft.load());
  EXPECT_FALSE(machine.autoRight.load());
  EXPECT_EQ(switches.Queries(S::RaiseLeft), 1);
  // The number of queries tells whether a pass got through. 60 ms is too early; 40 more make 100
  // since the last real pass, so the refused attempt did not restart the interval.
  Handle(60);
  EXPECT_EQ(switches.Queries(S::RaiseLeft), 1);
  Handle(40);
  EXPECT_EQ(switches.Queries(S::RaiseLeft), 2);
}

TEST_F(MachineSwitches, OpeningHandsTheSwitchBoxTheMachinesSwitchEvent)
{
  ASSERT_TRUE(machine.OpenComms());
  EXPECT_EQ(switches.ChangeEvent(), machine.SwitchEvent());
  // The event thread is ended here, before the fixture's members that the machine uses are
  // destroyed.
  machine.ShutDownEventThread(false);
}

// A plain test without the fixture, whose SetUp would hand the machine a switch box. The pass is
// still counted, but the auto state keeps its initial false.
TEST(MachineWithoutSwitches, HandlingDoesNothing)
{
  auto file = PlainMachineFile();
  RecordingMachine machine(L"Test", *file);
  machine.HandleSwitches();
  EXPECT_EQ(machine.switchPasses.load(), 1);
  EXPECT_FALSE(machine.autoLeft.load());
}

} // namespace
} // namespace machine_switches_test

// The tow scraper's guidance on the test clock: the two bowls' control cycles and the silencing
// of a bowl whose cycle stopped, cut/fill of both sides, knobs, the offset presets and the switch
// box with scripted presses (bumps, zeroing by a held pair, momentary preset changes), and the
// one-bowl machine falling back to the base machine's behaviour.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace towscraperguidancetest {

using rigvanetest::SetPointPositionSensor;
using rigvanetest::TestSwitches;
using towscrapertest::RecordingScraper;
using towscrapertest::Rig;

// Each case lets the rear cycle send once, moves the clock on by rearQuietMs and then runs the
// front cycle through CalcControlData. Silencing the rear bowl hangs on the front send itself:
// with 250 ms of quiet, the cases that send nothing also leave the rear bowl's zero count at 0.
TEST(TowScraperGuidance, TheFrontCycleSendsOnlyWithAValidPositionOutOf2DAndSilencesAQuietRearBowl)
{
  struct Case {
    const char* name;
    bool calc;
    bool valid;
    bool in2D;
    DWORD rearQuietMs; // time since the rear cycle last sent, before the front position
    // Return value of CalcControlData. It is false when the bowl has no control data; an invalid
    // position or 2D mode still returns true although nothing is sent.
    bool result;
    int frontSent;
    int rearZeroes;
  };
  const Case cases[] = {
      {"no control data", false, true, false, 250, false, 0, 0},
      {"invalid position", true, false, false, 250, true, 0, 0},
      {"in 2D", true, true, true, 250, true, 0, 0},
      {"rear driven 200 ms ago", true, true, false, 200, true, 1, 0},
      {"rear silent 250 ms", true, true, false, 250, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The rear cycle sends once, then stays quiet.
    rig.machine->EventOccurred(rig.machine->RearSensorEvent());
    // The quiet time is measured from this send, so a case means nothing unless it took place.
    ASSERT_EQ(rig.rearBowl->sent.load(), 1);
    rig.clock.Advance(c.rearQuietMs);
    rig.frontBowl->calcResult = c.calc;
    rig.front->valid = c.valid;
    if (c.in2D)
      rig.machine->Set2DMode(true, false);
    EXPECT_EQ(rig.machine->CalcControlData(), c.result);
    EXPECT_EQ(rig.frontBowl->sent.load(), c.frontSent);
    EXPECT_EQ(rig.rearBowl->zeroes.load(), c.rearZeroes);
    // The rear cycle before any front send held the front bowl still, once.
    EXPECT_EQ(rig.frontBowl->zeroes.load(), 1);
    DWORD frontTick = 0, rearTick = 0;
    rig.machine->ControlTicks(frontTick, rearTick);
    // The front tick is stamped by a send and not by a mere calculation, so it stays 0 in the
    // cases that hold back.
    EXPECT_EQ(frontTick, c.frontSent ? rig.clock.tick.load() : 0u);
  }
}

TEST(TowScraperGuidance, TheFirstFrontSendStartsTheRearsClockAndBothPositionsGiveTheSeparation)
{
  Rig rig;
  // The separation already reads 5.0 before any cycle has run, so the 10.0 at the end of the test
  // is what shows that a new measurement replaces it.
  EXPECT_DOUBLE_EQ(rig.machine->ScraperSeparation(), 5.0);
  ASSERT_TRUE(rig.machine->CalcControlData());
  DWORD frontTick = 0, rearTick = 0;
  rig.machine->ControlTicks(frontTick, rearTick);
  // The rear tick takes the front's tick on the first front send. Left at 0, it would make the
  // rear bowl look quiet since the clock began and it would be zeroed straight away.
  EXPECT_EQ(rearTick, frontTick) << "a rear never driven is not silenced at once";
  EXPECT_EQ(rig.rearBowl->zeroes.load(), 0);
  EXPECT_DOUBLE_EQ(rig.machine->ScraperSeparation(), 5.0) << "3-4-5 between the antennas";

  // The rear receiver invalid: the separation stays.
  rig.rear->position = CGeoPoint(990.0, 2000.0, 100.0);
  // The new position is in place while the receiver is still invalid, so the first calculation
  // must ignore it and the second, with nothing changed but the validity, must use it.
  rig.rear->valid = false;
  rig.machine->CalcControlData();
  EXPECT_DOUBLE_EQ(rig.machine->ScraperSeparation(), 5.0);
  rig.rear->valid = true;
  rig.machine->CalcControlData();
  EXPECT_DOUBLE_EQ(rig.machine->ScraperSeparation(), 10.0);
}

TEST(TowScraperGuidance, TheRearCycleDrivesTheRearBowlAndSilencesAQuietFrontBowl)
{
  Rig rig;
  // This front send stamps the tick from which the front's quiet time is counted below.
  ASSERT_TRUE(rig.machine->CalcControlData());
  // Another machine event is not the rear cycle's.
  rig.machine->EventOccurred(rig.machine->PositionEvent());
  EXPECT_EQ(rig.rearBowl->calcs.load(), 0);

  // The limit is exclusive: exactly 200 ms since the front's send does not silence it.
  rig.clock.Advance(200);
  rig.machine->EventOccurred(rig.machine->RearSensorEvent());
  EXPECT_EQ(rig.rearBowl->sent.load(), 1);
  EXPECT_EQ(rig.frontBowl->zeroes.load(), 0) << "the front sent 200 ms ago";
  // One more millisecond makes 201 ms since the front's send. The rear's own send in between does
  // not renew the front's tick, so the front bowl is now zeroed.
  rig.clock.Advance(1);
  rig.machine->EventOccurred(rig.machine->RearSensorEvent());
  EXPECT_EQ(rig.rearBowl->sent.load(), 2);
  EXPECT_EQ(rig.frontBowl->zeroes.load(), 1);

  // Outside the design: nothing sent.
  rig.rearBowl->calcResult = false;
  rig.machine->EventOccurred(rig.machine->RearSensorEvent());
  EXPECT_EQ(rig.rearBowl->sent.load(), 2);
  // No rear position: the cycle stops before the bowl.
  rig.rearBowl->calcResult = true;
  rig.rear->position.reset();
  // Earlier events have already raised the count, so it is compared with this snapshot. An
  // unchanged count shows that the bowl was not even asked to calculate, unlike the case above
  // where it was asked and refused.
  const int calcs = rig.rearBowl->calcs.load();
  rig.machine->EventOccurred(rig.machine->RearSensorEvent());
  EXPECT_EQ(rig.rearBowl->calcs.load(), calcs);
}

// With the lateral offset unset, a side reads its own bowl's elevation at its own mount. With an
// offset of 0 it takes the height difference along the edge's intersection line instead.
TEST(TowScraperGuidance, CutFillIsEachBowlsOwnAndALateralOffsetOfZeroIsTheEdgeIntersection)
{
  struct Case {
    const char* name;
    bool right;
    double lateral;
    // The value is the end height minus the start height: 10.5 - 10.0 gives 0.5 and 9.75 - 10.0
    // gives -0.25. The cases with an unset offset leave both points at their defaults.
    CGeoPoint start, end; // the edge's surface intersection
    double expected;
  };
  const Case cases[] = {
      {"left, offset unset: the bowl at mount 5", false, GEO_UNSET, {}, {}, 0.25},
      {"right, offset unset: the bowl at mount 6", true, GEO_UNSET, {}, {}, -0.125},
      {"left, offset 0, rising", false, 0.0, CGeoPoint(0.0, 0.0, 10.0), CGeoPoint(0.0, 0.0, 10.5), 0.5},
      {"right, offset 0, falling", true, 0.0, CGeoPoint(0.0, 0.0, 10.0), CGeoPoint(0.0, 0.0, 9.75), -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    for (RecordingScraper* bowl : {rig.frontBowl, rig.rearBowl}) {
      bowl->SetWithin(true);
      bowl->leftIntersect = CGeoLine(c.start, c.end);
      bowl->rightIntersect = CGeoLine(c.start, c.end);
    }
    // The 99.0 entries are traps: a side that asked the right bowl at the wrong mount would return
    // 99.0 instead of 0.25 or -0.125.
    rig.frontBowl->elevations = {{5, 0.25}, {6, 99.0}};
    rig.rearBowl->elevations = {{5, 99.0}, {6, -0.125}};
    if (c.right)
      rig.machine->SetRightGradeLateralOffset(c.lateral);
    else
      rig.machine->SetLeftGradeLateralOffset(c.lateral);
    const double cutFill = c.right ? rig.machine->RightCutFill() : rig.machine->LeftCutFill();
    EXPECT_NEAR(cutFill, c.expected, 1e-12);

    // The side's receiver invalid, or the bowl outside the design: no value.
    (c.right ? rig.rear : rig.front)->valid = false;
    // Validity is restored before the bowl is moved outside the design, so each of the two
    // conditions is shown to be enough by itself to give GEO_UNSET.
    EXPECT_EQ(c.right ? rig.machine->RightCutFill() : rig.machine->LeftCutFill(), GEO_UNSET);
    (c.right ? rig.rear : rig.front)->valid = true;
    (c.right ? rig.rearBowl : rig.frontBowl)->SetWithin(false);
    EXPECT_EQ(c.right ? rig.machine->RightCutFill() : rig.machine->LeftCutFill(), GEO_UNSET);
  }
  // FrontCutFill and RearCutFill both read mount 5 of their bowl, whereas RightCutFill reads the
  // same rear bowl at mount 6.
  Rig rig;
  rig.frontBowl->elevations = {{5, 0.5}};
  rig.rearBowl->elevations = {{5, 0.75}};
  EXPECT_DOUBLE_EQ(rig.machine->FrontCutFill(), 0.5);
  EXPECT_DOUBLE_EQ(rig.machine->RearCutFill(), 0.75);
}

TEST(TowScraperGuidance, OneBowlAnswersAsTheBaseMachineOnTheRightAndAtTheKnobs)
{
  Rig one(false);
  // A second machine with the same starting offset is needed because a knob turn changes state:
  // one rig takes the override, the other the base's version, and the results are compared.
  Rig reference(false);
  CMachine& base = *one.machine;
  one.front->offset = 0.05;
  reference.front->offset = 0.05;
  // The qualified name calls the base version directly, past any override, so both sides of the
  // comparison run on the same machine.
  EXPECT_EQ(one.machine->RightCutFill(), base.CMachine::RightCutFill());
  EXPECT_EQ(one.machine->RightGradeElevationOffset(), base.CMachine::RightGradeElevationOffset());
  EXPECT_EQ(one.machine->RearCutFill(), GEO_UNSET);
  // The knob on the right is the base's.
  one.machine->KnobRight(0.1);
  CMachine& referenceBase = *reference.machine;
  referenceBase.CMachine::KnobRight(0.1);
  EXPECT_DOUBLE_EQ(one.front->offset.load(), reference.front->offset.load());
  // The left knob lowers the front receiver's offset.
  const double before = one.front->offset.load();
  one.machine->KnobLeft(0.1);
  // The knob works against the offset: a turn of 0.1 takes 0.1 off it.
  EXPECT_DOUBLE_EQ(one.front->offset.load(), before - 0.1);

  Rig two;
  // With two bowls the right knob belongs to the rear receiver, with the same reversed sign: 0
  // becomes -0.25 and the front stays at 0.
  two.machine->KnobRight(0.25);
  EXPECT_DOUBLE_EQ(two.rear->offset.load(), -0.25);
  EXPECT_DOUBLE_EQ(two.front->offset.load(), 0.0);
  EXPECT_DOUBLE_EQ(two.machine->RightGradeElevationOffset(), -0.25);
}

TEST(TowScraperGuidance, ThreePresetChangesComeBackToTheFirstSlotWithItsOffsets)
{
  Rig rig;
  sensortest::RecordingWindows windows;
  CWnd* window = windows.Make();
  rig.machine->Attach(window);
  const int first = rig.machine->ActivePresetSetPoint();
  rig.front->offset = 0.1;
  rig.rear->offset = 0.2;
  // A change first stores the current offsets in the slot being left and then applies those of the
  // next slot. In the other order the 0.1 and 0.2 would be lost.
  rig.machine->OffsetChange(true, 1);
  EXPECT_EQ(rig.machine->ActivePresetSetPoint(), (first + 1) % 3);
  EXPECT_DOUBLE_EQ(rig.machine->Preset(first).additionalElevationOffset, 0.1);
  EXPECT_DOUBLE_EQ(rig.machine->Preset(first).rightElevationOffset, 0.2);
  // The new slot's offsets apply (a fresh slot holds 0).
  EXPECT_DOUBLE_EQ(rig.front->offset.load(), 0.0);
  EXPECT_DOUBLE_EQ(rig.rear->offset.load(), 0.0);
  // There are three slots, so these two changes go from first + 1 to first + 3, which wraps round
  // to first. Both values of the first argument step forward.
  rig.machine->OffsetChange(false, 1);
  rig.machine->OffsetChange(true, 1);
  EXPECT_EQ(rig.machine->ActivePresetSetPoint(), first);
  EXPECT_DOUBLE_EQ(rig.front->offset.load(), 0.1);
  EXPECT_DOUBLE_EQ(rig.rear->offset.load(), 0.2);
  // The messages are counted after the pump has run, once all three changes are made.
  windows.Pump();
  EXPECT_EQ(windows.Count(window, MM_OFFSET_CHANGE), 3u) << "the windows hear of each change";
  // The windows object was declared after the rig and is destroyed before it, so the machine must
  // let go of the window while it still exists.
  rig.machine->Detach(window);

  // One bowl: no preset change of the tow scraper's.
  Rig one(false);
  one.machine->OffsetChange(true, 1);
  // The single-bowl machine stays on slot 0 for the same call that moved the two-bowl machine on.
  EXPECT_EQ(one.machine->ActivePresetSetPoint(), 0);
}

TEST(TowScraperGuidance, ASecondPollWithinTheIntervalDoesNothingAndItsPressesApplyAtTheNext)
{
  Rig rig;
  const double step = rig.machine->GradeSetPointIncrement();
  // The last argument is the number of presses waiting in the box. Each is worth one grade
  // increment, so 2 raises give +2 steps on the front and 1 lower gives -1 step on the rear.
  rig.switches.Set(TestSwitches::RaiseLeft, true, false, false, 2);
  rig.switches.Set(TestSwitches::LowerRight, true, false, false, 1);
  rig.Poll();
  EXPECT_NEAR(rig.front->offset.load(), 2 * step, 1e-12);
  EXPECT_NEAR(rig.rear->offset.load(), -step, 1e-12);

  rig.switches.Set(TestSwitches::RaiseLeft, true, false, false, 3);
  rig.Poll(99);
  EXPECT_NEAR(rig.front->offset.load(), 2 * step, 1e-12) << "skipped: the presses stay with the box";
  // The skipped poll does not read the switch at all. Reading and then discarding would lose the
  // three presses.
  EXPECT_EQ(rig.switches.Queries(TestSwitches::RaiseLeft), 1);
  // This brings the time since the last poll that ran to 100 ms, which is enough. The three kept
  // presses add to the earlier two: 2 + 3 = 5 steps.
  rig.Poll(1);
  EXPECT_NEAR(rig.front->offset.load(), 5 * step, 1e-12);

  // No bumps while a sensor adjustment dialog is open.
  rig.machine->SetSensorAdjustOpen(true);
  rig.switches.Set(TestSwitches::RaiseLeft, true, false, false, 1);
  rig.Poll();
  EXPECT_NEAR(rig.front->offset.load(), 5 * step, 1e-12);
}

TEST(TowScraperGuidance, RaiseAndLowerHeldTogetherZeroTheirSideOnceAfterMoreThanTheHoldTime)
{
  struct Case {
    bool rear;
    DWORD held; // ms since the first poll that saw both
    bool zeroed;
  };
  // The hold must be longer than 1000 ms: exactly 1000 leaves the offset alone and 1001 zeroes it,
  // on either side.
  const Case cases[] = {{false, 1000, false}, {false, 1001, true}, {true, 1000, false}, {true, 1001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rear ? "rear " : "front ") << c.held);
    Rig rig;
    SetPointPositionSensor* sensor = c.rear ? rig.rear : rig.front;
    RecordingScraper* bowl = c.rear ? rig.rearBowl : rig.frontBowl;
    // Zeroing subtracts the bowl's cut/fill from the offset: 1.0 - 0.3 = 0.7. The scripted
    // elevation does not follow the offset, so a second zeroing takes off another 0.3 and gives
    // 0.4.
    bowl->elevations = {{c.rear ? 6 : 5, 0.3}};
    sensor->offset = 1.0;
    const auto raise = c.rear ? TestSwitches::RaiseRight : TestSwitches::RaiseLeft;
    const auto lower = c.rear ? TestSwitches::LowerRight : TestSwitches::LowerLeft;
    rig.switches.Set(raise, true, false, true);
    rig.switches.Set(lower, true, false, true);
    rig.Poll();
    rig.Poll(c.held);
    EXPECT_DOUBLE_EQ(sensor->offset.load(), c.zeroed ? 0.7 : 1.0);
    // Held on: not again. Released and held anew: again, after the hold time.
    rig.Poll(5000);
    EXPECT_DOUBLE_EQ(sensor->offset.load(), 0.7) << "held on, it zeroes once";
    // Letting go of one switch of the pair is enough to arm the zeroing again; lower stays held
    // throughout.
    rig.switches.Set(raise, true, false, false);
    rig.Poll();
    rig.switches.Set(raise, true, false, true);
    // This poll sees the pair anew and starts a fresh hold. The time held before the release does
    // not count towards it.
    rig.Poll();
    rig.Poll(1001);
    EXPECT_DOUBLE_EQ(sensor->offset.load(), 0.4);
    EXPECT_DOUBLE_EQ((c.rear ? rig.front : rig.rear)->offset.load(), 0.0) << "the other side is left alone";
    EXPECT_EQ(rig.machine->ActivePresetSetPoint(), 0);
  }
}

// Two design surfaces in the site's project, each with its iterator, and one iterator beyond
// them, for one test; the project and the site are left as they were.
struct TwoDesignSurfaces {
  TwoDesignSurfaces()
  {
    site->m_pProject->AddPlane(new CGeoPlane, 0, 0, 0, 0);
    site->m_pProject->AddPlane(new CGeoPlane, 0, 0, 0, 0);
    // A marker value on the iterator that has no surface. If the zeroing ran past the project's
    // two surfaces, it would overwrite the 9.0.
    iterators[2].SetAdditionalOffset(9.0);
    site->m_pSurfaceIterators = iterators;
  }
  ~TwoDesignSurfaces()
  {
    // The site's pointer is cleared first because the array it points to is a member and ends with
    // this object.
    site->m_pSurfaceIterators = nullptr;
    // The higher index goes first, so that removing one surface does not shift the other.
    site->m_pProject->RemovePlane(1);
    site->m_pProject->RemovePlane(0);
  }
  // A copy would remove the surfaces a second time in its destructor and clear the site's pointer
  // under the original.
  TwoDesignSurfaces(const TwoDesignSurfaces&) = delete;
  TwoDesignSurfaces& operator=(const TwoDesignSurfaces&) = delete;
  // Both members are initialised before the constructor's body runs, so the body can already use
  // the site and the iterators.
  CSiteParameters* site = CSiteParameters::Instance();
  CGeoSurfaceIterator iterators[3];
};

TEST(TowScraperGuidance, ZeroingASideMovesEveryDesignSurfaceOfTheProjectByThatSidesNewOffset)
{
  struct Case {
    bool rear;
    bool bySurveySwitch; // else raise and lower held together
  };
  const Case cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rear ? "rear" : "front") << (c.bySurveySwitch ? " survey" : " held"));
    // The helper's destructor sets this pointer to null, which restores the earlier state only if
    // it was null to begin with.
    ASSERT_EQ(CSiteParameters::Instance()->m_pSurfaceIterators, nullptr);
    // Declared before the rig, so the surfaces outlive the machine that moves them.
    TwoDesignSurfaces surfaces;
    Rig rig;
    // Each side's offset and cut differ, so the surfaces show whose zeroing moved them.
    rig.front->offset = 1.0;
    rig.rear->offset = -2.0;
    rig.frontBowl->elevations = {{5, 0.25}};
    rig.rearBowl->elevations = {{6, -0.5}};
    // The new offset is the old one less the cut/fill: -2.0 - (-0.5) = -1.5 for the rear and 1.0 -
    // 0.25 = 0.75 for the front.
    const double zeroed = c.rear ? -1.5 : 0.75;
    if (c.bySurveySwitch) {
      // The survey switch zeroes its side on the first poll, with no hold time.
      rig.switches.Set(c.rear ? TestSwitches::SurveyRight : TestSwitches::SurveyLeft, true, true, true);
      rig.Poll();
    } else {
      rig.switches.Set(c.rear ? TestSwitches::RaiseRight : TestSwitches::RaiseLeft, true, false, true);
      rig.switches.Set(c.rear ? TestSwitches::LowerRight : TestSwitches::LowerLeft, true, false, true);
      rig.Poll();
      EXPECT_NE(surfaces.iterators[0].AdditionalOffset(), zeroed) << "not before the hold time";
      rig.Poll(1001);
    }
    EXPECT_DOUBLE_EQ((c.rear ? rig.rear : rig.front)->offset.load(), zeroed);
    // The surfaces follow the side that was zeroed, but the other side's receiver keeps its own
    // offset.
    EXPECT_DOUBLE_EQ((c.rear ? rig.front : rig.rear)->offset.load(), c.rear ? 1.0 : -2.0);
    EXPECT_DOUBLE_EQ(surfaces.iterators[0].AdditionalOffset(), zeroed);
    EXPECT_DOUBLE_EQ(surfaces.iterators[1].AdditionalOffset(), zeroed);
    EXPECT_EQ(surfaces.iterators[2].AdditionalOffset(), 9.0) << "an iterator beyond the project's surfaces";
  }
}

TEST(TowScraperGuidance, AMomentarySwitchChangesThePresetOnThePressOrAfterAHoldWithNoAdjustDialog)
{
  struct Case {
    const char* name;
    bool rear;
    bool secondFlag;
    DWORD held;
    bool adjustOpen;
    // The active slot after the press, or after the hold of the given length; the later long poll
    // is checked separately.
    int slot;
  };
  const Case cases[] = {
      {"front, second flag: at once", false, true, 0, false, 1},
      {"rear, second flag: at once", true, true, 0, false, 1},
      {"front, held 1000 ms", false, false, 1000, false, 0},
      {"front, held 1001 ms", false, false, 1001, false, 1},
      {"rear, held 1001 ms", true, false, 1001, false, 1},
      {"front, held with the adjust dialog open", false, false, 5000, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.machine->SetSensorAdjustOpen(c.adjustOpen);
    const auto momentary = c.rear ? TestSwitches::MomentaryRight : TestSwitches::MomentaryLeft;
    rig.switches.Set(momentary, true, c.secondFlag, true);
    rig.Poll();
    if (!c.secondFlag) {
      EXPECT_EQ(rig.machine->ActivePresetSetPoint(), 0) << "the first poll only starts the hold";
      // Each side keeps its own pending flag, set by the first poll that sees the switch held and
      // cleared below by the poll after its release.
      EXPECT_TRUE(c.rear ? rig.machine->RearPresetHold() : rig.machine->OffsetChangePending());
      rig.Poll(c.held);
    }
    EXPECT_EQ(rig.machine->ActivePresetSetPoint(), c.slot);
    // Held on: once changed, disarmed until released; else it changes once the hold is long
    // enough, unless the adjust dialog stays open.
    rig.Poll(3000);
    EXPECT_EQ(rig.machine->ActivePresetSetPoint(), c.adjustOpen ? 0 : 1);
    rig.switches.Set(momentary, true, c.secondFlag, false);
    rig.Poll();
    EXPECT_FALSE(c.rear ? rig.machine->RearPresetHold() : rig.machine->OffsetChangePending());
  }
}

TEST(TowScraperGuidance, TwoTowScrapersKeepTheirOwnSwitchState)
{
  Rig first;
  Rig second;
  // Both clocks read the same time, so if the machines shared the time of the last poll, the
  // second poll would fall within the interval and its press would not be applied.
  second.clock.tick = first.clock.tick.load();
  const double step = first.machine->GradeSetPointIncrement();
  first.switches.Set(TestSwitches::RaiseLeft, true, false, false, 1);
  second.switches.Set(TestSwitches::RaiseLeft, true, false, false, 1);
  first.Poll();
  second.Poll();
  EXPECT_NEAR(first.front->offset.load(), step, 1e-12);
  EXPECT_NEAR(second.front->offset.load(), step, 1e-12)
      << "the other machine's poll does not hold this one back";
}

TEST(TowScraperGuidance, TwoBowlsShareTheLightBarsByPositionAndOneBowlLeavesThemToTheBase)
{
  using Log = std::vector<std::pair<std::string, ILightBar*>>;
  // Made-up addresses that serve only as identities to compare. There is no light bar behind them,
  // so nothing in this test may call through one. Counting starts at 1, which keeps them apart
  // from the null of the remove and off calls.
  const auto bar = [](std::uintptr_t n) { return reinterpret_cast<ILightBar*>(n * 16); };
  // The place in this list gives the bar its number: Implement Left is bar 1, Slope bar 3 and
  // Steering bar 5.
  const CString positions[] = {L"Implement Left", L"Implement Right", L"Slope",
                               L"CutFill",        L"Steering",        L"Heading"};
  for (const bool twoBowls : {true, false}) {
    SCOPED_TRACE(twoBowls ? "two bowls" : "one bowl");
    Rig rig(twoBowls);
    rigvanetest::SetPointPropulsion propulsion(*rig.file);
    std::vector<rigvanetest::SetPointImplement::Call> propulsionLog;
    propulsion.shared = &propulsionLog;
    rig.machine->SetPropulsion(&propulsion);
    for (std::uintptr_t i = 0; i < std::size(positions); ++i)
      rig.machine->AddLightBar(bar(i + 1), positions[i]);
    rig.machine->SetupLightBars();
    if (twoBowls) {
      // The old bars are removed before the new ones are handed over. The front bowl takes the
      // slope and cut/fill bars as well as its own side's; the rear bowl gets just the right one.
      EXPECT_EQ(rig.frontBowl->bars, (Log{{"remove", nullptr},
                                          {"left", bar(1)},
                                          {"slope", bar(3)},
                                          {"cutfill", bar(4)},
                                          {"off elevation", nullptr},
                                          {"off slope", nullptr},
                                          {"off mainfall", nullptr}}))
          << "in the order of the configured bars, then turned off; the heading bar is skipped";
      EXPECT_EQ(
          rig.rearBowl->bars,
          (Log{{"remove", nullptr}, {"right", bar(2)}, {"off elevation", nullptr}, {"off slope", nullptr}}));
    } else {
      // The base hands both sides' bars to the one bowl.
      const Log& log = rig.frontBowl->bars;
      // Presence alone is checked here, since the order and the other calls are the base machine's
      // business.
      EXPECT_NE(std::find(log.begin(), log.end(), Log::value_type{"left", bar(1)}), log.end());
      EXPECT_NE(std::find(log.begin(), log.end(), Log::value_type{"right", bar(2)}), log.end());
    }
    // The steering bar goes to the propulsion in both set-ups. The log is searched because it may
    // hold other calls too.
    bool steering = false;
    for (const auto& call : propulsionLog)
      steering = steering || (call.what == "propulsion steering" && call.bar == bar(5));
    EXPECT_TRUE(steering);
    // The local propulsion is destroyed before the rig, so the machine is given its own wheels
    // back first and is not left with a dangling pointer.
    rig.machine->SetPropulsion(rig.machine->Wheels());
  }
}

} // namespace towscraperguidancetest

namespace towscraperbuttonstest {

using towscrapertest::Rig;

TEST(TowScraperButtons, TwoBowlsHaveOneCombinationOfBothReceiversAndOneBowlTheBasesWithoutTheMixedOnes)
{
  for (const bool twoBowls : {true, false}) {
    SCOPED_TRACE(twoBowls ? "two bowls" : "one bowl");
    Rig rig(twoBowls);
    rigvanetest::MachineWindows windows;
    CWnd* parent = windows.Make();
    std::vector<unsigned> templates{500u, 501u};
    rig.machine->AddButtonTemplate(parent, templates, true);
    CSensorButtonList* list = rig.machine->ButtonList();
    ASSERT_NE(list, nullptr);
    std::vector<unsigned> ids;
    list->Combinations(ids);
    if (twoBowls) {
      // The list and the machine must agree on the default, and with a single combination on offer
      // it is also the only choice.
      EXPECT_EQ(ids, std::vector<unsigned>{13007u});
      EXPECT_EQ(list->DefaultCombination(), 13007u);
      EXPECT_EQ(rig.machine->DefaultCombination(), 13007u);
      unsigned id = 13007u;
      std::vector<SensorButtonID> buttons;
      ASSERT_EQ(list->GetButtonList(id, buttons), parent);
      ASSERT_EQ(buttons.size(), 2u);
      // The front receiver comes first. Both buttons have the same mount point and are 3D, so the
      // name is what tells them apart.
      EXPECT_EQ(buttons[0].identifier, rig.front->Name());
      EXPECT_EQ(buttons[1].identifier, rig.rear->Name());
      for (const SensorButtonID& b : buttons) {
        EXPECT_EQ(b.mountPoint, SMP_IMPLEMENT_MIDDLE);
        EXPECT_TRUE(b.is3D);
      }
    } else {
      // These combinations must be missing from the one-bowl list; what else the base offers is
      // left open.
      for (unsigned dropped : {13016u, 13018u, 13019u, 13006u})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), dropped), 0) << dropped;
      // The machine's default; the list takes it when it holds that combination.
      EXPECT_EQ(rig.machine->DefaultCombination(), 13005u);
    }
  }
}

} // namespace towscraperbuttonstest

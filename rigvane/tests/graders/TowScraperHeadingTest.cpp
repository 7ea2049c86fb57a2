// The tow scraper's heading: the first source that answers of the propulsion's override, the
// front receiver's heading and its direction of travel; the previous heading otherwise and
// without a GNSS front receiver; and the direction of travel from the reverse input or, without
// one, from the simulator.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

namespace towscraperheadingtest {

using towscrapertest::Rig;

// A GNSS front receiver whose heading, travel and simulated direction the test sets.
class ScriptedReceiver : public CGPS {
public:
  // The name is always the front receiver's; only the file and the position event come from the
  // rig, which passes the machine's own event.
  ScriptedReceiver(CXMLMachineFile& file, HANDLE event) : CGPS(CTowScraper::kFrontName, file, event) {}
  bool PositionDataValid(CString&, bool) override { return true; }
  // Successive calls give the same grid point, so the positions themselves hold no movement; a
  // direction of travel comes from PosHorzVel_Dir alone.
  bool GetPosition(CGeoPoint& out) override
  {
    out = CGeoPoint(1000.0, 2000.0, 100.0);
    return true;
  }
  // An empty heading returns false and leaves value untouched, which is how a case silences this
  // source and lets the next one be asked.
  bool GetHeading(double& value) override
  {
    if (!heading)
      return false;
    value = *heading;
    return true;
  }
  // Speed and direction are given together or not at all: with travel empty there is no speed
  // either, and the reverse input cases rely on that to stand still.
  bool PosHorzVel_Dir(double& speed, double& direction, bool) override
  {
    if (!travel)
      return false;
    speed = 1.5;
    direction = *travel;
    return true;
  }
  // Stays empty until the machine calls it, so has_value() tells whether the simulator was given a
  // heading at all.
  void SetSimHeading(double value) override { simHeading = value; }
  bool SimReversing() override { return simReversing; }

  // Optionals rather than numbers, because 0.0 is a heading like any other and could not stand for
  // "does not answer".
  std::optional<double> heading, travel;
  std::optional<double> simHeading;
  bool simReversing = false;
};

// A front sensor that is no GNSS receiver, in a simulator backing up.
class ReversingStation : public towscrapertest::TowReceiver {
public:
  using TowReceiver::TowReceiver;
  bool SimReversing() override { return true; }
};

// A heading sensor whose state and heading the test sets.
class ScriptedCompass : public CHeadingSensor {
public:
  bool InUse() const override { return inUse; }
  bool Enabled() const override { return enabled; }
  bool Online() const override { return online; }
  double GetHeading() const override { return heading; }
  // All three start true, so a fitted compass answers at once and a case clears just the flag it
  // is about.
  bool inUse = true, enabled = true, online = true;
  // Differs from the 1.0, 2.0 and 3.0 that the cases give the override, the receiver and the
  // travel, so the resulting heading names its source.
  double heading = 4.0;
};

// A Rig whose front sensor is swapped for the scripted receiver. The rig keeps a bare pointer to
// script it and never deletes it; the compass is a plain member that a test fits when it needs
// one.
struct HeadingRig : Rig {
  HeadingRig()
  {
    receiver = new ScriptedReceiver(*file, machine->PositionEvent());
    machine->UseFrontSensor(receiver);
    front = nullptr; // deleted with the swap
    // No source in these tests gives 0.5, so finding it after a pass means the previous heading
    // was kept.
    machine->SetHeadingForTest(0.5);
  }
  // The compass is a member here and is destroyed before the base Rig with its machine; detaching
  // it first keeps the machine from holding a pointer to a dead sensor.
  ~HeadingRig() { machine->SetHeadingSensor(nullptr); }
  // No copies: the machine may hold the address of this very compass, and a copy would share the
  // receiver pointer.
  HeadingRig(const HeadingRig&) = delete;
  HeadingRig& operator=(const HeadingRig&) = delete;
  ScriptedReceiver* receiver = nullptr;
  ScriptedCompass compass;
};

// Each case silences the sources from the front of the order onwards, so the first one left must
// win. The expected values differ by source: 1.0 override, 2.0 receiver, 3.0 travel, 0.5 kept.
TEST(TowScraperHeading, TheFirstSourceThatAnswersGivesTheHeadingAndTheFrontBowlTakesIt)
{
  struct Case {
    const char* name;
    std::optional<double> override_, heading, travel;
    double expected;
  };
  const Case cases[] = {
      {"the propulsion's override first", 1.0, 2.0, 3.0, 1.0},
      {"then the receiver's heading", {}, 2.0, 3.0, 2.0},
      {"then the direction of travel", {}, {}, 3.0, 3.0},
      {"a direction past a turn is normalised", {}, {}, 3.0 + 2 * std::numbers::pi, 3.0},
      {"else the previous heading stays", {}, {}, {}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case, so the heading starts from 0.5 again and simHeading is empty.
    HeadingRig rig;
    if (c.override_)
      rig.machine->Propulsion()->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, *c.override_);
    rig.receiver->heading = c.heading;
    rig.receiver->travel = c.travel;
    rig.machine->CalcHeading(0.015);
    EXPECT_NEAR(rig.machine->Heading(), c.expected, 1e-12);
    EXPECT_NEAR(rig.frontBowl->lastHeading, c.expected, 1e-12);
    // Compares presence on both sides, so it fails when an override is not passed on and also when
    // a heading from another source is.
    EXPECT_EQ(rig.receiver->simHeading.has_value(), c.override_.has_value())
        << "the simulator follows an override";
    EXPECT_EQ(rig.rearBowl->lastHeading, GEO_UNSET) << "the rear bowl's heading is its own path's";
  }

  // Without a GNSS front receiver the heading is left as it is.
  Rig plain;
  plain.machine->SetHeadingForTest(0.25);
  // The sensor does hold a heading of 1.0 here; the machine staying at 0.25 shows that it is not
  // taken from a front sensor of this kind.
  plain.front->heading = 1.0;
  plain.machine->CalcHeading(0.015);
  EXPECT_DOUBLE_EQ(plain.machine->Heading(), 0.25);
}

// With override 1.0, compass 4.0, receiver 2.0 and travel 3.0, clearing one of the three flags is
// enough to fall from 4.0 to the receiver's 2.0.
TEST(TowScraperHeading, AHeadingSensorInUseEnabledAndOnlineComesAfterTheOverrideAndBeforeTheReceiver)
{
  struct Case {
    const char* name;
    bool fitted, inUse, enabled, online, override_;
    double expected;
  };
  const Case cases[] = {
      {"in use, enabled, online", true, true, true, true, false, 4.0},
      {"the propulsion's override still first", true, true, true, true, true, 1.0},
      {"not in use", true, false, true, true, false, 2.0},
      {"not enabled", true, true, false, true, false, 2.0},
      {"offline", true, true, true, false, false, 2.0},
      {"none fitted", false, true, true, true, false, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadingRig rig;
    rig.compass.inUse = c.inUse;
    rig.compass.enabled = c.enabled;
    rig.compass.online = c.online;
    // In the "none fitted" case the flags are all true but the compass is never handed over, so
    // only the fitting makes the difference.
    if (c.fitted)
      rig.machine->SetHeadingSensor(&rig.compass);
    if (c.override_)
      rig.machine->Propulsion()->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 1.0);
    rig.receiver->heading = 2.0;
    rig.receiver->travel = 3.0;
    rig.machine->CalcHeading(0.015);
    EXPECT_NEAR(rig.machine->Heading(), c.expected, 1e-12);
    EXPECT_NEAR(rig.frontBowl->lastHeading, c.expected, 1e-12);
  }
}

TEST(TowScraperHeading, TheDirectionOfTravelTurnsByTheRotationOfACalibratedSiteOnly)
{
  using simtest::ScopedLocalization;
  struct Case {
    const char* name;
    ScopedLocalization::Kind site;
    double rotation, travel, expected;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"calibrated, turned", ScopedLocalization::Calibrated, 0.3, 1.0, 1.3},
      {"calibrated, past north", ScopedLocalization::Calibrated, 0.5, 2 * pi - 0.2, 0.3},
      {"calibrated, back past north", ScopedLocalization::Calibrated, -0.5, 0.2, 2 * pi - 0.3},
      {"not calibrated", ScopedLocalization::Uncalibrated, 0.3, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up before the rigs and alive to the end of the case, so both rigs below calculate under
    // the same site.
    ScopedLocalization site(c.site, c.rotation);
    // Checks the setup itself: without the intended calibration state the headings below would
    // prove nothing about it.
    ASSERT_EQ(CSiteParameters::Instance()->LocalizationIsCalibrated(), c.site == ScopedLocalization::Calibrated);
    HeadingRig rig;
    rig.receiver->travel = c.travel;
    rig.machine->CalcHeading(0.015);
    EXPECT_NEAR(rig.machine->Heading(), c.expected, 1e-9);
    // A heading the receiver gives is the site's already: not turned again.
    HeadingRig given;
    // Travel is set as well, so the receiver's heading has to win. In the first case a turn by 0.3
    // would show as 1.3.
    given.receiver->heading = 1.0;
    given.receiver->travel = c.travel;
    given.machine->CalcHeading(0.015);
    EXPECT_NEAR(given.machine->Heading(), 1.0, 1e-12);
  }
}

// With an input fitted, reversing needs it engaged and a speed, and the simulator is not asked.
// Without one, it needs an active simulator that is backing up; the last row has the backing up
// but no active simulator.
TEST(TowScraperHeading, TheReverseInputTurnsTheHeadingOnlyOnTheMoveAndTheSimulatorGivesItOtherwise)
{
  struct Case {
    const char* name;
    bool reverseInput;
    bool engaged;
    bool moving; // the direction of travel answered (the only source with a speed)
    bool simulator;
    bool simReversing;
    bool reversing;
  };
  const Case cases[] = {
      {"input engaged, moving", true, true, true, false, false, true},
      {"input engaged, standing", true, true, false, false, false, false},
      {"input off, moving", true, false, true, false, false, false},
      {"no input, simulator reversing", false, false, false, true, true, true},
      {"no input, simulator forward", false, false, false, true, false, false},
      {"no input, no simulator", false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadingRig rig;
    rigvanetest::ScriptedReverseSwitch reverse(*rig.file);
    reverse.engaged = c.engaged;
    if (c.reverseInput)
      rig.machine->SetReverseSwitch(&reverse);
    rig.machine->SetSimulatorActive(c.simulator);
    rig.receiver->simReversing = c.simReversing;
    // Both branches give 1.0, so the expected heading does not depend on the source, only on
    // whether the pass had a speed.
    if (c.moving)
      rig.receiver->travel = 1.0;
    else
      rig.receiver->heading = 1.0;
    rig.machine->CalcHeading(0.015);
    EXPECT_EQ(rig.machine->IsReversing(), c.reversing);
    // Reversing adds half a turn: 1.0 + pi is about 4.14, still below a full turn, so nothing
    // wraps.
    EXPECT_NEAR(rig.machine->Heading(), c.reversing ? 1.0 + std::numbers::pi : 1.0, 1e-12);
    // The switch is declared after the rig and destroyed before it, so the machine has to let go
    // of it first.
    rig.machine->SetReverseSwitch(nullptr);
  }
}

// Guards against turning a kept heading again. Starting from 1.0 + pi, another half turn would
// bring it back to 1.0 on the first repeated pass.
TEST(TowScraperHeading, WhileReversingAPassWithoutANewHeadingKeepsTheTurnedOne)
{
  // The simulator backs the machine up; the receiver gives a heading on the first pass only.
  HeadingRig rig;
  rig.machine->SetSimulatorActive(true);
  rig.receiver->simReversing = true;
  rig.receiver->heading = 1.0;
  rig.machine->CalcHeading(0.015);
  ASSERT_TRUE(rig.machine->IsReversing());
  ASSERT_NEAR(rig.machine->Heading(), 1.0 + std::numbers::pi, 1e-12);

  rig.receiver->heading.reset();
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    rig.machine->CalcHeading(0.015);
    EXPECT_NEAR(rig.machine->Heading(), 1.0 + std::numbers::pi, 1e-12) << "the previous heading stays";
    EXPECT_NEAR(rig.frontBowl->lastHeading, 1.0 + std::numbers::pi, 1e-12);
  }

  // A front sensor that is no GNSS receiver gives no heading at all: reversing leaves it as it is.
  Rig plain;
  auto* station = new ReversingStation(5);
  plain.machine->UseFrontSensor(station);
  plain.front = nullptr; // deleted with the swap
  plain.machine->SetHeadingForTest(0.25);
  plain.machine->SetSimulatorActive(true);
  // Checked within each pass, since two half turns would cancel out and look right if only the end
  // were compared.
  for (int pass = 0; pass < 2; ++pass) {
    plain.machine->CalcHeading(0.015);
    EXPECT_TRUE(plain.machine->IsReversing());
    EXPECT_DOUBLE_EQ(plain.machine->Heading(), 0.25);
  }
}

} // namespace towscraperheadingtest

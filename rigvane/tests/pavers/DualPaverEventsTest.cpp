// The dual paver's right-side position event, its control modes (the sensor-button combinations
// and the slope source each mode picks), the sensor-position check and the screed placement and
// side assignment after each position change.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/mc/LPS.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "rigvane/views/SensorButtonList.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

namespace {

using namespace pavertest;

// A paver on two fixed receivers, its screed recording.
struct FixedPaver {
  // The accessors below dereference into this member at every call, so a reference taken from one
  // is good only while this object keeps its paver.
  MadePaver made;
  TestPaver& paver() { return *made.paver; }
  FixedReceiver& primary() { return *made.paver->fixedPrimary; }
  FixedReceiver& secondary() { return *made.paver->fixedSecondary; }
  RecordingScreed& screed() { return *made.paver->recording; }
};

// Builds the paver from its file first and then swaps in the two fixed receivers, whose position
// and validity each test sets by hand. Passing a spec changes the machine while keeping the
// controlled receivers.
FixedPaver MakeFixedPaver(PaverFileSpec spec = PaverFileSpec{})
{
  FixedPaver fixed{MakePaverFromFile(spec)};
  fixed.made.paver->UseFixedReceivers(*fixed.made.file);
  // Setup may already have moved the screed, and tests expect exact counts such as one placement,
  // so the log starts empty after the receivers are in.
  fixed.screed().Clear();
  return fixed;
}

// Filters the log down to the "trans" calls and keeps their order. The entries are copied, so a
// result stays usable after the test clears the screed for its next step.
std::vector<ScreedCall> Placements(RecordingScreed& screed)
{
  std::vector<ScreedCall> out;
  for (const ScreedCall& call : screed.Calls())
    if (call.what == "trans")
      out.push_back(call);
  return out;
}

// The primary is given a valid position first, so the empty log after the left position and switch
// events comes from the event filter and not from a missing fix. The right event on the same paver
// then shows that the log does fill.
TEST(DualPaverEvents, OnlyTheRightPositionEventIsHandled)
{
  auto f = MakeFixedPaver();
  f.primary().valid = true;
  f.paver().EventOccurred(f.paver().PositionEvent());
  f.paver().EventOccurred(f.paver().SwitchEvent());
  EXPECT_TRUE(f.screed().Calls().empty());
  f.paver().EventOccurred(f.paver().RightPositionEvent());
  EXPECT_FALSE(f.screed().Calls().empty());
}

// The right frame is put one screed width east of the left position: 2000.0 + 3.0 = 2003.0, with
// north and elevation taken over unchanged. With no valid left position the base is zero, which
// leaves 0.0 + 3.0 = 3.0 for east.
TEST(DualPaverEvents, RightSideWithoutPositionFollowsTheLeftByTheScreedWidth)
{
  struct Case {
    const char* label;
    bool primaryValid;
    unsigned mode;
    double north, east, elevation; // where the right frame goes
    // Placement is the same in the three rows with a known left side, but the modes with 2D on the
    // right also send the right side once. In 13007 a right side without a position sends nothing.
    int rightSends;
  };
  const Case cases[] = {
      {"left known", true, 13007, 1000.0, 2003.0, 50.0, 0},
      {"left known, 3D and 2D", true, 13018, 1000.0, 2003.0, 50.0, 1},
      {"left known, both 2D", true, 13013, 1000.0, 2003.0, 50.0, 1},
      {"neither known", false, 13007, 0.0, 3.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto f = MakeFixedPaver();
    f.screed().SetWidth(3.0);
    f.primary().position = CGeoPoint(1000.0, 2000.0, 50.0);
    // The position stays set even when this is false. The "neither known" row therefore also
    // proves that coordinates of an invalid receiver are ignored: using them would give an east of
    // 2003.0 instead of 3.0.
    f.primary().valid = c.primaryValid;
    f.secondary().valid = false;
    // CurrentMode() gives access to the stored mode itself, so this assignment sets the mode
    // without running the work of ComboIDChange.
    f.paver().CurrentMode() = c.mode;
    f.paver().EventOccurred(f.paver().RightPositionEvent());
    const auto placed = Placements(f.screed());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].name, CString(L"Implement Right"));
    EXPECT_DOUBLE_EQ(placed[0].north, c.north);
    EXPECT_DOUBLE_EQ(placed[0].east, c.east);
    EXPECT_DOUBLE_EQ(placed[0].elevation, c.elevation);
    EXPECT_EQ(f.screed().rightSends.load(), c.rightSends);
  }
}

// With both receivers valid the right frame goes to the secondary's own position. The secondary is
// also told the angle that its elevation offset makes against the primary's across the screed:
// 0.05 - 0.01 = 0.04 over a width of 4.0, about 0.01 radians.
TEST(DualPaverEvents, RightSideWithPositionPlacesTheScreedAndTellsTheSlopeOffset)
{
  auto f = MakeFixedPaver();
  f.screed().SetWidth(4.0);
  f.primary().valid = true;
  f.primary().position = CGeoPoint(100.0, 200.0, 10.0);
  f.secondary().valid = true;
  f.secondary().position = CGeoPoint(100.0, 204.0, 10.2);
  f.primary().elevationOffset = 0.01;
  f.secondary().elevationOffset = 0.05;
  f.paver().CurrentMode() = 13007;
  f.paver().EventOccurred(f.paver().RightPositionEvent());
  const auto placed = Placements(f.screed());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].name, CString(L"Implement Right"));
  EXPECT_DOUBLE_EQ(placed[0].east, 204.0);
  EXPECT_DOUBLE_EQ(f.secondary().slopeOffset, std::atan2(0.04, 4.0));
  // Equal offsets: no slope offset.
  f.secondary().elevationOffset = 0.01;
  // The same paver handles a second event, so the slope offset has to be written again and not
  // only when it differs from zero. Leaving out the write for equal offsets would keep the old
  // angle of about 0.01.
  f.paver().EventOccurred(f.paver().RightPositionEvent());
  EXPECT_EQ(f.secondary().slopeOffset, 0.0);

  // Without the conditions for control the right side is left where it was.
  f.screed().Clear();
  // Both receivers are still valid here, so this flag alone is what stops the placement.
  f.paver().conditionNotMet = true;
  f.paver().EventOccurred(f.paver().RightPositionEvent());
  EXPECT_TRUE(Placements(f.screed()).empty());
}

// The bound is inclusive: 0.01 passes and 0.0101 fails. The primary sits at zero, so the measured
// difference is exactly the literal in the row and no rounding can push the boundary case over the
// limit.
TEST(DualPaverEvents, SensorPositionCheckPassesUpToOneCentimetre)
{
  struct Case {
    double secondaryElevation;
    bool passes;
  };
  for (const Case& c : {Case{0.0, true}, Case{0.01, true}, Case{0.0101, false}}) {
    SCOPED_TRACE(c.secondaryElevation);
    auto f = MakeFixedPaver();
    f.screed().SetWidth(2.0);
    // The screed's two points are a screed width apart: no offset between the sensors.
    f.screed().leftPoint = CGeoPoint(0.0, 0.0, 0.0);
    f.screed().rightPoint = CGeoPoint(0.0, -2.0, 0.0);
    f.primary().position = CGeoPoint(0.0, 0.0, 0.0);
    // North and east equal the primary's, which leaves elevation as the only source of distance.
    // With a sensor offset of zero the distortion equals that distance, as the last two
    // expectations show.
    f.secondary().position = CGeoPoint(0.0, 0.0, c.secondaryElevation);
    EXPECT_EQ(f.paver().CheckSensorPosition(), c.passes);
    EXPECT_DOUBLE_EQ(f.paver().GetSensorDistance(), c.secondaryElevation);
    EXPECT_DOUBLE_EQ(f.paver().GetSensorOffset(), 0.0);
    EXPECT_DOUBLE_EQ(f.paver().GetSensorDistortion(), c.secondaryElevation);
  }
}

// ---- Control modes ----

std::set<unsigned> Modes(TestPaver& paver)
{
  // Combinations fills a vector; turning it into a set drops order and repeats, so the tests below
  // can ask only whether a mode is offered.
  std::vector<unsigned> ids;
  paver.ButtonList()->Combinations(ids);
  return {ids.begin(), ids.end()};
}

// Builds the button list for each machine and checks which mode ids it offers. A mode named in
// neither set of a row is not checked: the plain "left" row, for example, says nothing about 13005
// being on the list, only that it is the default.
TEST(DualPaverModes, SensorButtonCombinationsByMountPointAndController)
{
  struct Case {
    const char* label;
    CString sensorInput;
    SensorMountPoint mount;
    CString control;
    bool twoD;
    ReceiverRecord receiver;
    std::set<unsigned> present, absent;
    unsigned defaultMode;
  };
  const std::set<unsigned> twoDModes = {13018, 13019, 13013, 13015, 13016, 13020};
  // The default follows the mount: 13007 for two sensors, 13005 for left and 13006 for right. The
  // controller changes what else is offered, as the control box keeps 13007 but loses 13008 and
  // 13009 on a dual machine. The last two rows differ only in how the receiver is attached, and
  // that alone moves the default from 13007 to 13005.
  const Case cases[] = {
      {"dual", L"GPS", SMP_DUAL_SENSORS, L"Gomaco G+", false, {L"Implement Left"}, {13007, 13008, 13009},
       {13005, 13006, 13019, 13018, 13013, 13015, 13016, 13020, 13021}, 13007},
      {"dual with 2D", L"GPS", SMP_DUAL_SENSORS, L"Wirtgen", true, {L"Implement Left"}, {13007, 13008, 13009, 13019},
       {13005, 13006, 13020, 13021}, 13007},
      {"dual, control box", L"GPS", SMP_DUAL_SENSORS, L"Kordel", false, {L"Implement Left"}, {13007},
       {13008, 13009, 13020, 13021, 13019}, 13007},
      {"station and heading receiver, left", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Gomaco G+", false,
       {L"Implement Left"}, {13005}, {13006, 13007, 13008, 13009}, 13005},
      {"station and heading receiver, right", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"Gomaco G+", false,
       {L"Implement Right"}, {13006}, {13005, 13007}, 13006},
      {"left", L"GPS", SMP_IMPLEMENT_LEFT, L"Gomaco G+", false, {L"Implement Left"}, {},
       {13006, 13019, 13018, 13015, 13013, 13016, 13020, 13021, 13007, 13008, 13009}, 13005},
      {"right", L"GPS", SMP_IMPLEMENT_RIGHT, L"Gomaco G+", false, {L"Implement Right"}, {},
       {13005, 13018, 13019, 13015, 13013, 13016, 13020, 13021, 13007}, 13006},
      {"left with 2D", L"GPS", SMP_IMPLEMENT_LEFT, L"Wirtgen", true, {L"Implement Left"}, {},
       {13006, 13019, 13018, 13015, 13013, 13016, 13020, 13021}, 13005},
      {"left, control box", L"GPS", SMP_IMPLEMENT_LEFT, L"Kordel", false, {L"Implement Left"}, {13021},
       {13006, 13019, 13020, 13018}, 13005},
      {"both antennas on a cable", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Gomaco G+", false,
       {L"Implement Left and Right", L"Serial"}, {13007}, {13006, 13019}, 13007},
      {"both antennas on the network", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Gomaco G+", false,
       {L"Implement Left and Right", L"TCP"}, {}, {13006, 13019, 13007}, 13005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = c.sensorInput;
    // The controller's own slope sensor chosen as the slope system, as its options page offers.
    spec.slopeSystem = c.control;
    spec.mount = c.mount;
    spec.controlType = c.control;
    spec.receivers = {c.receiver};
    if (c.twoD) {
      spec.hasPaver = true;
      // Naming the controller as the 2D source is what is expected to fill the 2D sensor list,
      // which the assertion after the build confirms.
      spec.paver.Source2D = c.control;
    }
    auto made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    // This guards the premise of the row. If the 2D list were not in the expected state, the
    // absent modes could be missing for the wrong reason and the row would still pass.
    ASSERT_EQ(!paver.Is2DSensorListEmpty(), c.twoD);
    std::vector<unsigned> templates = {1};
    // The list has to be in place before PopulateSensorButtonList fills it, because Modes and the
    // default check below read their answers from this same list.
    paver.ButtonList() = new CSensorButtonList(nullptr, templates);
    paver.PopulateSensorButtonList();
    const std::set<unsigned> modes = Modes(paver);
    for (unsigned id : c.present)
      EXPECT_TRUE(modes.count(id)) << id;
    for (unsigned id : c.absent)
      EXPECT_FALSE(modes.count(id)) << id;
    // The default is held in two places, the paver and its button list. Both are compared so that
    // the button offered first and the mode the paver falls back to cannot drift apart.
    EXPECT_EQ(paver.DefaultMode(), c.defaultMode);
    EXPECT_EQ(paver.ButtonList()->DefaultCombination(), c.defaultMode);
  }
}

TEST(DualPaverModes, SlopeModesTakeTheSlopeFromTheirSidesSensor)
{
  struct Case {
    const char* label;
    CString sensorInput;
    SensorMountPoint mount;
    unsigned mode;
    int slopeMode;
  };
  // In 13008 and 13009 the sensor family decides the slope source, the same way for both sides. In
  // 13007 it does not matter: the family is GPS and the source is still MODE_SLOPE. In the last
  // row a station is paired with a heading receiver, and the slope comes from the receiver, so
  // MODE_GPS and not MODE_TS is expected.
  const Case cases[] = {
      {"left slope, receiver", L"GPS", SMP_DUAL_SENSORS, 13008, CSlopeSensor::MODE_GPS},
      {"left slope, pzGPS", L"pzGPS", SMP_DUAL_SENSORS, 13008, CSlopeSensor::MODE_PZGPS},
      {"left slope, station", L"TotalStation", SMP_DUAL_SENSORS, 13008, CSlopeSensor::MODE_TS},
      {"right slope, receiver", L"GPS", SMP_DUAL_SENSORS, 13009, CSlopeSensor::MODE_GPS},
      {"right slope, pzGPS", L"pzGPS", SMP_DUAL_SENSORS, 13009, CSlopeSensor::MODE_PZGPS},
      {"right slope, station", L"TotalStation", SMP_DUAL_SENSORS, 13009, CSlopeSensor::MODE_TS},
      {"both elevations", L"GPS", SMP_DUAL_SENSORS, 13007, CSlopeSensor::MODE_SLOPE},
      {"heading receiver", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, 13005, CSlopeSensor::MODE_GPS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = c.sensorInput;
    spec.mount = c.mount;
    auto made = MakePaverFromFile(spec);
    CSlopeSensor* cross = made.paver->Screed()->CrossSlopeSensor();
    // The sensor is dereferenced below, so a paver without one has to end the test here.
    ASSERT_NE(cross, nullptr);
    made.paver->CurrentMode() = c.mode;
    // The mode is both stored and passed to ComboIDChange, and the slope source is read only after
    // this call.
    made.paver->ComboIDChange(c.mode);
    EXPECT_EQ(cross->SlopeModeValue(), c.slopeMode);
    // Only both elevations control from two sensors.
    EXPECT_EQ(made.paver->Screed()->SinglePositionSensorControl(), c.mode != 13007);
  }
}

// ---- Screed placement and sides after a position change ----

TEST(DualPaverAttitude, OnlyTheSecondarySensorPlacesTheScreedWestOfIt)
{
  // The left frame is derived from the right sensor by going one width west: 700.0 - 3.5 = 696.5.
  // North and elevation are taken over as they are, and the right side gets no placement of its
  // own in this case.
  auto f = MakeFixedPaver();
  f.screed().SetWidth(3.5);
  f.primary().valid = false;
  f.secondary().valid = true;
  f.secondary().position = CGeoPoint(500.0, 700.0, 12.0);
  CGeoPoint reference(0.0, 0.0, 0.0);
  f.paver().CalcMainCrossSlope(reference);
  const auto placed = Placements(f.screed());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].name, CString(L"Implement Left"));
  EXPECT_DOUBLE_EQ(placed[0].north, 500.0);
  EXPECT_DOUBLE_EQ(placed[0].east, 696.5);
  EXPECT_DOUBLE_EQ(placed[0].elevation, 12.0);

  // Neither valid: both sides from the site's default point, a screed width apart.
  f.screed().Clear();
  // The secondary keeps its coordinates of 500 and 700, so the placements at 0.0 and 3.5 show that
  // an invalid receiver's last position is not used. The left side is placed before the right one.
  f.secondary().valid = false;
  f.paver().CalcMainCrossSlope(reference);
  const auto both = Placements(f.screed());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].name, CString(L"Implement Left"));
  EXPECT_DOUBLE_EQ(both[0].east, 0.0);
  EXPECT_EQ(both[1].name, CString(L"Implement Right"));
  EXPECT_DOUBLE_EQ(both[1].east, 3.5);
}

TEST(DualPaverAttitude, WithoutPositionTheReferenceAtTheOriginPlacesTheScreedFromItsCalibration)
{
  // At the origin the right frame is built from the calibration: north is 1.5 - 1.0 = 0.5, east is
  // the width less the first east offset plus the second, 3.0 - 0.25 + 0.4 = 3.15, and elevation
  // is 0.7 - 0.5 = 0.2.
  auto f = MakeFixedPaver();
  f.screed().SetWidth(3.0);
  // Offsets c1 to c6: the first sensor's elevation, north, east, then the second's.
  f.screed().DualCalibrationComplete(0.5, 1.0, 0.25, 0.7, 1.5, 0.4);
  CGeoPoint origin(0.0, 0.0, 0.0);
  f.paver().CalcMainCrossSlope2D(origin);
  auto placed = Placements(f.screed());
  ASSERT_FALSE(placed.empty());
  // A pass may place the screed more than once. The calibrated placement is the one that stands at
  // the end, so the last entry is taken and no count is asserted.
  const ScreedCall last = placed.back();
  EXPECT_EQ(last.name, CString(L"Implement Right"));
  EXPECT_DOUBLE_EQ(last.north, 1.5 - 1.0);
  EXPECT_DOUBLE_EQ(last.east, 3.0 - 0.25 + 0.4);
  EXPECT_DOUBLE_EQ(last.elevation, 0.7 - 0.5);

  // Counts the right placements that match the calibrated one in all three coordinates. Plain
  // equality is enough, since a repeat of the same calculation gives the same bits.
  const auto fromCalibration = [&] {
    int count = 0;
    for (const ScreedCall& call : Placements(f.screed()))
      count += call.name == CString(L"Implement Right") && call.north == last.north && call.east == last.east &&
               call.elevation == last.elevation;
    return count;
  };
  // Each point leaves the origin in one coordinate only: elevation, then north, then east. A
  // single coordinate different from zero is enough to leave the calibrated placement, so a test
  // for the origin must look at all three.
  for (CGeoPoint point : {CGeoPoint(0.0, 0.0, 1.0), CGeoPoint(1.0, 0.0, 0.0), CGeoPoint(0.0, 1.0, 0.0)}) {
    // Without this the calibrated placement from the origin pass, or from the previous point,
    // would still be in the log and be counted.
    f.screed().Clear();
    f.paver().CalcMainCrossSlope2D(point);
    EXPECT_EQ(fromCalibration(), 0);
  }
}

// Compares the whole sequence of "status" calls, so the order of the sides counts as well as the
// names. In the 2D rows only the side with the 3D sensor is reported. In the "right" row the other
// side is reported too, with an empty name because it has no sensor.
TEST(DualPaverAttitude, EachScreedSideGetsItsSensor)
{
  struct Case {
    const char* label;
    CString sensorInput;
    SensorMountPoint mount;
    unsigned mode;
    std::vector<std::pair<CString, bool>> expected; // (sensor name, first side)
  };
  const Case cases[] = {
      {"dual, 2D left", L"GPS", SMP_DUAL_SENSORS, 13019, {{L"Implement Right", false}}},
      {"dual, 2D right", L"GPS", SMP_DUAL_SENSORS, 13018, {{L"Implement Left", true}}},
      {"dual, both 3D", L"GPS", SMP_DUAL_SENSORS, 13007, {{L"Implement Left", true}, {L"Implement Right", false}}},
      {"left, 2D right", L"GPS", SMP_IMPLEMENT_LEFT, 13018, {{L"Implement Left", true}}},
      {"right, 2D left", L"GPS", SMP_IMPLEMENT_RIGHT, 13019, {{L"Implement Right", false}}},
      {"right", L"GPS", SMP_IMPLEMENT_RIGHT, 13006, {{L"Implement Right", false}, {CString(), true}}},
      // One receiver spans both sides: the second side first.
      {"both antennas", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, 13005,
       {{L"Implement Left and Right", false}, {L"Implement Left and Right", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = c.sensorInput;
    spec.mount = c.mount;
    spec.receivers = {{L"Implement Left and Right", L"TCP"}};
    auto made = MakePaverFromFile(spec);
    // Status calls made while the paver was built would otherwise stand in front of the expected
    // ones and break the comparison.
    made.paver->recording->Clear();
    made.paver->CurrentMode() = c.mode;
    CGeoPoint reference(0.0, 0.0, 0.0);
    made.paver->CalcMainCrossSlope(reference);
    std::vector<std::pair<CString, bool>> status;
    for (const ScreedCall& call : made.paver->recording->Calls())
      if (call.what == "status")
        status.emplace_back(call.name, call.left);
    EXPECT_EQ(status, c.expected);
  }
}

// A station without a connection gets the clock's tick when it is first seen offline, and later
// passes must not move it: 5000 stays 5000 although the clock has gone on to 7000. LPSStateA stays
// 0 for a station that never connected.
TEST(DualPaverAttitude, TervascStationTimesComeFromTheMachineClock)
{
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation";
  spec.positionInput = L"Dostrel-SLR4";
  spec.stations = {{L"Station A"}, {L"Station B"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"Station A";
  spec.tervasc.SecondaryLPSName = L"Station B";
  auto made = MakePaverFromFile(spec);
  PaverClock clock;
  clock.tick = 5000;
  made.paver->SetEventClock(&clock);
  CGeoPoint reference(0.0, 0.0, 0.0);
  made.paver->CalcMainCrossSlope(reference);
  // Neither station is connected: both went offline now; a later pass keeps that time.
  EXPECT_EQ(made.paver->LPSStateB().at(L"Station A"), 5000u);
  EXPECT_EQ(made.paver->LPSStateB().at(L"Station B"), 5000u);
  clock.tick = 7000;
  made.paver->CalcMainCrossSlope(reference);
  EXPECT_EQ(made.paver->LPSStateB().at(L"Station A"), 5000u);
  EXPECT_EQ(made.paver->LPSStateA().at(L"Station A"), 0u);
  // The clock is declared after the paver and so is destroyed before it. Detaching it here keeps
  // the paver from holding a pointer to a dead object during its own destruction.
  made.paver->SetEventClock(nullptr);
}

} // namespace

namespace {

using namespace pavertest;

// The right-side events on the event thread while the UI thread changes the mode and the screed.
TEST(DualPaverThreads, RightEventsMeetModeAndScreedChangesFromTheUIThread)
{
  // The two screeds differ in width, so each switch in the loop changes the distance by which the
  // event thread places the right frame from the left one.
  PaverFileSpec spec;
  spec.hasPaver = true;
  spec.paver.Screeds[L"Narrow"] = XMLPaverScreed{L"Narrow", 2.5, XML_NULL_DOUBLE};
  spec.paver.Screeds[L"Wide"] = XMLPaverScreed{L"Wide", 4.5, 2.0};
  auto f = MakeFixedPaver(spec);
  f.primary().valid = true;
  f.primary().position = CGeoPoint(10.0, 20.0, 1.0);
  f.secondary().valid = false;
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  // The short wait is set before OpenComms so that it is in force when the event thread starts.
  f.paver().SetGuidanceWorkerTiming(workers);
  // A false result from OpenComms is accepted as long as the event thread is running, because the
  // thread is what this test needs.
  ASSERT_TRUE(f.paver().OpenComms() || f.paver().EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return f.paver().EventThreadRunning(); }, std::chrono::seconds(30)));
  constexpr int kRounds = 200;
  for (int i = 0; i < kRounds; ++i) {
    ::SetEvent(f.paver().RightPositionEvent());
    // Even rounds take 13008 and the wide screed, odd rounds 13007 and the narrow one. The last
    // round is 199, which is odd, so the paver ends on "Narrow" as the final check expects.
    // Setting an event that is already set adds nothing, so 200 rounds may give fewer passes and
    // no pass count is asserted.
    f.paver().ComboIDChange(i % 2 ? 13007u : 13008u);
    EXPECT_TRUE(f.paver().SetCurrentScreed(i % 2 ? L"Narrow" : L"Wide"));
  }
  // The last event is taken: the right frame follows the left one.
  f.screed().Clear();
  ::SetEvent(f.paver().RightPositionEvent());
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Placements(f.screed()).empty(); }, std::chrono::seconds(30)));
  // The event thread ends before the comms are closed and before the paver goes out of scope, so
  // nothing is still working on either.
  f.paver().ShutDownEventThread(false);
  f.paver().CloseComms();
  EXPECT_EQ(f.paver().CurrentScreedName(), CString(L"Narrow"));
}

// Position passes of a Tervasc paver on the event thread (station times, prism check, averaging)
// while the UI thread reads the error text, the station times and the averaging records and
// swaps to the standby stations.
TEST(DualPaverThreads, PositionPassesMeetTheErrorTextAndTheSwapFromTheUIThread)
{
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation";
  spec.positionInput = L"Dostrel-SLR4";
  spec.stations = {{L"P"}, {L"S"}, {L"A"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"P";
  spec.tervasc.SecondaryLPSName = L"S";
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  PaverClock clock;
  // The clock is attached before the thread starts, so every pass on that thread takes its time
  // from here.
  paver.SetEventClock(&clock);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  paver.SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.EventThreadRunning(); }, std::chrono::seconds(30)));
  constexpr int kRounds = 200;
  for (int i = 0; i < kRounds; ++i) {
    clock.tick += 10;
    ::SetEvent(paver.PositionEvent());
    (void)paver.GetErrorMessage();
    (void)paver.LPSStateB();
    (void)paver.LeftAverageRecord();
    // This holds in 10 of the 200 rounds. Standby is switched on in rounds 0, 40, 80, 120 and 160
    // and off in 20, 60, 100, 140 and 180. The primary is asked for again each time because the
    // swaps change which stations are active.
    if (i % 20 == 0) {
      paver.SetStandby(paver.PrimaryLPS(), i % 40 == 0);
      paver.SwapActivePositionSensors();
    }
  }
  // A pass after the loop is seen: the stations went offline at a tick of the test's clock.
  clock.tick += 10;
  // This is the highest tick the test's clock ever shows. A station time above it could only come
  // from another clock, and zero means that the station has no offline time yet, so the wait below
  // accepts neither.
  const unsigned last = clock.tick;
  ::SetEvent(paver.PositionEvent());
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        for (const auto& [name, tick] : paver.LPSStateB())
          if (tick == 0 || tick > last)
            return false;
        return true;
      },
      std::chrono::seconds(30)));
  // The thread reads the clock, and the clock dies before the paver. The thread must therefore be
  // stopped first and the clock detached after that.
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  paver.SetEventClock(nullptr);
}

// The interval runs from the last report and not from the last event: 1149 is 149 after the first
// report and stays silent, 1150 reports. That restarts the count, so 1299 is silent and 1300
// reports. After the long gap to 5000 there is one report, not one for each interval missed.
TEST(DualPaverEvents, TheRightEventReportsTheSlopeButtonEvery150ms)
{
  PaverClock clock;
  auto f = MakeFixedPaver();
  f.paver().SetEventClock(&clock);
  struct Step {
    DWORD tick;
    int reports; // after the event
  };
  const Step steps[] = {{1000, 1}, {1100, 1}, {1149, 1}, {1150, 2}, {1299, 2}, {1300, 3}, {5000, 4}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    clock.tick = step.tick;
    f.paver().EventOccurred(f.paver().RightPositionEvent());
    EXPECT_EQ(f.paver().slopeStatusReports.load(), step.reports);
  }
  f.paver().SetEventClock(nullptr);
}

// Both sides are sent in every pass, first left and then right, each as elevation, cross slope and
// main slope. A side without a position still gets its three sends, with zeros, so the controller
// is not left with old values.
TEST(DualPaverEvents, ASecondControllerTakesBothSidesWithZerosForASideWithoutPosition)
{
  using implementtest::Send;
  struct Case {
    const char* label;
    bool leftValid, rightValid;
  };
  const Case cases[] = {{"both", true, true}, {"left only", true, false}, {"right only", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto f = MakeFixedPaver();
    implementtest::RecordingController aux;
    f.paver().SetAuxController(&aux);
    f.primary().valid = c.leftValid;
    f.secondary().valid = c.rightValid;
    f.secondary().position = CGeoPoint(1000.0, 2003.0, 50.0);
    f.primary().position = CGeoPoint(1000.0, 2000.0, 50.0);
    // The two errors differ in size and sign, so sides that were mixed up would show in the
    // comparison.
    f.screed().leftError = 0.12;
    f.screed().rightError = -0.07;
    CGeoPoint point(1000.0, 2000.0, 50.0);
    f.paver().CalcMainCrossSlope(point);
    RecordingScreed& screed = f.screed();
    const auto value = [](bool valid, double v) { return valid ? v : 0.0; };
    const std::vector<Send> expected = {
        {Send::Elevation, 0, value(c.leftValid, 0.12), false},
        {Send::CrossSlope, 0, value(c.leftValid, screed.LeftDesignCrossSlope()), true},
        {Send::MainSlope, 0, value(c.leftValid, screed.LeftDesignMainSlope()), true},
        {Send::Elevation, 1, value(c.rightValid, -0.07), false},
        {Send::CrossSlope, 1, value(c.rightValid, screed.RightDesignCrossSlope()), true},
        {Send::MainSlope, 1, value(c.rightValid, screed.RightDesignMainSlope()), true},
    };
    std::vector<Send> sends = aux.Sends();
    // Other kinds of send may come between these, so only the three value kinds are kept, in their
    // order, before the comparison.
    std::vector<Send> sides;
    for (const Send& send : sends)
      if (send.kind == Send::Elevation || send.kind == Send::CrossSlope || send.kind == Send::MainSlope)
        sides.push_back(send);
    EXPECT_EQ(sides, expected);
    const std::vector<Send> ok = aux.Sends(Send::SensorOK);
    ASSERT_EQ(ok.size(), 2u);
    // Readiness needs a valid position and both design checks of that side. The flags come in the
    // order left, right, once per pass.
    EXPECT_EQ(ok[0].flag, c.leftValid && screed.LeftInDesign() && screed.LeftInDesign2());
    EXPECT_EQ(ok[1].flag, c.rightValid && screed.RightInDesign() && screed.RightInDesign2());
    EXPECT_EQ(aux.Sends(Send::ElevationData).size(), 1u);
    EXPECT_EQ(aux.Sends(Send::SecondaryElevationData).size(), 1u);
    // The controller is declared after the paver and is destroyed first at the end of each round,
    // so the paver has to let go of it here.
    f.paver().SetAuxController(nullptr);
  }
}

// With a heading-only receiver on the other side of a machine whose sensor is on the right, the
// second controller's two positions are exchanged: the first side's values go to position 1 and
// the second side's to position 0; the sensors' own readiness keeps its positions.
TEST(DualPaverEvents, AHeadingOnlyReceiverLeftOfARightSideSensorExchangesTheSecondControllersSides)
{
  using implementtest::Send;
  struct Case {
    const char* label;
    SensorMountPoint mount;
    // With the sensor on the right these are 1 and 0, so the first side's values go out under
    // position 1. The order of sending does not change: the first side still comes first.
    int first, second; // the positions of the first side's and the second side's values
  };
  const Case cases[] = {
      {"sensor on the right, heading receiver on the left", SMP_IMPLEMENT_RIGHT, 1, 0},
      {"sensor on the left, heading receiver on the right", SMP_IMPLEMENT_LEFT, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = L"pzGPS+GPS";
    spec.mount = c.mount;
    auto f = MakeFixedPaver(spec);
    // The exchange depends on the secondary being heading-only. If this sensor family stopped
    // giving such a receiver, the rows would be testing another machine.
    ASSERT_TRUE(f.paver().Secondary()->IsHeadingOnly());
    implementtest::RecordingController aux;
    f.paver().SetAuxController(&aux);
    // The first side's receiver has no fix (its values are zeros); the heading receiver has one.
    f.secondary().valid = true;
    f.secondary().position = CGeoPoint(1000.0, 2003.0, 50.0);
    f.screed().leftError = 0.12;
    f.screed().rightError = -0.07;
    CGeoPoint point(1000.0, 2000.0, 50.0);
    f.paver().CalcMainCrossSlope(point);
    RecordingScreed& screed = f.screed();
    const std::vector<Send> expected = {
        {Send::Elevation, c.first, 0.0, false},
        {Send::CrossSlope, c.first, 0.0, true},
        {Send::MainSlope, c.first, 0.0, true},
        {Send::Elevation, c.second, -0.07, false},
        {Send::CrossSlope, c.second, screed.RightDesignCrossSlope(), true},
        {Send::MainSlope, c.second, screed.RightDesignMainSlope(), true},
    };
    std::vector<Send> sides;
    for (const Send& send : aux.Sends())
      if (send.kind == Send::Elevation || send.kind == Send::CrossSlope || send.kind == Send::MainSlope)
        sides.push_back(send);
    EXPECT_EQ(sides, expected);
    const std::vector<Send> ok = aux.Sends(Send::SensorOK);
    ASSERT_EQ(ok.size(), 2u);
    // The readiness flags keep positions 0 and 1 in both rows, even where the values are
    // exchanged, so the two kinds of send must not share one position mapping.
    EXPECT_EQ(ok[0].position, 0);
    EXPECT_FALSE(ok[0].flag) << "the first side's sensor has no fix";
    EXPECT_EQ(ok[1].position, 1);
    EXPECT_EQ(ok[1].flag, screed.IsWithinDesignArea());
    f.paver().SetAuxController(nullptr);
  }
}

// A hold is a pair of zero elevation writes: 4 and 1 for the right side, 3 and 0 for the left. A
// bad right side holds only itself. When both sides lack a position the right pair comes first and
// each pair appears once, although a bad left side alone would also hold the right.
TEST(DualPaverEvents, CMIHoldsTheElevationsOfASideOutOfDesignOrWithoutPosition)
{
  using Writes = std::vector<std::pair<int, double>>;
  struct Case {
    const char* label;
    bool leftValid, rightValid, leftIn, rightIn;
    Writes holds;
  };
  const Case cases[] = {
      {"both good", true, true, true, true, {}},
      {"right out of design", true, true, true, false, {{4, 0.0}, {1, 0.0}}},
      {"right without position", true, false, true, true, {{4, 0.0}, {1, 0.0}}},
      // A bad left side holds both sides.
      {"left out of design", true, true, false, true, {{3, 0.0}, {0, 0.0}, {4, 0.0}, {1, 0.0}}},
      {"both bad: each side once", false, false, true, true, {{4, 0.0}, {1, 0.0}, {3, 0.0}, {0, 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.controlType = L"CMI";
    auto f = MakeFixedPaver(spec);
    // The recording controller takes the place of the one built from the file, so the writes of
    // the pass can be read back in order.
    RecordingCMI* cmi = f.paver().UseRecordingController<RecordingCMI>(*f.made.file);
    f.primary().valid = c.leftValid;
    f.secondary().valid = c.rightValid;
    f.screed().leftIn = c.leftIn;
    f.screed().rightIn = c.rightIn;
    CGeoPoint point(1000.0, 2000.0, 50.0);
    // Writes made while the controller was being set up would otherwise count as holds of the
    // pass.
    cmi->elevations.clear();
    f.paver().CalcMainCrossSlope(point);
    EXPECT_EQ(cmi->elevations, c.holds);
  }
}

// The two results have to be told apart: 0 means that the sensor was told there is no controller,
// while -1 is what remains when nobody told it anything. The second paver, with the default
// controller, shows that untouched value after the same pass.
TEST(DualPaverEvents, TheZuzizoruHeartbeatTellsBothSensorsWhetherTheControllerIsThere)
{
  PaverFileSpec spec;
  spec.controlType = L"Zuzizoru";
  auto f = MakeFixedPaver(spec);
  f.primary().valid = true;
  f.secondary().valid = true;
  CGeoPoint point(1000.0, 2000.0, 50.0);
  f.paver().CalcMainCrossSlope(point);
  // Never connected: no heartbeat.
  EXPECT_EQ(f.primary().controllerConnected, 0);
  EXPECT_EQ(f.secondary().controllerConnected, 0);

  // Another controller leaves the sensors alone.
  auto other = MakeFixedPaver();
  other.paver().CalcMainCrossSlope(point);
  EXPECT_EQ(other.primary().controllerConnected, -1);
}

} // namespace

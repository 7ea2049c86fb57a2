// The asphalt paver model: the table it is made with, the sensor-baseline angle, its capability
// answers, the elevation control point of the mixed modes, the body from the two-track legs, the
// steering bump on the table's offsets, the volume accumulation, the "Quolvern" sensor buttons,
// the screed list's cab menu and the factory that makes it.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "dovrel/can/SNet.h"
#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "rigvane/calibration/CalibrateDualMachineDlg.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using namespace asphalttest;
using pavertest::PaverFileSpec;

// Builds asphalt pavers from machine files made for a given control type, sensor mount and sensor
// family, then checks what the paver and its table report. Settings come from the file, so tests
// that need special track legs edit the propulsion record before they construct the paver. Paver
// and table share state such as sensor offsets, steering offsets and the elevation control point,
// and a test often sets a value on one and reads the effect on the other. The volume tests run on
// a hand-advanced clock, so speed follows from simulated steps and not from real time. The last
// tests drive the sensor buttons, the screed menu and the machine factory from their callers'
// side.
constexpr double kPi = 3.14159265358979323846;

TEST(AsphaltPaver, IsMadeWithAnAsphaltTableAsItsScreedAndImplement)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  ASSERT_NE(paver.AsphaltTable(), nullptr);
  // The three accessors must give one object seen through different base types, so that a change
  // made through the table also shows through the screed and the implement.
  EXPECT_EQ(static_cast<CScreed*>(paver.AsphaltTable()), paver.Screed());
  EXPECT_EQ(static_cast<CImplement*>(paver.AsphaltTable()), paver.CurrentImplement());
  EXPECT_TRUE(paver.AsphaltTable()->CanDoBladeControl());
  EXPECT_EQ(paver.Identifier(), CString(L"Asphalt Paver"));
  EXPECT_EQ(paver.StringID(), 13113u);
  EXPECT_EQ(paver.MenuIconID(), 13004u);
  EXPECT_EQ(paver.GetImplementName(), CString(L"AsphaltTable"));
  EXPECT_TRUE(paver.CanUseQuolvern());
  EXPECT_FALSE(paver.CanDoVolumeCalculations());
  EXPECT_TRUE(paver.ExtendRoadBeyondExtents());
  EXPECT_TRUE(paver.UsesSoftwand());
  EXPECT_TRUE(paver.UsePaverValveControl());
  EXPECT_FALSE(paver.PlanLeftTextAtTop());
  // The answers are gathered into one list because the same result, true, is wanted from the whole
  // group; the mount questions are asked with an arbitrary name.
  for (bool answer : {paver.CanUseGPS(), paver.CanUsePrism(), paver.CanUseLPSAndGPS(), paver.CanUsepzGPSAndGPS(),
                      paver.SensorLeftMountOK(L"any"), paver.SensorRightMountOK(L"any"), paver.ShortcutsNoTopRow(),
                      paver.CanDoSteeringSetpoints(), paver.AllowGradeArrows(), paver.RaiseImplementViewPoint(),
                      paver.AllowSlopeButton(), paver.ScreedRearIsAlwaysPerpendicular(), paver.CanDoLightBars()})
    EXPECT_TRUE(answer);
  EXPECT_FALSE(paver.ShowTSInPlan());
  // The two factors are compared with the table's values and not with fixed numbers, so the test
  // checks that the paver passes them on, whatever the table holds.
  EXPECT_DOUBLE_EQ(paver.ThicknessPercentage(), paver.AsphaltTable()->ThicknessPercentage());
  EXPECT_DOUBLE_EQ(paver.SensorLagFactor(), paver.AsphaltTable()->SensorLagFactor());
  // The propulsion follows the alignment whatever the mount point; the links start up.
  EXPECT_TRUE(paver.CurrentPropulsion()->AllowAlignmentSteering());
  EXPECT_FALSE(paver.NiveltronicCommsLost());
  EXPECT_FALSE(paver.PCCommsLost());
}

TEST(AsphaltPaver, SlopeBitmapAndCrossTrackSteeringFollowTheControlType)
{
  struct Case {
    const wchar_t* control;
    UINT bitmap;
    bool crossTrackOnly;
  };
  // The two answers vary independently: Niveltronic3D steers on cross-track like the Navitronic
  // types but keeps picture 13001, so neither answer may be derived from the other.
  const Case cases[] = {
      {L"Navitronic", 13009, true},
      {L"NavitronicCAN", 13009, true},
      {L"Niveltronic3D", 13001, true}, // the dual paver's cross-track choice, the plain picture
      {L"Kordel", 13001, false},
  };
  for (const Case& c : cases) {
    // The trace takes narrow text, hence the conversion from the wide name; the temporary string
    // lives until the trace has copied it.
    SCOPED_TRACE(CStringA(c.control).GetString());
    MadeAsphaltPaver made = MakeAsphaltPaver(Spec(c.control));
    EXPECT_EQ(made.paver->ControlType(), CString(c.control));
    // The picture depends on the control type held by the paver, so a new paver is made for each
    // row instead of switching one over.
    EXPECT_EQ(made.paver->SlopeControlBitmapID(), c.bitmap);
    EXPECT_EQ(made.paver->CurrentPropulsion()->IsCrossTrackOnly(), c.crossTrackOnly);
  }
}

TEST(AsphaltPaver, AVolvoPaverTakesItsScreedOffsetsFromTheTwoTrackLegsAndAFourTrackOneKeepsTheDualPaversOwn)
{
  PaverFileSpec spec = Spec(L"Volvo");
  auto file = pavertest::PaverFile(spec);
  XMLPropulsion propulsion;
  propulsion.Type = L"2Track";
  // The record is read before it is changed so that writing it back alters the legs alone and
  // keeps its other fields as they were.
  file->ExtractRecord(propulsion, 0);
  // An offset holds the leg, the distance ahead and the distance across, with left negative. Here
  // the legs stand 2.0 ahead, 1.4 to the left and 1.6 to the right.
  propulsion.Offsets = {XMLOffset2D{C2Track::kLeftLeg, 2.0, -1.4}, XMLOffset2D{C2Track::kRightLeg, 2.0, 1.6}};
  file->ModifyRecord(propulsion, 0);
  // The paver must be constructed after the record is modified, because the legs reach it through
  // the file.
  TestAsphaltPaver paver(L"Paver 3", *file);
  const double half = paver.AsphaltTable()->Width() / 2.0;
  // The leg's signed across value is added to half the table width and the sum is negated for the
  // rear. With a table 5.0 wide this would give -(2.5 - 1.4) = -1.1, and 2.5 + 1.6 = 4.1 for the
  // front.
  EXPECT_NEAR(paver.ScreedRearOffset(), -(half - 1.4), 1e-12);
  EXPECT_NEAR(paver.ScreedFrontOffset(), half + 1.6, 1e-12);
  EXPECT_FALSE(paver.AsphaltTable()->SinglePositionSensorControl());

  // Four tracks: no two-track legs to read.
  spec.propulsion = L"4Track";
  auto four = pavertest::PaverFile(spec);
  TestAsphaltPaver fourTrack(L"Paver 3", *four);
  // A plain dual paver built from the same file supplies the expected offsets, so the check holds
  // whatever values the dual paver works out for four tracks.
  pavertest::TestPaver dual(L"Paver 3", *four);
  EXPECT_EQ(fourTrack.TwoTrack(), nullptr);
  EXPECT_DOUBLE_EQ(fourTrack.ScreedRearOffset(), dual.ScreedRearOffset());
  EXPECT_DOUBLE_EQ(fourTrack.ScreedFrontOffset(), dual.ScreedFrontOffset());
}

TEST(AsphaltPaver, SensorBaselineAngle)
{
  struct Case {
    double leftAhead, leftRight, rightAhead, rightRight;
    bool headingOnlyOnRight;
    double angle;
  };
  // The angle is measured from the direction of travel towards the right. A step of 1.0 ahead and
  // 1.0 right gives pi/4; 1.0 back and 1.0 right gives atan(-1) = -pi/4, and adding pi brings it
  // to 3pi/4. The rows at 0.309 and 0.291 are 0.009 apart along the track, one in each direction,
  // and so count as side by side; the row at 0.02 is past that limit and uses the arctangent.
  const Case cases[] = {
      // Side by side, or less than 0.01 apart along the track: square to the track.
      {0.0, -1.0, 0.0, 2.0, false, kPi / 2},
      {0.3, -1.0, 0.309, 2.0, false, kPi / 2},
      {0.3, -1.0, 0.291, 2.0, false, kPi / 2},
      // Otherwise the line's angle, taken into [0, pi).
      {0.0, 0.0, 1.0, 1.0, false, kPi / 4},
      {1.0, 0.0, 0.0, 1.0, false, 3 * kPi / 4},
      {0.0, 0.0, 0.02, 3.0, false, std::atan(3.0 / 0.02)},
      // A heading-only receiver on the right: turned by pi.
      {0.0, -1.0, 0.0, 2.0, true, 3 * kPi / 2},
      {0.0, 0.0, 1.0, 1.0, true, 5 * kPi / 4},
  };
  // The tolerance absorbs rounding in the arctangent and in the added pi, yet is far smaller than
  // the gap between the 0.02 row and a square baseline.
  for (const Case& c : cases)
    EXPECT_NEAR(CAsphaltPaver::SensorBaselineAngle(c.leftAhead, c.leftRight, c.rightAhead, c.rightRight,
                                                   c.headingOnlyOnRight),
                c.angle, 1e-12)
        << c.leftAhead << " " << c.rightAhead << " " << c.headingOnlyOnRight;
}

TEST(AsphaltPaver, TheBaselineComesFromTheTablesStoredOffsetsAndTurnsForAHeadingOnlyReceiverOnTheRight)
{
  // A total station with a heading-only receiver on the other side, mounted right.
  PaverFileSpec spec = Spec(L"Kordel", SMP_IMPLEMENT_RIGHT);
  // The sensor family decides what kind of second receiver the paver gets, so it has to be set
  // before the paver is made.
  spec.sensorFamily = L"TotalStation+GPS";
  MadeAsphaltPaver made = MakeAsphaltPaver(spec);
  TestAsphaltPaver& paver = *made.paver;
  // The added pi depends on this receiver being heading-only, so the test stops here if the file
  // did not produce one.
  ASSERT_TRUE(paver.Secondary()->IsHeadingOnly());
  // The arguments are above, along and across for the left sensor, then the same for the right.
  // Both along values are 0.5, so the line is square at pi/2, and the turn by pi makes it 3pi/2.
  paver.StoreOffsets(2.0, 0.5, -1.0, 2.0, 0.5, 2.0); // side by side
  // The angle is worked out from the stored offsets on request, so the refresh has to follow the
  // store.
  paver.RefreshBaseline();
  EXPECT_NEAR(paver.BaselineAngle(), 3 * kPi / 2, 1e-12);

  // The same receivers mounted left: no turn.
  spec.mount = SMP_IMPLEMENT_LEFT;
  MadeAsphaltPaver left = MakeAsphaltPaver(spec);
  // The right sensor is 1.0 ahead and 1.0 to the right of the left one, which gives pi/4. Had the
  // turn been applied for a left mount, the result would be 5pi/4.
  left.paver->StoreOffsets(2.0, 0.0, 0.0, 2.0, 1.0, 1.0);
  left.paver->RefreshBaseline();
  EXPECT_NEAR(left.paver->BaselineAngle(), kPi / 4, 1e-12);
}

TEST(AsphaltPaver, TheSimulatorPlacesTheSecondSensorByTheStoredOffsets)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  // The six values differ from one another, so a swapped side or axis changes at least one of the
  // results below.
  made.paver->StoreOffsets(2.1, 0.4, -1.5, 2.4, 0.1, 1.75);
  const CAsphaltPaver::StoredOffsets o = made.paver->TableOffsets();
  EXPECT_DOUBLE_EQ(o.leftRight, -1.5);
  EXPECT_DOUBLE_EQ(o.rightRight, 1.75);
  CGeoPoint point;
  ASSERT_TRUE(made.paver->GetSimulatedSensorOffsetPoint(point));
  // The point is the right sensor's place relative to the left one: 0.1 - 0.4 = -0.3 along, 1.75 -
  // (-1.5) = 3.25 across and 2.4 - 2.1 = 0.3 in height.
  EXPECT_NEAR(point.Northing(), -0.3, 1e-12);
  EXPECT_NEAR(point.Easting(), 3.25, 1e-12);
  EXPECT_NEAR(point.Elevation(), 0.3, 1e-12);
}

TEST(AsphaltPaver, ADualCalibrationStoresTheSixResultsInTheTablesOrder)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  // Known values are stored first so that the call with no dialog can be seen to leave them alone.
  paver.StoreOffsets(1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
  paver.DualCalibrationComplete(nullptr); // nothing to take
  EXPECT_DOUBLE_EQ(paver.TableOffsets().leftAhead, 1.0);

  CCalibrateDualMachineDlg dialog(nullptr, nullptr, paver.AsphaltTable());
  // The results are set directly, without running the dialog. Across values keep their sign, so
  // the left sensor at -0.4 lies left of the reference.
  dialog.m_leftAbove = 2.2, dialog.m_leftAlong = 0.3, dialog.m_leftAcross = -0.4;
  dialog.m_rightAbove = 2.5, dialog.m_rightAlong = 0.6, dialog.m_rightAcross = 0.7;
  paver.DualCalibrationComplete(&dialog);
  double lA, lH, lR, rA, rH, rR;
  // The table returns the values through references in the order above, along, across, left side
  // before right. StoreOffsets takes the same order, and code that reads or writes the six values
  // must keep to it.
  paver.AsphaltTable()->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  EXPECT_DOUBLE_EQ(lA, 2.2);
  EXPECT_DOUBLE_EQ(lH, 0.3);
  EXPECT_DOUBLE_EQ(lR, -0.4);
  EXPECT_DOUBLE_EQ(rA, 2.5);
  EXPECT_DOUBLE_EQ(rH, 0.6);
  EXPECT_DOUBLE_EQ(rR, 0.7);
}

TEST(AsphaltPaver, TheMixedModesMoveTheElevationControlPointOnlyWithBladeControlAndNoBestFit)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  CAsphaltTable& table = *paver.AsphaltTable();
  // With no button list attached, ComboIDChange has nothing to test a mode against, so the rows
  // below can use mode numbers freely.
  ASSERT_EQ(paver.ButtonList(), nullptr) << "every combination is taken as it comes";
  struct Case {
    unsigned mode;
    bool bladeControl, bestFit;
    double offset; // after the change, from 9.0
  };
  const double right = table.SensorOffsetRight();
  const double auxRight = table.AuxSensorOffsetRight();
  // The start value must differ from the right sensor offset, or the first row could not tell a
  // moved control point from one left alone.
  ASSERT_NE(right, 9.0);
  // Mode 13018 puts the control point at the right sensor offset and 13019 at the negated
  // auxiliary right offset. Mode 13013 leaves it alone, as does 13019 once blade control is off or
  // best fit is on.
  const Case cases[] = {
      {13018, true, false, right},
      {13019, true, false, -auxRight},
      {13013, true, false, 9.0},
      {13019, false, false, 9.0},
      {13019, true, true, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.bladeControl << c.bestFit);
    table.EnableBladeControl(c.bladeControl);
    table.EnableBestFitElevationControl(c.bestFit);
    // The offset is put back to 9.0 for each row, because an earlier row may have moved it, and
    // the switches are set before the mode change that consults them.
    table.SetElevControlOffsetFromMidPoint(9.0);
    paver.ComboIDChange(c.mode);
    // The mode is taken over even in the rows where the control point stays put; the two effects
    // must not be tied together.
    EXPECT_EQ(paver.CurrentMode(), c.mode);
    EXPECT_DOUBLE_EQ(table.ElevControlOffsetFromMidPoint(), c.offset);
  }
}

TEST(AsphaltPaver, TheBodyComesFromTheTwoTrackLegs)
{
  struct Case {
    double leftRight, rightRight, ahead;
    double width, length;
  };
  // The width is the sum of the two leg distances, where a leg at 0.0 counts as 1.25: -1.6 and 0.0
  // give 1.6 + 1.25 = 2.85. The length is twice the distance ahead plus 0.5, so 3.0 ahead gives
  // 6.5.
  const Case cases[] = {
      {0.0, 0.0, 4.0, 2.5, 8.5},    // legs at 0.0 stand 1.25 to each side
      {-1.6, 1.4, 3.0, 3.0, 6.5},
      {-1.6, 0.0, 2.0, 2.85, 4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftRight << " " << c.rightRight);
    // (The control box sets legs of its own.)
    PaverFileSpec spec = Spec(L"NavitronicCAN");
    auto file = pavertest::PaverFile(spec);
    XMLPropulsion propulsion;
    propulsion.Type = L"2Track";
    file->ExtractRecord(propulsion, 0);
    propulsion.Offsets = {XMLOffset2D{C2Track::kLeftLeg, c.ahead, c.leftRight},
                             XMLOffset2D{C2Track::kRightLeg, c.ahead, c.rightRight}};
    file->ModifyRecord(propulsion, 0);
    TestAsphaltPaver paver(L"Paver 3", *file);
    // The update from the file is run explicitly after construction, and width and length are read
    // once it has taken in the modified legs.
    paver.UpdateParametersFromXML(*file);
    EXPECT_NEAR(paver.Width(), c.width, 1e-12);
    EXPECT_NEAR(paver.Length(), c.length, 1e-12);
  }
}

TEST(AsphaltPaver, TheSteeringBumpMovesTheTablesEdgeOffsetsTheMachinesWay)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  paver.SetSteeringSetPointIncrement(0.05);
  CAsphaltTable& table = *paver.AsphaltTable();
  // The two edges start at different values, so an edge that took the other's offset would show.
  table.SetSteeringOffsets(0.2, -0.1);
  // The machine's offset is checked as a difference from its value before the bump, so the test
  // does not depend on where it starts.
  const double before = paver.CurrentPropulsion()->AdditionalSteerOffset();
  // Along the stationing a bump to the right grows the machine's offset and moves the left
  // edge's offset up and the right edge's down.
  paver.BumpSteering(true);
  // One bump with true lowers the propulsion's additional offset by the 0.05 increment, while the
  // left edge goes from 0.2 to 0.25 and the right edge from -0.1 to -0.15.
  EXPECT_NEAR(paver.CurrentPropulsion()->AdditionalSteerOffset() - before, -0.05, 1e-12);
  EXPECT_NEAR(table.LeftSteeringOffset(), 0.25, 1e-12);
  EXPECT_NEAR(table.RightSteeringOffset(), -0.15, 1e-12);
  // A bump the other way must undo the first in all three offsets, or repeated corrections would
  // leave the machine and the table apart.
  paver.BumpSteering(false);
  EXPECT_NEAR(paver.CurrentPropulsion()->AdditionalSteerOffset(), before, 1e-12);
  EXPECT_NEAR(table.LeftSteeringOffset(), 0.2, 1e-12);
  EXPECT_NEAR(table.RightSteeringOffset(), -0.1, 1e-12);
}

// A network steering controller that keeps the machine configurations it is given.
class RecordingSNet : public CSNet {
public:
  explicit RecordingSNet(CXMLMachineFile& file) : CSNet(file) {}
  void SetMachineConfiguration(TSDMachineType machine, TSDSensorType left, TSDMounting mounting,
                               TSDTrackConfiguration tracks, TSDSensorType right) override
  {
    // The call is recorded and not passed on to the base class; the enumeration values are kept as
    // integers so that a whole configuration compares in one step.
    configurations.push_back({machine, left, mounting, tracks, right});
  }
  std::vector<std::array<int, 5>> configurations;
};

TEST(AsphaltPaver, TheNetworkControllerIsToldTheSensorKindsAndMounting)
{
  struct Case {
    SensorMountPoint mount;
    bool twoReceivers;
    std::array<int, 5> configuration; // machine, left kind, mounting, tracks, right kind
  };
  // Of the five values, the mounting and the right kind vary with the sensors: a single receiver
  // on the left gives mounting 5, one on the right gives 6, and both leave the right kind at 0.
  // Two receivers give mounting 1 and a right kind equal to the left.
  const Case cases[] = {
      {SMP_DUAL_SENSORS, true, {1, 2, 1, 10, 2}},  // both receivers: the second installed
      {SMP_IMPLEMENT_LEFT, false, {1, 2, 5, 10, 0}},
      {SMP_IMPLEMENT_RIGHT, false, {1, 2, 6, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount);
    PaverFileSpec spec = Spec(L"Volvo", c.mount);
    if (c.twoReceivers)
      spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
    else
      spec.receivers = {{IdentifierFromSensorMountPoint(c.mount)}};
    MadeAsphaltPaver made = MakeAsphaltPaver(spec);
    ASSERT_EQ(made.paver->Primary()->MountPosition(), c.twoReceivers ? made.paver->Primary()->MountPosition() : c.mount);
    // The recording controller must be in place before the setup call, since that call reports to
    // whichever steering controller the paver holds at that moment.
    auto* snet = made.paver->UseController<RecordingSNet>(*made.file);
    made.paver->SetupMachineConfiguration();
    // Exactly one report is expected; the size check also protects the element access that
    // follows.
    ASSERT_EQ(snet->configurations.size(), 1u);
    EXPECT_EQ(snet->configurations[0], c.configuration);
  }
  // Another steering controller is told nothing (and is no network controller to tell).
  MadeAsphaltPaver other = MakeAsphaltPaver(Spec(L"NavitronicCAN"));
  // Nothing is compared here: the call only has to return normally when the steering controller is
  // of another kind.
  other.paver->SetupMachineConfiguration();
}

// ---- Volume ----

class AsphaltPaverVolume : public ::testing::Test {
protected:
  AsphaltPaverVolume() : made_(MakeAsphaltPaver(Spec(L"Kordel"))), paver_(*made_.paver)
  {
    // The path is put on the manual clock before the first position, so that the time between
    // updates is exactly what Drive advances.
    paver_.Path().SetClock(&clock_);
    paver_.Path().SetExpectedUpdateRate(100);
    paver_.SetMaterialThickness(0.1);
  }
  // Drives the path north at `speed` m/s for a few updates.
  void Drive(double speed)
  {
    for (int i = 0; i < 6; ++i) {
      CGeoPoint p(north_, 0.0, 0.0);
      paver_.Path().UpdatePosition(p, 0.0001);
      // A tenth of the speed goes with a clock advance of 100 ms, so the path sees the asked
      // speed: 1.0 m/s means 0.1 m for each update.
      north_ += speed / 10.0;
      clock_.Advance(100);
    }
  }
  // The clock is declared before the paver and is therefore destroyed after it, so the address
  // given to the path stays valid for the paver's whole life. The paver reference likewise has to
  // follow the object it is bound to.
  dovreltest::ManualClock clock_;
  MadeAsphaltPaver made_;
  TestAsphaltPaver& paver_;
  // The northing is kept between calls to Drive, so a second drive continues from where the first
  // one stopped and makes no jump.
  double north_ = 1000.0;
};

TEST_F(AsphaltPaverVolume, TheFirstStepOnlyRemembersThePointsAndAMovingStepAddsTheMeanSlopeDistance)
{
  Drive(1.0);
  // A step counts only when the path is moving, so this makes sure the zero volume after the first
  // step comes from the missing earlier points and not from a standing path.
  ASSERT_GT(std::fabs(paver_.Path().Velocity()), 0.001);
  CGeoPoint left(100.0, 200.0, 10.0), right(100.0, 204.0, 10.0);
  paver_.CalculateCumulativeVolume(left, right, 4.0);
  EXPECT_DOUBLE_EQ(paver_.GetCumulativeVolume(), 0.0);
  EXPECT_DOUBLE_EQ(paver_.LastLeftVolumePoint().Northing(), 100.0);

  // Left moves 3-4-0 (5 m), right 2 m along: (5 + 2) / 2 x 4 m x 0.1 m.
  CGeoPoint left2(103.0, 204.0, 10.0), right2(102.0, 204.0, 10.0);
  paver_.CalculateCumulativeVolume(left2, right2, 4.0);
  EXPECT_NEAR(paver_.GetCumulativeVolume(), 1.4, 1e-12);
  // A climb counts in the three-dimensional distance.
  CGeoPoint left3(103.0, 204.0, 11.0), right3(102.0, 204.0, 11.0);
  paver_.CalculateCumulativeVolume(left3, right3, 4.0);
  EXPECT_NEAR(paver_.GetCumulativeVolume(), 1.8, 1e-12);

  // A reset starts over: the next step adds nothing again.
  paver_.ResetVolumeCalcs();
  // The reset clears the sum and the remembered points. If the old points stayed, the next step
  // would be measured from them and add volume for ground not paved.
  EXPECT_DOUBLE_EQ(paver_.GetCumulativeVolume(), 0.0);
  EXPECT_EQ(paver_.LastLeftVolumePoint().Northing(), 2e-308);
  paver_.CalculateCumulativeVolume(left, right, 4.0);
  EXPECT_DOUBLE_EQ(paver_.GetCumulativeVolume(), 0.0);
}

TEST_F(AsphaltPaverVolume, StandingOrReversingAddsNothingButMovesThePoints)
{
  CGeoPoint left(100.0, 200.0, 10.0), right(100.0, 204.0, 10.0);
  paver_.CalculateCumulativeVolume(left, right, 4.0);
  // Standing: the path has no speed.
  CGeoPoint left2(101.0, 200.0, 10.0), right2(101.0, 204.0, 10.0);
  // The path was not driven, so the 1 m between the points adds nothing, but the points still move
  // on to 101.
  paver_.CalculateCumulativeVolume(left2, right2, 4.0);
  EXPECT_DOUBLE_EQ(paver_.GetCumulativeVolume(), 0.0);
  EXPECT_DOUBLE_EQ(paver_.LastLeftVolumePoint().Northing(), 101.0);

  // Moving backwards.
  Drive(1.0);
  // True sets reverse. The path keeps its speed from the drive, so it is the direction alone that
  // holds the volume back.
  paver_.SetDirection(true);
  CGeoPoint left3(102.0, 200.0, 10.0), right3(102.0, 204.0, 10.0);
  paver_.CalculateCumulativeVolume(left3, right3, 4.0);
  EXPECT_DOUBLE_EQ(paver_.GetCumulativeVolume(), 0.0);
  EXPECT_DOUBLE_EQ(paver_.LastRightVolumePoint().Northing(), 102.0);

  // Forwards again: only the step from the last points counts.
  paver_.SetDirection(false);
  CGeoPoint left4(103.0, 200.0, 10.0), right4(103.0, 204.0, 10.0);
  paver_.CalculateCumulativeVolume(left4, right4, 4.0);
  // The step runs from 102 to 103, so 1 m x 4 m x 0.1 m = 0.4. Had the reverse step not moved the
  // points, the distance would be 2 m and the volume 0.8.
  EXPECT_NEAR(paver_.GetCumulativeVolume(), 0.4, 1e-12);
}

TEST_F(AsphaltPaverVolume, TheSwitchesAndThicknessAreThePaversOwn)
{
  EXPECT_FALSE(paver_.VolumeCalcsInProgress());
  paver_.StartStopVolumeCalcs(true);
  EXPECT_TRUE(paver_.VolumeCalcsInProgress());
  paver_.StartStopVolumeCalcs(false);
  EXPECT_FALSE(paver_.VolumeCalcsInProgress());
  EXPECT_DOUBLE_EQ(paver_.GetMaterialThickness(), 0.1);
}

TEST(AsphaltPaverVolumeEvent, TheRightPositionEventStepsTheVolumeFromBothReceiversWhileItRuns)
{
  PaverFileSpec spec = Spec(L"NavitronicCAN", SMP_DUAL_SENSORS);
  spec.sensorFamily = L"pzGPS";
  MadeAsphaltPaver made = MakeAsphaltPaver(spec);
  TestAsphaltPaver& paver = *made.paver;
  // The placed receivers let the test set position and movement directly; they are checked for
  // null because the steps below write through them.
  paver.UsePlacedPzGPS(*made.file);
  ASSERT_NE(paver.placedLeft, nullptr);
  ASSERT_NE(paver.placedRight, nullptr);
  paver.SetMaterialThickness(0.05);
  const double width = paver.AsphaltTable()->Width();
  const auto place = [&](double north, bool leftMoving, bool rightMoving) {
    paver.placedLeft->position = CGeoPoint(north, 200.0, 10.0);
    // Both receivers share a northing and a height and stand one table width apart, so both ends
    // travel equally far and the mean distance is the plain step north.
    paver.placedRight->position = CGeoPoint(north, 200.0 + width, 10.0);
    paver.placedLeft->moving = leftMoving;
    paver.placedRight->moving = rightMoving;
  };

  // Not running: the event leaves the points alone.
  place(100.0, true, true);
  paver.EventOccurred(paver.RightPositionEvent());
  // 2e-308 is the northing read before a first step and again after a reset, so finding it here
  // shows that the event stored no points.
  EXPECT_EQ(paver.LastLeftVolumePoint().Northing(), 2e-308);

  paver.StartStopVolumeCalcs(true);
  // The first event after the start has no earlier points to measure from, so it stores 100 and
  // adds nothing.
  paver.EventOccurred(paver.RightPositionEvent());
  EXPECT_DOUBLE_EQ(paver.LastLeftVolumePoint().Northing(), 100.0);
  EXPECT_DOUBLE_EQ(paver.GetCumulativeVolume(), 0.0);
  // Both moving, 2 m on: 2 m x the width x 0.05 m.
  place(102.0, true, true);
  paver.EventOccurred(paver.RightPositionEvent());
  EXPECT_NEAR(paver.GetCumulativeVolume(), 2.0 * width * 0.05, 1e-12);
  // One receiver standing: the paver does not count as moving.
  place(103.0, true, false);
  paver.EventOccurred(paver.RightPositionEvent());
  EXPECT_NEAR(paver.GetCumulativeVolume(), 2.0 * width * 0.05, 1e-12);
  // The points follow the receivers even when nothing is added, which keeps this metre out of the
  // next moving step.
  EXPECT_DOUBLE_EQ(paver.LastRightVolumePoint().Northing(), 103.0);
  // The primary's own event is not the volume's.
  place(105.0, true, true);
  paver.EventOccurred(paver.PrimaryPositionEvent());
  EXPECT_DOUBLE_EQ(paver.LastRightVolumePoint().Northing(), 103.0);
}

// ---- Sensor buttons ----

TEST(AsphaltPaver, TheQuolvernInputOffersItsOwnCombinationsWithThicknessOnBothSidesByDefault)
{
  PaverFileSpec spec = Spec(L"Kordel", SMP_IMPLEMENT_LEFT);
  spec.sensorFamily = L"Quolvern";
  MadeAsphaltPaver made = MakeAsphaltPaver(spec);
  TestAsphaltPaver& paver = *made.paver;
  std::vector<unsigned> ids{501, 502};
  CSensorButtonList list(nullptr, ids);
  // The list is attached before it is filled, because the paver fills the list it points to.
  paver.ButtonList() = &list;
  paver.PopulateSensorButtonList();
  EXPECT_EQ(paver.DefaultMode(), 14065u);
  struct Case {
    unsigned id;
    const wchar_t* left;
    SensorMountPoint leftMount;
    bool left3D;
    const wchar_t* right;
    SensorMountPoint rightMount;
    bool right3D;
  };
  const Case cases[] = {
      {13013, L"2DSensor", SMP_IMPLEMENT_LEFT, false, L"2DSensor", SMP_IMPLEMENT_RIGHT, false},
      {13020, L"2DSensor", SMP_IMPLEMENT_LEFT, false, L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, true},
      {13021, L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, true, L"2DSensor", SMP_IMPLEMENT_RIGHT, false},
      {14065, L"2DSensor", SMP_IMPLEMENT_LEFT, true, L"2DSensor", SMP_IMPLEMENT_RIGHT, true},
      {14006, L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, false, L"2DSensor", SMP_IMPLEMENT_RIGHT, true},
      {14522, L"2DSensor", SMP_IMPLEMENT_LEFT, false, L"2DSensor", SMP_IMPLEMENT_RIGHT, true},
      {14521, L"2DSensor", SMP_IMPLEMENT_LEFT, true, L"2DSensor", SMP_IMPLEMENT_RIGHT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(list.IsCombinationValid(c.id));
    std::vector<SensorButtonID> buttons;
    // The id is passed by reference, so a copy is handed in and then compared to show that the
    // lookup did not replace it with another combination.
    unsigned id = c.id;
    list.GetButtonList(id, buttons);
    EXPECT_EQ(id, c.id);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].identifier, CString(c.left));
    EXPECT_EQ(buttons[0].mountPoint, c.leftMount);
    EXPECT_EQ(buttons[0].is3D, c.left3D);
    EXPECT_EQ(buttons[1].identifier, CString(c.right));
    EXPECT_EQ(buttons[1].mountPoint, c.rightMount);
    EXPECT_EQ(buttons[1].is3D, c.right3D);
    for (const SensorButtonID& b : buttons) {
      EXPECT_TRUE(b.enabled);
      EXPECT_FALSE(b.secondButton);
    }
  }
  // The dual paver's own combinations are not offered.
  EXPECT_FALSE(list.IsCombinationValid(13005));
  // The list is a local declared after the paver and so is destroyed first; the pointer is cleared
  // to leave the paver none to a dead list.
  paver.ButtonList() = nullptr;
}

// ---- Screed menu ----

TEST(AsphaltPaver, TheScreedMenuListsTheScreedsFromTheFirstFreeIdWithTheCurrentOneTicked)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  // Screeds that came with the file are removed, so that the ids and the order depend on the three
  // names added here.
  paver.ScreedList().clear();
  for (const wchar_t* name : {L"Wide", L"Narrow", L"Medium"})
    paver.ScreedList()[name] = DualPaverScreed{name, 5.0, 2.5};
  paver.SetCurrentScreedName(L"Narrow");

  std::vector<MenuTree> menus;
  // The table's own menu takes ids from 100 first and the screeds follow, which is why the base is
  // read back and must lie above 100.
  const int next = paver.GetControlMenuIDs(100, menus);
  const int base = paver.ScreedMenuBaseID();
  ASSERT_GT(base, 100);
  // Under the table's blade-control entry, renamed, when the menu has it; else at the top.
  const MenuTree* screed = nullptr;
  // The screed entry is recognised by its last child carrying the edit id, so the search works
  // both for a submenu of its own and for one shared with the table's items.
  for (const MenuTree& entry : menus)
    if (!entry.children.empty() && entry.children.back().commandId == static_cast<UINT>(paver.ScreedEditMenuID()))
      screed = &entry;
  ASSERT_NE(screed, nullptr);
  EXPECT_EQ(screed->text, CString(L"Screed"));
  ASSERT_GE(screed->children.size(), 4u);
  // Items of the table may come first in the same submenu, so the last four are taken: three
  // screeds and the edit item.
  const std::vector<MenuTree> items(screed->children.end() - 4, screed->children.end());
  // The list's own order (by name).
  const wchar_t* names[] = {L"Medium", L"Narrow", L"Wide"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].commandId, static_cast<UINT>(base + i));
    EXPECT_EQ(items[i].text, CString(names[i]));
    EXPECT_EQ(items[i].ticked, i == 1);
    // The map is keyed by position in the list, from 0, and not by command id; a chosen id has to
    // have the base subtracted before it is looked up.
    EXPECT_EQ(paver.ScreedMenuMap().at(i), CString(names[i]));
  }
  EXPECT_EQ(items[3].commandId, static_cast<UINT>(base + 3));
  EXPECT_EQ(items[3].text, CString(L"Add/Edit..."));
  EXPECT_EQ(paver.ScreedEditMenuID(), base + 3);
  // Three screeds and the edit item use base to base + 3, so the next free id is base + 4. A wrong
  // count would let a later menu reuse one of these ids.
  EXPECT_EQ(next, base + 4);

  // Choosing a screed makes it the current one (its widths follow) and saves the file.
  CWnd* dialog = nullptr;
  unsigned result = 0;
  // base + 2 is the third name in sorted order, Wide. The request is handled at once, so the
  // dialog pointer stays null.
  EXPECT_TRUE(paver.MenuRequest(static_cast<unsigned>(base + 2), &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(paver.CurrentScreedName(), CString(L"Wide"));
  bool save = false;
  EXPECT_TRUE(paver.EndMenuRequest(static_cast<unsigned>(base + 2), 1, save));
  // An id past the list is not the screed menu's.
  EXPECT_FALSE(paver.MenuRequest(static_cast<unsigned>(next + 50), &dialog, nullptr, 0, result));
}

TEST(AsphaltPaver, WithoutTheBladeControlEntryTheScreedMenuIsATopLevelEntry)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  TestAsphaltPaver& paver = *made.paver;
  paver.ScreedList().clear();
  MenuTree entry;
  // With no screeds, the edit item takes the first id itself: 40 is used and 41 is returned as the
  // next free one.
  const int next = paver.AddScreedSubmenus(entry, 40);
  ASSERT_EQ(entry.children.size(), 1u) << "only \"Add/Edit...\"";
  EXPECT_EQ(paver.ScreedEditMenuID(), 40);
  EXPECT_EQ(next, 41);
}

// ---- Factory ----

TEST(AsphaltPaver, TheFactoryMakesItByItsTypeName)
{
  PaverFileSpec spec = Spec(L"NavitronicCAN");
  auto file = pavertest::PaverFile(spec);
  XMLMachine header;
  header.Name = L"Paver 3";
  ASSERT_TRUE(file->ExtractHeader(header, true));
  header.Type = L"Asphalt Paver";
  // The changed type is written back before the factory is called, as the factory chooses the
  // class by the type stored in the file under this machine's name.
  file->ModifyHeader(header, 0);
  // The caller owns the machine the factory returns, hence the unique pointer around it.
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Paver 3", file.get()));
  ASSERT_NE(machine, nullptr);
  // The cast at run time proves the actual class; a machine of another kind would give null here.
  auto* paver = dynamic_cast<CAsphaltPaver*>(machine.get());
  ASSERT_NE(paver, nullptr);
  EXPECT_NE(paver->AsphaltTable(), nullptr);

  // The machine wizard's sensor list for the type comes from the factory's prototype of it.
  std::vector<SensorTypePair> sensors;
  std::vector<SensorLocationPair> locations;
  int sensorIndex = -1, locationIndex = -1;
  CMachineFactory::Instance()->GetSensorDisplayNames(L"Paver 3", CAsphaltPaver::StaticIdentifier(), CString(), *file,
                                                     sensors, locations, sensorIndex, locationIndex);
  bool gps = false;
  // The list is searched for the name instead of read at a fixed place, so the order and number of
  // the offered sensors are free to change.
  for (const SensorTypePair& sensor : sensors)
    gps = gps || sensor.first == L"GPS";
  EXPECT_TRUE(gps) << "a receiver is among the sensors offered";
}

} // namespace

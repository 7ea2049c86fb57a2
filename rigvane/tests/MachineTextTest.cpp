// The machine's view texts: what each text reads after a position (arrows, units, precision,
// stand-ins when a value is missing, " ?" when the position or slope cannot be trusted), and
// which texts each text area lists in which order.
#include "rigvane/tests/support/MachineTextTopoTestSupport.h"

#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace rigvanetest;

namespace {

constexpr double kMachineTextPi = 3.14159265358979323846;

// The unit choices the texts are checked in: metres, percent, a given precision; the process's
// choices come back afterwards.
class MachineTextUnits {
public:
  // The unit choices belong to one object shared by the whole process, so each is read before any
  // is changed. A choice added to the setters here needs a saved member and a line in the
  // destructor too.
  MachineTextUnits() : m_units(CQuantityUnits::Instance())
  {
    m_grade = m_units->Grade();
    m_gradePrecision = m_units->GradePrecision();
    m_vertical = m_units->VerticalDistance();
    m_horizontal = m_units->HorizontalDistance();
    m_precision = m_units->DistancePrecision();
    m_stationing = m_units->Stationing();
    m_units->SetGrade(grade_Percent);
    m_units->SetVerticalDistance(vdist_Meters);
    m_units->SetHorizontalDistance(hdist_Meters);
    m_units->SetDistancePrecision(prec_3dp);
    m_units->SetGradePrecision(prec_3dp);
    m_units->SetStationing(stationing_Plain);
  }
  // Also undoes what a test changed through operator->, such as feet or two decimals, and runs as
  // well when a failed ASSERT leaves the test early.
  ~MachineTextUnits()
  {
    m_units->SetGrade(m_grade);
    m_units->SetGradePrecision(m_gradePrecision);
    m_units->SetVerticalDistance(m_vertical);
    m_units->SetHorizontalDistance(m_horizontal);
    m_units->SetDistancePrecision(m_precision);
    m_units->SetStationing(m_stationing);
  }
  // Lets a test change a single choice in the middle, as in units->SetVerticalDistance; the saved
  // values are not affected.
  CQuantityUnits* operator->() { return m_units; }

private:
  CQuantityUnits* m_units;
  units_Grade m_grade;
  units_Precision m_gradePrecision;
  units_VerticalDistance m_vertical;
  units_HorizontalDistance m_horizontal;
  units_Precision m_precision;
  units_Stationing m_stationing;
};

// A cross-slope sensor whose use and validity the test sets.
class MachineTextSlopeSensor : public CSlopeSensor {
public:
  MachineTextSlopeSensor() : CSlopeSensor(L"Cross", static_cast<SlopeSensorAxis>(2)) {}
  bool InUse() override { return inUse; }
  bool SlopeValid() override { return valid; }
  bool inUse = true;
  bool valid = true;
};

// The machine starts without an implement, with a valid place for its primary sensor and a
// scripted propulsion. Tests that need the blade call UseBlade first.
class MachineTextTest : public ::testing::Test {
protected:
  MachineTextTest()
      : file(PlainMachineFile()), blade(*file, 3.0), propulsion(*file),
        machine(std::make_unique<TextTopoMachine>(L"Test", *file))
  {
    primary.position = CGeoPoint(1000.0, 500.0, 100.0);
    machine->SetPrimary(&primary);
    machine->SetPropulsion(&propulsion);
  }
  // The machine was given the addresses of the blade, the primary sensor and the propulsion, so it
  // must go while they still exist.
  ~MachineTextTest() override { machine.reset(); }

  void UseBlade() { machine->SetImplementForTest(&blade); }
  CString Text(CMachine::MachineTextSlot slot) { return machine->Text(slot); }

  // Declared first so that the units are set before the machine is built and are put back only
  // after it is gone.
  MachineTextUnits units;
  std::unique_ptr<CXMLMachineFile> file;
  TextTopoImplement blade;
  TextTopoPositionSensor primary;
  ScriptedPropulsion propulsion;
  std::unique_ptr<TextTopoMachine> machine;
};

// ---- Cross slope and cut ----

TEST_F(MachineTextTest, CrossSlopeAndCutCarryTheirArrowsAtEitherPrecision)
{
  // The cross slope's arrow needs more than half a step of the grade display's last digit:
  // 0.005 % at two decimals, 0.0005 % at three. At exactly that much the text has no arrow
  // (its digits then depend on the rounding of the half step and are not checked).
  constexpr wchar_t kNone = 0;
  struct Case {
    units_Precision gradePrecision;
    units_Precision distancePrecision;
    double grade; // percent
    double dz;
    wchar_t arrow;
    const wchar_t* shown; // the text after the arrow; null: not checked
    const wchar_t* cut;
  } cases[] = {
      {prec_2dp, prec_2dp, 0.005, -0.254, kNone, nullptr, L"\u25BC0.25m"},
      {prec_2dp, prec_2dp, 0.006, 0.254, L'\u2199', L"0.01%", L"\u25B20.25m"},
      {prec_2dp, prec_2dp, -0.006, 0.0, L'\u2198', L"0.01%", L"\u25B20.00m"},
      {prec_2dp, prec_2dp, 0.004, -1.5, kNone, L"0.00%", L"\u25BC1.50m"},
      {prec_2dp, prec_2dp, -2.0, -1.5, L'\u2198', L"2.00%", L"\u25BC1.50m"},
      {prec_3dp, prec_3dp, 0.0005, -0.254, kNone, nullptr, L"\u25BC0.254m"},
      {prec_3dp, prec_3dp, 0.0006, 0.254, L'\u2199', L"0.001%", L"\u25B20.254m"},
      {prec_3dp, prec_3dp, 0.005, 0.254, L'\u2199', L"0.005%", L"\u25B20.254m"},
      {prec_3dp, prec_3dp, -0.0004, -0.0004, kNone, L"0.000%", L"\u25BC0.000m"},
      {prec_3dp, prec_3dp, 2.0, GEO_UNSET, L'\u2199', L"2.000%", L"Cut : ?"},
  };
  // The cut's arrow has no threshold like that of the cross slope. It follows the sign of the
  // unrounded difference, so -0.0004 reads as a down arrow with 0.000m, and exactly 0 takes the up
  // arrow. An unset difference has a wording of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grade << "% dz " << c.dz << " at " << c.gradePrecision);
    units->SetGradePrecision(c.gradePrecision);
    units->SetDistancePrecision(c.distancePrecision);
    // The table is in percent, but the body pose and the blade's slope are set in radians.
    const double slope = units->GradeToRadians(c.grade);
    // Shared by the 3D and the 2D half of each row, because both must format the same slope alike.
    // A failed ASSERT in here leaves only the lambda, and the rest of the row still runs.
    auto check = [&](const CString& text) {
      ASSERT_FALSE(text.IsEmpty());
      if (c.arrow == kNone) {
        // Without an arrow the text starts directly with its digits, so the whole of it is
        // compared below. With an arrow the first character is checked alone and Mid(1) gives the
        // rest.
        EXPECT_TRUE(text[0] != L'\u2199' && text[0] != L'\u2198') << "no arrow at the threshold or below";
        if (c.shown) {
          EXPECT_EQ(text, CString(c.shown));
        }
      } else {
        EXPECT_EQ(text[0], c.arrow);
        if (c.shown) {
          EXPECT_EQ(text.Mid(1), CString(c.shown));
        }
      }
    };
    // The difference is the blade's own.
    blade.lastDz = c.dz;
    machine->SetImplementForTest(&blade);
    // False asks for fresh texts; true would empty them, as the clearing test shows.
    machine->DoMachineTextUpdate(false);
    EXPECT_EQ(Text(CMachine::TEXT_CUT), CString(c.cut));

    // The slope of a machine without an implement of its own is the body's cross slope.
    machine->SetBodyPose(0.0, 0.0, slope);
    machine->SetImplementForTest(nullptr);
    machine->DoMachineTextUpdate(false);
    check(Text(CMachine::TEXT_CROSS_SLOPE));

    // In 2D it is the implement's own slope, and the other texts stay.
    machine->SetImplementForTest(&blade);
    blade.crossSlope = slope;
    machine->Set2DMode(true, false);
    // A marker no update would write. If it is still there afterwards, the 2D update did not touch
    // the cut.
    machine->SetText(CMachine::TEXT_CUT, L"kept");
    machine->DoMachineTextUpdate(false);
    check(Text(CMachine::TEXT_CROSS_SLOPE));
    EXPECT_EQ(Text(CMachine::TEXT_CUT), CString(L"kept"))
        << "2D mode changes the cross slope and operator only";
    // Back to 3D and without a slope of the blade's own, so that the next row starts from the same
    // state as the first.
    machine->Set2DMode(false, true);
    blade.crossSlope.reset();
  }
}

TEST_F(MachineTextTest, ImplementCrossSlopeIsTheSlopeBetweenItsEdges)
{
  UseBlade();
  // The blade rises 0.06 m over its 3 m from left to right: 2 % falling to the left.
  blade.Trans().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, std::atan(0.02), 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  // -0.5 rad is a slope of about 55 %, so a text taken from the body by mistake could not read
  // 2.000%.
  machine->SetBodyPose(0.0, 0.0, -0.5); // the body's slope plays no part for a real blade
  machine->DoMachineTextUpdate(false);
  const CString text = Text(CMachine::TEXT_CROSS_SLOPE);
  ASSERT_FALSE(text.IsEmpty());
  CGeoPoint left, right;
  blade.LeftEdge(left, true, false);
  blade.RightEdge(right, true, false);
  // The expected arrow comes from the edges the blade reports and not from a fixed sign. The check
  // therefore ties the text to the geometry, and a level blade is ruled out first because it has
  // no direction to compare.
  const double slope = CGeoLine(left, right).GeoidGrade();
  ASSERT_NE(slope, 0.0);
  EXPECT_EQ(text[0], slope > 0 ? L'\u2199' : L'\u2198');
  EXPECT_NE(text.Find(L"2.000%"), -1) << text.GetString();
}

TEST_F(MachineTextTest, OperatorIsUnknownWithoutASiteClientIn2DAnd3D)
{
  UseBlade();
  machine->SetText(CMachine::TEXT_OPERATOR, L"Someone");
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_OPERATOR), CString(L"?"));
  // The first update has overwritten the marker. It is set again so that the question mark in 2D
  // must come from the 2D update.
  machine->SetText(CMachine::TEXT_OPERATOR, L"Someone");
  machine->Set2DMode(true, false);
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_OPERATOR), CString(L"?"));
}

// ---- Points and edges ----

TEST_F(MachineTextTest, PointAndEdgeElevationsFollowTheVerticalUnit)
{
  UseBlade();
  // Without rotation the 3 m blade lies along the easting with its middle at easting 3000 and
  // northing 2000. The selected left edge is half a width away, 3000 - 1.5 = 2998.5, and level
  // with the middle at 101.5.
  blade.Trans().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 3000.0, 2000.0, 101.5, 1.0, 0.0, 0.0);
  machine->SetSelection(1, blade.Name(), CImplement::kLeft);
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_POI_ELEVATION), CString(L"101.500m"));
  EXPECT_EQ(Text(CMachine::TEXT_ELEV_LEFT), CString(L"101.500m"));
  EXPECT_EQ(Text(CMachine::TEXT_ELEV_MID), CString(L"101.500m"));
  const CString position = Text(CMachine::TEXT_POSITION);
  EXPECT_NE(position.Find(L"2000.000m"), -1) << position.GetString();
  EXPECT_NE(position.Find(L"2998.500m"), -1) << position.GetString();
  EXPECT_NE(position.Find(L",101.500m"), -1) << position.GetString();

  units->SetVerticalDistance(vdist_IntFeet);
  // The texts hold formatted strings, so a new unit shows only after another update. 101.5 m /
  // 0.3048 = 333.005 feet.
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_ELEV_RIGHT), CString(L"333.005'"));
}

TEST_F(MachineTextTest, EdgeCutFillTakesTheSurfaceLineOrWhatStandsInForIt)
{
  UseBlade();
  // Left: the surface lies 0.12 m below the edge; middle: 0.3 m above it; right: no surface.
  blade.leftLine = CGeoLine(CGeoPoint(0.0, -1.5, 10.0), CGeoPoint(0.0, -1.5, 9.88));
  blade.midLine = CGeoLine(CGeoPoint(0.0, 0.0, 10.0), CGeoPoint(0.0, 0.0, 10.3));
  // The sign is the surface's height minus the edge's: 9.88 - 10 = -0.12 gives the down arrow,
  // 10.3 - 10 = 0.3 the up arrow.
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_LEFT), CString(L"\u25BC0.120m"));
  EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_MID), CString(L"\u25B20.300m"));
  EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_RIGHT), CString(L"?"));

  struct Case {
    bool singleEdge;
    // On the single-edged rows the 0.5 of both sides must not appear anywhere. On the two-edged
    // rows the same holds for the -0.04 of the whole blade.
    double dz, leftCutFill, rightCutFill;
    const wchar_t *left, *middle, *right;
  } cases[] = {
      // A single-edged blade without a computed difference has nothing to show.
      {true, GEO_UNSET, 0.5, 0.5, L"?", L"?", L"?"},
      // With one, every edge without a surface shows it.
      {true, -0.04, 0.5, 0.5, L"\u25BC0.040m", L"\u25BC0.040m", L"\u25BC0.040m"},
      // A two-edged blade shows each side's own cut/fill; the middle has none.
      {false, -0.04, 0.2, -0.07, L"\u25B20.200m", L"?", L"\u25BC0.070m"},
      {false, -0.04, GEO_UNSET, GEO_UNSET, L"?", L"?", L"?"},
  };
  blade.leftLine = CGeoLine();
  blade.midLine = CGeoLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.singleEdge << " " << c.dz << " " << c.leftCutFill);
    blade.singleEdge = c.singleEdge;
    blade.lastDz = c.dz;
    machine->leftCutFill = c.leftCutFill;
    machine->rightCutFill = c.rightCutFill;
    machine->DoMachineTextUpdate(false);
    EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_LEFT), CString(c.left));
    EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_MID), CString(c.middle));
    EXPECT_EQ(Text(CMachine::TEXT_CUT_FILL_RIGHT), CString(c.right));
  }
}

TEST_F(MachineTextTest, SurfaceIsUnknownWithoutADesign)
{
  UseBlade();
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_SURFACE), CString(L"?"));
}

// ---- Steering ----

TEST_F(MachineTextTest, SteeringTextsWithoutStationOrOffsetAreUnknownAndTheFrontOffsetIsKept)
{
  UseBlade();
  machine->SetStation(GEO_UNSET);
  machine->SetBodyCrossTrack(GEO_UNSET);
  machine->SetText(CMachine::TEXT_FRONT_OFFSET, L"front");
  machine->DoMachineTextUpdate(false);
  // The comparison is exact: the steering texts have a blank before the question mark, while the
  // surface, operator and edge cut/fill texts have none.
  EXPECT_EQ(Text(CMachine::TEXT_STATION), CString(L" ?"));
  EXPECT_EQ(Text(CMachine::TEXT_OFFSET), CString(L" ?"));
  EXPECT_EQ(Text(CMachine::TEXT_STEER_OFFSET), CString(L" ?"));
  EXPECT_EQ(Text(CMachine::TEXT_FRONT_OFFSET), CString(L"front"));
}

TEST_F(MachineTextTest, SteeringTextsShowTheSideOfTheLineOnARoad)
{
  UseBlade();
  CGeoRoad road;
  CGeoLine centre(CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(100.0, 0.0, 0.0));
  road.AddHorizontal(georoad_HorzLine, &centre);
  propulsion.SetSteeringSurface(&road, false);
  machine->SetStation(12.5);
  // The front and additional offsets stay the same for all rows, so their texts must not change
  // with the body's offset. The front one carries an F after its arrow, the additional one a
  // written sign in brackets.
  machine->SetFrontCrossTrack(-0.2);
  propulsion.SetAdditionalSteerOffset(-0.25);

  // Exactly 0 is shown with the arrow of the negative side. An unset offset on a road gives an
  // empty text, unlike the question mark in the test above, where the station is unset as well.
  struct Case {
    double offset;
    const wchar_t* text;
  } cases[] = {{0.35, L"\u25C40.350m"}, {-0.35, L"\u25BA0.350m"}, {0.0, L"\u25BA0.000m"}, {GEO_UNSET, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    machine->SetBodyCrossTrack(c.offset);
    machine->DoMachineTextUpdate(false);
    EXPECT_EQ(Text(CMachine::TEXT_OFFSET), CString(c.text));
    EXPECT_EQ(Text(CMachine::TEXT_STATION), CString(L"12.500m"));
    EXPECT_EQ(Text(CMachine::TEXT_FRONT_OFFSET), CString(L"\u25BAF0.200m"));
    EXPECT_EQ(Text(CMachine::TEXT_STEER_OFFSET), CString(L"(- 0.250m)"));
  }
  // The road is a local of this test, but the propulsion belongs to the fixture and outlives it,
  // so the pointer is taken back.
  propulsion.SetSteeringSurface(nullptr, false);
}

// ---- Navigation ----

TEST_F(MachineTextTest, NavigationTextsAndTargetLineInTheMachineFrame)
{
  UseBlade();
  // Northing comes first: the target is at northing 2010, easting 3000, and the blade's middle at
  // 2000, 3000 and elevation 101. That makes 10 m horizontally, 100 - 101 = -1 m vertically and a
  // gradient of -1 / 10 = -10 %.
  CGeoPoint targetPoint(2010.0, 3000.0, 100.0);
  CGeoNavIterator navigation(targetPoint, L"Peg 7");
  blade.navigation = &navigation;
  blade.Trans().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 3000.0, 2000.0, 101.0, 1.0, 0.0, 0.0);
  machine->SetSelection(1, blade.Name(), CImplement::kMiddle);
  // Facing east: a target due north lies on the machine's left.
  machine->SetHeadingValue(kMachineTextPi / 2);
  machine->DoMachineTextUpdate(false);
  EXPECT_EQ(Text(CMachine::TEXT_NAV_TARGET), CString(L"Target : Peg 7"));
  EXPECT_EQ(Text(CMachine::TEXT_NAV_HDIST), CString(L"H.Dist : 10.000m"));
  EXPECT_EQ(Text(CMachine::TEXT_NAV_VDIST), CString(L"V.Dist : -1.000m"));
  EXPECT_EQ(Text(CMachine::TEXT_NAV_GRADIENT), CString(L"Gradient : -10.00%"));
  EXPECT_EQ(Text(CMachine::TEXT_NAV_BEARING).Find(L"Brng : "), 0);
  // The deltas are turned into the machine's frame, where northing points ahead and easting to the
  // right. Facing east, the 10 m to the north become 0 ahead and -10 to the right.
  CGeoLine& deltas = machine->PrimaryNavTargetDeltas();
  EXPECT_NEAR(deltas.EndPt().Northing(), 0.0, 1e-9);
  EXPECT_NEAR(deltas.EndPt().Easting(), -10.0, 1e-9);
  EXPECT_NEAR(deltas.EndPt().Elevation(), -1.0, 1e-9);

  // Without a target point the lines are emptied again.
  blade.navigation = nullptr;
  machine->DoMachineTextUpdate(false);
  EXPECT_FALSE(machine->PrimaryNavTargetDeltas().EndPt().Ok2DGrid());
}

// ---- Validity and clearing ----

TEST_F(MachineTextTest, UntrustedPositionOrSlopeTurnsTheTextsIntoQuestionMarks)
{
  UseBlade();
  MachineTextSlopeSensor cross;
  blade.SetCrossSlopeSensor(&cross);
  machine->SetSensorInput(L"Kordel");
  // The texts fall with an invalid position. They also fall when the cross-slope sensor is in use
  // but not valid, the side is on slope and a sensor input other than None is chosen. The first
  // row meets these four slope conditions together, and each of the last four rows breaks just one
  // of them, so its texts stand.
  struct Case {
    bool positionValid, slopeInUse, slopeValid, slopeOnSide;
    const wchar_t* sensorInput;
    bool stands;
  } cases[] = {
      {true, true, false, true, L"Kordel", false}, {false, false, true, false, L"Kordel", false},
      {true, true, false, false, L"Kordel", true}, {true, true, false, true, L"None", true},
      {true, false, false, true, L"Kordel", true}, {true, true, true, true, L"Kordel", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.positionValid << c.slopeInUse << c.slopeValid << c.slopeOnSide);
    primary.valid = c.positionValid;
    cross.inUse = c.slopeInUse;
    cross.valid = c.slopeValid;
    machine->slope2DRight = c.slopeOnSide;
    machine->SetSensorInput(c.sensorInput);
    machine->SetText(CMachine::TEXT_FRONT_OFFSET, L"front");
    blade.lastDz = -0.1;
    machine->DoMachineTextUpdate(false);
    const CString expectedCut = c.stands ? CString(L"\u25BC0.100m") : CString(L" ?");
    EXPECT_EQ(Text(CMachine::TEXT_CUT), expectedCut);
    // Comparing two truth values checks both directions: the text is the question mark on the rows
    // that fall and anything else on the rows that stand.
    EXPECT_EQ(Text(CMachine::TEXT_ELEV_LEFT) == CString(L" ?"), !c.stands);
    EXPECT_EQ(Text(CMachine::TEXT_CROSS_SLOPE) == CString(L" ?"), !c.stands);
    EXPECT_EQ(Text(CMachine::TEXT_LEFT_TO_TX) == CString(L" ?"), !c.stands);
    EXPECT_EQ(Text(CMachine::TEXT_RIGHT_TO_TX) == CString(L" ?"), !c.stands);
    EXPECT_EQ(Text(CMachine::TEXT_FRONT_OFFSET), CString(L"front"));
    // These two read the same on every row, without the blank: the fixture has no design and no
    // site client, whether the position is trusted or not.
    EXPECT_EQ(Text(CMachine::TEXT_SURFACE), CString(L"?"));
    EXPECT_EQ(Text(CMachine::TEXT_OPERATOR), CString(L"?"));
    // Emptied after each row, so that a question mark left by one row cannot be taken for a result
    // of the next.
    machine->SetText(CMachine::TEXT_LEFT_TO_TX, L"");
    machine->SetText(CMachine::TEXT_RIGHT_TO_TX, L"");
  }
  // The sensor is a local and ends before the fixture's blade, so the blade must let go of it.
  blade.SetCrossSlopeSensor(nullptr);
}

TEST_F(MachineTextTest, ClearingEmptiesEveryTextButTheFrontOffsetAndTransmitterDistances)
{
  UseBlade();
  for (int slot = 0; slot < CMachine::TEXT_SLOT_COUNT; ++slot)
    machine->SetText(static_cast<CMachine::MachineTextSlot>(slot), L"x");
  machine->DoMachineTextUpdate(true);
  // The loop runs over the slot count, so a slot added later is checked too and is expected to be
  // emptied unless it is named here.
  for (int slot = 0; slot < CMachine::TEXT_SLOT_COUNT; ++slot) {
    const bool kept = slot == CMachine::TEXT_FRONT_OFFSET || slot == CMachine::TEXT_LEFT_TO_TX ||
                      slot == CMachine::TEXT_RIGHT_TO_TX;
    EXPECT_EQ(Text(static_cast<CMachine::MachineTextSlot>(slot)), CString(kept ? L"x" : L"")) << slot;
  }
}

// ---- Listing per text area ----

TEST_F(MachineTextTest, EachTextAreaListsItsChosenTextsInItsOwnOrder)
{
  using S = CMachine::MachineTextSlot;
  // Areas 0, 4 and 8 list the left, middle and right variants of the edge texts. Area 9 has an
  // order of its own, with the cut first. A set bit need not yield a text: area 8 has four bits
  // set and lists three.
  struct Case {
    int source;
    DWORD flags;
    bool softwand;
    std::vector<S> texts;
  } cases[] = {
      {0,
       0x3FFFF,
       true,
       {CMachine::TEXT_STATION, CMachine::TEXT_OFFSET, CMachine::TEXT_FRONT_OFFSET,
        CMachine::TEXT_STEER_OFFSET, CMachine::TEXT_LEFT_TO_TX, CMachine::TEXT_CUT_FILL_LEFT,
        CMachine::TEXT_POI_ELEVATION, CMachine::TEXT_ELEV_LEFT, CMachine::TEXT_CROSS_SLOPE,
        CMachine::TEXT_SURFACE, CMachine::TEXT_OPERATOR}},
      // The front offset needs a soft wand as well as its bit.
      {6, (1u << 15) | (1u << 6), false, {CMachine::TEXT_STATION}},
      {4,
       0x3FFFF,
       false,
       {CMachine::TEXT_STATION, CMachine::TEXT_OFFSET, CMachine::TEXT_STEER_OFFSET, CMachine::TEXT_CUT,
        CMachine::TEXT_CUT_FILL_MID, CMachine::TEXT_POI_ELEVATION, CMachine::TEXT_ELEV_MID,
        CMachine::TEXT_CROSS_SLOPE}},
      {8,
       (1u << 4) | (1u << 8) | (1u << 11) | (1u << 7),
       false,
       {CMachine::TEXT_RIGHT_TO_TX, CMachine::TEXT_CUT_FILL_RIGHT, CMachine::TEXT_ELEV_RIGHT}},
      {9,
       0x3FFFF,
       true,
       {CMachine::TEXT_CUT, CMachine::TEXT_POI_ELEVATION, CMachine::TEXT_STATION, CMachine::TEXT_OFFSET,
        CMachine::TEXT_CROSS_SLOPE}},
      {9, 0, true, {}},
      // The navigation-only area has no flag word.
      {12, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source);
    if (c.source < 10)
      machine->SetFlags(c.source, c.flags);
    machine->softwand = c.softwand;
    // Starts with a stale entry, so the size check also proves that the list is emptied before it
    // is filled, even where no text is listed.
    std::vector<CString*> out{nullptr};
    machine->GetMachineText(out, static_cast<ContextSource>(c.source));
    // Must stop the test on a mismatch, since the loop below uses the expected count to index the
    // list.
    ASSERT_EQ(out.size(), c.texts.size());
    // Each pointer is the text member itself: a later update shows through it.
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      // Each text gets a value of its own, t0, t1 and so on, after the list was taken. A wrong
      // order or a pointer to a copy would therefore show a wrong value.
      machine->SetText(c.texts[i], CString(L"t") + CString(std::to_wstring(i).c_str()));
      EXPECT_EQ(*out[i], CString(L"t") + CString(std::to_wstring(i).c_str())) << i;
    }
  }
}

TEST_F(MachineTextTest, TextViewAndNavigationAreaListTheNavigationTextsFirstWhileATargetIsSet)
{
  UseBlade();
  CGeoPoint targetPoint(10.0, 0.0, 0.0);
  CGeoNavIterator navigation(targetPoint, L"Peg");
  blade.navigation = &navigation;
  machine->SetSelection(1, blade.Name(), CImplement::kMiddle);
  // Bit 14 chooses the cut in area 9. Together with the five navigation texts that makes six
  // entries, the cut last.
  machine->SetFlags(9, 1u << 14);
  machine->DoMachineTextUpdate(false);
  std::vector<CString> copies;
  machine->GetMachineTextCopies(copies, static_cast<ContextSource>(9));
  ASSERT_EQ(copies.size(), 6u);
  EXPECT_EQ(copies[0], CString(L"Target : Peg"));
  EXPECT_EQ(copies[2].Find(L"H.Dist : "), 0);
  EXPECT_EQ(copies[5], machine->Text(CMachine::TEXT_CUT));
  machine->GetMachineTextCopies(copies, static_cast<ContextSource>(12));
  ASSERT_EQ(copies.size(), 5u);
  EXPECT_EQ(copies[4].Find(L"Gradient : "), 0);

  // No position from the primary sensor: no navigation texts.
  primary.position.reset();
  // No update has run since the position was lost, so the condition is tested when the texts are
  // listed and not only when they are written. The vector still held five entries and must come
  // back empty.
  machine->GetMachineTextCopies(copies, static_cast<ContextSource>(12));
  EXPECT_TRUE(copies.empty());
  for (int source : {-1, 10, 11, 13}) {
    machine->GetMachineTextCopies(copies, static_cast<ContextSource>(source));
    EXPECT_TRUE(copies.empty()) << source;
  }
  // The iterator is a local of this test, and the fixture's blade must not keep its address.
  blade.navigation = nullptr;
}

TEST_F(MachineTextTest, CopiesTakenWhileTheTextsAreRewrittenAreOfOneState)
{
  UseBlade();
  blade.lastDz = 0.0;
  machine->SetFlags(9, 0x3FFFF);
  std::atomic<bool> stop{false};
  // The writer clears on even turns and rewrites on odd ones, so a copy taken without common
  // locking could mix empty and filled texts.
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i)
      machine->DoMachineTextUpdate(i % 2 == 0);
  });
  // Each copy is of one state: all cleared, or all of one update.
  std::vector<CString> copies;
  for (int i = 0; i < 2000; ++i) {
    machine->GetMachineTextCopies(copies, static_cast<ContextSource>(9));
    EXPECT_EQ(copies.size(), 5u);
    // An ASSERT would return from the test with the writer still running, and destroying a
    // joinable std::thread ends the process. Leaving the loop instead still reaches the stop and
    // the join.
    if (copies.size() != 5u)
      break;
    // The first text decides which state the copy must be of, and the others have to agree. In
    // area 9 entry 0 is the cut, entry 1 the point's elevation and entry 4 the cross slope.
    const bool cleared = copies[0].IsEmpty();
    EXPECT_EQ(copies[1].IsEmpty(), cleared) << i;
    EXPECT_EQ(copies[4].IsEmpty(), cleared) << i;
    if (!cleared) {
      EXPECT_EQ(copies[0], CString(L"\u25B20.000m"));
      EXPECT_EQ(copies[4], CString(L"0.000%"));
    }
  }
  // The flag must be set before the join, since the writer's loop has no other end.
  stop.store(true);
  writer.join();
}

} // namespace

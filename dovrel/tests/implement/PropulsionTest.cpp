// The propulsion models: the heading override, station and cross-track against a straight road
// with the against-stationing decision, the "Propulsion" record in both directions, the two-track
// legs and outlines, the null and wheeled types, and what reaches the steering controller.
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace implementtest;

namespace {

// A straight road of `length` from (north, east) along `azimuth`, starting at station 0.
std::unique_ptr<CGeoRoad> PropulsionStraightRoad(double north, double east, double azimuth, double length)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetPOBInfo(0.0, north, east, 20.0, false);
  // The line begins at the road's current end point, which is the start set just above, so
  // SetPOBInfo has to come first.
  CGeoLine line(road->EndPtHorizontal(), azimuth, length, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  return road;
}

// The point at `station` and `offset` (right positive) of a straight road from (n0, e0).
CGeoPoint PropulsionRoadPoint(double n0, double e0, double azimuth, double station, double offset)
{
  // An azimuth turns clockwise from north, so one step ahead is (cos, sin) in north and east, and
  // one step to the right is (-sin, cos). At azimuth 0, station 40 and offset 2 give n0 + 40 and
  // e0 + 2.
  return CGeoPoint(n0 + station * std::cos(azimuth) - offset * std::sin(azimuth),
                   e0 + station * std::sin(azimuth) + offset * std::cos(azimuth), 100.0);
}

// A steering controller that keeps the calls the propulsion makes, in order.
class PropulsionRecordingSteering : public CSteeringControlInterface {
public:
  // Tests compare this whole list, so both the order of the calls and the absence of extra ones
  // are checked. It grows until a test clears it.
  std::vector<std::string> calls;
  // The state is set directly because OpenComms here opens nothing and changes no state.
  void Connect(bool on) { SetControlCommsState(on ? COMMS_CONNECTED : COMMS_DISCONNECTED); }

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  void SetCrossTrackError(SteeringControlPosition p, double e) override { Add("xtrack", p, e); }
  void SetLegAngle(SteeringControlPosition p, double a) override { Add("leg", p, a); }
  // The left radius goes into the integer slot, so any fraction is dropped: 20.0 and 30.0 are kept
  // as "radii 20 30.000000". Tests should use whole left radii.
  void SetLeftAndRightRadii(double l, double r) override { Add("radii", static_cast<int>(l), r); }
  void SetSteerRadius(SteeringControlPosition p, double r) override { Add("radius", p, r); }
  void SetVelocity(double v) override { Add("velocity", 0, v); }
  void SetSteeringStopped(bool stopped) override { Add("stopped", stopped ? 1 : 0, 0.0); }
  // Stationing is accepted but not recorded, so a test cannot see it in the list.
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override { calls.push_back("send"); }
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

private:
  void Add(const char* what, int position, double value)
  {
    // std::to_string prints a double with six decimals, so a leg angle of 0.25 at position 4 reads
    // "leg 4 0.250000". Expected strings must be spelled that way.
    calls.push_back(std::string(what) + " " + std::to_string(position) + " " + std::to_string(value));
  }
};

// A machine file holding the record.
std::unique_ptr<CXMLMachineFile> PropulsionFileWith(const XMLPropulsion& record)
{
  // The record has to be in the file before a C2Track is built from it, because that type reads
  // the file in its constructor.
  auto file = MachineFileWith(L"");
  file->CreateRecord(record);
  return file;
}

// North and east differ and the azimuth is no multiple of a quarter turn, so swapped coordinates
// or a mixed-up sine and cosine give wrong numbers instead of passing by chance.
constexpr double kRoadN = 1000.0, kRoadE = 2000.0;
constexpr double kRoadAzimuth = 0.5; // radians east of grid north

// The track and the road are made but not joined. A test that wants them together calls
// SetSteeringSurface itself, which leaves room for the cases without a road.
class PropulsionRoadTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = EmptyMachineFile();
    track = std::make_unique<C2Track>(*file);
    road = PropulsionStraightRoad(kRoadN, kRoadE, kRoadAzimuth, 200.0);
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<C2Track> track;
  std::unique_ptr<CGeoRoad> road;
};

} // namespace

TEST_F(PropulsionRoadTest, OverrideHeadingFollowsItsKind)
{
  // FIXED_AZIMUTH needs neither a road nor permission. The stationing kinds need both: up gives
  // the road's 0.5, down gives 0.5 + kPi, about 3.64. Where the override is refused, the heading
  // must keep the 1.0 it came with.
  struct Case {
    MachineHeadingOverride kind;
    bool withRoad;
    bool allowAlignment;
    bool expected;
    double heading; // the heading afterwards
  } cases[] = {
      {HEADING_OVERRIDE_NONE, true, true, false, 1.0},
      {HEADING_OVERRIDE_FIXED_AZIMUTH, false, false, true, 2.25},
      {HEADING_OVERRIDE_UP_STATIONING, true, true, true, kRoadAzimuth},
      {HEADING_OVERRIDE_DOWN_STATIONING, true, true, true, kRoadAzimuth + kPi},
      {HEADING_OVERRIDE_UP_STATIONING, true, false, false, 1.0},
      {HEADING_OVERRIDE_DOWN_STATIONING, false, true, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Each case gets a propulsion of its own, so that no road, permission or override is carried
    // over from the case before.
    auto propulsion = std::make_unique<C2Track>(*file);
    propulsion->SetSteeringSurface(c.withRoad ? road.get() : nullptr, false);
    propulsion->SetAllowAlignmentSteering(c.allowAlignment);
    // The azimuth 2.25 is handed over with each kind, so a stationing case would show it if the
    // fixed azimuth were used by mistake.
    propulsion->SetHeadingOverride(c.kind, 2.25);
    CGeoPoint at = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 50.0, 3.0);
    double heading = 1.0;
    EXPECT_EQ(propulsion->OverrideHeading(at, heading), c.expected);
    EXPECT_NEAR(heading, c.heading, 1e-9);
  }
}

TEST_F(PropulsionRoadTest, EnforcingAFixedAzimuthTurnsNoOverrideIntoFixed)
{
  // Enforcing changes the kind only where none was chosen: NONE becomes FIXED_AZIMUTH, but the
  // UP_STATIONING set below survives a second call.
  track->SetEnforceFixedAzimuth(true);
  MachineHeadingOverride kind{};
  double azimuth = 0.0;
  track->GetHeadingOverride(kind, azimuth);
  EXPECT_EQ(kind, HEADING_OVERRIDE_FIXED_AZIMUTH);
  // An override already chosen stays.
  track->SetHeadingOverride(HEADING_OVERRIDE_UP_STATIONING, 0.0);
  track->SetEnforceFixedAzimuth(true);
  track->GetHeadingOverride(kind, azimuth);
  EXPECT_EQ(kind, HEADING_OVERRIDE_UP_STATIONING);
  // The enforce flag is kept apart from the kind: it stays on although the override in force is
  // another one.
  EXPECT_TRUE(track->EnforceFixedAzimuth());
}

TEST_F(PropulsionRoadTest, StationAndCrossTrackMeasureAgainstTheSteeringLine)
{
  track->SetSteeringSurface(road.get(), false);
  track->SetAdditionalSteerOffset(0.5);
  CGeoPoint at = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 40.0, 2.0);
  double station = -1.0, crossTrack = -1.0;
  ASSERT_TRUE(track->StationAndCrossTrack(at, kRoadAzimuth, station, crossTrack));
  EXPECT_NEAR(station, 40.0, 1e-6);
  EXPECT_NEAR(crossTrack, 1.5, 1e-6); // 2.0 right of the centre line, the line 0.5 right of it
  // The centre line azimuth and the steering point take no position of their own. They belong to
  // the calculation just made, so they are read after StationAndCrossTrack.
  EXPECT_NEAR(track->AzimuthCL(), kRoadAzimuth, 1e-9);
  // The steering point lies on the steering line at the machine's station.
  CGeoPoint expected = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 40.0, 0.5);
  EXPECT_NEAR(track->SteeringPointOnRoad().north, expected.Northing(), 1e-6);
  EXPECT_NEAR(track->SteeringPointOnRoad().east, expected.Easting(), 1e-6);
}

TEST_F(PropulsionRoadTest, AControlPointSetByTheMachineStaysUntilTheNextCrossTrackCalculation)
{
  track->SetSteeringSurface(road.get(), false);
  // The control point has two writers, the machine through this setter and the cross-track
  // calculation. The last one wins. Nothing is computed on the way in or out here, so the values
  // are compared exactly.
  track->SetControlPoint(CGeoPoint(1234.5, 2345.5, 101.0));
  CGeoPoint marked = track->ControlPoint();
  EXPECT_EQ(marked.Northing(), 1234.5);
  EXPECT_EQ(marked.Easting(), 2345.5);
  EXPECT_EQ(marked.Elevation(), 101.0);
  // The next calculation puts its own control point (the position, not moved ahead) there.
  CGeoPoint at = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 40.0, 2.0);
  double front = 0.0, reference = 0.0, frontStation = 0.0, station = 0.0, radius = 0.0;
  // CrossTrack is run here for the control point it leaves behind; of its other results only the
  // success is checked.
  ASSERT_TRUE(track->CrossTrack(at, kRoadAzimuth, front, reference, frontStation, station, radius, 1.0, 1.0));
  CGeoPoint control = track->ControlPoint();
  EXPECT_NEAR(control.Northing(), at.Northing(), 1e-9);
  EXPECT_NEAR(control.Easting(), at.Easting(), 1e-9);
}

TEST_F(PropulsionRoadTest, TravellingAgainstStationingNeedsMoreThanAQuarterTurn)
{
  track->SetSteeringSurface(road.get(), false);
  // Exactly a quarter turn to either side still counts as running with the stationing, and 1e-6
  // radians more turns the answer. The angle must also be taken round the circle: -0.3 is the same
  // direction as 2 * kPi - 0.3, about 5.98, which lies past 3 * kPi / 2, about 4.71, and so is not
  // against.
  struct Case {
    double relative; // heading minus the alignment azimuth
    bool against;
  } cases[] = {
      {0.0, false},         {kPi / 2, false}, {kPi / 2 + 1e-6, true}, {kPi, true}, {3 * kPi / 2 - 1e-6, true},
      {3 * kPi / 2, false}, {-0.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    CGeoPoint at = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 60.0, -1.0);
    double station = 0.0, crossTrack = 0.0;
    // The direction is decided inside this call. The same track serves all the cases, so the call
    // must clear the answer as well as set it, as the step from against back to not against shows.
    ASSERT_TRUE(track->StationAndCrossTrack(at, kRoadAzimuth + c.relative, station, crossTrack));
    EXPECT_EQ(track->TravellingAgainstStationing(), c.against);
    // The error is measured the same way whichever way the machine runs.
    EXPECT_NEAR(crossTrack, -1.0, 1e-6);
  }
}

TEST_F(PropulsionRoadTest, StationAndCrossTrackWithoutARoadOrStationAnswerZero)
{
  CGeoPoint at = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 40.0, 2.0);
  // The sevens prove that the zeros are written on failure. A caller that ignores the result reads
  // station 0.0, which is also a real station on this road, so the result has to be looked at.
  double station = 7.0, crossTrack = 7.0;
  EXPECT_FALSE(track->StationAndCrossTrack(at, 0.0, station, crossTrack));
  EXPECT_EQ(station, 0.0);
  EXPECT_EQ(crossTrack, 0.0);

  // A road without elements is a case of its own: there is a road to ask, but it cannot give a
  // station.
  CGeoRoad empty;
  track->SetSteeringSurface(&empty, false);
  station = crossTrack = 7.0;
  EXPECT_FALSE(track->StationAndCrossTrack(at, 0.0, station, crossTrack));
  EXPECT_EQ(station, 0.0);
  EXPECT_EQ(crossTrack, 0.0);

  // Far beyond the road's end without extrapolation the road gives no station.
  track->SetSteeringSurface(road.get(), false);
  // Station 500 lies 300 past the end of the 200 long road. The false given with the road switches
  // extrapolation off, so the answer is the same as with no road at all.
  CGeoPoint beyond = PropulsionRoadPoint(kRoadN, kRoadE, kRoadAzimuth, 500.0, 2.0);
  station = crossTrack = 7.0;
  EXPECT_FALSE(track->StationAndCrossTrack(beyond, 0.0, station, crossTrack));
  EXPECT_EQ(station, 0.0);
  EXPECT_EQ(crossTrack, 0.0);
}

TEST_F(PropulsionRoadTest, OnlyANewSteeringRoadResetsTheRoadFeature)
{
  track->SetSteeringSurface(road.get(), false);
  track->SetRoadFeature({L"Shoulder", 2, 2, 25});
  // Handing over the same road again keeps the feature but still takes the new extrapolation
  // setting, so the call may not simply return when the road is unchanged.
  track->SetSteeringSurface(road.get(), true);
  EXPECT_EQ(track->GetRoadFeature().name, CString(L"Shoulder"));
  EXPECT_TRUE(track->ExtrapolateBeyondRoad());
  auto other = PropulsionStraightRoad(0.0, 0.0, 0.0, 50.0);
  // The chosen feature belonged to the road that is now gone, so it falls back to the centre line.
  // The front and the main iterator must both move to the new road, or the two would measure
  // against different alignments.
  track->SetSteeringSurface(other.get(), false);
  EXPECT_EQ(track->GetRoadFeature().name, CString(CPropulsion::kCentreLineName));
  EXPECT_EQ(track->GetRoadFeature().type, CPropulsion::kCentreLineType);
  EXPECT_EQ(track->SteeringSurfaceIterator()->Surface(), other.get());
  EXPECT_EQ(track->FrontSteeringSurfaceIterator()->Surface(), other.get());
}

TEST(Propulsion, TheRecordComesBackAsItWasWritten)
{
  auto file = MachineFileWith(L"");
  C2Track written(*file);
  written.SetSteeringSkew(0.12);
  written.SetAdditionalSteerOffset(-0.3);
  written.SetSteerOffsetAhead(1.25);
  written.SetHeadingOverride(HEADING_OVERRIDE_DOWN_STATIONING, 1.75);
  written.SetRoadFeature({L"Edge of pavement", 4, 1, 25});
  written.SetSoftWand(4.5);
  written.SetRearSoftWandInRadius(-1.0);
  written.SetTrackLength(3.1);
  written.SetTrackWidth(0.7);
  written.SetFrontAxleAhead(0.4);
  written.SetImplementAtFront(true);
  written.SetTransitionAutoAdjustEnabled(true);
  // The checks below compare doubles exactly, so the way through the record may not round them.
  written.BuildXML(*file);

  XMLPropulsion record;
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_EQ(record.Type, CString(L"2Track"));
  EXPECT_EQ(record.RoadFeature.ApplysTo, CString(L"2Track"));
  // The legs are stored as offsets with names, the left one first.
  ASSERT_EQ(record.Offsets.size(), 2u);
  EXPECT_EQ(record.Offsets[0].Name, CString(C2Track::kLeftLeg));
  EXPECT_EQ(record.Offsets[1].Name, CString(C2Track::kRightLeg));

  // Constructing the second track is enough to load the record; no call to UpdateParametersFromXML
  // is needed for this type.
  C2Track read(*file);
  EXPECT_EQ(read.SteeringSkew(), 0.12);
  EXPECT_EQ(read.AdditionalSteerOffset(), -0.3);
  EXPECT_EQ(read.SteerOffsetAhead(), 1.25);
  MachineHeadingOverride kind{};
  double azimuth = 0.0;
  read.GetHeadingOverride(kind, azimuth);
  EXPECT_EQ(kind, HEADING_OVERRIDE_DOWN_STATIONING);
  EXPECT_EQ(azimuth, 1.75);
  EXPECT_EQ(read.GetRoadFeature().name, CString(L"Edge of pavement"));
  EXPECT_EQ(read.GetRoadFeature().index, 4);
  EXPECT_EQ(read.GetRoadFeature().side, 1);
  EXPECT_EQ(read.GetRoadFeature().type, 25);
  EXPECT_EQ(read.SoftWand(), 4.5);
  // A negative wand is a real value and must not be taken for one that was left unset.
  EXPECT_EQ(read.RearSoftWandInRadius(), -1.0);
  EXPECT_EQ(read.TrackLength(), 3.1);
  EXPECT_EQ(read.TrackWidth(), 0.7);
  EXPECT_EQ(read.FrontAxleAhead(), 0.4);
  EXPECT_TRUE(read.ImplementAtFront());
  EXPECT_TRUE(read.IsTransitionAutoAdjustEnabled());

  // Writing what was read gives the same record; a second write leaves one record.
  read.BuildXML(*file);
  XMLPropulsion again;
  ASSERT_TRUE(file->ExtractRecord(again, 0));
  // Comparing whole records also covers the fields that have no getter check above, such as the
  // leg offsets.
  EXPECT_EQ(again, record);
  EXPECT_FALSE(file->ExtractRecord(again, 1));
}

TEST(Propulsion, AMissingRecordLeavesTheRecordDefaultsAndTheTypesSoftWand)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  // The record's defaults replace the centre line the constructor set.
  EXPECT_EQ(track.GetRoadFeature().name, CString());
  EXPECT_EQ(track.GetRoadFeature().index, -1);
  EXPECT_EQ(track.GetRoadFeature().side, -1);
  EXPECT_EQ(track.GetRoadFeature().type, -1);
  EXPECT_EQ(track.SoftWand(), 3.0); // twice the left leg's 1.5 ahead
  EXPECT_EQ(track.SoftWandInRadius(), 3.0);
  EXPECT_EQ(track.RearSoftWand(), 0.0);
  // These lengths too come from defaults, as no record gives them.
  EXPECT_EQ(track.TrackLength(), 1.5);
  EXPECT_EQ(track.TransitionEntryCurrentLength(), 2.0);

  // A later file with the soft wand unset keeps the value held.
  track.SetSoftWand(5.0);
  track.UpdateParametersFromXML(*file);
  EXPECT_EQ(track.SoftWand(), 5.0);
}

TEST(Propulsion, AnImplementAtTheFrontTurnsTheDefaultSoftWandRound)
{
  XMLPropulsion record;
  record.Type = L"2Track";
  record.ImplementAtFront = true;
  auto file = PropulsionFileWith(record);
  // The default can be worked out only after the record is read, since its sign depends on
  // ImplementAtFront: twice 1.5 gives 3.0, and the front flag makes it -3.0.
  C2Track track(*file);
  ASSERT_TRUE(track.ImplementAtFront());
  EXPECT_EQ(track.SoftWand(), -3.0);
  EXPECT_EQ(track.RearSoftWand(), 0.0); // the rear default is never turned
}

TEST(Propulsion, TheMachinesCrossTrackChoiceOutlivesTheFile)
{
  XMLPropulsion record;
  record.Type = L"2Track";
  record.CrossTrackOnly = true;
  auto file = PropulsionFileWith(record);
  C2Track track(*file);
  EXPECT_TRUE(track.IsCrossTrackOnly());
  // The first load takes the choice from the file. Once the machine has made its own, reading the
  // same record, which still says true, may not overturn it.
  track.SetCrossTrackOnly(false);
  track.UpdateParametersFromXML(*file);
  EXPECT_FALSE(track.IsCrossTrackOnly());
}

TEST(Propulsion, DisablingTheSoftWandIsForGood)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  // One call does three things: it switches to cross-track steering only, turns the soft wand off
  // and sets the four wand lengths to zero. A later load from the file must not bring the wand
  // back, which the last lines check.
  track.PermanentlyDisableSoftwand();
  EXPECT_TRUE(track.IsCrossTrackOnly());
  EXPECT_FALSE(track.SoftWandEnabled());
  EXPECT_EQ(track.SoftWand(), 0.0);
  EXPECT_EQ(track.SoftWandInRadius(), 0.0);
  EXPECT_EQ(track.RearSoftWand(), 0.0);
  EXPECT_EQ(track.RearSoftWandInRadius(), 0.0);
  track.UpdateParametersFromXML(*file);
  EXPECT_FALSE(track.SoftWandEnabled());
}

TEST(Propulsion, SwitchingTheSoftWandSmoothingOffKeepsTheWandsAndTheSteeringMode)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  ASSERT_TRUE(track.SoftWandEnabled());
  const double wand = track.SoftWand();
  const bool crossTrackOnly = track.IsCrossTrackOnly();
  // This switch touches only the smoothing and can be turned back on. It must not share the path
  // of PermanentlyDisableSoftwand, which clears the lengths and changes the steering mode.
  track.SetSoftWandEnabled(false);
  EXPECT_FALSE(track.SoftWandEnabled());
  EXPECT_EQ(track.SoftWand(), wand);
  EXPECT_EQ(track.IsCrossTrackOnly(), crossTrackOnly);
  track.SetSoftWandEnabled(true);
  EXPECT_TRUE(track.SoftWandEnabled());
}

TEST(Propulsion, AFeatureNameKeepsAtMostThirtyThreeCharacters)
{
  XMLPropulsion record;
  // The name has 40 characters and is cut while it is read, at the same 33 as in the navigation
  // store. The record's Type is not filled in here, and the name is taken over all the same.
  record.RoadFeature.Name = L"0123456789012345678901234567890123456789";
  auto file = PropulsionFileWith(record);
  C2Track track(*file);
  EXPECT_EQ(track.GetRoadFeature().name, CString(L"012345678901234567890123456789012"));
}

TEST(Propulsion, TwoTrackLegAngles)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  // The angle is the arctangent of the leg's distance ahead over its distance from the turning
  // centre. The left leg, 1.5 ahead, at radius 10 and 1.0 to the side gives 1.5 / 11, about 0.136.
  // The right leg at -10 with 0.5 more ahead gives 2.0 / -11, about -0.180. A radius of 1.0 with
  // -1.0 to the side makes the divisor zero, and kPi / 2 is expected instead of a failure.
  struct Case {
    const wchar_t* leg;
    double radius, lateral, ahead;
    bool ok;
    double angle;
  } cases[] = {
      {L"Front Left Leg", 10.0, 0.0, 0.0, false, 0.0},
      {C2Track::kLeftLeg, 2e100, 0.0, 0.0, true, 0.0},
      {C2Track::kLeftLeg, -2e100, 0.0, 0.0, true, 0.0},
      {C2Track::kLeftLeg, 10.0, 1.0, 0.0, true, std::atan(1.5 / 11.0)},
      // A negative radius subtracts the lateral distance.
      {C2Track::kRightLeg, -10.0, 1.0, 0.5, true, std::atan(2.0 / -11.0)},
      {C2Track::kRightLeg, 1.0, -1.0, 0.0, true, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    // An unknown leg name returns false and still sets the angle to 0.0, so the starting 9.0 may
    // not remain. A radius of 2e100 of either sign means running straight and is a success with
    // angle 0.0.
    double angle = 9.0;
    EXPECT_EQ(track.LegAngle(c.leg, c.radius, angle, c.lateral, c.ahead), c.ok);
    EXPECT_NEAR(angle, c.angle, 1e-12);
  }
}

TEST(Propulsion, AFileWithOnlyTheRightLegKeepsTheLeftDefault)
{
  XMLPropulsion record;
  record.Type = L"2Track";
  // Offsets are matched by name, not by place: the right leg is found although it comes first, and
  // Nose, which belongs to no leg, is passed over. Without a left entry the left leg keeps 1.5 and
  // 0.0.
  record.Offsets = {XMLOffset2D{L"Right Leg", 2.5, 1.8}, XMLOffset2D{L"Nose", 9.0, 9.0}};
  auto file = PropulsionFileWith(record);
  C2Track track(*file);
  EXPECT_EQ(track.LeftLeg().ahead, 1.5);
  EXPECT_EQ(track.LeftLeg().right, 0.0);
  EXPECT_EQ(track.RightLeg().ahead, 2.5);
  EXPECT_EQ(track.RightLeg().right, 1.8);
}

TEST(Propulsion, TwoTrackOutlines)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  // The list starts with one point in it, to show that a refused request empties it and does not
  // hand back an old outline.
  std::vector<CGeoPoint> part{CGeoPoint()};
  EXPECT_FALSE(track.PlanPart(0, part)); // nothing built yet
  EXPECT_TRUE(part.empty());

  CGeoPoint left(0.0, -1.0, 0.0), right(0.0, 1.0, 0.0);
  track.CreateDrawingPolys(left, right, 5.0); // length max(3.0, 6.0)
  ASSERT_TRUE(track.PlanPart(1, part));
  ASSERT_EQ(part.size(), 4u);
  // Part 1 is the right track. It is centred on the easting 1.0 of the right point and reaches
  // 0.15 to each side, from 0.85 to 1.15.
  EXPECT_NEAR(part[0].Easting(), 0.85, 1e-12);
  EXPECT_NEAR(part[1].Easting(), 1.15, 1e-12);
  EXPECT_NEAR(part[2].Northing(), 6.0, 1e-12);
  ASSERT_TRUE(track.ProfilePart(0, part));
  ASSERT_EQ(part.size(), 14u);
  // The ground run starts ahead and ends behind, 6.0 - 0.54 long.
  EXPECT_NEAR(part[0].Northing() - part[1].Northing(), 5.46, 1e-12);
  EXPECT_NEAR(part[4].Northing(), part[1].Northing() - 0.27, 1e-12); // the rear end's far point
  // The side view has round ends 0.54 high, so each bulges by half of that, 0.27. The ground run
  // and both bulges add up to the full length: 5.46 + 0.27 + 0.27 = 6.0.
  EXPECT_NEAR(part[7].Elevation(), 0.54, 1e-12);
  // Part numbers start at 0 and must stay below the count, so 2 is refused for the plan and 1 for
  // the profile. The outline left from the request before is cleared.
  EXPECT_FALSE(track.PlanPart(2, part));
  EXPECT_TRUE(part.empty());
  EXPECT_FALSE(track.ProfilePart(1, part));
  EXPECT_EQ(track.NumberOfPlanParts(), 2);
  EXPECT_EQ(track.NumberOfProfileParts(), 1);
  EXPECT_FALSE(track.AzimuthAtCrossTrackPoint());
}

TEST(Propulsion, TheNullAndWheeledTypes)
{
  XMLPropulsion record;
  record.Type = L"Wheels";
  record.SteeringSkew = 0.4;
  record.TrackWidth = 0.9;
  auto file = PropulsionFileWith(record);
  CNoPropulsion none(*file);
  CWheels wheels(*file);
  EXPECT_EQ(none.Identifier(), CString(L"None"));
  EXPECT_EQ(none.StringID(), 15669u);
  EXPECT_EQ(wheels.Identifier(), CString(L"Wheels"));
  EXPECT_EQ(wheels.StringID(), 15670u);
  EXPECT_TRUE(none.ChangeHeading(1.0));
  // Neither reads the file before the machine asks it to.
  EXPECT_EQ(wheels.SteeringSkew(), 0.0);
  // The default width differs from the 0.9 in the file, which shows that the constructor left the
  // record unread. C2Track is different: it loads in its constructor and so loses the centre line
  // name that is still found here.
  EXPECT_EQ(wheels.WheelWidth(), 0.5);
  EXPECT_EQ(wheels.GetRoadFeature().name, CString(CPropulsion::kCentreLineName));
  wheels.UpdateParametersFromXML(*file);
  EXPECT_EQ(wheels.SteeringSkew(), 0.4);
  // The wheel width has no field of its own in the record; it is read from TrackWidth.
  EXPECT_EQ(wheels.WheelWidth(), 0.9);
  EXPECT_EQ(wheels.SoftWand(), CPropulsion::kUnset); // no default of its own
  std::vector<CGeoPoint> part;
  EXPECT_EQ(none.NumberOfPlanParts(), 0);
  EXPECT_FALSE(none.PlanPart(0, part));
  double angle = 3.0;
  // Wheels have no legs, so even a leg name that C2Track knows is refused, and the angle is set to
  // 0.0.
  EXPECT_FALSE(wheels.LegAngle(C2Track::kLeftLeg, 10.0, angle, 0.0, 0.0));
  EXPECT_EQ(angle, 0.0);
}

TEST(Propulsion, TheNullPropulsionWritesNothing)
{
  auto file = MachineFileWith(L"");
  CNoPropulsion none(*file);
  // The skew gives the null type something it could write, and the file must still end up without
  // a record.
  none.SetSteeringSkew(0.3);
  none.BuildXML(*file);
  XMLPropulsion record;
  EXPECT_FALSE(file->ExtractRecord(record, 0));
  // Wheels then write to the same file and their record is found. This shows that the record was
  // missing because of the null type and not because of the file.
  CWheels wheels(*file);
  wheels.BuildXML(*file);
  EXPECT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_EQ(record.Type, CString(L"Wheels"));
}

TEST(Propulsion, SteeringCommandsReachOnlyAConnectedController)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  PropulsionRecordingSteering steering;
  // Without a controller the state reads 0 and commands answer false, so a caller need not check
  // for a controller first.
  EXPECT_EQ(track.GetCommsState(), 0);
  EXPECT_FALSE(track.ChangeXTrackRadii(0.1, 20.0, 0.2, 30.0));
  track.SetControlInterface(&steering);
  track.SendControlData();
  EXPECT_FALSE(track.ChangeXTrackLegAngles(0.1, 0.2, 0.3, 0.4));
  EXPECT_FALSE(track.SetVelocity(1.0));
  track.SetStopped(true); // needs only a controller
  // The list holds this one entry only, which proves that the send, the leg angles and the
  // velocity before it did not reach the unconnected controller.
  EXPECT_EQ(steering.calls, std::vector<std::string>{"stopped 1 0.000000"});

  steering.calls.clear();
  steering.Connect(true);
  EXPECT_EQ(track.GetCommsState(), 2);
  track.SendControlData();
  // The arguments pair a cross-track error with a radius, front first and then rear. Both radii
  // leave in a single call ahead of the errors.
  EXPECT_TRUE(track.ChangeXTrackRadii(0.1, 20.0, 0.2, 30.0));
  // Here the order is the other way round from the radii command: the front error and leg,
  // position 4, go out before the rear pair, position 5. A change that makes the two commands
  // alike would break the expected list.
  EXPECT_TRUE(track.ChangeXTrackLegAngles(0.5, 0.25, -0.5, -0.25));
  EXPECT_TRUE(track.SetSteerRadius(15.0));
  const std::vector<std::string> expected{"send",
                                          // The radii first, then the rear error, then the front one.
                                          "radii 20 30.000000", "xtrack 5 0.200000", "xtrack 4 0.100000",
                                          "xtrack 4 0.500000", "leg 4 0.250000", "xtrack 5 -0.500000",
                                          "leg 5 -0.250000", "radius 5 15.000000"};
  EXPECT_EQ(steering.calls, expected);
  // The controller is a local and stays the test's own. It was declared after the track and is
  // destroyed before it, so detaching it here keeps the track from holding a pointer to an object
  // that is gone.
  track.SetControlInterface(nullptr);
}

TEST(Propulsion, ASteerGridIsOwnedAndReplaced)
{
  auto file = MachineFileWith(L"");
  C2Track track(*file);
  EXPECT_EQ(track.SteerGrid(), nullptr);
  // The track takes over ownership with SetSteerGrid, so the test does not delete the plane.
  auto* first = new CGeoPlane;
  track.SetSteerGrid(first);
  EXPECT_EQ(track.SteerGrid(), first);
  track.SetSteerGrid(first); // the same plane again is kept, not freed
  // Replacing the grid frees the earlier plane, so first may not be used after this line.
  track.SetSteerGrid(new CGeoPlane);
  EXPECT_NE(track.SteerGrid(), nullptr);
}

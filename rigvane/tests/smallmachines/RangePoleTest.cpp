// The range pole: its sensor chosen from the machine file (kept, replaced or switched between
// receiver and total station), the tilt sensors plugged in and out, the pole tip offset from the
// pole height, the handhelds it runs on, and the tilt-compensated tip with its limits.
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/HavrettSensors.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "zentha/Geodesy.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace rangepoletest {

// The handheld model is set once per process (the setter refuses once a device code is stored):
// each case runs in a fresh copy of the test program and reports by its exit code.
[[noreturn]] void CheckOfferedOn(Zentha_hh model, bool offered)
{
  // Exit code 2 sets a refused model apart from a wrong answer, which exits with 1. Both differ
  // from the 0 the parent waits for, so a failed setup cannot pass as a pole that is rightly not
  // offered.
  if (!_setHandheldVersion(model))
    std::exit(2);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakePole(*file);
  // The condition groups as pole && (PlatformOK() == offered), so a null pole exits with 1 even in
  // the cases where offered is false.
  std::exit(pole && pole->PlatformOK() == offered ? 0 : 1);
}

} // namespace rangepoletest

using namespace rangepoletest;

TEST(RangePoleDeathTest, OffersItselfOnlyOnTheHandheldThatCarriesIt)
{
  // The threadsafe style starts the test program again for each death test. The fast style would
  // only fork, and the child would inherit whatever device code this process had already stored.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    Zentha_hh model;
    bool offered;
  } cases[] = {{5, false}, {6, false}, {7, false}, {8, false}, {16, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // The empty pattern matches whatever the child writes to its error stream, so the exit code
    // alone decides.
    EXPECT_EXIT(CheckOfferedOn(c.model, c.offered), ::testing::ExitedWithCode(0), "");
  }
}

TEST(RangePole, AnswersOfTheType)
{
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakePole(*file);
  ASSERT_TRUE(pole);
  EXPECT_EQ(pole->Identifier(), L"Range Pole");
  EXPECT_EQ(pole->StringID(), 13835u);
  EXPECT_EQ(pole->ControlMenuLabelStringID(), 14038u);
  // 0xA00 is 0x800 and 0x200 together. Comparing the masked value with the whole mask demands both
  // bits, where a plain non-zero test would pass with one of them. The other flags are left open.
  EXPECT_EQ(pole->GetSurveyMenuFlags() & 0xA00u, 0xA00u);
  EXPECT_FALSE(pole->ShowMachineOnScreen());
  EXPECT_TRUE(pole->CanStakeoutPoint());
  EXPECT_FALSE(pole->CalcControlConditionNotMet());
  EXPECT_FALSE(pole->CanUseGenericNMEAGPS());
  EXPECT_TRUE(pole->CanUsePrism());
  std::vector<MenuTree> menus;
  EXPECT_EQ(pole->GetControlMenuIDs(100, menus), -1);
  EXPECT_TRUE(menus.empty());
}

TEST(RangePole, TheFileChoosesTheSensor)
{
  // The two flags are never both true. Both are false for a station model the factory does not
  // know: the pole itself is still made, but it has neither sensor and its sensor list is empty.
  const struct {
    const char* what;
    PoleFileSpec spec;
    bool receiver;
    bool station;
  } cases[] = {
      {"a plain receiver", Receiver(L"GPS"), true, false},
      {"a laser-augmented receiver", Receiver(L"pzGPS"), true, false},
      {"an augmented receiver", Receiver(L"HalvexAugmentedGPS"), true, false},
      {"a code-differential receiver", Receiver(L"HalvexCodeDifferentialGPS"), true, false},
      {"a generic receiver", Receiver(L"GenericNMEAGPS"), true, false},
      {"the built-in receiver", Receiver(L"BuildInGPSSSensor"), true, false},
      {"a known total station", Station(kStation), false, true},
      {"a total station the factory does not know", Station(L"No Such Station"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = PoleFile(c.spec);
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole);
    EXPECT_EQ(pole->Receiver() != nullptr, c.receiver);
    EXPECT_EQ(pole->TotalStation() != nullptr, c.station);
    // Receiver() returns null in station mode and for an unknown station, so its members are read
    // only behind the flag.
    if (c.receiver) {
      EXPECT_EQ(pole->Receiver()->Identifier(), c.spec.receiverType);
      EXPECT_EQ(pole->PrimarySensor(), pole->Receiver());
    }
    if (c.station) {
      EXPECT_EQ(pole->PrimarySensor(), pole->TotalStation());
    }
    // Exactly one sensor is in the machine's list, the null sensor when none was made.
    ASSERT_EQ(pole->PositionSensors().size(), (c.receiver || c.station) ? 1u : 0u);
  }
}

TEST(RangePole, ReReadingKeepsTheReceiverUntilItsTypeOrAntennaChanges)
{
  const struct {
    const char* what;
    PoleFileSpec next;
    bool kept;
  } cases[] = {
      {"the same type and antenna", Receiver(L"GPS"), true},
      {"another antenna", Receiver(L"GPS", L"Halvex Subrel"), false},
      {"another receiver type", Receiver(L"pzGPS"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = PoleFile(Receiver(L"GPS"));
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole && pole->Receiver());
    // The old address is kept for comparison only and never dereferenced, because a receiver that
    // has been replaced may already be gone.
    const CGPS* first = pole->Receiver();
    auto next = PoleFile(c.next);
    pole->UpdateParametersFromXML(*next);
    ASSERT_TRUE(pole->Receiver());
    EXPECT_EQ(pole->Receiver() == first, c.kept);
    EXPECT_EQ(pole->Receiver()->Identifier(), c.next.receiverType);
    // A replacement has to take the old receiver's place in the list. Adding the new one beside it
    // would give two entries here.
    ASSERT_EQ(pole->PositionSensors().size(), 1u);
    EXPECT_EQ(pole->PositionSensors()[0], pole->Receiver());
  }
}

TEST(RangePole, SwitchingModesDeletesTheOtherSensor)
{
  // PoleFile gives the receiver and the station record the same sensor name, so the pole can tell
  // a change of mode only by the kind of record it finds under that name.
  auto receiverFile = PoleFile(Receiver(L"pzGPS"));
  auto stationFile = PoleFile(Station(kStation));
  auto pole = MakePole(*receiverFile);
  ASSERT_TRUE(pole && pole->Receiver());

  pole->UpdateParametersFromXML(*stationFile);
  EXPECT_EQ(pole->Receiver(), nullptr);
  ASSERT_NE(pole->TotalStation(), nullptr);
  EXPECT_EQ(pole->PrimarySensor(), pole->TotalStation());
  EXPECT_EQ(pole->TotalStation()->Identifier(), kStation);
  // Name and identifier are different things: the name is the pole's fixed sensor name, the
  // identifier is the station model taken from the file.
  EXPECT_EQ(pole->TotalStation()->Name(), CString(CRangePole::kSensorName));
  const CPositionSensor* station = pole->TotalStation();

  // The same station model again keeps the object.
  pole->UpdateParametersFromXML(*stationFile);
  EXPECT_EQ(pole->TotalStation(), station);

  // The way back is tested as well, since each direction has its own sensor to drop and its own
  // pointer to clear. The single list entry at the end shows that two switches leave nothing
  // behind.
  pole->UpdateParametersFromXML(*receiverFile);
  EXPECT_EQ(pole->TotalStation(), nullptr);
  ASSERT_NE(pole->Receiver(), nullptr);
  EXPECT_EQ(pole->PrimarySensor(), pole->Receiver());
  ASSERT_EQ(pole->PositionSensors().size(), 1u);
}

TEST(RangePole, AFileWithoutThePoleSensorChangesNothing)
{
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakePole(*file);
  ASSERT_TRUE(pole && pole->Receiver());
  const CGPS* receiver = pole->Receiver();
  // The height set here differs from the 1.25 in the next file, so the final check can tell
  // whether that file's dimensions were read. They must not be: without a sensor record for the
  // pole the whole file is passed over, and 3.5 stays.
  pole->SetPoleHeight(3.5);
  PoleFileSpec bare;
  XMLRangePoleDimensions dimensions;
  dimensions.Height = 1.25;
  bare.dimensions = dimensions;
  auto empty = PoleFile(bare);
  pole->UpdateParametersFromXML(*empty);
  EXPECT_EQ(pole->Receiver(), receiver);
  EXPECT_EQ(pole->PoleHeight(), 3.5);
}

TEST(RangePole, PoleTiltRecordPlugsTheReceiverTiltSensorsIn)
{
  PoleFileSpec tilted = Receiver(L"GPS");
  tilted.tiltType = CString(L"Havrett");
  auto withTilt = PoleFile(tilted);
  auto pole = MakePole(*withTilt);
  ASSERT_TRUE(pole);
  CSlopeSensor* ownCross = nullptr;
  {
    // A pole read from a file without a tilt record serves as the contrast. Its implement uses
    // some other cross slope sensor, so the equality checked below for the tilted pole comes from
    // the record and is not simply how every pole starts.
    auto plain = PoleFile(Receiver(L"GPS"));
    auto reference = MakePole(*plain);
    ASSERT_TRUE(reference);
    EXPECT_NE(reference->Implement()->CrossSlopeSensor(), static_cast<CSlopeSensor*>(reference->CrossTiltSensor()));
  }
  EXPECT_EQ(pole->Implement()->CrossSlopeSensor(), static_cast<CSlopeSensor*>(pole->CrossTiltSensor()));
  EXPECT_EQ(pole->Implement()->MainSlopeSensor(), static_cast<CSlopeSensor*>(pole->MainTiltSensor()));

  // Another type, or no record, gives the implement back its own sensors.
  for (const std::optional<CString>& type : {std::optional<CString>(L"Other"), std::optional<CString>()}) {
    // The tilt sensors are plugged in again before each case. Without this the second case would
    // start from the state the first one left, already unplugged, and would pass without testing
    // anything.
    pole->UpdateParametersFromXML(*withTilt);
    PoleFileSpec next = Receiver(L"GPS");
    // With no value PoleFile writes no slope record at all, while "Other" writes one under the
    // expected name but with a foreign type. Both have to unplug the pole's tilt sensors.
    next.tiltType = type;
    auto file = PoleFile(next);
    pole->UpdateParametersFromXML(*file);
    ownCross = pole->Implement()->CrossSlopeSensor();
    EXPECT_NE(ownCross, static_cast<CSlopeSensor*>(pole->CrossTiltSensor()));
    EXPECT_NE(pole->Implement()->MainSlopeSensor(), static_cast<CSlopeSensor*>(pole->MainTiltSensor()));
  }
}

TEST(RangePole, TipOffsetFollowsThePoleHeightAndHowItWasMeasured)
{
  const struct {
    const char* what;
    int measureToBase;
    double height;
  } cases[] = {{"to the antenna base", 1, 1.8}, {"slant to the rim", 0, 1.8}, {"a short pole slant", 0, 0.15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PoleFileSpec spec = Receiver(L"GPS");
    XMLRangePoleDimensions dimensions;
    dimensions.MeasureToBase = c.measureToBase;
    dimensions.Height = c.height;
    spec.dimensions = dimensions;
    auto file = PoleFile(spec);
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole && pole->Receiver());
    // The pole keeps the height exactly as it was entered. The conversion to the true antenna
    // height goes only into the implement's sensor offset, so a value such as 1.8 survives reading
    // and writing unchanged.
    EXPECT_EQ(pole->PoleHeight(), c.height);
    EXPECT_EQ(pole->MeasureToBase(), c.measureToBase == 1);
    // The expected offset comes from the receiver's own conversions, which keeps antenna
    // dimensions out of the test. MeasureToBase 1 selects the base height conversion and 0 the
    // slant one; the same 1.8 is used with both.
    const double expected = c.measureToBase == 1 ? pole->Receiver()->BaseHeightToActual(c.height)
                                                 : pole->Receiver()->SlopeHeightToActual(c.height);
    EXPECT_DOUBLE_EQ(pole->Implement()->SensorOffsetAbove(), expected);
  }
}

TEST(RangePole, DimensionsRoundTripThroughTheFile)
{
  PoleFileSpec spec = Receiver(L"GPS");
  XMLRangePoleDimensions dimensions;
  dimensions.MeasureToBase = 0;
  dimensions.Height = 2.345;
  spec.dimensions = dimensions;
  auto file = PoleFile(spec);
  auto pole = MakePole(*file);
  ASSERT_TRUE(pole);
  // The height is changed after reading, so the 1.5 expected below can only come from the pole's
  // current state, not from the 2.345 in the file. MeasureToBase is left alone and has to come
  // back as the 0 that was read.
  pole->SetPoleHeight(1.5);
  CXMLMachineFile written;
  written.NewDocument();
  pole->BuildXML(written);
  pole->BuildXML(written); // written twice: still one record
  XMLRangePoleDimensions back;
  ASSERT_TRUE(written.ExtractRecord(back, 0));
  EXPECT_EQ(back.Height, 1.5);
  EXPECT_EQ(back.MeasureToBase, 0);
  XMLRangePoleDimensions second;
  // Records are counted from 0, so index 1 asks for a second one. Its absence shows that BuildXML
  // replaces the dimensions record it finds.
  EXPECT_FALSE(written.ExtractRecord(second, 1));
}

// A pole's file written, read by another pole and written again holds the same bytes, in either
// mode; the tilt record keeps its name, so the pole read from the written file still has its tilt
// sensors.
TEST(RangePole, ItsFileWrittenReadAndWrittenAgainKeepsItsBytes)
{
  PoleFileSpec receiver = Receiver(L"GPS");
  receiver.tiltType = L"Havrett";
  XMLRangePoleDimensions dimensions;
  dimensions.MeasureToBase = 0;
  dimensions.Height = 2.345;
  receiver.dimensions = dimensions;
  PoleFileSpec station = Station(kStation);
  station.dimensions = dimensions;
  for (const PoleFileSpec& spec : {receiver, station}) {
    SCOPED_TRACE(spec.stationType.IsEmpty() ? "receiver" : "station");
    auto file = PoleFile(spec);
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole);
    // The pole writes into the file it was read from before the text is taken. The comparison is
    // therefore between two outputs of BuildXML, not between BuildXML and the fixture's own
    // records.
    pole->BuildXML(*file);
    const CString first = file->WriteToStringW(true);
    CXMLMachineFile copy;
    ASSERT_TRUE(copy.ReadFromString(first));
    // The second pole reads the copy and then writes over it, so a record that was added twice,
    // dropped or renamed on the way would change the text.
    auto again = MakePole(copy);
    ASSERT_TRUE(again);
    again->BuildXML(copy);
    EXPECT_EQ(copy.WriteToStringW(true), first);
    XMLRangePoleDimensions back;
    ASSERT_TRUE(copy.ExtractRecord(back, 0));
    EXPECT_EQ(back.Height, 2.345);
    if (spec.tiltType) {
      EXPECT_EQ(again->Implement()->CrossSlopeSensor(), static_cast<CSlopeSensor*>(again->CrossTiltSensor()));
      // The second pole has its tilt sensors from the first writing. A third pole, made after the
      // second writing, shows that the tilt record can still be found by then.
      auto third = MakePole(copy);
      ASSERT_TRUE(third);
      EXPECT_EQ(third->Implement()->CrossSlopeSensor(), static_cast<CSlopeSensor*>(third->CrossTiltSensor()));
    }
  }
}

TEST(RangePole, NoSurfaceGivesNoCutFill)
{
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakePole(*file);
  ASSERT_TRUE(pole);
  EXPECT_FALSE(pole->CalcControlData());
  // An exact comparison is right here because kNoValue is a marker that is assigned, not a
  // computed result. Both sides must carry it, since a 0.0 would read as being exactly on grade.
  EXPECT_EQ(pole->LeftCutFill(), kNoValue);
  EXPECT_EQ(pole->RightCutFill(), kNoValue);
}

TEST(RangePole, TipInMachineCoordinatesIsTheOffsetBelowTheSensor)
{
  PoleFileSpec spec = Receiver(L"GPS");
  XMLRangePoleDimensions dimensions;
  dimensions.Height = 1.7;
  spec.dimensions = dimensions;
  auto file = PoleFile(spec);
  auto pole = MakePole(*file);
  ASSERT_TRUE(pole);
  CGeoPoint tip;
  ASSERT_TRUE(pole->PrimaryPointOfInterest(tip, false));
  EXPECT_EQ(tip.Northing(), 0.0);
  EXPECT_EQ(tip.Easting(), 0.0);
  // The sensor is the origin of the machine's coordinates and elevation grows upwards, so a
  // positive offset puts the tip at a negative elevation. Northing and easting stay 0 because no
  // tilt enters here.
  EXPECT_DOUBLE_EQ(tip.Elevation(), -pole->Implement()->SensorOffsetAbove());
}

TEST(RangePoleTilt, CompensatedTipAgainstTheClosedForm)
{
  const double h = 2.0;
  const CGeoPoint antenna(1000.0, 2000.0, 50.0);
  const struct {
    const char* what;
    double x, y, z;
  } cases[] = {
      {"upright", 0.0, 0.0, 0.0},
      {"upright, any heading", 0.0, 0.0, 1.1},
      {"14.9 degrees about one axis", 14.9 * kDegree, 0.0, 0.0},
      {"14.9 degrees about the other", 0.0, 14.9 * kDegree, 0.0},
      {"both axes and a heading", 5.0 * kDegree, -7.0 * kDegree, 0.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoPoint tip = CRangePole::CompensatedTip(antenna, c.x, c.y, c.z, h, kNoValue);
    CGeoPoint a = antenna;
    const double horizontal = std::hypot(tip.Northing() - a.Northing(), tip.Easting() - a.Easting());
    // The tilted pole's direction: Rz*Ry*Rx applied to the downward axis.
    const double down = std::cos(c.x) * std::cos(c.y);
    // The drop from antenna to tip is the pole length times the vertical part of its direction. At
    // 14.9 degrees on one axis that is 2.0 * 0.96638, about 1.9328.
    EXPECT_NEAR(a.Elevation() - tip.Elevation(), h * down, 1e-9);
    // The horizontal shift follows from the fixed pole length by Pythagoras. It does not depend on
    // the heading z, so these cases check how far the tip moves but not which way. With 5 and -7
    // degrees, down is about 0.98877 and the shift about 0.299.
    EXPECT_NEAR(horizontal, h * std::sqrt(1.0 - down * down), 1e-9);
  }
  // 14.9 degrees on one axis moves the tip h*sin(14.9) from under the antenna.
  CGeoPoint tip = CRangePole::CompensatedTip(antenna, 14.9 * kDegree, 0.0, 0.0, h, kNoValue);
  CGeoPoint a = antenna;
  // The same tilt as in the table is checked against a plain sine, which does not use the cosine
  // product above: 2.0 * sin(14.9 degrees) is about 0.5143.
  EXPECT_NEAR(std::hypot(tip.Northing() - a.Northing(), tip.Easting() - a.Easting()), h * std::sin(14.9 * kDegree),
              1e-9);
}

TEST(RangePoleTilt, SiteRotationTurnsTheTiltHeading)
{
  const CGeoPoint antenna(100.0, 200.0, 10.0);
  // The angles are in radians. The heading of 7.0 is more than a full turn of about 6.283, as is
  // the rotation of 7.5 below, so both have to be normalised before they are subtracted.
  const double x = 10.0 * kDegree, y = 4.0 * kDegree, z = 7.0;
  const CGeoPoint unrotated = CRangePole::CompensatedTip(antenna, x, y, z, 2.0, kNoValue);
  const struct {
    const char* what;
    double rotation;
    double heading;
  } cases[] = {
      {"no rotation marker", kNoValue, z},
      {"a rotation of zero", 0.0, z},
      {"a rotation", 0.3, geo_normalised_bearing(z) - geo_normalised_bearing(0.3)},
      {"a rotation past a turn", 7.5, geo_normalised_bearing(z) - geo_normalised_bearing(7.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoPoint got = CRangePole::CompensatedTip(antenna, x, y, z, 2.0, c.rotation);
    // A tip computed with a rotation must equal one computed without it from a heading already
    // reduced by that rotation. For kNoValue and 0.0 the heading stays z.
    CGeoPoint want = CRangePole::CompensatedTip(antenna, x, y, c.heading, 2.0, kNoValue);
    EXPECT_NEAR(got.Northing(), want.Northing(), 1e-12);
    EXPECT_NEAR(got.Easting(), want.Easting(), 1e-12);
    EXPECT_NEAR(got.Elevation(), want.Elevation(), 1e-12);
  }
  CGeoPoint turned = CRangePole::CompensatedTip(antenna, x, y, z, 2.0, 0.3);
  CGeoPoint same = unrotated;
  // The comparisons above would also hold if the heading had no effect at all, so this one demands
  // a visible change. The tip is about 0.373 out from under the antenna, and a turn of 0.3 radians
  // moves it about 0.11, far above the 1e-3 asked for.
  EXPECT_GT(std::hypot(turned.Northing() - same.Northing(), turned.Easting() - same.Easting()), 1e-3);
}

TEST(RangePoleTilt, LimitsOfTheAcceptedTilt)
{
  // This marker stands for a tilt given without a magnitude. The two angles then decide alone.
  const int none = CRangePole::kNoTiltMagnitude;
  const struct {
    const char* what;
    double x, y;
    int magnitude;
    bool accepted;
  } cases[] = {
      {"14.9 degrees, no magnitude", 14.9 * kDegree, 0.0, none, true},
      {"15 degrees on one axis", 15.0 * kDegree, 0.0, none, false},
      {"15 degrees on the other", 0.0, 15.0 * kDegree, none, false},
      {"minus 15 degrees", -15.0 * kDegree, 0.0, none, false},
      {"magnitude 90", 0.0, 0.0, 90, true},
      {"magnitude 91", 0.0, 0.0, 91, false},
      {"upright, no magnitude", 0.0, 0.0, none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The angle limit is exclusive and holds for each axis and either sign: 14.9 degrees passes,
    // 15 and -15 do not. The magnitude limit is inclusive: 90 passes and 91 does not, tested with
    // both angles at 0 so that nothing else can refuse the tilt.
    EXPECT_EQ(CRangePole::TiltAccepted(c.x, c.y, c.magnitude), c.accepted);
  }
}

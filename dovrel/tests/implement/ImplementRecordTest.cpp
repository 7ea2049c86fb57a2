// The implement in the machine file: what construction takes from the "Implement" record and the
// position-sensor records, the antenna offsets in both directions, the named points, the
// advanced wear data and a save and read that gives the implement back.
#include "dovrel/implement/Implement.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"

#include <gtest/gtest.h>

using namespace implementtest;

namespace {

XMLOffset3D Antenna(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D offset;
  offset.Name = name;
  offset.Above = above;
  offset.Ahead = ahead;
  offset.Right = right;
  return offset;
}

XMLPositionSensor Sensor(const wchar_t* name, const wchar_t* mountedOn)
{
  XMLPositionSensor sensor;
  sensor.Name = name;
  sensor.Type = L"GPS";
  sensor.MountedOn = mountedOn;
  return sensor;
}

} // namespace

TEST(ImplementRecord, AMissingRecordLeavesTheRecordDefaults)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  EXPECT_EQ(implement.Width(), 2.0);
  EXPECT_EQ(implement.Length(), 0.01);
  EXPECT_TRUE(implement.BladeControlEnabled());
  EXPECT_EQ(implement.SensorOffsetAbove(), 0.5);
  EXPECT_EQ(implement.AuxSensorOffsetAbove(), kUnset);
  EXPECT_EQ(implement.PrimaryAntennaName(), CImplement::kMiddle);
  EXPECT_FALSE(implement.RightSidePrimary());
  EXPECT_EQ(implement.BitmapID(), 15014u);
}

TEST(ImplementRecord, ConstructionTakesTheGeometryAndControlsOfItsRecord)
{
  auto file = MachineFileWith(L"");
  XMLImplement record;
  record.Name = L"Blade";
  record.Width = 3.2;
  record.Length = kUnset;
  record.ControlOffsetMid = 5.0; // beyond the edge: clamped
  record.UseBestFit = true;
  record.ElevControlAxis = 2;
  record.WearAdjustment = 0.03;
  record.BladeControlEnabled = false;
  record.CrossControl = IMPLEMENT_OFFSET_SLOPE;
  record.CrossSlopeOffset = 0.02;
  record.MainControl = IMPLEMENT_OFFSET_HEIGHT;
  record.MainHeightOffset = 0.1;
  record.BaseElevationOffset = 0.4;
  record.PointsOfInterest = {Antenna(L"Anything", 1.1, 0.2, 0.3)};
  ASSERT_TRUE(file->CreateRecord(record));
  PlainImplement implement(L"Blade", *file);
  EXPECT_EQ(implement.Width(), 3.2);
  EXPECT_EQ(implement.Length(), 0.01);
  EXPECT_EQ(implement.ElevControlOffsetFromMidPoint(), 1.6);
  EXPECT_TRUE(implement.IsBestFitElevationControl());
  EXPECT_TRUE(implement.IsElevationControlNormalToSurface());
  EXPECT_EQ(implement.GetWearAdjustment(), 0.03);
  EXPECT_FALSE(implement.BladeControlEnabled());
  EXPECT_EQ(implement.GetCrossOffsetControl().GetSlopeOffset(), 0.02);
  EXPECT_EQ(implement.GetMainOffsetControl().GetControlType(), IMPLEMENT_OFFSET_HEIGHT);
  EXPECT_EQ(implement.GetMainOffsetControl().GetBaseElevationOffset(), 0.4);
  // A single antenna entry is the primary antenna whatever its name.
  EXPECT_EQ(implement.SensorOffsetAbove(), 1.1);
  EXPECT_EQ(implement.SensorOffsetRight(), 0.3);
}

TEST(ImplementRecord, ThePrimaryAntennaIsTheSensorMountedOnTheImplement)
{
  auto file = MachineFileWith(L"");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Cab", L"Body")));
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Implement Right", L"Blade")));
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Implement Left", L"Blade")));
  PlainImplement implement(L"Blade", *file);
  EXPECT_EQ(implement.PrimaryAntennaName(), L"Implement Right");
  EXPECT_TRUE(implement.RightSidePrimary());
  EXPECT_EQ(implement.GetPrimaryPOIName(), CImplement::kRight);
}

TEST(ImplementRecord, WithoutAMountedSensorTheHeaderMountPointDecidesTheSide)
{
  const struct {
    const wchar_t* mountPoint;
    bool right;
  } cases[] = {{L"Implement Right", true}, {L"Body", true}, {L"Implement Left", false}, {L"Dual Curber", false}};
  for (const auto& c : cases) {
    auto file = MachineFileWith(std::wstring(L"<CurrentMountPoint>") + c.mountPoint + L"</CurrentMountPoint>");
    PlainImplement implement(L"Blade", *file);
    EXPECT_EQ(implement.RightSidePrimary(), c.right) << c.mountPoint;
    EXPECT_EQ(implement.PrimaryAntennaName(), CImplement::kMiddle);
  }
}

TEST(ImplementRecord, RightSideNamesIncludeTheDualSensorsOnlyInTheirTwoDimensionalMode)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  for (const wchar_t* name : {L"Implement Right", L"Implement Middle", L"Scraper - Front", L"Scraper - Rear", L"Body",
                              L"Body Front and Rear"})
    EXPECT_TRUE(implement.IsRightSidePrimary(name)) << name;
  EXPECT_FALSE(implement.IsRightSidePrimary(L"Implement Left"));
  EXPECT_FALSE(implement.IsRightSidePrimary(L"implement right"));
  EXPECT_FALSE(implement.IsRightSidePrimary(L"Dual Curber"));
  implement.Set2DMode(false, false, true, false);
  EXPECT_TRUE(implement.IsRightSidePrimary(L"Dual Curber"));
  EXPECT_TRUE(implement.IsRightSidePrimary(L"Dual Sensors"));
  implement.Set2DMode(false, false, true, true);
  EXPECT_FALSE(implement.IsRightSidePrimary(L"Dual Sensors"));
}

TEST(ImplementRecord, AntennaOffsetsAreReadByTheirSide)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  implement.ChangeSensorOffset(0.9, 0.0, 0.0);
  std::vector<XMLOffset3D> middles = {Antenna(L"Implement Middle", 1, 1, 1), Antenna(L"Implement Middle", 2, 2, 2)};
  implement.SetAntennaOffsets(middles);
  EXPECT_EQ(implement.SensorOffsetAbove(), 0.9);
  std::vector<XMLOffset3D> two = {Antenna(L"Implement Right", 1, 2, 3), Antenna(L"Implement Left", 4, 5, 6)};
  implement.SetRightSidePrimary(true);
  implement.SetAntennaOffsets(two);
  EXPECT_EQ(implement.SensorOffsetAbove(), 1);
  EXPECT_EQ(implement.AuxSensorOffsetAbove(), 4);
  implement.SetRightSidePrimary(false);
  implement.SetAntennaOffsets(two);
  EXPECT_EQ(implement.SensorOffsetAbove(), 4);
  EXPECT_EQ(implement.AuxSensorOffsetAbove(), 1);
  std::vector<XMLOffset3D> none;
  implement.SetAntennaOffsets(none);
  EXPECT_EQ(implement.SensorOffsetAbove(), 0.5);
  EXPECT_EQ(implement.AuxSensorOffsetAbove(), 1); // the auxiliary antenna stays
}

TEST(ImplementRecord, SavingAndReadingGivesTheImplementBack)
{
  auto file = MachineFileWith(L"");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Implement Right", L"Blade")));
  {
    PlainImplement saved(L"Blade", *file);
    saved.SetWidth(3.5);
    saved.SetLength(0.8);
    saved.EnableBestFitElevationControl(true);
    saved.SetElevControlOffsetFromMidPoint(-0.4);
    saved.SetLockElevationOffsets(true);
    saved.GetSecondaryMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_FIXED);
    saved.GetSecondaryMainOffsetControl().SetFixedOffset(0.015);
    saved.SetAdvancedSlopePageActive(true);
    saved.SetSensorLagFactor(0.6);
    std::vector<XMLOffset3D> two = {Antenna(L"Implement Right", 1.5, 0.1, -0.2), Antenna(L"Implement Left", 1.4, 0, 0)};
    saved.SetAntennaOffsets(two);
    CGeoPoint corner(-0.3, 1.2, -0.5);
    saved.AddPOI(L"Corner", corner, true);
    CGeoPoint rear(1.0, -1.0, 0.0);
    saved.AddPOI(L"Rear Left", rear, true);
    saved.SetAdvanceWearData(L"Left", {0, 0, 0, 0, 0.02, 0, 0});
    saved.BuildXML(*file);
  }
  PlainImplement read(L"Blade", *file);
  read.UpdateParametersFromXML(*file);
  EXPECT_EQ(read.Width(), 3.5);
  EXPECT_EQ(read.Length(), 0.8);
  EXPECT_TRUE(read.IsBestFitElevationControl());
  EXPECT_EQ(read.ElevControlOffsetFromMidPoint(), -0.4);
  EXPECT_TRUE(read.LockElevationOffsets());
  EXPECT_EQ(read.GetSecondaryMainOffsetControl().GetFixedOffset(), 0.015);
  EXPECT_TRUE(read.AdvancedSlopePageActive());
  EXPECT_EQ(read.SensorLagFactor(), 0.6);
  EXPECT_EQ(read.SensorOffsetAbove(), 1.5);
  EXPECT_EQ(read.SensorOffsetRight(), -0.2);
  EXPECT_EQ(read.AuxSensorOffsetAbove(), 1.4);
  CGeoPoint corner;
  ASSERT_TRUE(read.GetPOI(L"Corner", corner, false));
  EXPECT_EQ(corner.Northing(), -0.3);
  EXPECT_EQ(corner.Easting(), 1.2);
  EXPECT_EQ(corner.Elevation(), -0.5);
  std::vector<CString> names;
  read.GetPOINames(names);
  for (const CString& name : names)
    EXPECT_NE(name, L"Rear Left");
  ASSERT_TRUE(read.AdvancedWearDataExists(L"Left"));
  EXPECT_EQ(read.AdvancedWearData(L"Left")[4], 0.02);
  // Saved again with no auxiliary antenna: one entry under the primary antenna's name.
  std::vector<XMLOffset3D> one = {Antenna(L"X", 0.7, 0, 0)};
  read.SetAntennaOffsets(one);
  std::vector<XMLOffset3D> written;
  read.GetAntennaOffsets(written);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].Name, L"Implement Right");
  EXPECT_EQ(written[0].Above, 0.7);
}

// The wear (height) adjustment a check or the cab sets is saved and is what the next opening of
// the file builds the implement with, whatever the file held before.
TEST(ImplementRecord, TheWearAdjustmentIsSavedAndOpenedAgain)
{
  for (double wear : {0.035, -0.1, 0.0, 1e-9, -1e6}) {
    SCOPED_TRACE(testing::Message() << "wear " << wear);
    auto file = MachineFileWith(L"");
    XMLImplement record;
    record.Name = L"Blade";
    record.WearAdjustment = 0.05;
    ASSERT_TRUE(file->CreateRecord(record));
    {
      PlainImplement saved(L"Blade", *file);
      ASSERT_EQ(saved.GetWearAdjustment(), 0.05);
      saved.SetWearAdjustment(wear);
      saved.BuildXML(*file);
      saved.UpdateParametersFromXML(*file);
      EXPECT_EQ(saved.GetWearAdjustment(), wear) << "a save that reapplies its file keeps it";
    }
    // Through the text, as the next start reads the file.
    CXMLMachineFile reopened;
    ASSERT_TRUE(reopened.ReadFromString(file->WriteToStringW(false)));
    PlainImplement read(L"Blade", reopened);
    read.UpdateParametersFromXML(reopened);
    EXPECT_NEAR(read.GetWearAdjustment(), wear, 1e-6);
  }
}

// The record's settings an implement keeps no value of its own for are written back as the file
// held them, off their defaults or at them; a file without the record gets the defaults.
TEST(ImplementRecord, SavingKeepsTheSettingsTheImplementDoesNotHold)
{
  struct Case {
    double rightOffset;
    bool sideShift, crossFromSensor, mainFromSensor, averaging;
    int left, right;
  };
  for (const Case& c :
       {Case{0.3, true, true, true, true, 20, 80}, Case{-1.25, false, true, false, true, 0, -1},
        Case{0.0, false, false, false, false, 50, 50},
        Case{1e6, true, false, true, false, 2147483647, -2147483647}}) {
    SCOPED_TRACE(testing::Message() << "right offset " << c.rightOffset << " averaging " << c.left << "/"
                                    << c.right);
    auto file = MachineFileWith(L"");
    XMLImplement stored;
    stored.Name = L"Blade";
    stored.RightOffset = c.rightOffset;
    stored.SideShiftEnabled = c.sideShift;
    stored.CrossSlopeFromSensor = c.crossFromSensor;
    stored.MainSlopeFromSensor = c.mainFromSensor;
    stored.AveragingEnabled = c.averaging;
    stored.LeftAveraging = c.left;
    stored.RightAveraging = c.right;
    ASSERT_TRUE(file->CreateRecord(stored));
    PlainImplement implement(L"Blade", *file);
    implement.UpdateParametersFromXML(*file);
    implement.SetWidth(3.0); // a change of its own, so that the save rewrites the record
    implement.BuildXML(*file);
    XMLImplement written;
    written.Name = L"Blade";
    ASSERT_TRUE(file->ExtractRecord(written, 0));
    EXPECT_EQ(written.Width, 3.0);
    EXPECT_EQ(written.RightOffset, c.rightOffset);
    EXPECT_EQ(written.SideShiftEnabled, c.sideShift);
    EXPECT_EQ(written.CrossSlopeFromSensor, c.crossFromSensor);
    EXPECT_EQ(written.MainSlopeFromSensor, c.mainFromSensor);
    EXPECT_EQ(written.AveragingEnabled, c.averaging);
    EXPECT_EQ(written.LeftAveraging, c.left);
    EXPECT_EQ(written.RightAveraging, c.right);
  }

  auto empty = MachineFileWith(L"");
  PlainImplement fresh(L"Blade", *empty);
  fresh.BuildXML(*empty);
  XMLImplement written;
  written.Name = L"Blade";
  ASSERT_TRUE(empty->ExtractRecord(written, 0));
  const XMLImplement defaults;
  EXPECT_EQ(written.RightOffset, defaults.RightOffset);
  EXPECT_EQ(written.SideShiftEnabled, defaults.SideShiftEnabled);
  EXPECT_EQ(written.AveragingEnabled, defaults.AveragingEnabled);
  EXPECT_EQ(written.LeftAveraging, defaults.LeftAveraging);
  EXPECT_EQ(written.RightAveraging, defaults.RightAveraging);
}

TEST(ImplementRecord, UnknownWearDataComesBackAsSevenZeros)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  EXPECT_FALSE(implement.AdvancedWearSet());
  EXPECT_FALSE(implement.AdvancedWearDataExists(L"Right"));
  EXPECT_EQ(implement.AdvancedWearData(L"Right"), std::vector<double>(7, 0.0));
  EXPECT_TRUE(implement.AdvancedWearDataExists(L"Right"));
  EXPECT_TRUE(implement.AdvancedWearSet());
  implement.SetAdvanceWearData(L"Alpha", {1.0});
  EXPECT_EQ(implement.AdvancedWearDataNames(), (std::vector<CString>{L"Alpha", L"Right"}));
}

TEST(ImplementRecord, TwoDimensionalModeSavesTheCrossLockAsItWasRead)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  CSlopeSensor cross(L"Cross", SLOPE_AXIS_CROSS);
  implement.SetCrossSlopeSensor(&cross);
  implement.Set2DMode(true, false, false, false);
  double v = 0;
  ASSERT_TRUE(cross.LockedSlope(v, true));
  implement.BuildXML(*file);
  XMLSlopeSensor record;
  record.Name = L"Cross";
  record.Axis = L"CrossSlope";
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_FALSE(record.Locked); // unlocked before two-dimensional mode
  EXPECT_TRUE(cross.LockedSlope(v, true)); // and locked again after the save
}

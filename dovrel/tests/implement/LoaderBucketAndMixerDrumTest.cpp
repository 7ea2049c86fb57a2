// The wheel loader's bucket (edge selection by offset, antennas, control against the design,
// tilt pitch and roll, its bucket record) and the rotary mixer's drum (its radius record and the
// points laid out along the drum).
#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/gui/Controls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// A 2 m bucket whose edge lies 1 m below the position, level, facing north.
std::unique_ptr<CLoaderBucket> LevelBucket(CXMLMachineFile& file)
{
  auto bucket = std::make_unique<CLoaderBucket>(L"Bucket", file);
  bucket->SetWidth(2.0);
  // The points are north, east and elevation from the position. Left at -1 east and right at 1
  // east agree with the width of 2.0 set above, so the offsets that can name an edge are exactly
  // -1.0 and 1.0.
  bucket->UpdatePOI(CGeoPoint(0.0, -1.0, -1.0), CGeoPoint(0.0, 0.0, -1.0), CGeoPoint(0.0, 1.0, -1.0));
  bucket->SetMiddleAsPrimaryPOI();
  bucket->CalcHeading(0.0);
  return bucket;
}

} // namespace

// The offset picks an edge, and what is read back is that edge's own offset, not the value passed
// in. 0.3 therefore reads back as 0.0, and so does -0.999, a millimetre short of the left edge.
TEST(LoaderBucket, AnOffsetOfExactlyHalfTheWidthSelectsAnEdgeAnyOtherTheMiddle)
{
  auto file = EmptyMachineFile();
  const struct {
    double offset;
    const wchar_t* primary;
    double kept;
  } cases[] = {{0.3, CImplement::kMiddle, 0.0}, {-1.0, CImplement::kLeft, -1.0}, {1.0, CImplement::kRight, 1.0},
               {-0.999, CImplement::kMiddle, 0.0}};
  for (const auto& c : cases) {
    // A new bucket for each case, with the middle selected, so that an edge chosen by an earlier
    // case cannot pass for this one's result.
    auto bucket = LevelBucket(*file);
    bucket->SetElevControlOffsetFromMidPoint(c.offset);
    EXPECT_EQ(bucket->GetPrimaryPOIName(), c.primary) << c.offset;
    EXPECT_EQ(bucket->ElevControlOffsetFromMidPoint(), c.kept) << c.offset;
  }
  auto bucket = LevelBucket(*file);
  EXPECT_TRUE(bucket->SetPrimaryPOI(CImplement::kRight));
  EXPECT_TRUE(bucket->RightIsPrimaryPOI());
  EXPECT_EQ(bucket->ElevControlOffsetFromMidPoint(), 1.0);
  bucket->SetLeftEdgeAsPrimary(POI_TYPE_GUIDANCE); // steering only
  EXPECT_TRUE(bucket->RightIsPrimaryPOI());
  // Steering now follows the left edge at -1.0 while elevation still follows the right: the two
  // choices are held apart, and changing one must not move the other.
  EXPECT_EQ(bucket->SteerControlOffsetFromMidPoint(), -1.0);
  bucket->SetLeftEdgeAsPrimary(POI_TYPE_CONTROL);
  EXPECT_TRUE(bucket->LeftIsPrimaryPOI());
  EXPECT_EQ(bucket->ElevControlOffsetFromMidPoint(), -1.0);
}

TEST(LoaderBucket, TheAntennasAreTheLoadersOwnByName)
{
  auto file = EmptyMachineFile();
  CLoaderBucket bucket(L"Bucket", *file);
  // The numbers are above, ahead and right, in that order, as the getters checked further down
  // show.
  std::vector<XMLOffset3D> edges{AntennaOffset(CImplement::kLeft, 2.0, 1.0, 0.5), AntennaOffset(CImplement::kRight, 3.0, 1.0, 0.5)};
  bucket.SetAntennaOffsets(edges); // neither is a loader antenna
  // A list that has entries but no loader antenna gives a main offset of 0.0, unlike an empty
  // list, which gives 0.5 below.
  EXPECT_EQ(bucket.SensorOffsetAbove(), 0.0);
  EXPECT_EQ(bucket.AuxSensorOffsetAbove(), kUnset);

  // The auxiliary antenna comes first here but second in the exported list: antennas are matched
  // by name, and the main one is written first.
  std::vector<XMLOffset3D> both{AntennaOffset(CLoaderBucket::kAuxAntenna, 2.5, -1.0, 0.4),
                                AntennaOffset(CLoaderBucket::kMainAntenna, 3.0, -1.5, -0.4)};
  bucket.SetAntennaOffsets(both);
  EXPECT_EQ(bucket.SensorOffsetAbove(), 3.0);
  EXPECT_EQ(bucket.AuxSensorOffsetRight(), 0.4);
  std::vector<XMLOffset3D> out;
  bucket.GetAntennaOffsets(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], AntennaOffset(CLoaderBucket::kMainAntenna, 3.0, -1.5, -0.4));
  EXPECT_EQ(out[1], AntennaOffset(CLoaderBucket::kAuxAntenna, 2.5, -1.0, 0.4));

  std::vector<XMLOffset3D> none;
  // An empty list clears the primary name and sets the default height of 0.5; the 3.0 of the pair
  // above does not stay.
  bucket.SetAntennaOffsets(none);
  EXPECT_EQ(bucket.PrimaryAntennaName(), L"");
  EXPECT_EQ(bucket.SensorOffsetAbove(), 0.5);
  std::vector<XMLOffset3D> one{AntennaOffset(L"Cab", 1.0, 2.0, 3.0)};
  // A single antenna with an unfamiliar name is taken as the primary and its name adopted. Nothing
  // of the earlier auxiliary antenna remains.
  bucket.SetAntennaOffsets(one);
  EXPECT_EQ(bucket.PrimaryAntennaName(), L"Cab");
  EXPECT_EQ(bucket.SensorOffsetAhead(), 2.0);
  EXPECT_EQ(bucket.AuxSensorOffsetAhead(), kUnset);
}

TEST(LoaderBucket, ThePrimaryEdgesErrorGoesToTheMainPositionAndUnsetOutsideTheDesign)
{
  auto file = EmptyMachineFile();
  // Level at 100.0 and reaching 20 each way, so the case 500 north lies outside it.
  Design design(-20, -20, 20, 20, Plane{100.0, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  const struct {
    double north;
    bool within;
    double error;
  } cases[] = {{0.0, true, 0.25}, {500.0, false, kUnset}};
  for (const auto& c : cases) {
    auto bucket = LevelBucket(*file);
    RecordingController controller;
    bucket->SetControlInterface(&controller);
    CGeoPoint position(c.north, 0.0, 100.75); // the edge at 99.75
    bucket->UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
    // The error is design minus edge. The position at 100.75 less the 1 m drop puts the edge at
    // 99.75, and 100.0 - 99.75 = 0.25, positive when the edge is below the design.
    EXPECT_EQ(bucket->CalcControlData(design.Iterator()), c.within);
    const auto sends = controller.Sends(Send::Elevation);
    // Outside the design there is still exactly one elevation send, carrying kUnset: a receiver
    // must expect the sentinel, not silence.
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].position, IMPLEMENT_CONTROL_MAIN);
    if (c.within)
      EXPECT_NEAR(sends[0].value, c.error, kTight);
    else
      EXPECT_EQ(sends[0].value, kUnset);
    EXPECT_FALSE(sends[0].flag);
    // The controller is declared after the bucket and so destroyed before it; the bucket has to
    // let go of the pointer first.
    bucket->SetControlInterface(nullptr);
  }
}

TEST(LoaderBucket, TheTiltRoutinesLeaveTheirOutputsWhereTheSensorGivesNoSolution)
{
  auto file = EmptyMachineFile();
  CLoaderBucket bucket(L"Bucket", *file);
  const double halfPi = kPi / 2;
  // Nonzero starting values, so that outputs left alone can be told from outputs written as zero.
  double pitch = 0.3, roll = -0.2;
  bucket.CalcTiltBucketPitchAndRoll(0.0, halfPi, 0.1, pitch, roll); // sensor pitched straight up
  EXPECT_EQ(pitch, 0.3);
  EXPECT_EQ(roll, -0.2);
  bucket.CalcTiltBucketPitchAndRollSingleAxis(0.0, halfPi, 0.05, pitch); // on its axis
  EXPECT_EQ(pitch, 0.3);
  // Level sensor, level body: the bucket's frame stands a quarter turn from the sensor's.
  pitch = roll = 0.0;
  bucket.CalcTiltBucketPitchAndRoll(0.0, 0.0, 0.0, pitch, roll);
  EXPECT_NEAR(pitch, 0.0, kTight);
  EXPECT_NEAR(roll, 0.0, kTight);
  // With a level sensor pitch the result is the third argument less the first, 0.5 - 0.2 = 0.3.
  // The call above brought pitch to about zero, so this 0.3 is not the starting value left over.
  bucket.CalcTiltBucketPitchAndRollSingleAxis(0.2, 0.0, 0.5, pitch);
  EXPECT_NEAR(pitch, 0.3, kTight);
}

TEST(LoaderBucket, TheBucketRecordIsReadAndWrittenBackUnchanged)
{
  auto file = MachineFileWith(L"");
  XMLWheelLoaderBucket record;
  record.Name = L"Rock bucket";
  record.Flags = 0x0002;
  record.Width = 2.6;
  record.Length = 1.4;
  record.TiltPivotOffset = 0.35;
  record.SensorRotationOffset = 0.01;
  record.BaseAngle = 0.2;
  record.TiltBucketSensorPitchOffset = -0.02;
  record.TiltBucketSensorRollOffset = 0.03;
  ASSERT_TRUE(file->CreateRecord(record));
  // The whole file as text, so that a difference in any field, and not just in those checked by
  // getter, shows up at the end.
  const CString written = file->WriteToStringW(false);

  XMLWheelLoaderBucket read;
  ASSERT_TRUE(file->ExtractRecord(read, 0));
  CLoaderBucket bucket(L"Bucket", *file);
  bucket.UpdateBucketParam(read);
  EXPECT_EQ(bucket.BucketName(), L"Rock bucket");
  EXPECT_EQ(bucket.BucketWidth(), 2.6);
  EXPECT_EQ(bucket.BucketLength(), 1.4);
  EXPECT_EQ(bucket.TiltLength(), 0.35);
  EXPECT_FALSE(bucket.IsTiltBucket());
  EXPECT_TRUE(bucket.IsTiltSensorDualAxis());
  XMLWheelLoaderBucket out;
  // The record is extracted afresh before the export, so a field the bucket does not fill in keeps
  // its stored value.
  ASSERT_TRUE(file->ExtractRecord(out, 0));
  bucket.ExportBucketInfo(out);
  ASSERT_TRUE(file->ModifyRecord(out, false, 0));
  EXPECT_EQ(file->WriteToStringW(false), written);
}

TEST(LoaderBucket, ItsMenuEntryIsItsFirstIdAndOpensTheBladeDialog)
{
  auto file = EmptyMachineFile();
  CLoaderBucket bucket(L"Bucket", *file);
  std::vector<MenuTree> menus;
  // The id comes back as it was given and no menu entry is added, yet 70 is the id the requests
  // below answer to.
  EXPECT_EQ(bucket.GetControlMenuIDs(70, menus), 70);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT extra = 0;
  EXPECT_FALSE(bucket.MenuRequest(71, &dialog, nullptr, 0, extra));
  EXPECT_TRUE(bucket.MenuRequest(70, &dialog, nullptr, 0, extra));
  EXPECT_NE(dialog, nullptr);
  bool changed = false;
  EXPECT_FALSE(bucket.EndMenuRequest(71, IDOK, changed));
  // Only its own id is handled; closing with IDOK then reports a change.
  EXPECT_TRUE(bucket.EndMenuRequest(70, IDOK, changed));
  EXPECT_TRUE(changed);
}

TEST(MixerDrum, WithoutARecordTheRadiusIsTheDefaultAndTheDrumFeedsItsOwnCrossSensor)
{
  auto file = MachineFileWith(L"");
  CMixerDrum drum(L"Drum", *file);
  EXPECT_EQ(drum.Identifier(), L"MixerDrum");
  EXPECT_EQ(drum.DrumRadius(), 0.6);
  // The drum has a cross-slope sensor from construction; none is set here.
  EXPECT_EQ(drum.CrossSlopeSensor()->Name(), L"Fake");
  CGeoPoint position(10.0, 20.0, 30.0);
  // The fourth argument, 0.04, is what the drum hands to that sensor, and it must come back
  // unaltered.
  drum.UpdateTrans(position, L"", 0.0, 0.04, false, 0.0, 0.0);
  double slope = 0.0;
  ASSERT_TRUE(drum.CrossSlopeSensor()->GetSlope(slope));
  EXPECT_EQ(slope, 0.04);
}

TEST(MixerDrum, SavingWritesOnlyTheRadiusAndReadsBackTheSame)
{
  auto file = MachineFileWith(L"");
  XMLRotaryMixer record;
  record.DrumRadius = 0.75;
  // The boom length and pivot height are not the drum's to change. They are given values here so
  // that the comparison of whole records shows if saving resets them.
  record.BoomLength = 3.3;
  record.PivotHeight = 1.7;
  ASSERT_TRUE(file->CreateRecord(record));
  // The record must be in the file before the drum is made, because the constructor reads the
  // radius.
  auto drum = std::make_unique<CMixerDrum>(L"Drum", *file);
  EXPECT_EQ(drum->DrumRadius(), 0.75);
  drum->BuildXML(*file);
  const CString first = file->WriteToStringW(false);
  XMLRotaryMixer back;
  ASSERT_TRUE(file->ExtractRecord(back, 0));
  EXPECT_EQ(back, record);
  // A second drum, built from the saved file, saves again: the text must settle after the first
  // save.
  drum = std::make_unique<CMixerDrum>(L"Drum", *file);
  drum->BuildXML(*file);
  EXPECT_EQ(file->WriteToStringW(false), first);
}

TEST(MixerDrum, TheEdgePointsLieHalfTheWidthEachSideOfTheDrumCentre)
{
  auto file = MachineFileWith(L"");
  CMixerDrum drum(L"Drum", *file);
  drum.SetWidth(2.0);
  // The two arguments become the northing and elevation shared by all three points; the width
  // alone spreads them, to -1.0 and 1.0 east.
  drum.SetCuttingEdge(-1.5, -0.6);
  CGeoPoint left, middle, right;
  ASSERT_TRUE(drum.GetPOI(CImplement::kLeft, left, false));
  ASSERT_TRUE(drum.GetPOI(CImplement::kMiddle, middle, false));
  ASSERT_TRUE(drum.GetPOI(CImplement::kRight, right, false));
  EXPECT_NEAR(left.Easting(), -1.0, kTight);
  EXPECT_NEAR(right.Easting(), 1.0, kTight);
  for (CGeoPoint* p : {&left, &middle, &right}) {
    EXPECT_NEAR(p->Northing(), -1.5, kTight);
    EXPECT_NEAR(p->Elevation(), -0.6, kTight);
  }
  EXPECT_TRUE(drum.MiddleIsPrimaryPOI());
  drum.SetElevControlOffsetFromMidPoint(1.0);
  EXPECT_TRUE(drum.RightIsPrimaryPOI());
  EXPECT_EQ(drum.SteerControlOffsetFromMidPoint(), 1.0);
  // 0.4 is not half the width, so both the elevation and the steering offset go back to 0.0 and
  // the 0.4 is not kept.
  drum.SetElevControlOffsetFromMidPoint(0.4);
  EXPECT_TRUE(drum.MiddleIsPrimaryPOI());
  EXPECT_EQ(drum.ElevControlOffsetFromMidPoint(), 0.0);
  EXPECT_EQ(drum.SteerControlOffsetFromMidPoint(), 0.0);
}

// The excavator attachments: primary point and control offset kept on an edge, the control data
// of the primary point, the bucket's slopes from its registered points, the cutting wheel one
// radius nearer the design, the factory's keys and the three tilt solutions.
#include "dovrel/compass/3Vector.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "sabrel/LogFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace implementtest;

namespace {

constexpr double kDeg = kPi / 180;

class Excavator : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
};

XMLExcavatorAttachment Record(WORD flags)
{
  XMLExcavatorAttachment record;
  record.Flags = flags;
  record.Name = L"Tool";
  record.Width = 2.0;
  record.Length = 1.2;
  record.WheelDiameter = 1.2;
  return record;
}

} // namespace

TEST_F(Excavator, TheControlOffsetSnapsToAnEdgeAndMovesThePrimaryWithIt)
{
  CExcavatorBucket bucket(L"Bucket", *file_);
  bucket.SetWidth(2.0);
  EXPECT_TRUE(bucket.MiddleIsPrimaryPOI());
  bucket.SetElevControlOffsetFromMidPoint(0.3);
  EXPECT_TRUE(bucket.MiddleIsPrimaryPOI());
  EXPECT_EQ(bucket.ElevControlOffsetFromMidPoint(), 0.0);
  bucket.SetElevControlOffsetFromMidPoint(-1.0);
  EXPECT_TRUE(bucket.LeftIsPrimaryPOI());
  EXPECT_EQ(bucket.ElevControlOffsetFromMidPoint(), -1.0);
  EXPECT_TRUE(bucket.SetPrimaryPOI(CImplement::kRight));
  EXPECT_EQ(bucket.ElevControlOffsetFromMidPoint(), 1.0);
  EXPECT_FALSE(bucket.SetPrimaryPOI(L"Teeth"));
  EXPECT_EQ(bucket.ElevControlOffsetFromMidPoint(), 0.0);
  EXPECT_TRUE(bucket.RightIsPrimaryPOI());
  // The guidance kind moves only the steering offset.
  bucket.SetLeftEdgeAsPrimary(POI_TYPE_GUIDANCE);
  EXPECT_TRUE(bucket.RightIsPrimaryPOI());
  EXPECT_EQ(bucket.SteerControlOffsetFromMidPoint(), -1.0);
}

TEST_F(Excavator, ThePrimaryPointControlsAndBestFitNeedsNoSecondIntersection)
{
  Design design(0, 0, 20, 20, Plane{9.95, 0, 0});
  CExcavatorBucket bucket(L"Bucket", *file_);
  CGeoPoint middle(0, 0, 0);
  CGeoPoint left(0, -1, 0), right(0, 1, 0), base(-0.8, 0, 0.6);
  bucket.UpdatePOI(left, middle, right, base);
  CGeoPoint pose(10, 10, 10);
  bucket.UpdateTrans(pose, L"", 0.0, 0.0, false, 0.0, 0.0);
  ASSERT_TRUE(bucket.CalcControlData(design.Iterator()));
  EXPECT_NEAR(bucket.GetLastCalcDz(), -0.05, kTight);
  EXPECT_NEAR(bucket.GetSurfaceIntersectAtPPOI().StartPt().Elevation(), 10.0, kTight);
  bucket.EnableBestFitElevationControl(true);
  Design above(0, 0, 20, 20, Plane{10.2, 0, 0});
  ASSERT_TRUE(bucket.CalcControlData(above.Iterator()));
  EXPECT_NEAR(bucket.GetLastCalcDz(), 0.2, kTight); // from the best fit of the three edge points
  Design elsewhere(100, 100, 120, 120, Plane{10.0, 0, 0});
  bucket.EnableBestFitElevationControl(false);
  EXPECT_FALSE(bucket.CalcControlData(elsewhere.Iterator()));
  EXPECT_EQ(bucket.GetLastCalcDz(), kUnset);
}

TEST_F(Excavator, TheBucketSlopesFollowItsRegisteredPoints)
{
  CExcavatorBucket bucket(L"Bucket", *file_);
  CGeoPoint middle(0, 0, 0), base(-0.8, 0, 0.6), left(0, -1, 0.3), right(0, 1, 0.3);
  bucket.UpdatePOI(left, middle, right, base);
  CGeoPoint pose(10, 10, 10);
  bucket.UpdateTrans(pose, L"", 0.0, 0.0, false, 0.0, 0.0);
  double main = 0, cross = 1;
  ASSERT_TRUE(bucket.GetMainSlope(main));
  EXPECT_NEAR(main, std::atan(0.75), kTight);
  bucket.UpdateTrans(pose, L"", 0.0, 0.25, false, 0.0, 0.0); // the machine rolls the frame
  ASSERT_TRUE(bucket.GetCrossSlope(cross));
  EXPECT_NEAR(cross, 0.0, kTight); // level in the bucket's own frame, whatever the roll
  EXPECT_FALSE(bucket.FixedCrossSlopeInUse());
  CGeoPoint gridBase;
  ASSERT_TRUE(bucket.MidBase(gridBase, false));
  std::vector<CString> names;
  bucket.GetPOINames(names);
  EXPECT_EQ(names.size(), 3u); // the base has no display string and is not listed
}

TEST_F(Excavator, TheFactoryKeysOnTheWholeFlagsWord)
{
  const struct {
    WORD flags;
    const wchar_t* identifier;
    UINT bitmap;
  } cases[] = {{0x80, L"CuttingWheel", 16405}, {0x81, L"Bucket", 15026}, {0x10, L"Bucket", 15099},
               {0x05, L"Bucket", 15026}, {0x30, L"Bucket", 15099}, {0x20, L"Bucket", 15100}};
  for (const auto& c : cases) {
    std::unique_ptr<CExcavatorAttachment> made(ExcavatorAttachmentFactory::CreateAttachment(Record(c.flags)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Identifier(), c.identifier) << c.flags;
    EXPECT_EQ(made->BitmapID(), c.bitmap) << c.flags;
    EXPECT_EQ(made->Flags(), c.flags);
    EXPECT_EQ(made->Width(), 2.0);
    EXPECT_EQ(made->Name(), L"Tool");
  }
  std::unique_ptr<CExcavatorAttachment> clamshell(ExcavatorAttachmentFactory::CreateAttachment(Record(0x10)));
  double main = 42;
  EXPECT_FALSE(clamshell->GetMainSlope(main));
  EXPECT_EQ(main, 42);
  std::unique_ptr<CExcavatorAttachment> made(ExcavatorAttachmentFactory::CreateAttachment(Record(0x80)));
  auto* wheel = dynamic_cast<CExcavatorCuttingWheel*>(made.get());
  ASSERT_NE(wheel, nullptr);
  EXPECT_NEAR(wheel->CuttingRadius(), 0.6, kTight);
}

// The dual-axis tilt sensor and inverted rotation sensor bits tell how the sensors read, not what
// the attachment is: a wheel that carries them (edited from a tilting or rotating bucket) is
// still a wheel, and a bucket still a bucket, with the flags it was given.
TEST_F(Excavator, TheSensorBitsDoNotChangeTheKindOfAttachment)
{
  const struct {
    WORD flags;
    const wchar_t* identifier;
  } cases[] = {{0x0082, L"CuttingWheel"}, {0x0880, L"CuttingWheel"}, {0x0882, L"CuttingWheel"},
               {0x0883, L"Bucket"},       {0x0003, L"Bucket"},       {0x0807, L"Bucket"},
               {0x0802, L"Bucket"}};
  for (const auto& c : cases) {
    std::unique_ptr<CExcavatorAttachment> made(ExcavatorAttachmentFactory::CreateAttachment(Record(c.flags)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Identifier(), c.identifier) << c.flags;
    EXPECT_EQ(made->Flags(), c.flags);
  }
  std::unique_ptr<CExcavatorAttachment> made(ExcavatorAttachmentFactory::CreateAttachment(Record(0x0882)));
  auto* wheel = dynamic_cast<CExcavatorCuttingWheel*>(made.get());
  ASSERT_NE(wheel, nullptr);
  EXPECT_NEAR(wheel->CuttingRadius(), 0.6, kTight);
  EXPECT_TRUE(wheel->IsRotationInverted());
}

TEST_F(Excavator, ALaterRegistrationTakesItsFlagsOnly)
{
  int made = 0;
  ExcavatorAttachmentFactory::AddType(0x10, [&made](const XMLExcavatorAttachment& record) -> CExcavatorAttachment* {
    ++made;
    return new CExcavatorCuttingWheel(record);
  });
  std::unique_ptr<CExcavatorAttachment> clamshell(ExcavatorAttachmentFactory::CreateAttachment(Record(0x10)));
  std::unique_ptr<CExcavatorAttachment> tilting(ExcavatorAttachmentFactory::CreateAttachment(Record(0x01)));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(clamshell->Identifier(), L"CuttingWheel");
  EXPECT_EQ(tilting->Identifier(), L"Bucket");
  ExcavatorAttachmentFactory::AddType(
      0x10, [](const XMLExcavatorAttachment& record) -> CExcavatorAttachment* { return new CExcavatorBucket(record); });
}

TEST_F(Excavator, TheCuttingWheelMeasuresFromItsRim)
{
  const struct {
    double above, error;
  } cases[] = {{1.0, -0.4}, {0.5, 0.1}};
  for (const auto& c : cases) {
    std::unique_ptr<CExcavatorAttachment> wheel(ExcavatorAttachmentFactory::CreateAttachment(Record(0x80)));
    Design design(0, 0, 20, 20, Plane{10.0 - c.above, 0, 0});
    CGeoPoint pose(10, 10, 10);
    wheel->UpdateTrans(pose, L"", 0.0, 0.0, false, 0.0, 0.0);
    ASSERT_TRUE(wheel->CalcControlData(design.Iterator()));
    EXPECT_NEAR(wheel->GetLastCalcDz(), c.error, kTight) << c.above;
    EXPECT_NEAR(wheel->GetSurfaceIntersectAtPPOI().StartPt().Elevation(), 10.0 - 0.6, kTight);
  }
}

TEST(TiltSolutions, SingleAxisOutsideItsRangeKeepsThePreviousRoll)
{
  CXMLMachineFile file;
  CExcavatorBucket bucket(L"Bucket", file);
  for (double pitch : {0.0, 5 * kDeg, -9 * kDeg}) {
    EXPECT_EQ(bucket.CalcTiltingAttachmentPitchAndRollSingleAxis(0.0, pitch, 0.123, 0.2, 0.0, 0.0), 0.123);
    EXPECT_FALSE(bucket.HasLastTiltCalculationConverged());
  }
}

TEST(TiltSolutions, SingleAxisWithTheStickDownReturnsTheSensorAngleConverged)
{
  CXMLMachineFile file;
  CExcavatorBucket bucket(L"Bucket", file);
  for (double p4 : {-0.4, 0.0, 0.25})
    for (double p5 : {0.0, 0.1}) {
      const double roll = bucket.CalcTiltingAttachmentPitchAndRollSingleAxis(0.0, -kPi / 2, 0.05, p4, p5, 0.0);
      EXPECT_NEAR(roll, p4 + p5, kTight) << p4 << " " << p5;
      EXPECT_TRUE(bucket.HasLastTiltCalculationConverged());
    }
}

TEST(TiltSolutions, DualAxisRecoversTheRollThatTurnedTheSensorAxis)
{
  CXMLMachineFile file;
  CExcavatorBucket bucket(L"Bucket", file);
  for (double bodyRoll : {-0.2, 0.0, 0.15})
    for (double pitch : {-2.0, -1.2, -0.6})
      for (double roll : {-0.9, -0.3, 0.0, 0.4, 1.1}) {
        const C3MatrixTransform rx = C3MatrixTransform::Rotation(static_cast<float>(-bodyRoll), C3Vector(1, 0, 0));
        const C3MatrixTransform ry = C3MatrixTransform::Rotation(static_cast<float>(pitch + kPi / 2), C3Vector(0, 1, 0));
        const C3Vector a = rx * (ry * C3Vector(1, 0, 0));
        const C3Vector w = rx * C3Vector(0, 1, 0);
        // The measuring direction is W turned back by the roll about the tilt axis.
        const C3Vector n = C3MatrixTransform::Rotation(static_cast<float>(-roll), a) * w;
        const double sensor = std::asin(-n.z);
        const double found =
            bucket.CalcTiltingAttachmentPitchAndRollDualAxis(bodyRoll, pitch, roll + 0.01, sensor, 0.0);
        // Single precision throughout.
        EXPECT_NEAR(found, roll, 2e-5) << bodyRoll << " " << pitch << " " << roll;
        EXPECT_TRUE(bucket.HasLastTiltCalculationConverged());
      }
}

TEST(TiltSolutions, DualAxisGivesUpOnASteepAxisOrNoSolution)
{
  CXMLMachineFile file;
  CExcavatorBucket bucket(L"Bucket", file);
  // A stick pointing straight down stands the tilt axis vertical.
  EXPECT_EQ(bucket.CalcTiltingAttachmentPitchAndRollDualAxis(0.0, 0.0, 0.2, 0.1, 0.0), 0.2);
  EXPECT_FALSE(bucket.HasLastTiltCalculationConverged());
  // A sensor angle no measuring direction square to the axis can have.
  EXPECT_EQ(bucket.CalcTiltingAttachmentPitchAndRollDualAxis(0.0, -1.2, 0.2, 1.5, 0.0), 0.2);
  EXPECT_FALSE(bucket.HasLastTiltCalculationConverged());
}

TEST(TiltSolutions, PitchAndRollFromAnEstimatingSensor)
{
  CXMLMachineFile file;
  CExcavatorBucket bucket(L"Bucket", file);
  const auto dir = std::filesystem::path(::testing::TempDir()) / "implement_tilt_log";
  std::filesystem::create_directories(dir);
  const auto path = dir / "tilt.log";
  CLogFile* log = CLogFile::LocalInstance(nullptr, path.wstring().c_str());
  bucket.SetLog(log);

  // On its side the sensor only decides the sign of the pitch: no roll, no log line.
  double pitch = -0.3, roll = 0.2;
  bucket.CalcTiltingAttachmentPitchAndRoll(0.0, 0.5, kPi / 2, 0.0, 0.0, pitch, roll);
  EXPECT_NEAR(pitch, -std::acos(std::sin(0.5)), 1e-12);
  EXPECT_EQ(roll, 0.2);
  EXPECT_FALSE(bucket.HasLastTiltCalculationConverged());

  // 5 degrees from the vertical moves the pitch but not the roll.
  pitch = 0.0, roll = 0.2;
  bucket.CalcTiltingAttachmentPitchAndRoll(0.0, std::asin(std::cos(5 * kDeg)), 0.0, 0.0, 0.0, pitch, roll);
  EXPECT_NEAR(std::fabs(pitch), 5 * kDeg, 1e-9);
  EXPECT_EQ(roll, 0.2);
  EXPECT_FALSE(bucket.HasLastTiltCalculationConverged());

  // Well away from the vertical the roll is solved and the line is written.
  pitch = 0.5, roll = 0.0;
  bucket.CalcTiltingAttachmentPitchAndRoll(0.0, 0.6, 0.1, 0.0, 0.0, pitch, roll);
  EXPECT_TRUE(bucket.HasLastTiltCalculationConverged());
  CLogFile::DestroyLocalInstance(log);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Roll_1="), std::string::npos) << text;
  EXPECT_NE(text.find(",New roll="), std::string::npos);
  // A line for each solution that reached the roll step: the 5-degree one and the last.
  std::size_t lines = 0;
  for (std::size_t at = text.find("Roll_1="); at != std::string::npos; at = text.find("Roll_1=", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u);
  std::filesystem::remove_all(dir);
}

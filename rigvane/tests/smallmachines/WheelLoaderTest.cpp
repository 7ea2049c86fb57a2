// The wheel loader's model: what a fresh machine holds, what reading and saving its file keep,
// its buckets and the current bucket, the hub sensors it reports and accepts, and its plain
// answers (primary point by offset, arm angles, site record words, texts).
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "testsupport/TempFolder.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <numbers>

namespace wheelloader_model_test {

using namespace loadertest;

constexpr double kPi = std::numbers::pi;

// Construction reads the file: the tests look at the machine's values straight afterwards, with no
// separate read call. What the file should hold at that read must therefore be in it before this
// call.
std::unique_ptr<TestLoader> MakeLoader(CXMLMachineFile& file)
{
  return std::make_unique<TestLoader>(kLoaderName, file);
}

TEST(WheelLoaderModel, AnEmptyFileGivesTheRecordsDefaultsAndTheInitialBucketWidth)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto loader = MakeLoader(file);
  EXPECT_DOUBLE_EQ(loader->LoaderBoomLength(), 2.0);
  EXPECT_DOUBLE_EQ(loader->LoaderBoomPivotHeight(), 1.0);
  // The null value marks a focus distance that the file does not give, which keeps it apart from a
  // real distance of 0.
  EXPECT_EQ(loader->LoaderRecord().PlanViewFocusDistFromBoomPivot, XML_NULL_DOUBLE);
  EXPECT_EQ(loader->LoaderRecord().ProfileViewFocusDistFromBoomPivot, XML_NULL_DOUBLE);
  EXPECT_TRUE(loader->LoaderRecord().Buckets.empty());
  EXPECT_TRUE(loader->LoaderRecord().CurrentBucket.IsEmpty());
  XMLWheelLoaderBucket current;
  EXPECT_FALSE(loader->GetCurrentBucket(current));
  ASSERT_NE(loader->Bucket(), nullptr);
  // The initial width is 3.2, not the 3.0 of a default bucket record. The difference lets other
  // tests tell an implement that was never given a bucket from one that was given the default
  // record.
  EXPECT_DOUBLE_EQ(loader->Bucket()->Width(), 3.2);
  EXPECT_EQ(loader->Implement(), loader->Bucket());
  EXPECT_EQ(loader->GNSSSensor()->Name(), CString(L"Body"));
  // The hub record starts at the defaults: the setting's address, ports 3000 and 3001.
  EXPECT_EQ(loader->HubRecord().IpAddr, XMLVendrak::DefaultAddress());
  EXPECT_EQ(loader->HubRecord().TcpPort, 3000);
  EXPECT_EQ(loader->HubRecord().UdpPort, 3001);
}

TEST(WheelLoaderModel, TheBucketsAntennaEntriesPlaceTheBoomPivotAndTheBodyTakesTheDimensionsWidth)
{
  LoaderFileSpec spec;
  // The foreign antenna comes first, with values unlike the others, so taking the first entry
  // instead of looking for the name would show in the pivot.
  spec.antennas = {Antenna(L"Some Other Antenna", 9.0, 9.0, 9.0),
                   Antenna(CLoaderBucket::kMainAntenna, 2.5, -1.5, 0.6),
                   Antenna(CLoaderBucket::kAuxAntenna, 2.4, -1.4, -0.6)};
  XMLVehicleDimensions dimensions;
  dimensions.Width = 2.9;
  spec.dimensions = dimensions;
  XMLWheelLoader record;
  record.DO1Used = true;
  spec.record = record;
  auto file = LoaderFile(spec);
  auto loader = MakeLoader(*file);
  CGeoPoint pivot, tip, tilt;
  loader->GetPoints(pivot, tip, tilt);
  // The pivot is the main antenna's entry with its signs turned and its values reordered: -1.5
  // gives northing 1.5, 0.6 gives easting -0.6 and 2.5 gives elevation -2.5. The auxiliary entry
  // would have given 1.4, 0.6 and -2.4.
  EXPECT_DOUBLE_EQ(pivot.Northing(), 1.5);
  EXPECT_DOUBLE_EQ(pivot.Easting(), -0.6);
  EXPECT_DOUBLE_EQ(pivot.Elevation(), -2.5);
  EXPECT_DOUBLE_EQ(loader->BodyWidthInForce(), 2.9);
}

TEST(WheelLoaderModel, ReadingWithoutAngleSensorsRestsTheBoomOnTheGround)
{
  // The boom is rested on the ground when two conditions meet: the record says that there are no
  // angle sensors, and the file has an implement record. The second and third rows each break one
  // of them and keep the boom at 0.
  struct Case {
    bool angleSensors;
    bool implementRecord;
    double expectedBoom;
  };
  // With the defaults (2.0 m boom, 1.0 m pivot height) the bucket pivot reaches the ground at
  // about -29.85 degrees; no implement record leaves the pose as it was.
  const Case cases[] = {{false, true, -0.52098}, {true, true, 0.0}, {false, false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angleSensors << " " << c.implementRecord);
    LoaderFileSpec spec;
    spec.implement = c.implementRecord;
    XMLWheelLoader record;
    record.DO1Used = c.angleSensors;
    spec.record = record;
    auto file = LoaderFile(spec);
    auto loader = MakeLoader(*file);
    // The tolerance is tight enough to tell the expected -0.52098 from the plain arcsine of height
    // over length, -asin(1.0 / 2.0) = -0.52360.
    EXPECT_NEAR(loader->LoaderBoomAngle(), c.expectedBoom, 5e-5);
  }
}

TEST(WheelLoaderModel, SavingWithoutTheSecondAntennaEmptiesTheBodyReceiversSecondAntenna)
{
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual);
    LoaderFileSpec spec;
    XMLWheelLoader record;
    // This flag decides what the save does with the second antenna: set, its name and type
    // survive; clear, both are emptied although the file held them before the machine was made.
    record.OstrevelUsed = dual;
    spec.record = record;
    auto file = LoaderFile(spec);
    XMLGPS gps;
    gps.Name = L"Body";
    gps.SecondAntenna.Name = L"Aux Antenna";
    gps.SecondAntenna.Type = L"Helix";
    ASSERT_TRUE(file->CreateRecord(gps));
    auto loader = MakeLoader(*file);
    loader->BuildXML(*file);
    XMLGPS saved;
    saved.Name = L"Body";
    ASSERT_TRUE(file->ExtractRecord(saved, 0));
    EXPECT_EQ(saved.SecondAntenna.Name.IsEmpty(), !dual);
    EXPECT_EQ(saved.SecondAntenna.Type.IsEmpty(), !dual);
  }
}

TEST(WheelLoaderModel, SavingKeepsTheFilesHubRecordAndWritesTheDefaultsOnlyWhereThereIsNone)
{
  struct Case {
    bool inFile;
    const wchar_t* address;
    int tcp, udp;
  };
  const Case cases[] = {{true, L"10.20.30.40", 4100, 4101}, {false, nullptr, 3000, 3001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inFile);
    auto file = LoaderFile({});
    auto loader = MakeLoader(*file);
    if (c.inFile) {
      // Written after the machine read the file, as the setup's hub page does.
      XMLVendrak hub;
      hub.IpAddr = c.address;
      hub.TcpPort = c.tcp;
      hub.UdpPort = c.udp;
      ASSERT_TRUE(file->CreateRecord(hub));
    }
    // In the first case the machine read the file before the hub record was in it, so its own copy
    // still has ports 3000 and 3001. The save must let the file's 4100 and 4101 stand instead of
    // writing that copy over them.
    loader->BuildXML(*file);
    XMLVendrak saved;
    ASSERT_TRUE(file->ExtractRecord(saved, 0));
    EXPECT_EQ(saved.IpAddr, c.inFile ? CString(c.address) : XMLVendrak::DefaultAddress());
    EXPECT_EQ(saved.TcpPort, c.tcp);
    EXPECT_EQ(saved.UdpPort, c.udp);
    // Read back, the machine holds what was saved.
    loader->UpdateParametersFromXML(*file);
    // Until this second read the machine's copy and the file may differ; after it they have to be
    // equal in both cases.
    EXPECT_EQ(loader->HubRecord(), saved);
  }
}

TEST(WheelLoaderModel, TheRecordRoundTripsThroughASaveAndALegacyNodeElementGivesTheBodySensor)
{
  XMLWheelLoader record;
  record.BoomLength = 2.7;
  record.PivotHeight = 1.3;
  record.PlanViewFocusDistFromBoomPivot = 4.0;
  record.BodySensorRollOffset = 0.01;
  record.CurrentBucket = L"Rock";
  record.Buckets = {Bucket(L"Rock", 1.2, 2.8), Bucket(L"Light", 1.4, 3.4)};
  LoaderFileSpec spec;
  spec.record = record;
  auto file = LoaderFile(spec);
  auto loader = MakeLoader(*file);
  loader->BuildXML(*file);
  XMLWheelLoader saved;
  ASSERT_TRUE(file->ExtractRecord(saved, 0));
  // The whole record is compared first, then a few literal values, because two records that had
  // both lost a value would still be equal to each other.
  EXPECT_EQ(saved, loader->LoaderRecord());
  EXPECT_DOUBLE_EQ(saved.BoomLength, 2.7);
  ASSERT_EQ(saved.Buckets.size(), 2u);
  EXPECT_EQ(saved.Buckets[1].Name, CString(L"Light"));

  // An older file names the sensors' nodes in "BodySensorID" and its siblings, with no
  // inclinometer children.
  auto legacy = ReadFixture("WheelLoaderLegacySensors.mx3");
  auto old = MakeLoader(*legacy);
  const XMLWheelLoader& read = old->LoaderRecord();
  EXPECT_DOUBLE_EQ(read.BoomLength, 2.4);
  EXPECT_EQ(read.BodySensor.MountedOn, CString(L"Body"));
  EXPECT_EQ(read.BodySensor.NodeID, 12u);
  // The old element gives a node but no serial number, and the record then holds -1 as an unsigned
  // value, 4294967295, rather than 0.
  EXPECT_EQ(read.BodySensor.SerialNumber, static_cast<DWORD>(-1));
  EXPECT_EQ(read.BoomSensor.NodeID, 13u);
  EXPECT_EQ(read.BucketSensor.NodeID, 14u);
}

TEST(WheelLoaderModel, ASavedMachineSavedAgainKeepsItsFileByteForByte)
{
  testsupport::TempFolder folder("wheelloader-save");
  const CString path = CString((folder.Path() / "Loader.mx3").string().c_str());
  // The record fills optional parts as well (both flags, a focus distance, a tilting bucket with
  // its own sensor), so that a value which changes from one save to the next has a chance to show
  // in the bytes.
  XMLWheelLoader record;
  record.DO1Used = true;
  record.OstrevelUsed = true;
  record.PlanViewFocusDistFromBoomPivot = 3.5;
  record.CurrentBucket = L"Rock";
  record.Buckets = {Bucket(L"Rock", 1.2, 2.8, 0.1), Bucket(L"Tilt", 1.0, 2.0, 0.2, 1, 0.4)};
  record.Buckets[1].TiltSensor.NodeID = 9;
  LoaderFileSpec spec;
  spec.record = record;
  spec.antennas = {Antenna(CLoaderBucket::kMainAntenna, 2.5, -1.5, 0.6),
                   Antenna(CLoaderBucket::kAuxAntenna, 2.4, -1.4, -0.6)};
  XMLVehicleDimensions dimensions;
  dimensions.Width = 2.9;
  spec.dimensions = dimensions;
  auto file = LoaderFile(spec);
  auto loader = MakeLoader(*file);
  // The first save builds the file afresh, the next rebuilds it where it stands (the machine
  // file's order of records): from then on the file holds still.
  ASSERT_TRUE(loader->SaveXML(path, true));
  ASSERT_TRUE(loader->SaveXML(true));
  // Opens the file anew at each call, so it sees the latest save, and in binary mode, so that
  // line-end translation cannot hide a difference.
  const auto bytes = [&] {
    std::ifstream in((folder.Path() / "Loader.mx3").string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = bytes();
  // Without this, a file that could not be read would give two empty strings, and the comparisons
  // below would pass.
  ASSERT_FALSE(first.empty());
  // A menu's save rebuilds the file from what the machine read back: nothing moves.
  ASSERT_TRUE(loader->SaveXML(true));
  EXPECT_EQ(bytes(), first);
  // A machine read from the saved file saves the same file.
  CXMLMachineFile saved;
  // This goes through the file on disk into a second machine, so nothing the first machine still
  // holds in memory can help the second one write the same bytes.
  ASSERT_TRUE(saved.ReadFromFile(path));
  auto again = MakeLoader(saved);
  ASSERT_TRUE(again->SaveXML(path, true));
  EXPECT_EQ(bytes(), first);
  EXPECT_EQ(again->LoaderRecord(), loader->LoaderRecord());
}

TEST(WheelLoaderModel, TheCurrentBucketIsFoundByItsExactNameAndReachesTheImplement)
{
  XMLWheelLoader record;
  // The two buckets named "Rock" differ in width and length, which shows which of them a lookup
  // returned: 2.8 for the first, 3.9 for the second.
  record.Buckets = {Bucket(L"Bucket", 1.1, 2.6), Bucket(L"Rock", 1.2, 2.8), Bucket(L"Rock", 1.9, 3.9)};
  record.CurrentBucket = L"Rock";
  LoaderFileSpec spec;
  spec.record = record;
  auto file = LoaderFile(spec);
  auto loader = MakeLoader(*file);
  // Read from the file: the first bucket of the name wins.
  EXPECT_DOUBLE_EQ(loader->Bucket()->Width(), 2.8);
  EXPECT_EQ(loader->Bucket()->BucketName(), CString(L"Rock"));

  struct Case {
    const wchar_t* name;
    bool found;
    double width;
    double length;
  };
  // The rows run on one loader, one after the other. "Rock" comes again after three misses to show
  // that a miss changes the current name and the implement but leaves the bucket list as it was.
  const Case cases[] = {
      {L"Bucket", true, 2.6, 1.1},
      // Names are compared exactly; none found gives the default record, 1.0 m by 3.0 m.
      {L"bucket", false, 3.0, 1.0},
      {L"Unknown", false, 3.0, 1.0},
      {L"", false, 3.0, 1.0},
      {L"Rock", true, 2.8, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    loader->SetCurrentBucket(c.name);
    // The name is stored even when no bucket has it, so the record's current name is no proof that
    // such a bucket exists; GetCurrentBucket's result is.
    EXPECT_EQ(loader->LoaderRecord().CurrentBucket, CString(c.name));
    XMLWheelLoaderBucket current;
    // A width no bucket has, so that a write to the output on a failed lookup would be noticed.
    current.Width = -1.0;
    EXPECT_EQ(loader->GetCurrentBucket(current), c.found);
    if (!c.found) {
      EXPECT_DOUBLE_EQ(current.Width, -1.0); // untouched
    }
    EXPECT_DOUBLE_EQ(loader->Bucket()->Width(), c.width);
    EXPECT_DOUBLE_EQ(loader->Bucket()->Length(), c.length);
    // The fallback name "Bucket" is also the name of a real bucket in the list. The width tells
    // them apart: 2.6 for the listed one, 3.0 for the default record.
    EXPECT_EQ(loader->Bucket()->BucketName(), CString(c.found ? c.name : L"Bucket"));
  }
}

TEST(WheelLoaderModel, TheFilesBucketListStopsAtTheFirstBucketThatFailsToRead)
{
  // The second bucket has no base angle: it and the one after it are not in the list, so the
  // current bucket's name finds none and the implement keeps its first parameters.
  auto file = ReadFixture("WheelLoaderBrokenBucket.mx3");
  auto loader = MakeLoader(*file);
  XMLWheelLoaderBucket found;
  EXPECT_TRUE(loader->GetBucket(L"First", found));
  EXPECT_DOUBLE_EQ(found.Width, 2.1);
  // After the first lookup the output still holds the first bucket, so for the next two the
  // returned value is what counts.
  EXPECT_FALSE(loader->GetBucket(L"Broken", found));
  EXPECT_FALSE(loader->GetBucket(L"After", found));
  EXPECT_EQ(loader->LoaderRecord().Buckets.size(), 1u);
  // Reading a file whose current name finds nothing leaves the initial 3.2 in place, whereas
  // SetCurrentBucket with an unknown name puts in the default record's 3.0.
  EXPECT_DOUBLE_EQ(loader->Bucket()->Width(), 3.2);
}

TEST(WheelLoaderModel, ATiltingBucketsEdgeValuesAreDerivedOnReading)
{
  struct Case {
    double length, tiltPivot, rotation;
    double distance, angle;
  };
  // The law of cosines for sides 1.0 and 0.5 with 0.3 rad between them: 1.25 - 0.95534 = 0.29466,
  // whose root is about 0.5428. The sine rule then gives the angle asin(0.29552 / 0.5428), about
  // 0.576 rad. With equal lengths and no rotation the distance is 0 and that division has no
  // value, hence the separate expectation of 0 for the first row.
  const double d = std::sqrt(1.0 + 0.25 - 2.0 * 0.5 * std::cos(0.3));
  const Case cases[] = {
      // w = v: both stay 0.
      {1.0, 1.0, 0.0, 0.0, 0.0},
      {1.0, 0.5, 0.3, d, std::asin(std::sin(0.3) / d)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.tiltPivot << " " << c.rotation);
    XMLWheelLoader record;
    XMLWheelLoaderBucket tilting = Bucket(L"Tilt", c.length, 2.0, c.rotation, 1, c.tiltPivot);
    tilting.TiltSensor.NodeID = 6;
    record.Buckets = {tilting};
    record.CurrentBucket = L"Tilt";
    LoaderFileSpec spec;
    spec.record = record;
    auto file = LoaderFile(spec);
    auto loader = MakeLoader(*file);
    XMLWheelLoaderBucket current;
    ASSERT_TRUE(loader->GetCurrentBucket(current));
    EXPECT_NEAR(current.PivotToEdgeDistance, c.distance, 1e-12);
    EXPECT_NEAR(current.PivotToEdgeAngle, c.angle, 1e-12);
    EXPECT_TRUE(loader->Bucket()->IsTiltBucket());
  }
}

TEST(WheelLoaderModel, TheBucketAngleWithTheBucketAddsTheCurrentBucketsRotationNormalised)
{
  struct Case {
    double bucketAngle;
    double pitchOffset;
    const wchar_t* current; // the list holds one bucket, "Rock", of rotation 0.5
    bool withBucket;
    double expected;
  };
  // Results are brought back into the range from -pi to pi: 3.0 + 0.5 = 3.5 becomes about -2.783,
  // and 3.1 - (-0.1) = 3.2 becomes about -3.083. The rows that add the bucket's rotation have a
  // pitch offset of 0, so they do not settle how the two would combine.
  const Case cases[] = {
      {3.0, 0.0, L"Rock", true, 3.5 - 2 * kPi},
      {0.2, 0.0, L"Rock", true, 0.7},
      // No bucket of the name: the angle alone.
      {3.0, 0.0, L"None", true, 3.0},
      {-3.5, 0.0, L"None", true, -3.5 + 2 * kPi},
      // Without the bucket: the record's offset taken off.
      {0.2, 0.05, L"Rock", false, 0.15},
      {3.1, -0.1, L"Rock", false, 3.2 - 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bucketAngle << " " << c.withBucket);
    XMLWheelLoader record;
    record.Buckets = {Bucket(L"Rock", 1.0, 3.0, 0.5)};
    record.CurrentBucket = c.current;
    record.BucketSensorPitchOffset = c.pitchOffset;
    LoaderFileSpec spec;
    spec.record = record;
    auto file = LoaderFile(spec);
    auto loader = MakeLoader(*file);
    // The angle is set after construction, because reading a file can pose the arm by itself.
    loader->UpdateArmAngles(0.0, c.bucketAngle, 0.0, 0.0, 0.0);
    EXPECT_NEAR(loader->LoaderBucketAngle(c.withBucket), c.expected, 1e-12);
  }
}

TEST(WheelLoaderModel, TheArmAnglesTakeTheFirstThreeValuesAndReachTheSiteRecord)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto loader = MakeLoader(file);
  loader->UpdateArmAngles(0.1, 0.2, 0.3, 0.4, 0.5);
  EXPECT_DOUBLE_EQ(loader->LoaderBoomAngle(), 0.1);
  EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), 0.2);
  EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.3);
  // The last two are not the loader's: nothing else moves.
  loader->UpdateArmAngles(0.1, 0.2, 0.3, 9.0, -9.0);
  EXPECT_DOUBLE_EQ(loader->LoaderBoomAngle(), 0.1);
  EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), 0.2);
  EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.3);

  // A pass puts the bucket's reference frame in place (and a fixed bucket's roll to 0).
  loader->Pose(0.04, -0.02);
  // The angles are given again because the pass has just put this fixed bucket's roll to 0;
  // without this line value 6 would not be 0.3.
  loader->UpdateArmAngles(0.1, 0.2, 0.3, 0.0, 0.0);
  // Starts with all values zero, so the check of value 2 shows that the update puts nothing else
  // there.
  qelv_vesk::VeskMachinePosition record{};
  loader->UpdateVeskMachineData(record);
  EXPECT_FLOAT_EQ(record.machineValues[4], 0.1f);
  EXPECT_FLOAT_EQ(record.machineValues[5], 0.2f);
  EXPECT_FLOAT_EQ(record.machineValues[6], 0.3f);
  EXPECT_FLOAT_EQ(record.machineValues[2], 0.0f);
  // Roll, pitch and heading of the bucket's reference frame.
  CGeo7PTrans* frame = loader->AsBuiltReferenceFrame();
  // The frame is read through a pointer below, so the test has to stop if there is none. Note the
  // order and sign: RotY goes to value 0, RotX negated to value 1 and RotZ to value 3.
  ASSERT_NE(frame, nullptr);
  EXPECT_FLOAT_EQ(record.machineValues[0], static_cast<float>(frame->RotY()));
  EXPECT_FLOAT_EQ(record.machineValues[1], static_cast<float>(-frame->RotX()));
  EXPECT_FLOAT_EQ(record.machineValues[3], static_cast<float>(frame->RotZ()));
}

TEST(WheelLoaderModel, TheControlOffsetChoosesTheEdgeEndNearestIt)
{
  struct Case {
    double width;
    double offset;
    const wchar_t* primary;
  };
  // On a 3.0 m edge the middle holds strictly inside 0.5 m to either side, a sixth of the width,
  // and the limits themselves belong to the ends. With width 0 an offset of 0 lies on both limits
  // at once, and the left end wins.
  const Case cases[] = {
      {3.0, 0.0, CImplement::kMiddle},  {3.0, 0.49, CImplement::kMiddle}, {3.0, -0.49, CImplement::kMiddle},
      {3.0, 0.5, CImplement::kRight},   {3.0, -0.5, CImplement::kLeft},   {3.0, 1.5, CImplement::kRight},
      {0.0, 0.0, CImplement::kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.offset);
    XMLWheelLoader record;
    record.Buckets = {Bucket(L"B", 1.0, c.width)};
    record.CurrentBucket = L"B";
    LoaderFileSpec spec;
    spec.record = record;
    auto file = LoaderFile(spec);
    auto loader = MakeLoader(*file);
    loader->SetElevControlOffsetFromMidPoint(c.offset);
    EXPECT_EQ(loader->Bucket()->GetPrimaryPOIName(), CString(c.primary));
  }
}

TEST(WheelLoaderModel, TheHubSensorsReportTheirNodesAndZeroWhenAbsent)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto loader = MakeLoader(file);
  // Starting from 9 shows that an absent sensor is reported by writing 0, not by leaving the
  // output alone.
  std::uint8_t body = 9, boom = 9, bucket = 9, tilt = 9;
  loader->GetTiltSensorIDs(body, boom, bucket, tilt);
  // The bytes are widened to int so that a failure prints numbers, not characters.
  EXPECT_EQ((std::vector<int>{body, boom, bucket, tilt}), (std::vector<int>{0, 0, 0, 0}));

  ScriptedInclinometer b(3), m(4), k(5), t(6);
  // The boom's sensor is left out at first: its 0 must stay in its own place without moving the
  // bucket's and tilt sensor's numbers up.
  loader->UseSensors(&b, nullptr, &k, &t);
  loader->GetTiltSensorIDs(body, boom, bucket, tilt);
  EXPECT_EQ((std::vector<int>{body, boom, bucket, tilt}), (std::vector<int>{3, 0, 5, 6}));
  loader->UseSensors(&b, &m, &k, &t);
  loader->GetTiltSensorIDs(body, boom, bucket, tilt);
  EXPECT_EQ((std::vector<int>{body, boom, bucket, tilt}), (std::vector<int>{3, 4, 5, 6}));
  loader->DeleteVendrakSensors();
  loader->GetTiltSensorIDs(body, boom, bucket, tilt);
  EXPECT_EQ((std::vector<int>{body, boom, bucket, tilt}), (std::vector<int>{0, 0, 0, 0}));
}

TEST(WheelLoaderModel, AllSensorsAreOnlineOnlyWhenEachSensorTheBucketNeedsIs)
{
  // Sensor states: 0 absent, 1 online, 2 offline.
  struct Case {
    int body, boom, bucket, tilt;
    WORD flags; // bit 0 tilting, bit 1 dual-axis tilt sensor
    bool simulator;
    bool expected;
  };
  // Neighbouring rows mostly differ in a single state, so a failing row points at the condition at
  // fault. Keep that when adding rows.
  const Case cases[] = {
      {1, 1, 1, 0, 0, false, true},
      {0, 1, 1, 0, 0, false, false},
      {2, 1, 1, 0, 0, false, false},
      {1, 0, 1, 0, 0, false, false},
      {1, 2, 1, 0, 0, false, false},
      {1, 1, 2, 0, 0, false, false},
      // No bucket inclinometer: only beside a dual-axis tilt sensor.
      {1, 1, 0, 0, 0, false, false},
      {1, 1, 0, 1, 0, false, false},
      {1, 1, 0, 1, 2, false, true},
      {1, 1, 0, 1, 3, false, true},
      // A tilting bucket's tilt sensor, when present, must be online.
      {1, 1, 1, 2, 1, false, false},
      {1, 1, 1, 0, 1, false, true},
      {1, 1, 0, 2, 3, false, false},
      // A fixed bucket does not look at it.
      {1, 1, 1, 2, 0, false, true},
      // The simulator needs none.
      {0, 0, 0, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.body << c.boom << c.bucket << c.tilt << " flags " << c.flags << " sim "
                                    << c.simulator);
    XMLWheelLoader record;
    XMLWheelLoaderBucket bucket = Bucket(L"B", 1.0, 3.0, 0.0, c.flags);
    bucket.TiltSensor.NodeID = 6;
    record.Buckets = {bucket};
    record.CurrentBucket = L"B";
    LoaderFileSpec spec;
    spec.record = record;
    auto file = LoaderFile(spec);
    auto loader = MakeLoader(*file);
    ScriptedInclinometer sensors[4];
    const int states[4] = {c.body, c.boom, c.bucket, c.tilt};
    vendrak::CInclinometerSensor* used[4] = {};
    // State 0 becomes a null pointer, and state 2 a sensor that is present but not online. For the
    // row 1, 1, 0, 1 with flags 2 the bucket pointer is null and the tilt sensor is online and
    // dual-axis, so the answer is true; with flags 0 the same sensors give false.
    for (int i = 0; i < 4; ++i) {
      sensors[i].online = states[i] == 1;
      used[i] = states[i] == 0 ? nullptr : &sensors[i];
    }
    loader->UseSensors(used[0], used[1], used[2], used[3]);
    loader->SetSimulator(c.simulator);
    EXPECT_EQ(loader->AllSensorsOnline(), c.expected);
  }
}

TEST(WheelLoaderModel, SavingCopiesTheHubSensorsConfigurationIntoTheRecord)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto loader = MakeLoader(file);
  // The two sensors get different nodes and serial numbers, so a save that mixed up body and boom
  // would be caught.
  ScriptedInclinometer body(3), boom(4);
  body.SetSerial(7001);
  body.SetFilterLevel(2.5f, true);
  body.SetOrientation(9, true);
  boom.SetSerial(7002);
  loader->UseSensors(&body, &boom, nullptr);
  // The configuration is set on the sensors and not in the loader's record; the file can get it
  // here because the save asks the sensors.
  loader->BuildXML(file);
  XMLWheelLoader saved;
  ASSERT_TRUE(file.ExtractRecord(saved, 0));
  EXPECT_EQ(saved.BodySensor.NodeID, 3u);
  EXPECT_EQ(saved.BodySensor.SerialNumber, 7001u);
  EXPECT_DOUBLE_EQ(saved.BodySensor.FilterLevel, 2.5);
  EXPECT_EQ(saved.BodySensor.Orientation, 9u);
  EXPECT_EQ(saved.BoomSensor.NodeID, 4u);
  EXPECT_EQ(saved.BoomSensor.SerialNumber, 7002u);
  // An absent sensor leaves its record as it was.
  EXPECT_EQ(saved.BucketSensor.NodeID, XMLWheelLoader().BucketSensor.NodeID);
}

TEST(WheelLoaderModel, TheSectionTextAreasShowTheBucketsNameWithTheAttachmentNameSwitch)
{
  XMLWheelLoader record;
  record.Buckets = {Bucket(L"Rock", 1.0, 3.0)};
  record.CurrentBucket = L"Rock";
  LoaderFileSpec spec;
  spec.record = record;
  auto file = LoaderFile(spec);
  auto loader = MakeLoader(*file);
  loader->DoMachineTextUpdate(false);
  EXPECT_EQ(loader->BucketText(), CString(L"Rock"));
  // A reset keeps the last text.
  loader->SetCurrentBucket(L"Other");
  loader->DoMachineTextUpdate(true);
  EXPECT_EQ(loader->BucketText(), CString(L"Rock"));

  struct Case {
    int source;
    bool bit;
    bool shown;
  };
  // The name needs both the bit and one of the sources 0 to 2: source 3 has the bit set and still
  // shows nothing.
  const Case cases[] = {{0, true, true}, {1, true, true}, {2, true, true}, {0, false, false}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " " << c.bit);
    const auto source = static_cast<ContextSource>(c.source);
    // The pointer leads to the machine's own flags, so the write below changes what GetMachineText
    // sees. Only the attachment name bit is changed, since the other bits can decide about other
    // texts.
    DWORD* flags = loader->GetContextMenuFlags(source);
    ASSERT_NE(flags, nullptr);
    *flags = c.bit ? (*flags | CWheelLoader::kAttachmentNameBit) : (*flags & ~CWheelLoader::kAttachmentNameBit);
    std::vector<CString*> plain;
    // The qualified call skips the loader's override and gives the base machine's texts under the
    // same flags, the baseline to which at most one text is added.
    loader->CMachine::GetMachineText(plain, source);
    std::vector<CString*> texts;
    loader->GetMachineText(texts, source);
    // Has to stop the test on a mismatch, because back() on an empty list is undefined. The
    // bucket's name is expected last, after the base texts.
    ASSERT_EQ(texts.size(), plain.size() + (c.shown ? 1 : 0));
    if (c.shown) {
      EXPECT_EQ(*texts.back(), CString(L"Rock"));
    }
  }
}

TEST(WheelLoaderModel, TheKnobMovesTheReceiversElevationOffsetDown)
{
  CXMLMachineFile file;
  file.NewDocument();
  auto loader = MakeLoader(file);
  CPositionSensor* gnss = loader->GNSSSensor();
  const double before = gnss->AdditionalElevationOffset();
  loader->KnobLeft(0.01);
  EXPECT_NEAR(gnss->AdditionalElevationOffset(), before - 0.01, 1e-12);
  // The turns add up and a negative one raises the offset: -0.01 from the first turn and +0.03
  // from this one leave it 0.02 above the start.
  loader->KnobLeft(-0.03);
  EXPECT_NEAR(gnss->AdditionalElevationOffset(), before + 0.02, 1e-12);
}

} // namespace wheelloader_model_test

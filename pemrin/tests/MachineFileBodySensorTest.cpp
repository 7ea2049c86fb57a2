// Machine bodies measured by bus inclinometers: excavator and attachments, drill and heads,
// wheel loader and buckets, crane, trencher, snow groomer, rotary mixer and custom machine; and
// the attachment and drill-head angles.
#include "MachineFileTestSupport.h"

#include <cmath>

using machinefile_test::ChildNames;
using machinefile_test::ExpectClosedTexts;
using machinefile_test::MachineTest;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// Adds nothing to MachineTest; the name groups the tests that work on its document file_ through
// the Machine and Text helpers. The cases declared with plain TEST need no shared document: they
// use a closed file, load one per case, or call the static angle functions.
class MachineFileBodySensors : public MachineTest {};

// Pi/2 at double precision. The pure angle tests compare to 1e-12, but a rotation offset that has
// been through the file comes back as 1.570796, so those checks allow 1e-6.
constexpr double kHalfPi = 1.5707963267948966;

} // namespace

TEST(MachineFileBodySensorTexts, ClosedDocumentTextsAreVerbatim)
{
  // The strings are compared in full, so rewording a message in the machine file class breaks this
  // test. Each record type carries its own create text, tag name and remove text.
  ExpectClosedTexts<XMLExcavator>(L"CreateRecord (Excavator): No DOM Document open", L"Excavator",
                                  L"Remove Excavator Record: No DOM Document open");
  ExpectClosedTexts<XMLExcavatorAttachment>(L"CreateRecord (ExcavatorBucket): No DOM Document open",
                                            L"ExcavatorBucket",
                                            L"Remove ExcavatorBucket Record: No DOM Document open");
  ExpectClosedTexts<XMLDrill>(L"CreateRecord (Drill): No DOM Document open", L"Drill",
                              L"Remove Drill Record: No DOM Document open");
  ExpectClosedTexts<XMLDrillHead>(L"CreateRecord (DrillHead): No DOM Document open", L"DrillHead",
                                  L"Remove DrillHead Record: No DOM Document open");
  ExpectClosedTexts<XMLWheelLoader>(L"CreateRecord (WheelLoader): No DOM Document open", L"WheelLoader",
                                    L"Remove WheelLoader Record: No DOM Document open");
  ExpectClosedTexts<XMLWheelLoaderBucket>(L"CreateRecord (WheelLoaderBucket): No DOM Document open",
                                          L"WheelLoaderBucket",
                                          L"Remove WheelLoaderBucket Record: No DOM Document open");
  ExpectClosedTexts<XMLCrane>(L"CreateRecord (Crane): No DOM Document open", L"Crane",
                              L"Remove Crame Record: No DOM Document open");
  ExpectClosedTexts<XMLTrencher>(L"CreateRecord (Trencher): No DOM Document open", L"Trencher",
                                 L"Remove Trencher Record: No DOM Document open");
  ExpectClosedTexts<XMLSnowGroomer>(L"CreateRecord (SnowGroomer): No DOM Document open", L"SnowGroomer",
                                    L"Remove SnowGroomer Record: No DOM Document open");
  ExpectClosedTexts<XMLRotaryMixer>(L"CreateRecord (RotaryMixer): No DOM Document open", L"RotaryMixer",
                                    L"Remove RotaryMixer Record: No DOM Document open");
  // The custom machine is spelled out call by call. Each failing call replaces the last error, so
  // the text has to be checked before the next call is made.
  TestMachineFile file;
  XMLCustomMachine custom;
  EXPECT_FALSE(file.CreateRecord(custom));
  EXPECT_EQ(W(file.LastError()), L"CreateRecord (CustomMachine): No DOM Document open");
  EXPECT_FALSE(file.ModifyRecord(custom));
  EXPECT_EQ(W(file.LastError()), L"CustomMachine: No DOM Document open");
  EXPECT_FALSE(file.RemoveRecord(custom));
  EXPECT_EQ(W(file.LastError()), L"Remove CustomMachine Record: No DOM Document open");
}

// ---- legacy sensor ids ----

TEST_F(MachineFileBodySensors, OlderBusNodeIdsStandInForMissingInclinometers)
{
  // Three records in the older form, where a bus node id such as "TiltSensorID" takes the place of
  // an "Inclinometer" child. The attachment and the custom machine hold enough to read true, while
  // the groomer holds its three ids and nothing else.
  Machine(L"<ExcavatorBucket><Name>B</Name><TiltSensorID>17</TiltSensorID><SensorRotationOffset>0</"
          L"SensorRotationOffset>"
          L"<Flags>0</Flags><Length>1</Length><Width>1</Width><TiltPivotOffset>0</TiltPivotOffset>"
          L"<BaseAngle>1</BaseAngle><TiltBucketSensorPitchOffset>0</TiltBucketSensorPitchOffset>"
          L"<TiltBucketSensorRollOffset>0</TiltBucketSensorRollOffset></ExcavatorBucket>"
          L"<SnowGroomer><BodySensorID>3</BodySensorID><BoomSensorID>4</BoomSensorID><BladeSensorID>12</"
          L"BladeSensorID>"
          L"</SnowGroomer><CustomMachine><DualGPS>yes</DualGPS><POI>p</POI><PointOfInterest><Name>p</Name>"
          L"<Ahead>0</Ahead><Above>0</Above><Right>0</Right></PointOfInterest><BodySensorID>7</BodySensorID>"
          L"</CustomMachine>");
  XMLExcavatorAttachment attachment;
  ASSERT_TRUE(file_.ExtractRecord(attachment));
  EXPECT_EQ(attachment.TiltSensor.NodeID, 17u);
  // An id gives no serial number, so the field reads 4294967295, which is 0xFFFFFFFF with all 32
  // bits set. The node id itself comes straight from the element, here 17.
  EXPECT_EQ(attachment.TiltSensor.SerialNumber, 4294967295u);
  XMLSnowGroomer groomer;
  // A false result does not mean an untouched record: the read goes on past missing children, so
  // the sensor ids checked below are filled in although the call fails.
  EXPECT_FALSE(file_.ExtractRecord(groomer)); // the flags and doubles are missing
  EXPECT_EQ(groomer.BladeSensor.NodeID, 12u);
  EXPECT_EQ(groomer.BladeSensor.SerialNumber, 4294967295u);
  EXPECT_EQ(groomer.BodySensor.NodeID, 3u);
  XMLCustomMachine custom;
  ASSERT_TRUE(file_.ExtractRecord(custom));
  EXPECT_EQ(custom.BodySensor.NodeID, 7u);
  EXPECT_TRUE(custom.DualGPS);

  // Without the id either, the sensor counts as not read.
  file_.RemoveElement(file_.Node(L"Machine/ExcavatorBucket"), L"TiltSensorID", 0);
  EXPECT_FALSE(file_.ExtractRecord(attachment));
  // A custom machine cannot be modified where there is none, and nothing is added.
  ASSERT_TRUE(file_.RemoveRecord(custom));
  EXPECT_FALSE(file_.ModifyRecord(custom));
  EXPECT_EQ(file_.Count(L"Machine/CustomMachine"), 0);
}

TEST_F(MachineFileBodySensors, SnowGroomerWithoutBladeSensorReadsFalseButReadsTheRest)
{
  XMLSnowGroomer groomer;
  groomer.BoomLength = 3.5;
  ASSERT_TRUE(file_.CreateRecord(groomer));
  // Setting nothing but MountedOn is enough to pick which inclinometer to remove. The groomer node
  // is passed as parent because the sensor elements stand inside it and not directly under
  // "Machine".
  XMLInclinometer blade;
  blade.MountedOn = L"Blade";
  ASSERT_TRUE(file_.RemoveRecord(blade, 0, file_.Node(L"Machine/SnowGroomer")));
  XMLSnowGroomer back;
  EXPECT_FALSE(file_.ExtractRecord(back));
  // The missing sensor makes the result false, yet the stored boom length still arrives. Callers
  // may therefore find a partly filled record after a failed read.
  EXPECT_EQ(back.BoomLength, 3.5);
}

TEST_F(MachineFileBodySensors, RotaryMixerOfOlderIdsIsRebuiltAtIndexZeroOnly)
{
  const std::wstring older = L"<RotaryMixer><BodySensorID>1</BodySensorID><BoomSensorID>2</BoomSensorID>"
                             L"<OstrevelUsed>no</OstrevelUsed></RotaryMixer>";
  // Two identical mixers, so that the index alone decides between refusing and rebuilding.
  Machine(older + older);
  XMLRotaryMixer mixer;
  EXPECT_FALSE(file_.ExtractRecord(mixer)); // "DrumRadius" and the other doubles are missing
  // The older ids leave no inclinometer to rewrite, and at index 1 the create flag does not lead
  // to a rebuild. The count of 0 below shows that no sensor was added on the way to the failure.
  EXPECT_FALSE(file_.ModifyRecord(mixer, true, 1));
  EXPECT_EQ(file_.Count(L"Machine/RotaryMixer/Inclinometer"), 0);
  EXPECT_TRUE(file_.ModifyRecord(mixer, true, 0));
  // The rebuild at index 0 takes both old mixers away and writes one, so the count drops from 2 to
  // 1. Data held by the mixer at index 1 is lost with it, unlike a crane or attachment rebuild,
  // which spares the siblings.
  EXPECT_EQ(file_.Count(L"Machine/RotaryMixer"), 1);
  EXPECT_EQ(file_.Count(L"Machine/RotaryMixer/Inclinometer"), 2);
  EXPECT_TRUE(file_.ExtractRecord(mixer));
  // The rebuilt record was written from the mixer in memory, so the doubles that were missing
  // before are now present and the read succeeds.
  EXPECT_EQ(mixer.DrumRadius, 0.0);
}

// ---- excavator and attachments ----

TEST_F(MachineFileBodySensors, ExcavatorAttachmentsStandBesideItAndAreWrittenAnewOnModify)
{
  XMLExcavator excavator;
  for (const wchar_t* name : {L"Bucket", L"Ripper", L"Hammer"}) {
    XMLExcavatorAttachment a;
    a.Name = name;
    a.BaseAngle = a.SideAngle = 1.047198; // what the file's six decimals hold
    excavator.Attachments.push_back(a);
  }
  excavator.Flags = 1;
  excavator.DogboneA5 = 1.570796;
  ASSERT_TRUE(file_.CreateRecord(excavator));
  // Attachments are siblings that follow the excavator under "Machine", not children of it. Code
  // that removes or rebuilds the excavator element therefore has to deal with them separately.
  EXPECT_EQ(ChildNames(file_, L"Machine"), L"Type,Excavator,ExcavatorBucket,ExcavatorBucket,ExcavatorBucket");
  XMLExcavator back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, excavator);

  // The list shrinks from three to one. A modify that merely rewrote matching elements would leave
  // two old buckets behind; the count of 1 shows that the stored list is replaced as a whole, even
  // without the create flag.
  excavator.Attachments.resize(1);
  ASSERT_TRUE(file_.ModifyRecord(excavator, false));
  EXPECT_EQ(file_.Count(L"Machine/ExcavatorBucket"), 1);

  // A rebuild (an unwritable counted child, create flag, index 0) leaves the list standing once.
  file_.Node(L"Machine/Excavator/StickLength")->appendChild(file_.Node(L"Machine/Type")->cloneNode(true));
  // The cloned element was appended after the text, so the first child removed here is the text.
  // What remains is a "StickLength" holding an element where a number belongs, which forces the
  // rebuild.
  file_.Node(L"Machine/Excavator/StickLength")
      ->removeChild(file_.Node(L"Machine/Excavator/StickLength")->GetfirstChild());
  // Pushing back an element of the same vector is well defined even if it reallocates. The two
  // attachments are now identical, so equal names must not be merged into one when the list is
  // written.
  excavator.Attachments.push_back(excavator.Attachments[0]);
  ASSERT_TRUE(file_.ModifyRecord(excavator, true));
  // One bucket stood in the file and two are in the record. Three would mean the old one survived
  // the rebuild, and four that the list was written twice.
  EXPECT_EQ(file_.Count(L"Machine/ExcavatorBucket"), 2);
  EXPECT_EQ(file_.Count(L"Machine/Excavator"), 1);
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, excavator);
}

TEST_F(MachineFileBodySensors, ExcavatorFlagsAreCutToSixteenBitsAndUncountedChildrenAreReplaced)
{
  XMLExcavator excavator;
  ASSERT_TRUE(file_.CreateRecord(excavator));
  IXMLDOMNodePtr node = file_.Node(L"Machine/Excavator");
  // 65537 is 0x10001. Flags is a 16-bit WORD, so the high part is dropped and 1 remains, which the
  // next modify also writes back to the file.
  node->selectSingleNode(L"Flags")->Puttext(L"65537");
  // "KomatsuBodyWidth" holding an element instead of its text.
  IXMLDOMNodePtr width = node->selectSingleNode(L"KomatsuBodyWidth");
  width->removeChild(width->GetfirstChild());
  width->appendChild(file_.Node(L"Machine/Type")->cloneNode(true));
  XMLExcavator back;
  // Set before the read to show that an unreadable optional value leaves the caller's number
  // alone. The same 4.5 is then what the modify writes.
  back.KomatsuBodyWidth = 4.5;
  ASSERT_TRUE(file_.ExtractRecord(back)); // the interface values are optional
  EXPECT_EQ(back.Flags, 1);
  EXPECT_EQ(back.KomatsuBodyWidth, 4.5);
  // The modify still succeeds and leaves one readable "KomatsuBodyWidth".
  EXPECT_TRUE(file_.ModifyRecord(back, false));
  EXPECT_EQ(file_.Count(L"Machine/Excavator/KomatsuBodyWidth"), 1);
  XMLExcavator again;
  ASSERT_TRUE(file_.ExtractRecord(again));
  EXPECT_EQ(again.KomatsuBodyWidth, 4.5);
  EXPECT_EQ(again.Flags, 1);
}

TEST_F(MachineFileBodySensors, AttachmentRebuildReplacesOnlyThatAttachment)
{
  XMLExcavatorAttachment a;
  a.Name = L"A";
  // Set so that the read at the end can tell that the rebuilt element carries the values of this
  // record.
  a.ElevControlBestFit = true;
  XMLExcavatorAttachment b;
  b.Name = L"B";
  ASSERT_TRUE(file_.CreateRecord(a));
  ASSERT_TRUE(file_.CreateRecord(b));
  file_.RemoveElement(file_.Node(L"Machine/ExcavatorBucket"), L"Rotation", 0);
  // The first attachment lacks its rotation sensor, so it cannot be rewritten in place.
  EXPECT_FALSE(file_.ModifyRecord(a, false));
  EXPECT_TRUE(file_.ModifyRecord(a, true));
  // Text joins the text of the matching nodes in document order. "BA" means that B was left alone
  // and the rebuilt A went to the end, so A moves from index 0 to index 1 and any index kept
  // across a rebuild is stale.
  EXPECT_EQ(Text(L"Machine/ExcavatorBucket/Name"), L"BA");
  XMLExcavatorAttachment back;
  ASSERT_TRUE(file_.ExtractRecord(back, 1));
  EXPECT_TRUE(back.ElevControlBestFit);
}

TEST_F(MachineFileBodySensors, AttachmentDerivedValuesFollowTheStoredOnes)
{
  XMLExcavatorAttachment a;
  a.Flags = 1;
  // Length and pivot offset are two sides of a triangle and the rotation offset is the angle
  // between them. At pi/2 the cosine term vanishes: 1.2 * 1.2 + 0.3 * 0.3 = 1.53, so the distance
  // is about 1.2369. The derived angle lies opposite the length: asin(1.2 / 1.2369), about 1.3258.
  a.Length = 1.2;
  a.TiltPivotOffset = 0.3;
  a.SensorRotationOffset = kHalfPi;
  ASSERT_TRUE(file_.CreateRecord(a));
  XMLExcavatorAttachment back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  // The file keeps six decimals of the rotation offset.
  EXPECT_NEAR(back.CalculatedDistance, std::sqrt(1.53), 1e-6);
  EXPECT_NEAR(back.CalculatedAngle, std::asin(1.2 / std::sqrt(1.53)), 1e-6);
}

TEST(MachineFileAngles, ExcavatorAttachmentAngle)
{
  // Base record for the linkage cases, with bit 0 of the excavator flags turning the dogbone
  // linkage on. L1 and L4 enclose the angle theta, and L2 and L3 close the second triangle over
  // the shared diagonal.
  XMLExcavator linkage;
  linkage.Flags = 1;
  linkage.DogboneLen1 = 0.5;
  linkage.DogboneLen2 = 0.6;
  linkage.DogboneLen3 = 0.5;
  linkage.DogboneLen4 = 0.6;
  linkage.DogboneA2 = 0.0;
  struct Case {
    const char* what;
    WORD attachmentFlags;
    WORD excavatorFlags;
    double l1, l4;
    double bucket, stick;
    double expected; // before the attachment offsets (SensorRotationOffset 0.1, tilt offset 0.2)
  };
  // Attachment flags 3 give the tilt bucket formula, which ignores both the linkage and the
  // excavator's 0.3 offset. Flag 1 alone adds the tilt offset to whatever the other rules yield:
  // without a linkage that is 0.3 + 0.7 + 0.2 = 1.2. In the last row -0.3 + 0.3 makes theta 0, and
  // with L1 = L4 the diagonal shrinks to 0, which must not lead to a division by zero.
  const Case cases[] = {
      {"tilt bucket", 3, 1, 0.5, 0.6, 0.7, 0.0, 0.2 + 0.7 - kHalfPi},
      {"no linkage", 0, 0, 0.5, 0.6, 0.7, 0.0, 0.3 + 0.7},
      {"no linkage with tilt offset", 1, 0, 0.5, 0.6, 0.7, 0.0, 0.3 + 0.7 + 0.2},
      {"linkage with L4 = 0", 0, 1, 0.5, 0.0, 0.7, 0.0, 0.0},
      {"linkage with L4 = 0 and tilt offset", 1, 1, 0.5, 0.0, 0.7, 0.0, 0.2},
      {"L1 = L4 at theta 0", 0, 1, 0.6, 0.6, -0.3, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so the lengths and flags of one row do not carry over to the
    // next.
    XMLExcavator e = linkage;
    e.Flags = c.excavatorFlags;
    e.DogboneLen1 = c.l1;
    e.DogboneLen4 = c.l4;
    e.BucketSensorPitchOffset = 0.3;
    XMLExcavatorAttachment a;
    a.Flags = c.attachmentFlags;
    a.SensorRotationOffset = 0.1;
    a.TiltBucketSensorPitchOffset = 0.2;
    // SensorRotationOffset is added last in each case, hence the common 0.1. The row without
    // linkage, for example, must give 0.3 + 0.7 + 0.1 = 1.1.
    EXPECT_NEAR(CXMLMachineFile::CalculateExcavatorAttachmentAngle(e, a, c.bucket, c.stick), c.expected + 0.1,
                1e-12)
        << c.what;
  }
  // A closing linkage: alpha and beta from the law of cosines.
  XMLExcavator e = linkage;
  XMLExcavatorAttachment a;
  const double theta = 1.0;
  // The diagonal of the linkage: 0.25 + 0.36 - 0.6 * cos(1) is about 0.2858, so d is about 0.5346.
  // As L1 = L3 and L2 = L4, both triangles have the same sides, alpha + beta equals pi - theta,
  // and the expected result comes to theta - pi/2, about -0.5708.
  const double d = std::sqrt(0.25 + 0.36 - 2 * 0.5 * 0.6 * std::cos(theta));
  const double alpha = std::acos((d * d + 0.36 - 0.25) / (2 * 0.6 * d));
  const double beta = std::acos((d * d - (0.36 - 0.25)) / (2 * 0.5 * d));
  EXPECT_NEAR(CXMLMachineFile::CalculateExcavatorAttachmentAngle(e, a, theta, 0.0),
              3.141592653589793 - kHalfPi - alpha - beta, 1e-12);
  // A linkage that cannot close (L3 far too short) gives a number, not NaN.
  e.DogboneLen3 = 0.01;
  // With L3 = 0.01 the sides 0.01 and 0.5346 together are shorter than L2 = 0.6, so there is no
  // triangle. The law of cosines then gives about 1.007, which is outside the domain of acos. The
  // test rules out NaN and does not fix the value returned.
  EXPECT_FALSE(std::isnan(CXMLMachineFile::CalculateExcavatorAttachmentAngle(e, a, theta, 0.0)));
}

TEST(MachineFileAngles, DrillHeadAngleIgnoresItsLastArgument)
{
  XMLDrill drill;
  drill.HeadSensorPitchOffset = 0.25;
  XMLDrillHead head;
  head.HeadSensorPitchOffset = 0.5;
  // With the head's flags at 0 the drill's offset counts and the head's does not: 0.25 + 0.1 =
  // 0.35.
  EXPECT_DOUBLE_EQ(CXMLMachineFile::CalculateDrillHeadAngle(drill, head, 0.1, 1.0), 0.35);
  // An exact comparison is right here: an argument that takes no part in the calculation cannot
  // change even the last bit.
  EXPECT_EQ(CXMLMachineFile::CalculateDrillHeadAngle(drill, head, 0.1, 1.0),
            CXMLMachineFile::CalculateDrillHeadAngle(drill, head, 0.1, -7.0));
  // Flag 1 switches to the head's own offset and turns the result by a right angle: 0.5 + 0.1 -
  // pi/2, about -0.9708. The drill's 0.25 no longer enters.
  head.Flags = 1;
  EXPECT_DOUBLE_EQ(CXMLMachineFile::CalculateDrillHeadAngle(drill, head, 0.1, 0.0), 0.6 - kHalfPi);
}

// ---- drill and heads ----

TEST_F(MachineFileBodySensors, DrillHeadsStandBesideTheDrillAndAreWrittenAnew)
{
  XMLDrill drill;
  drill.Heads.resize(3);
  drill.Heads[1].Name = L"Second";
  ASSERT_TRUE(file_.CreateRecord(drill));
  EXPECT_EQ(file_.Count(L"Machine/DrillHead"), 3);
  XMLDrill back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, drill);
  // As with the excavator's attachments, a modify replaces the stored list, so shrinking it to one
  // must not leave two old heads beside the drill.
  drill.Heads.resize(1);
  ASSERT_TRUE(file_.ModifyRecord(drill, false));
  EXPECT_EQ(file_.Count(L"Machine/DrillHead"), 1);

  // Older ids, a head "Flags" beyond 16 bits, no swing values.
  Machine(L"<Drill><BoomLength>1</BoomLength><BoomSensorID>17</BoomSensorID></Drill>"
          L"<DrillHead><Name>H</Name><Flags>65537</Flags></DrillHead>");
  EXPECT_FALSE(file_.ExtractRecord(back));
  EXPECT_EQ(back.BoomSensor.NodeID, 17u);
  EXPECT_EQ(back.BoomSensor.SerialNumber, 4294967295u);
  ASSERT_EQ(back.Heads.size(), 0u); // the head lacks its required children
  XMLDrillHead head;
  EXPECT_FALSE(file_.ExtractRecord(head));
  // Read on its own, the incomplete head also fails, but its flags are already stored by then:
  // 65537 keeps its low 16 bits, which is 1.
  EXPECT_EQ(head.Flags, 1);
}

// ---- wheel loader and buckets ----

TEST_F(MachineFileBodySensors, WheelLoaderReadsOlderIdsAndOnlyTheBucketsBesideIt)
{
  // Here "NULL" stands for a double without a value and does not make the read fail. The
  // "WheelLoaderBucket" inside the loader is the trap: buckets are looked for beside the loader,
  // so this one must not show up in the list.
  Machine(L"<WheelLoader><OstrevelUsed>no</OstrevelUsed><DO1Used>no</DO1Used><BodySensorID>1</BodySensorID>"
          L"<BoomSensorID>2</BoomSensorID><BucketSensorID>3</BucketSensorID><BoomLength>2</BoomLength>"
          L"<PivotHeight>1</PivotHeight><PlanViewFocusDistFromBoomPivot>NULL</PlanViewFocusDistFromBoomPivot>"
          L"<ProfileViewFocusDistFromBoomPivot>NULL</ProfileViewFocusDistFromBoomPivot>"
          L"<BodySensorPitchOffset>0</BodySensorPitchOffset><BodySensorRollOffset>0</BodySensorRollOffset>"
          L"<BoomSensorPitchOffset>0</BoomSensorPitchOffset><BoomSensorRollOffset>0</BoomSensorRollOffset>"
          L"<BucketSensorPitchOffset>0</BucketSensorPitchOffset><BucketSensorRollOffset>0</"
          L"BucketSensorRollOffset>"
          L"<CurrentBucket>b</CurrentBucket><WheelLoaderBucket><Name>inside</Name></WheelLoaderBucket>"
          L"</WheelLoader>");
  XMLWheelLoader loader;
  ASSERT_TRUE(file_.ExtractRecord(loader));
  EXPECT_EQ(loader.BucketSensor.NodeID, 3u);
  EXPECT_EQ(loader.BucketSensor.SerialNumber, 4294967295u);
  EXPECT_TRUE(loader.Buckets.empty());
}

TEST_F(MachineFileBodySensors, BucketsReadFreshAndTheirTiltSensorIsRequiredOnlyWhenTheyTilt)
{
  XMLWheelLoader loader;
  loader.Buckets.resize(3);
  loader.Buckets[0].TiltPivotZOffset = 0.7;
  ASSERT_TRUE(file_.CreateRecord(loader));
  EXPECT_EQ(file_.Count(L"Machine/WheelLoaderBucket"), 3);
  // The position in the path counts from 1 while record indexes count from 0, so "[2]" and index 1
  // below name the same bucket.
  IXMLDOMNodePtr second = file_.Node(L"Machine/WheelLoaderBucket[2]");
  file_.RemoveElement(second, L"TiltPivotZOffset", 0);
  XMLWheelLoader back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  ASSERT_EQ(back.Buckets.size(), 3u);
  // The first bucket holds 0.7. Had the loop reused one record for the whole list, that value
  // would leak into the second bucket, whose own element has just been removed.
  EXPECT_EQ(back.Buckets[1].TiltPivotZOffset, 0.0);

  // No tilt sensor and no id: true for a fixed bucket, false for a tilting one.
  XMLInclinometer tilt;
  tilt.MountedOn = L"Tilt";
  ASSERT_TRUE(file_.RemoveRecord(tilt, 0, second));
  XMLWheelLoaderBucket bucket;
  EXPECT_TRUE(file_.ExtractRecord(bucket, 1));
  // Flag 1 marks the bucket as tilting. The sensor is still missing, so the same element that read
  // true a moment ago now reads false.
  second->selectSingleNode(L"Flags")->Puttext(L"1");
  EXPECT_FALSE(file_.ExtractRecord(bucket, 1));

  // A modify of a bucket leaves its "TiltPivotZOffset" as it was.
  XMLWheelLoaderBucket first = loader.Buckets[0];
  first.TiltPivotZOffset = 9.0;
  first.Width = 2.5;
  EXPECT_TRUE(file_.ModifyRecord(first, false));
  EXPECT_EQ(Text(L"Machine/WheelLoaderBucket[1]/TiltPivotZOffset"), L"0.700000");
  EXPECT_EQ(Text(L"Machine/WheelLoaderBucket[1]/Width"), L"2.500000");
}

TEST(MachineFileBucketValues, TiltingBucketPivotToEdge)
{
  struct Case {
    double pivot, length, rotation;
    WORD flags;
    double distance, angle;
  };
  // Worked rows: 1.44 + 0.09 = 1.53 under the root for the right angle; 1 + 1 - 2 = 0 for equal
  // sides at angle 0, where distance and angle are both set to 0; zeros without the tilt flag. In
  // the last row 0.36 + 1 - 2 * 0.6 * 0.6 = 0.64 gives 0.8, and the sine is 0.8 / 0.8 = 1, where
  // the smallest excess would make asin return NaN.
  const Case cases[] = {
      {0.3, 1.2, kHalfPi, 1, std::sqrt(1.53), std::asin(1.2 / std::sqrt(1.53))},
      {1.0, 1.0, 0.0, 1, 0.0, 0.0}, // s = c: no triangle
      {0.3, 1.2, kHalfPi, 0, 0.0, 0.0},
      // The angle opposite the length is a right angle: rounding must not give NaN.
      {0.6, 1.0, std::acos(0.6), 1, 0.8, kHalfPi},
  };
  for (const auto& c : cases) {
    TestMachineFile file;
    // A new document per case keeps the bucket just written at index 0, which is where the read
    // without an index looks.
    machinefile_test::Load(file, L"<Machine name=\"M\"/>");
    XMLWheelLoaderBucket bucket;
    bucket.TiltPivotOffset = c.pivot;
    bucket.Length = c.length;
    bucket.SensorRotationOffset = c.rotation;
    bucket.Flags = c.flags;
    ASSERT_TRUE(file.CreateRecord(bucket));
    XMLWheelLoaderBucket back;
    ASSERT_TRUE(file.ExtractRecord(back));
    EXPECT_NEAR(back.PivotToEdgeDistance, c.distance, 1e-6) << c.pivot;
    EXPECT_NEAR(back.PivotToEdgeAngle, c.angle, 1e-6) << c.pivot;
  }
}

// ---- crane ----

TEST_F(MachineFileBodySensors, CraneReadsOlderScreedsAsPayloadsAndWritesPayloadsOnly)
{
  XMLCrane crane;
  ASSERT_TRUE(file_.CreateRecord(crane));
  IXMLDOMNodePtr node = file_.Node(L"Machine/Crane");
  ASSERT_TRUE(file_.CreateRecord(XMLPaverScreed{L"A", 1.2}, node));
  ASSERT_TRUE(file_.CreateRecord(XMLPaverScreed{L"C", 2.0}, node));
  XMLCrane back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  // An older screed turns into a payload under its own name: the width 1.2 is carried over and the
  // remaining value is 0.0, as a screed has nothing to fill it.
  EXPECT_EQ(back.Payloads.at(L"A"), (XMLPayload{L"A", 1.2, 0.0}));
  ASSERT_TRUE(file_.CreateRecord(XMLPayload{L"A", 3.0, 0.8}, node));
  ASSERT_TRUE(file_.ExtractRecord(back));
  // When a screed and a payload share a name, the payload wins. "C" exists just as a screed and
  // stays, which makes two entries.
  EXPECT_EQ(back.Payloads.at(L"A"), (XMLPayload{L"A", 3.0, 0.8}));
  EXPECT_EQ(back.Payloads.size(), 2u);

  // Key and name differ on purpose. The modify writes the map key as the name, so "x" does not
  // reach the file and the names read "ABC". The screeds are gone by then, their values living on
  // as payloads.
  back.Payloads[L"B"] = {L"x", 1.0, 1.0};
  ASSERT_TRUE(file_.ModifyRecord(back, false));
  EXPECT_EQ(file_.Count(L"Machine/Crane/Screed"), 0);
  EXPECT_EQ(Text(L"Machine/Crane/Payload/Name"), L"ABC");
}

TEST_F(MachineFileBodySensors, CraneModifyCreatesAMissingCraneAndARebuildKeepsTheOthers)
{
  XMLCrane crane;
  EXPECT_TRUE(file_.ModifyRecord(crane, false));
  EXPECT_EQ(file_.Count(L"Machine/Crane"), 1);
  crane.Hostname = L"second";
  // One crane exists, so index 1 is one past the end. The modify appends a crane there, again
  // without the create flag.
  EXPECT_TRUE(file_.ModifyRecord(crane, false, 1));
  EXPECT_EQ(file_.Count(L"Machine/Crane"), 2);

  // The first crane loses its boom inclinometer: it cannot be rewritten and is replaced alone.
  XMLInclinometer boom;
  boom.MountedOn = L"Boom";
  ASSERT_TRUE(file_.RemoveRecord(boom, 0, file_.Node(L"Machine/Crane")));
  crane.Hostname = L"first";
  EXPECT_FALSE(file_.ModifyRecord(crane, false));
  EXPECT_TRUE(file_.ModifyRecord(crane, true));
  // The replacement is appended at the end, so the crane that was at index 1 is now at index 0.
  // The other crane keeps its data.
  EXPECT_EQ(Text(L"Machine/Crane/Hostname"), L"secondfirst");
}

// ---- trencher ----

TEST_F(MachineFileBodySensors, TrencherDefaultsAndOlderForm)
{
  ASSERT_TRUE(file_.CreateRecord(XMLTrencher()));
  // Pins the order in which a new trencher's children are written, with the two inclinometers
  // standing between "WheelRadius" and the offsets.
  EXPECT_EQ(
      ChildNames(file_, L"Machine/Trencher"),
      L"Model,BoomLength,PivotHeight,WheelRadius,Inclinometer,Inclinometer,MainOffsetRight,MainOffsetAhead,"
      L"MainOffsetAbove,AuxOffsetRight,AuxOffsetAhead,AuxOffsetAbove,PlanFocus,ProfileFocus,OffsetRight,"
      L"BoomSlopeAtZero,BoomPivotFloats,BoomSlideAngle,TrackPivotOffset");
  EXPECT_EQ(Text(L"Machine/Trencher/BoomPivotFloats"), L"no");
  // Joined text of both inclinometers in document order: the body sensor comes before the boom
  // sensor.
  EXPECT_EQ(Text(L"Machine/Trencher/Inclinometer/MountedOn"), L"BodyBoom");

  const std::wstring older =
      L"<Trencher><Model>M</Model><BoomLength>2</BoomLength><PivotHeight>1</PivotHeight><WheelRadius>1</"
      L"WheelRadius>"
      L"<BodySensorID>12</BodySensorID><BoomSensorID>14</BoomSensorID><MainOffsetRight>0</MainOffsetRight>"
      L"<MainOffsetAhead>0</MainOffsetAhead><MainOffsetAbove>0</MainOffsetAbove><AuxOffsetRight>0</"
      L"AuxOffsetRight>"
      L"<AuxOffsetAhead>0</AuxOffsetAhead><AuxOffsetAbove>0</AuxOffsetAbove><BodyPitchOffset>0.5</"
      L"BodyPitchOffset>"
      L"<BodyRollOffset>0.1</BodyRollOffset></Trencher>";
  Machine(older);
  XMLTrencher trencher;
  ASSERT_TRUE(file_.ExtractRecord(trencher));
  EXPECT_EQ(trencher.BodySensor.NodeID, 12u);
  EXPECT_EQ(trencher.BodySensor.SerialNumber, 4294967295u);
  // In the older form the pitch offset is an element of the trencher itself. Reading moves it into
  // the body sensor, where the current form keeps it.
  EXPECT_EQ(trencher.BodySensor.PitchOffset, 0.5);
  EXPECT_EQ(trencher.BoomSensor.NodeID, 14u);

  // Without the create flag the inclinometers cannot be written, so the older offsets stay.
  EXPECT_FALSE(file_.ModifyRecord(trencher, false));
  EXPECT_EQ(file_.Count(L"Machine/Trencher/BodyPitchOffset"), 1);
  // The result was false, yet the missing plain values have been appended. A failed modify can
  // leave the document changed, so false must not be taken to mean that nothing happened.
  EXPECT_TRUE(ChildNames(file_, L"Machine/Trencher").ends_with(L"TrackPivotOffset"));
  XMLTrencher again;
  ASSERT_TRUE(file_.ExtractRecord(again));
  EXPECT_EQ(again.BodySensor.PitchOffset, 0.5);
  // With it the record is replaced by one of the current form.
  EXPECT_TRUE(file_.ModifyRecord(trencher, true));
  EXPECT_EQ(file_.Count(L"Machine/Trencher/BodyPitchOffset"), 0);
  EXPECT_EQ(file_.Count(L"Machine/Trencher/Inclinometer"), 2);
  ASSERT_TRUE(file_.ExtractRecord(again));
  EXPECT_EQ(again, trencher);

  Machine(older);
  file_.RemoveElement(file_.Node(L"Machine/Trencher"), L"BoomSensorID", 0);
  // Neither an inclinometer nor the older id is left for the boom, so the read fails.
  EXPECT_FALSE(file_.ExtractRecord(trencher));
  EXPECT_EQ(trencher.Model, L"M");
  // A modify that finds no trencher at the index writes one whatever the flag.
  Machine(L"");
  EXPECT_TRUE(file_.ModifyRecord(XMLTrencher(), false));
  EXPECT_EQ(file_.Count(L"Machine/Trencher"), 1);
}

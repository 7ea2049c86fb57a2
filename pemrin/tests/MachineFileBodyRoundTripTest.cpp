// A machine holding every body record, written, read and written again; and hostile files.
#include "MachineFileTestSupport.h"

#include <cmath>

using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// One record of each body kind, so a whole machine can be compared at once. The defaulted
// comparison needs an operator== in every member type and compares doubles exactly. A new kind
// must also be added to Write and Read, or it stays at its defaults on both sides and goes
// untested.
struct Bodies {
  XMLPaver paver;
  XMLCurber curber;
  XMLPropulsion propulsion;
  XMLDumpTruck truck;
  XMLMastlessDozer dozer;
  XMLExcavator excavator;
  XMLDrill drill;
  XMLWheelLoader loader;
  XMLCrane crane;
  XMLTrencher trencher;
  XMLSnowGroomer groomer;
  XMLRotaryMixer mixer;
  XMLCustomMachine custom;
  bool operator==(const Bodies&) const = default;
};

// The text around the first place where two file texts differ.
std::wstring FirstDifference(const std::wstring& a, const std::wstring& b)
{
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  // Starts up to 60 characters before the difference: at i = 200 both excerpts cover 140 to 259.
  // The start never passes the end of either text, so substr can't throw. If one text is a prefix
  // of the other, i stops at the shorter one's end and its excerpt simply breaks off there.
  std::size_t from = i < 60 ? 0 : i - 60;
  return a.substr(from, 120) + L"\n  versus\n" + b.substr(from, 120);
}

// The file keeps six decimals: defaults such as pi/3 are set to what the file can hold.
void SixDecimals(Bodies& b)
{
  b.excavator.DogboneA5 = 1.570796;
  // Reaches only the elements already present, so the lists must have their final size before this
  // runs.
  for (auto& a : b.excavator.Attachments)
    a.BaseAngle = a.SideAngle = 1.047198;
  for (auto& bucket : b.loader.Buckets)
    bucket.BaseAngle = 0.174533;
}

// Builds a machine whose values are easy to lose on the way through a file: markup characters,
// negative numbers, limits of integer types and a tiny double. Fields not set here keep their
// defaults and are compared too.
Bodies Sample()
{
  Bodies b;
  // Holds an ampersand, angle brackets and quotes, which have to be escaped in XML and come back
  // as the same characters.
  b.paver.Source2D = L"Sonic <2D> & \"more\"";
  b.paver.InsertOffset3 = -0.25;
  b.paver.Screeds[L"Main"] = {L"Main", 3.0, 1.5};
  b.paver.Screeds[L"ext"] = {L"ext", 0.5};
  b.curber.CurrentMold = L"Gutter";
  b.curber.Molds[L"Gutter"] = {L"Gutter", 1.0, -0.5, 0.2, 2.0, 0.6};
  b.curber.Molds[L"Barrier"] = {L"Barrier", 0.0, 0.0, 0.0, 1.0};
  b.propulsion.Type = L"Track";
  b.propulsion.RoadFeature = {L"All", L"Crown", 1, 2, 3};
  b.propulsion.HeadingOverride = HEADING_OVERRIDE_UP_STATIONING;
  b.propulsion.Offsets = {{L"Front", 1.0, 0.0}, {L"Rear", -1.0, 0.0}};
  b.truck.LoadCount = 12;
  // 2e-308 lies below the smallest normal double (about 2.2e-308). Written with six fixed decimals
  // it would come back as 0, so this elevation needs a form that keeps it exactly.
  b.truck.LastPosition = {100.0, 200.0, 2e-308};
  b.truck.CurPLLayer = L"Haul";
  b.dozer.BodySensorCalibrationTime = 0x12345678ull;
  // The largest value of 32 unsigned bits; read as a signed 32-bit number it would turn into -1.
  b.dozer.FrameSensorCalibrationClearedTime = 4294967295ull;
  b.dozer.DynamicPerformance = -2;
  b.excavator.Flags = 0x8001;
  b.excavator.BodySensor.NodeID = 7;
  b.excavator.BodySensor.Config[L"rate"] = L"10";
  // Only the second of the two elements gets its own values below, so a reader that swaps or
  // merges siblings is noticed. The drill heads are told apart too, and so are the loader buckets.
  b.excavator.Attachments.resize(2);
  b.excavator.Attachments[1].Name = L"Tilt <rotator>";
  b.excavator.Attachments[1].ElevControlBestFit = true;
  b.excavator.Attachments[1].RotationSensor.NodeID = 3;
  b.drill.Heads.resize(2);
  b.drill.Heads[0].Name = L"Hammer";
  b.drill.Heads[1].DistanceSensor.Name = L"Feed";
  b.drill.BoomSwingSensor.NodeID = 9;
  b.loader.Buckets.resize(2);
  b.loader.Buckets[1].TiltPivotZOffset = 0.125;
  b.crane.Payloads[L"Beam"] = {L"Beam", 2.0, 0.3};
  b.crane.Payloads[L"Pipe"] = {L"Pipe", 1.0, 1.0};
  b.crane.DistanceSensor.NodeID = 4;
  b.crane.Hostname = L"crane.local";
  b.trencher.Model = L"T-1";
  b.trencher.BoomPivotFloats = true;
  b.groomer.BladeSensor.SerialNumber = 4294967295u;
  b.mixer.DrumRadius = 0.75;
  b.custom.POI = L"Tip";
  b.custom.PointOfInterest = {L"Tip", 0, 1.0, 2.0, 3.0};
  // Stays last, after every resize above, because it adjusts the elements it finds.
  SixDecimals(b);
  return b;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this function and
// the calling test goes on with a partly written document. The document and header come before the
// bodies, and the fixed order of the bodies is what lets two written files be compared byte by
// byte.
void Write(CXMLMachineFile& file, const Bodies& b)
{
  XMLMachine header;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(header));
  ASSERT_TRUE(file.CreateRecord(b.paver));
  ASSERT_TRUE(file.CreateRecord(b.curber));
  ASSERT_TRUE(file.CreateRecord(b.propulsion));
  ASSERT_TRUE(file.CreateRecord(b.truck));
  ASSERT_TRUE(file.CreateRecord(b.dozer));
  ASSERT_TRUE(file.CreateRecord(b.excavator));
  ASSERT_TRUE(file.CreateRecord(b.drill));
  ASSERT_TRUE(file.CreateRecord(b.loader));
  ASSERT_TRUE(file.CreateRecord(b.crane));
  ASSERT_TRUE(file.CreateRecord(b.trencher));
  ASSERT_TRUE(file.CreateRecord(b.groomer));
  ASSERT_TRUE(file.CreateRecord(b.mixer));
  ASSERT_TRUE(file.CreateRecord(b.custom));
}

// Uses EXPECT_TRUE since a function that returns a value can't hold ASSERT_TRUE; after a failure
// the remaining records are still read.
Bodies Read(CXMLMachineFile& file)
{
  Bodies b;
  XMLMachine header;
  EXPECT_TRUE(file.ExtractHeader(header, 0));
  // Plants old contents that extraction must replace. Sample has two screeds, a load count of 12
  // and two attachments, so a reader that merged would leave a third screed or five attachments
  // and fail the comparison.
  b.paver.Screeds[L"stale"] = {};
  b.truck.LoadCount = 99;
  b.dozer.RearAhead = 8.0;
  b.excavator.Attachments.resize(5);
  // The same name as the point in Sample, set before the custom machine is extracted.
  b.custom.PointOfInterest.Name = L"Tip";
  EXPECT_TRUE(file.ExtractRecord(b.paver));
  EXPECT_TRUE(file.ExtractRecord(b.curber));
  EXPECT_TRUE(file.ExtractRecord(b.propulsion));
  EXPECT_TRUE(file.ExtractRecord(b.truck));
  EXPECT_TRUE(file.ExtractRecord(b.dozer));
  EXPECT_TRUE(file.ExtractRecord(b.excavator));
  EXPECT_TRUE(file.ExtractRecord(b.drill));
  EXPECT_TRUE(file.ExtractRecord(b.loader));
  EXPECT_TRUE(file.ExtractRecord(b.crane));
  EXPECT_TRUE(file.ExtractRecord(b.trencher));
  EXPECT_TRUE(file.ExtractRecord(b.groomer));
  EXPECT_TRUE(file.ExtractRecord(b.mixer));
  EXPECT_TRUE(file.ExtractRecord(b.custom));
  return b;
}

} // namespace

TEST(MachineFileBodyRoundTrip, WrittenReadAndWrittenAgainIsByteIdentical)
{
  Bodies written = Sample();
  CXMLMachineFile first;
  Write(first, written);
  CStringA bytes = first.WriteToStringUtf8(true);

  CXMLMachineFile reader;
  // The UTF-8 bytes pass through CString's narrow constructor. Sample sets ASCII texts only;
  // others would depend on how that constructor converts them.
  ASSERT_TRUE(reader.ReadFromString(CString(bytes.GetString())));
  Bodies read = Read(reader);
  // The file keeps the low 32 bits of the dozer's times.
  Bodies expected = written;
  expected.dozer.BodySensorCalibrationTime &= 0xFFFFFFFFull;
  EXPECT_EQ(read, expected);
  // The comparison above covers these two limits already; checked alone, a failure prints the
  // value itself.
  EXPECT_EQ(read.dozer.FrameSensorCalibrationClearedTime, 4294967295ull);
  EXPECT_EQ(read.truck.LastPosition.Elev, 2e-308);

  // Writes what was read, not the sample. Equal bytes alone would not notice a field that is
  // neither written nor read, while the comparison of the structures does if Sample gave it a
  // value of its own.
  CXMLMachineFile second;
  Write(second, read);
  EXPECT_STREQ(second.WriteToStringUtf8(true).GetString(), bytes.GetString());
  machinefile_test::SaveFuzzSeed("every-body.xml", bytes.GetString());
}

// Checks two groups of records: those that a rewrite leaves textually untouched, and those whose
// child elements move, for which only the values read back can be compared.
TEST(MachineFileBodyRoundTrip, ModifyingWithTheSameValuesChangesNothing)
{
  Bodies b = Sample();
  TestMachineFile file;
  Write(file, b);
  std::wstring before = file.Text();
  ASSERT_TRUE(file.ModifyRecord(b.propulsion, false));
  ASSERT_TRUE(file.ModifyRecord(b.truck, false));
  ASSERT_TRUE(file.ModifyRecord(b.dozer, false));
  ASSERT_TRUE(file.ModifyRecord(b.trencher, false));
  ASSERT_TRUE(file.ModifyRecord(b.groomer, false));
  ASSERT_TRUE(file.ModifyRecord(b.mixer, false));
  ASSERT_TRUE(file.ModifyRecord(b.custom));
  // The streamed excerpt is built only when the comparison fails.
  EXPECT_EQ(file.Text(), before) << W(CString(FirstDifference(file.Text(), before).c_str()));
  // The sonic offsets, screeds, molds and payloads inside their bodies and the lists beside them
  // are written anew, so they stand at the end; the values stay.
  ASSERT_TRUE(file.ModifyRecord(b.paver, false));
  ASSERT_TRUE(file.ModifyRecord(b.curber, false));
  ASSERT_TRUE(file.ModifyRecord(b.crane, false));
  ASSERT_TRUE(file.ModifyRecord(b.excavator, false));
  ASSERT_TRUE(file.ModifyRecord(b.drill, false));
  ASSERT_TRUE(file.ModifyRecord(b.loader, false));
  Bodies read = Read(file);
  b.dozer.BodySensorCalibrationTime &= 0xFFFFFFFFull;
  EXPECT_EQ(read, b);
}

TEST(MachineFileBodyRoundTrip, HostileFilesGiveTheirResultsAndNeverFault)
{
  // The text is well-formed XML, so parsing has to succeed; the faults lie in the content, such as
  // elements where text belongs, numbers out of range, and missing names or values.
  const std::string body =
      "<HalvexMachinery><Machine name=\"M\">"
      "<Excavator><Flags>99999999999</Flags><BoomLength>x</BoomLength><BodySensorID>abc</BodySensorID>"
      "<Inclinometer><MountedOn>Body</MountedOn><NodeID><n/></NodeID></Inclinometer></Excavator>"
      "<ExcavatorBucket><Name><n/></Name><Flags>65537</Flags><TiltSensorID>-1</TiltSensorID></"
      "ExcavatorBucket>"
      "<Drill><DrillHead/><BoomSwingSensorID>7</BoomSwingSensorID></Drill><DrillHead><Flags>131071</Flags></"
      "DrillHead>"
      "<WheelLoaderBucket><Flags>1</Flags><Length>NULL</Length><TiltPivotOffset>NULL</TiltPivotOffset>"
      "<SensorRotationOffset>1e308</SensorRotationOffset></WheelLoaderBucket>"
      "<Crane><Screed><Name>A</Name><Width><w/></Width></Screed><Payload/><BodySensorID>1</BodySensorID></"
      "Crane>"
      "<Trencher><BodySensorID>12</BodySensorID><Inclinometer><MountedOn>Boom</MountedOn></Inclinometer>"
      "<BodyPitchOffset><p/></BodyPitchOffset></Trencher>"
      "<Paver><Offset2D/><Screed><Name>s</Name><Width>1</Width></Screed><Source2D><s/></Source2D></Paver>"
      "<Curber><Mold><Name>m</Name></Mold><CurrentMold><c/></CurrentMold></Curber>"
      "<DumpTruck><HaulList><HaulList/></HaulList><LoadCount>-5</LoadCount></DumpTruck>"
      "<MastlessDozer><BodySensorCalibrationTime>-1</BodySensorCalibrationTime><TrackHeight>t</TrackHeight>"
      "</MastlessDozer><Propulsion><HeadingOverride>sideways</HeadingOverride><Offset2D><Name/></Offset2D>"
      "</Propulsion><CustomMachine><PointOfInterest/></CustomMachine>"
      "<SnowGroomer><Inclinometer/></SnowGroomer><RotaryMixer><DrumRadius><d/></DrumRadius></RotaryMixer>"
      "</Machine></HalvexMachinery>";
  machinefile_test::SaveFuzzSeed("hostile-bodies.xml", body);
  TestMachineFile file;
  ASSERT_TRUE(file.ReadFromString(CString(body.c_str())));
  Bodies b;
  XMLMachine header;
  file.ExtractHeader(header, 0);
  EXPECT_FALSE(file.ExtractRecord(b.excavator));
  EXPECT_EQ(b.excavator.BoomLength, 0.0); // text that is no number reads as 0
  EXPECT_FALSE(file.ExtractRecord(b.drill));
  // A failed extraction still stores what it could read: the sensor number 7 arrives although the
  // record as a whole reports false.
  EXPECT_EQ(b.drill.BoomSwingSensor.NodeID, 7u);
  EXPECT_FALSE(file.ExtractRecord(b.loader));
  EXPECT_FALSE(file.ExtractRecord(b.crane));
  EXPECT_FALSE(file.ExtractRecord(b.trencher));
  EXPECT_TRUE(file.ExtractRecord(b.paver)); // a paver read never fails on its children
  EXPECT_FALSE(file.ExtractRecord(b.curber));
  // The mold in the text has a name but no dimensions, and no partly filled entry may remain in
  // the map.
  EXPECT_TRUE(b.curber.Molds.empty());
  EXPECT_FALSE(file.ExtractRecord(b.truck));
  // Counted after the extraction: no HaulList may stand at this path then, though the input text
  // holds a nested pair.
  EXPECT_EQ(file.Count(L"Machine/DumpTruck/HaulList"), 0);
  EXPECT_FALSE(file.ExtractRecord(b.dozer));
  EXPECT_FALSE(file.ExtractRecord(b.propulsion));
  EXPECT_FALSE(file.ExtractRecord(b.custom));
  EXPECT_FALSE(file.ExtractRecord(b.groomer));
  EXPECT_FALSE(file.ExtractRecord(b.mixer));
  XMLExcavatorAttachment attachment;
  EXPECT_FALSE(file.ExtractRecord(attachment));
  // 65537 is 0x10001 and only the low 16 bits are kept, which gives 1; clamping would have given
  // 65535.
  EXPECT_EQ(attachment.Flags, 1);
  XMLDrillHead head;
  EXPECT_FALSE(file.ExtractRecord(head));
  // 131071 is 0x1FFFF, whose low 16 bits are all set.
  EXPECT_EQ(head.Flags, 0xFFFF);
  XMLWheelLoaderBucket bucket;
  EXPECT_FALSE(file.ExtractRecord(bucket));
  // The lengths in this bucket are the text NULL and its rotation offset is 1e308. The check
  // excludes NaN only; an infinite angle would pass.
  EXPECT_FALSE(std::isnan(bucket.PivotToEdgeAngle));

  // Rewriting over them repairs or rebuilds each record, and the result reads back.
  Bodies fresh = Sample();
  // The second argument is true here, unlike in the test of unchanged values, and the target is
  // the document with the malformed bodies, not a fresh one.
  EXPECT_TRUE(file.ModifyRecord(fresh.excavator, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.drill, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.loader, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.crane, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.trencher, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.paver, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.curber, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.truck, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.dozer, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.propulsion, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.groomer, true));
  EXPECT_TRUE(file.ModifyRecord(fresh.mixer, true));
  Bodies read;
  read.custom.PointOfInterest.Name = L"Tip";
  EXPECT_TRUE(file.ExtractRecord(read.excavator)) << W(file.LastError());
  EXPECT_TRUE(file.ExtractRecord(read.crane));
  EXPECT_TRUE(file.ExtractRecord(read.trencher));
  EXPECT_TRUE(file.ExtractRecord(read.mixer));
  // Compared in full, so the empty Payload element of the malformed crane may not show up beside
  // Beam and Pipe.
  EXPECT_EQ(read.crane, fresh.crane);
}

// Inclinometers, distance and rotation sensors and the sensor-hub tilt sensors of the machine file.
#include "MachineFileTestSupport.h"

using machinefile_test::MachineTest;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// An inclinometer element with every child; `extra` follows "Termination".
std::wstring Inclinometer(const wchar_t* mountedOn, const wchar_t* name, const std::wstring& extra = L"")
{
  // FactoryType, the two offsets and Config are not written here, so a test that needs them passes
  // them in extra. The texts go in unescaped, which lets a caller place an element such as <x/>
  // inside Name.
  return std::wstring(L"<Inclinometer><MountedOn>") + mountedOn + L"</MountedOn><Name>" + name +
         L"</Name><Type>T1</Type><NodeID>7</NodeID><SerialNumber>12</SerialNumber>"
         L"<FilterLevel>3.5</FilterLevel><Orientation>2</Orientation><Termination>1</Termination>" +
         extra + L"</Inclinometer>";
}

// Adds nothing to the shared fixture; the class of its own gives these tests their own suite name.
class MachineFileSensorBus : public MachineTest {};

} // namespace

TEST(MachineFileSensorBusTexts, ClosedDocument)
{
  struct Case {
    const char* what;
    // The calls differ in record type and arguments, so each is wrapped in a function with one
    // common signature that the loop can run.
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"inclinometer create", [](TestMachineFile& f) { return f.CreateRecord(XMLInclinometer()); },
       L"CreateRecord (Inclinometer): No DOM Document open"},
      {"inclinometer extract",
       [](TestMachineFile& f) {
         // Extraction fills its argument and so needs a named record; the create, modify and
         // remove calls can pass a temporary.
         XMLInclinometer r;
         return f.ExtractRecord(r);
       },
       L"Inclinometer: No DOM Document open"},
      {"inclinometer modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLInclinometer(), true); },
       L"Inclinometer: No DOM Document open"},
      {"inclinometer remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLInclinometer()); },
       L"Remove Inclinometer Record: No DOM Document open"},
      {"distance create", [](TestMachineFile& f) { return f.CreateRecord(XMLDistanceSensor()); },
       L"CreateRecord (distance): No DOM Document open"},
      {"distance modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLDistanceSensor(), true); },
       L"Distance: No DOM Document open"},
      {"distance remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLDistanceSensor()); },
       L"Remove Distance Record: No DOM Document open"},
      {"rotation create", [](TestMachineFile& f) { return f.CreateRecord(XMLRotationSensor()); },
       L"CreateRecord (rotation): No DOM Document open"},
      {"rotation extract",
       [](TestMachineFile& f) {
         XMLRotationSensor r;
         return f.ExtractRecord(r);
       },
       L"Rotation: No DOM Document open"},
      {"rotation remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLRotationSensor()); },
       L"Remove Rotation Record: No DOM Document open"},
      {"tilt sensor create", [](TestMachineFile& f) { return f.CreateRecord(XMLAPSTiltSensor()); },
       L"CreateRecord (APSTiltSensor): No DOM Document open"},
      {"tilt sensor modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLAPSTiltSensor()); },
       L"APSTiltSensor: No DOM Document open"},
      {"tilt set create", [](TestMachineFile& f) { return f.CreateRecord(XMLAPSSensors()); },
       L"CreateRecord (APSSensors): No DOM Document open"},
      {"tilt set extract",
       [](TestMachineFile& f) {
         XMLAPSSensors r;
         return f.ExtractRecord(r);
       },
       L"APSSensors: No DOM Document open"},
      {"tilt set modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLAPSSensors(), true); },
       L"APSSensors: No DOM Document open"},
      {"tilt set remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLAPSSensors()); },
       L"Remove APSSensors Record: No DOM Document open"},
  };
  for (const Case& c : cases) {
    // The file is never given a document, and being new for each case it holds no message from an
    // earlier one.
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }
}

// ---- inclinometer ----

TEST_F(MachineFileSensorBus, InclinometerIsWrittenInOrderWithItsItemsSortedByName)
{
  XMLInclinometer r;
  r.MountedOn = L"Boom";
  // Added in the order b, a. The map sorts by name, so the items are written as a then b, and the
  // joined texts read ab and 12.
  r.Config[L"b"] = L"2";
  r.Config[L"a"] = L"1";
  ASSERT_TRUE(file_.CreateRecord(r));
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Inclinometer"),
            L"MountedOn,Name,Type,FactoryType,NodeID,SerialNumber,FilterLevel,Orientation,Termination,"
            L"PitchOffset,RollOffset,Config");
  // A node id that was never set is written as the word NULL and not as a number.
  EXPECT_EQ(Text(L"Machine/Inclinometer/NodeID"), L"NULL");
  EXPECT_EQ(Text(L"Machine/Inclinometer/FilterLevel"), L"5.000000");
  EXPECT_EQ(Text(L"Machine/Inclinometer/Config/Item/Name"), L"ab");
  EXPECT_EQ(Text(L"Machine/Inclinometer/Config/Item/Value"), L"12");
  // An empty map still writes its "Config" element.
  ASSERT_TRUE(file_.CreateRecord(XMLInclinometer()));
  // The second create appends another element rather than replacing the first, hence position 2,
  // counted from 1.
  EXPECT_EQ(file_.Count(L"Machine/Inclinometer[2]/Config"), 1);
}

TEST_F(MachineFileSensorBus, InclinometerIsFoundByMountPointAtIndexZero)
{
  Machine(Inclinometer(L"Body", L"first") + Inclinometer(L"Boom", L"second"));
  struct Case {
    const wchar_t* mountedOn;
    int index;
    bool found;
    const wchar_t* name;
  };
  // At index 0 Boom passes over the first element, while an empty mount point accepts it. For
  // Stick the name stays keep, so a failed lookup leaves this field as it was.
  const Case cases[] = {
      {L"Boom", 0, true, L"second"},
      {L"", 0, true, L"first"},
      {L"Body", 1, true, L"second"}, // a non-zero index ignores the mount point
      {L"Stick", 0, false, L"keep"},
  };
  for (const Case& c : cases) {
    XMLInclinometer r;
    r.MountedOn = c.mountedOn;
    r.Name = L"keep";
    EXPECT_EQ(file_.ExtractRecord(r, c.index), c.found) << W(r.MountedOn) << c.index;
    EXPECT_EQ(W(r.Name), c.name) << W(r.MountedOn) << c.index;
  }
  XMLInclinometer missing;
  missing.MountedOn = L"Stick";
  file_.ExtractRecord(missing);
  // Offsets 0 and 1 were looked at and did not match, so the search ends at 2, the number in the
  // message.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Inclinometer> offset 2");
}

TEST_F(MachineFileSensorBus, InclinometerOffsetsAndFactoryTypeAreOptional)
{
  Machine(Inclinometer(L"Body", L"n", L"<RollOffset>0.25</RollOffset>"));
  XMLInclinometer r;
  // The two presets show opposite rules for a missing child: an absent offset is set to 0, an
  // absent factory type leaves the caller's value alone.
  r.PitchOffset = 9.0;
  r.FactoryType = L"kept";
  ASSERT_TRUE(file_.ExtractRecord(r)) << W(file_.LastError());
  EXPECT_EQ(r.PitchOffset, 0.0);
  EXPECT_EQ(r.RollOffset, 0.25);
  EXPECT_EQ(W(r.FactoryType), L"kept");
  EXPECT_EQ(r.NodeID, 7u);
  EXPECT_EQ(r.Orientation, 2u);

  Machine(L"<Inclinometer><MountedOn>Body</MountedOn><Name>n</Name><Type>t</Type></Inclinometer>");
  EXPECT_FALSE(file_.ExtractRecord(r)); // "NodeID" and the later numbers are required
}

TEST_F(MachineFileSensorBus, InclinometerConfigItems)
{
  struct Case {
    const char* what;
    std::wstring config; // the element, or nothing
    bool result;
    std::map<CString, CString> items;
  };
  // Starts from a map that is not empty, so a missing Config, which keeps the entry, can be told
  // from an empty one, which clears it.
  const std::map<CString, CString> before{{L"old", L"1"}};
  // A bad item makes the read return false but does not stop it: in the case with k and m, the
  // item m after the faulty one still arrives.
  const Case cases[] = {
      {"no Config keeps the map", L"", true, before},
      {"an empty Config empties it", L"<Config/>", true, {}},
      {"the later of two equal names wins",
       L"<Config><Item><Name>k</Name><Value>1</Value></Item><Item><Name>k</Name><Value>2</Value></Item>"
       L"<Item><Name>j</Name><Value></Value></Item></Config>",
       true,
       {{L"j", L""}, {L"k", L"2"}}},
      {"an item without a value is kept empty and fails the read",
       L"<Config><Item><Name>k</Name></Item><Item><Name>m</Name><Value>3</Value></Item></Config>", false,
       {{L"k", L""}, {L"m", L"3"}}},
      {"an item without a name is kept under the empty name",
       L"<Config><Item><Value>v</Value></Item></Config>", false, {{L"", L"v"}}},
  };
  for (const Case& c : cases) {
    Machine(Inclinometer(L"Body", L"n", c.config));
    XMLInclinometer r;
    // Set again on each pass, because a read that finds a Config replaces the map.
    r.Config = before;
    EXPECT_EQ(file_.ExtractRecord(r), c.result) << c.what;
    EXPECT_EQ(r.Config, c.items) << c.what;
  }
}

TEST_F(MachineFileSensorBus, InclinometerModifyRewritesTheConfigAndFindsByMountPoint)
{
  XMLInclinometer body, boom;
  body.MountedOn = L"Body";
  boom.MountedOn = L"Boom";
  boom.Config = {{L"x", L"1"}, {L"y", L"2"}};
  ASSERT_TRUE(file_.CreateRecord(body));
  ASSERT_TRUE(file_.CreateRecord(boom));
  // Replaces x and y by z alone. The old items must go and no second Config element may appear
  // beside the first.
  boom.Config = {{L"z", L"3"}};
  boom.SerialNumber = 44;
  ASSERT_TRUE(file_.ModifyRecord(boom, false)) << W(file_.LastError());
  EXPECT_EQ(file_.Count(L"Machine/Inclinometer"), 2);
  EXPECT_EQ(Text(L"Machine/Inclinometer[2]/SerialNumber"), L"44");
  EXPECT_EQ(file_.Count(L"Machine/Inclinometer[2]/Config"), 1);
  EXPECT_EQ(Text(L"Machine/Inclinometer[2]/Config/Item/Name"), L"z");
  // Body stands first in the file, so its unchanged serial number shows that the update was not
  // applied by position.
  EXPECT_EQ(Text(L"Machine/Inclinometer[1]/SerialNumber"), L"0");

  XMLInclinometer stick;
  stick.MountedOn = L"Stick";
  // No inclinometer is mounted on Stick. With false the call fails and adds nothing; with true it
  // appends a third element.
  EXPECT_FALSE(file_.ModifyRecord(stick, false));
  ASSERT_TRUE(file_.ModifyRecord(stick, true));
  EXPECT_EQ(file_.Count(L"Machine/Inclinometer"), 3);
  XMLInclinometer read;
  read.MountedOn = L"Boom";
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, boom);
}

TEST_F(MachineFileSensorBus, InclinometerThatCannotBeRewrittenIsRebuiltOnce)
{
  // "Name" holds an element where its text belongs: the rewrite fails and the record is rebuilt.
  Machine(Inclinometer(L"Body", L"<x/>") + Inclinometer(L"Boom", L"b"));
  XMLInclinometer r;
  r.MountedOn = L"Body";
  r.Name = L"fresh";
  // Without the flag a rewrite that fails is only reported; the rebuild needs true, as in the next
  // call.
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  ASSERT_TRUE(file_.ModifyRecord(r, true)) << W(file_.LastError());
  // Selects by mount point because a rebuilt element need not keep its position. A count of 1
  // means the unusable one was replaced and not left beside the new one.
  EXPECT_EQ(file_.Count(L"Machine/Inclinometer[MountedOn='Body']"), 1);
  EXPECT_EQ(Text(L"Machine/Inclinometer[MountedOn='Body']/Name"), L"fresh");
  EXPECT_EQ(Text(L"Machine/Inclinometer[MountedOn='Boom']/Name"), L"b");
}

TEST_F(MachineFileSensorBus, InclinometerRemovalByMountPointOrPosition)
{
  Machine(Inclinometer(L"Body", L"a") + Inclinometer(L"Boom", L"b") + Inclinometer(L"Head", L"c"));
  XMLInclinometer r;
  r.MountedOn = L"Boom";
  ASSERT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(Text(L"Machine/Inclinometer/Name"), L"ac");
  // Boom is already gone, so looking it up again fails. The next call passes index 1 and removes
  // Head, although the record still says Boom.
  EXPECT_FALSE(file_.RemoveRecord(r));
  ASSERT_TRUE(file_.RemoveRecord(r, 1)); // the index ignores the mount point
  EXPECT_EQ(Text(L"Machine/Inclinometer/Name"), L"a");
}

// ---- distance and rotation ----

TEST_F(MachineFileSensorBus, DistanceAndRotationRoundTripAndRequireEveryChild)
{
  // The braces fill the fields in the order of the child elements checked below: mount point,
  // name, type, node id, termination.
  XMLDistanceSensor distance{L"Head", L"Extension", L"D1", 9, 1};
  // The node id is the largest 32-bit unsigned value and must come back unchanged, which a signed
  // conversion would not manage.
  XMLRotationSensor rotation{L"BoomSwing", L"BoomSwing", L"R1", 4294967295u};
  ASSERT_TRUE(file_.CreateRecord(distance));
  ASSERT_TRUE(file_.CreateRecord(rotation));
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Distance"), L"MountedOn,Name,Type,NodeID,Termination");
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/Rotation"), L"MountedOn,Name,Type,NodeID");
  XMLDistanceSensor d;
  XMLRotationSensor t;
  ASSERT_TRUE(file_.ExtractRecord(d));
  ASSERT_TRUE(file_.ExtractRecord(t));
  EXPECT_EQ(d, distance);
  EXPECT_EQ(t, rotation);

  // Each element lacks exactly one child, Termination in the distance sensor and Type in the
  // rotation sensor, and that alone must fail the read.
  Machine(L"<Distance><MountedOn>m</MountedOn><Name>n</Name><Type>t</Type><NodeID>1</NodeID></Distance>"
          L"<Rotation><MountedOn>m</MountedOn><Name>n</Name><NodeID>1</NodeID></Rotation>");
  EXPECT_FALSE(file_.ExtractRecord(d));
  EXPECT_FALSE(file_.ExtractRecord(t));
}

TEST_F(MachineFileSensorBus, DistanceModifyCreatesUnderTheFlagAndRemovesByPosition)
{
  XMLDistanceSensor r{L"Head", L"Ext", L"D", 1, 0};
  // There is no distance sensor yet, so the call without the create flag fails and names the
  // missing element.
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <Distance>");
  ASSERT_TRUE(file_.ModifyRecord(r, true));
  r.NodeID = 5;
  // The element now exists, so false is enough: the node id goes from 1 to 5 and the count stays
  // at 1.
  ASSERT_TRUE(file_.ModifyRecord(r, false));
  EXPECT_EQ(Text(L"Machine/Distance/NodeID"), L"5");
  EXPECT_EQ(file_.Count(L"Machine/Distance"), 1);
  ASSERT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/Distance"), 0);
}

// ---- sensor-hub tilt sensors ----

TEST_F(MachineFileSensorBus, NewTiltSensorWritesItsDefaults)
{
  ASSERT_TRUE(file_.CreateRecord(XMLAPSTiltSensor()));
  // The defaults are checked as written text, which also fixes the format: six decimals for the
  // fractional values, none for the orientation, yes and no for the switches.
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"FilterLevel", L"2.000000"},  {L"Orientation", L"16"},       {L"LatMinValue", L"-180.000000"},
      {L"LatMaxRate", L"1000000.000000"}, {L"LatDeadBand", L"0.050000"}, {L"RollingAverage", L"yes"},
      {L"Termination", L"no"},        {L"InvertLongAngle", L"no"},
  };
  for (const auto& [child, text] : expected)
    EXPECT_EQ(Text((L"Machine/APSTiltSensor/" + std::wstring(child)).c_str()), text) << W(CString(child));
  // The first 24 characters are exactly these three names with their commas: 5, 7 and 12.
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/APSTiltSensor").substr(0, 24), L"Name,Serial,Description,");
}

TEST_F(MachineFileSensorBus, TiltSetReadsItsSensorsInOrder)
{
  XMLAPSSensors set;
  set.Sensors.resize(3);
  set.Sensors[0].Name = L"front";
  set.Sensors[1].Name = L"middle";
  // A negative orientation has to survive the round trip, so the field must be written and read as
  // signed.
  set.Sensors[1].Orientation = -4;
  set.Sensors[2].Name = L"rear";
  ASSERT_TRUE(file_.CreateRecord(set));
  EXPECT_EQ(file_.Count(L"Machine/APSSensors/APSTiltSensor"), 3);
  XMLAPSSensors read;
  // Five sensors are there before the read and the file has three, so the list must be replaced,
  // not extended or partly overwritten.
  read.Sensors.resize(5);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, set);

  // An empty set reads as true with an empty list.
  Machine(L"<APSSensors/>");
  // The record still holds the three sensors from above, so an empty list here shows that they
  // were cleared.
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_TRUE(read.Sensors.empty());
}

TEST_F(MachineFileSensorBus, TiltSetModifyLeavesExactlyTheListsSensors)
{
  XMLAPSSensors set;
  set.Sensors.resize(3);
  ASSERT_TRUE(file_.CreateRecord(set));
  // The document keeps three sensors while the list shrinks to two, so the modify must also drop
  // the surplus element.
  set.Sensors.resize(2);
  set.Sensors[1].Name = L"second";
  ASSERT_TRUE(file_.ModifyRecord(set, false));
  EXPECT_EQ(file_.Count(L"Machine/APSSensors"), 1);
  EXPECT_EQ(file_.Count(L"Machine/APSSensors/APSTiltSensor"), 2);
  EXPECT_EQ(Text(L"Machine/APSSensors/APSTiltSensor[2]/Name"), L"second");

  // Loads a machine without the set, so the next two calls show that only the flag allows it to be
  // created, sensors included.
  Machine(L"");
  EXPECT_FALSE(file_.ModifyRecord(set, false));
  ASSERT_TRUE(file_.ModifyRecord(set, true));
  EXPECT_EQ(file_.Count(L"Machine/APSSensors/APSTiltSensor"), 2);
}

TEST_F(MachineFileSensorBus, TiltSensorModifyCountsEveryChild)
{
  XMLAPSSensors set;
  set.Sensors.resize(2);
  ASSERT_TRUE(file_.CreateRecord(set));
  // The tilt sensors lie inside the set and not directly under the machine, so the calls below
  // pass the set as their parent.
  IXMLDOMNodePtr parent = file_.Node(L"Machine/APSSensors");
  XMLAPSTiltSensor r;
  r.Description = L"rear";
  r.InvertLatAngle = true;
  // Index 1 counts from 0 and is the sensor that XPath calls [2]. This call takes an index where
  // the others take a create flag.
  ASSERT_TRUE(file_.ModifyRecord(r, 1, parent));
  EXPECT_EQ(Text(L"Machine/APSSensors/APSTiltSensor[2]/Description"), L"rear");
  EXPECT_EQ(Text(L"Machine/APSSensors/APSTiltSensor[2]/InvertLatAngle"), L"yes");
  // Two sensors have indexes 0 and 1, so 2 fails and no sensor is added for it.
  EXPECT_FALSE(file_.ModifyRecord(r, 2, parent));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <APSTiltSensor> offset 2");
  // Removes the first sensor although the record describes the second; the index decides, and the
  // one called rear is left.
  ASSERT_TRUE(file_.RemoveRecord(r, 0, parent));
  EXPECT_EQ(Text(L"Machine/APSSensors/APSTiltSensor/Description"), L"rear");
}

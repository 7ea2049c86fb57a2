// GNSS receivers, correction radios, total stations and the Fenmarl laser receiver in the machine
// file.
#include "MachineFileTestSupport.h"

using machinefile_test::MachineTest;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// The extra part is raw XML placed after Type, so a test can add single children, valid or
// damaged, without writing a full record.
std::wstring Sensor(const wchar_t* name, const wchar_t* type, const std::wstring& extra = L"")
{
  return std::wstring(L"<PositionSensor><Name>") + name + L"</Name><Type>" + type + L"</Type>" + extra +
         L"</PositionSensor>";
}

// The "MountedOn" texts of the position sensors, joined.
class MachineFileReceiver : public MachineTest {
protected:
  // Gives the element an element where its text belongs, so that it cannot be rewritten.
  void Break(const std::wstring& xpath)
  {
    // Takes the first element that matches. If there is none, the assertion leaves this helper but
    // not the calling test, which goes on with its next statement.
    IXMLDOMNodePtr node = file_.Node(xpath.c_str());
    ASSERT_TRUE(node) << W(CString(xpath.c_str()));
    // Removes children until none is left, since leftover text beside the new element could still
    // be found and rewritten.
    while (IXMLDOMNodePtr child = node->GetfirstChild())
      node->removeChild(child);
    // A deep copy is inserted, so the machine keeps its own Type.
    node->appendChild(file_.Node(L"Machine/Type")->cloneNode(VARIANT_TRUE));
  }
};

} // namespace

// Uses plain tests instead of the fixture, because the fixture would load a document and these
// calls need a file object without one.
TEST(MachineFileReceiverTexts, ClosedDocumentAndEmptyKeys)
{
  struct Case {
    const char* what;
    // Wraps the call so that create, modify, remove and extract of different records fit in one
    // table; the file object is handed in by the loop.
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  // The messages are compared in full and differ in wording between operations, for example
  // "CreateRecord (GPS)", "GPS" and "Remove CGPS Record". Changing one of these texts means
  // changing its row here.
  const Case closed[] = {
      {"gps create", [](TestMachineFile& f) { return f.CreateRecord(XMLGPS()); },
       L"CreateRecord (GPS): No DOM Document open"},
      {"gps modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLGPS()); }, L"GPS: No DOM Document open"},
      {"gps remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLGPS()); },
       L"Remove CGPS Record: No DOM Document open"},
      {"radio create", [](TestMachineFile& f) { return f.CreateRecord(XMLGNSSRadio()); },
       L"CreateRecord (GNSSRadio): No DOM Document open"},
      {"radio remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLGNSSRadio()); },
       L"Remove GNSSRadio Record: No DOM Document open"},
      {"station create", [](TestMachineFile& f) { return f.CreateRecord(XMLTotalStation()); },
       L"CreateRecord (TotalStation): No DOM Document open"},
      {"station modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLTotalStation(), true); },
       L"TotalStation: No DOM Document open"},
      {"station remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLTotalStation()); },
       L"Remove Total Station Record: No DOM Document open"},
      {"home create", [](TestMachineFile& f) { return f.CreateRecord(XMLKorvelmMC()); },
       L"CreateRecord (KorvelmMC): No DOM Document open"},
      {"home by name", [](TestMachineFile& f) { return f.ModifyRecord(L"TS", XMLKorvelmMC()); },
       L"KorvelmMC: No DOM Document open"},
      {"home remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLKorvelmMC()); },
       L"Remove KorvelmMC Record: No DOM Document open"},
      {"fenmarl extract",
       [](TestMachineFile& f) {
         // A read fills the record it is given, so it needs a named variable where the other calls
         // can take a temporary.
         XMLFenmarl r;
         return f.ExtractRecord(r);
       },
       L"Fenmarl: No DOM Document open"},
      {"fenmarl remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLFenmarl()); },
       L"Remove Fenmarl Record: No DOM Document open"},
  };
  for (const Case& c : closed) {
    // A new object for each row keeps the last error of one call from being mistaken for that of
    // the next.
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }

  // These rows need a loaded document, otherwise the missing document would be reported before the
  // keys are looked at.
  const Case keyless[] = {
      {"gps extract",
       [](TestMachineFile& f) {
         XMLGPS r;
         r.Name.Empty();
         r.Type.Empty();
         return f.ExtractRecord(r);
       },
       L"Extract GPS Record: Name and Type cannot both be empty"},
      {"gps modify at index 1 without a type",
       [](TestMachineFile& f) {
         XMLGPS r;
         // The name is left as it is. At a nonzero index the search counts sensors of a type and
         // does not use the name, so an empty type alone leaves nothing to search by.
         r.Type.Empty();
         return f.ModifyRecord(r, 1);
       },
       L"Modify GPS Record: Name and Type cannot both be empty"},
      {"station extract",
       [](TestMachineFile& f) {
         XMLTotalStation r;
         return f.ExtractRecord(r);
       },
       L"Extract TotalStation Record: Name and Type cannot both be empty"},
      {"station modify creates nothing",
       [](TestMachineFile& f) {
         // Name and type are both empty by default in this record. The create flag does not help:
         // without a key the call fails, and the count below confirms that no sensor was written.
         XMLTotalStation r;
         return f.ModifyRecord(r, true);
       },
       L"Extract TotalStation Record: Name and Type cannot both be empty"},
  };
  for (const Case& c : keyless) {
    TestMachineFile file;
    machinefile_test::Load(file, L"<Machine name=\"M\"><Type>T</Type></Machine>");
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
    EXPECT_EQ(file.Count(L"Machine/PositionSensor"), 0) << c.what;
  }
}

// ---- correction radio ----

TEST_F(MachineFileReceiver, RadioWritesItsOptionalChildrenOnlyWhenSet)
{
  struct Case {
    const char* what;
    std::function<void(XMLGNSSRadio&)> set;
    const wchar_t* children;
  };
  // Optional children come in pairs. The PIN is written only with a modem number, the UDP port
  // only with a UDP com port, the transition only with a base station index. Zero means different
  // things: com port 0 counts as none, while base station 0 is a real station and is written.
  const Case cases[] = {
      {"defaults", [](XMLGNSSRadio&) {}, L"RadioType,ComPortNum,BaudRate,CorrectionType,IPModem,Serial"},
      {"GSM modem",
       [](XMLGNSSRadio& r) {
         r.GSMModemNumber = L"+100";
         r.GSMModemPIN = L"1234";
       },
       L"RadioType,ComPortNum,BaudRate,GSMModemNumber,GSMModemPIN,CorrectionType,IPModem,Serial"},
      {"PIN without number", [](XMLGNSSRadio& r) { r.GSMModemPIN = L"1234"; },
       L"RadioType,ComPortNum,BaudRate,CorrectionType,IPModem,Serial"},
      {"UDP port 0", [](XMLGNSSRadio& r) { r.UDPComPortNum = 0; },
       L"RadioType,ComPortNum,BaudRate,CorrectionType,IPModem,Serial"},
      {"UDP port 2", [](XMLGNSSRadio& r) { r.UDPComPortNum = 2; },
       L"RadioType,ComPortNum,BaudRate,UDPComPortNum,UDPPort,CorrectionType,IPModem,Serial"},
      {"base 0", [](XMLGNSSRadio& r) { r.BaseStationIndex = 0; },
       L"RadioType,ComPortNum,BaudRate,CorrectionType,BaseStationIndex,MultiBaseTransition,IPModem,Serial"},
  };
  for (const Case& c : cases) {
    Machine(L"");
    XMLGNSSRadio r;
    c.set(r);
    ASSERT_TRUE(file_.CreateRecord(r)) << c.what;
    EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/GNSSRadio"), c.children) << c.what;
    XMLGNSSRadio read;
    // Leftovers that the read must clear when the matching children are absent, because a stale 7
    // or an old PIN would make the comparison fail.
    read.UDPComPortNum = 7;
    read.BaseStationIndex = 7;
    read.GSMModemPIN = L"old";
    ASSERT_TRUE(file_.ExtractRecord(read)) << c.what;
    if (r.UDPComPortNum == 0)
      r.UDPComPortNum = -1; // written as "none", read back as -1
    // A PIN without a number was not written, so the expected record has to lose it too.
    if (r.GSMModemNumber.IsEmpty())
      r.GSMModemPIN.Empty();
    EXPECT_EQ(read, r) << c.what;
  }
}

TEST_F(MachineFileReceiver, RadioReadKeepsTheLowBitsOfNarrowChildren)
{
  // Both numbers are too large for 16 bits and keep their low part: 65537 is 0x10001 and becomes
  // 1. These children also stand after CorrectionType, where the writer would not put them, and
  // are still found.
  Machine(L"<GNSSRadio><RadioType>R</RadioType><ComPortNum>2</ComPortNum><BaudRate>9600</BaudRate>"
          L"<CorrectionType>CMR</CorrectionType><UDPComPortNum>3</UDPComPortNum><UDPPort>65537</UDPPort>"
          L"<BaseStationIndex>98303</BaseStationIndex></GNSSRadio>");
  XMLGNSSRadio r;
  ASSERT_TRUE(file_.ExtractRecord(r)); // no "IPModem" or "Serial" is needed
  EXPECT_EQ(r.UDPPort, 1);
  EXPECT_EQ(r.BaseStationIndex, 32767); // 0x17FFF

  Machine(L"<GNSSRadio><RadioType>R</RadioType><ComPortNum>x</ComPortNum><BaudRate>9600</BaudRate>"
          L"<CorrectionType>CMR</CorrectionType></GNSSRadio>");
  // The com port is required and "x" is not a number, so the read fails as a whole.
  EXPECT_FALSE(file_.ExtractRecord(r));
}

TEST_F(MachineFileReceiver, RadioModifyTable)
{
  // Has both members of each optional pair, but no IPModem, so the table can show what a modify
  // removes and what it leaves alone.
  const std::wstring stored =
      L"<GNSSRadio><RadioType>R</RadioType><ComPortNum>2</ComPortNum><BaudRate>9600</BaudRate>"
      L"<GSMModemNumber>+1</GSMModemNumber><GSMModemPIN>9</GSMModemPIN><UDPComPortNum>3</UDPComPortNum>"
      L"<UDPPort>5</UDPPort><CorrectionType>CMR</CorrectionType><BaseStationIndex>1</BaseStationIndex>"
      L"<MultiBaseTransition>2</MultiBaseTransition><Serial/></GNSSRadio>";
  struct Case {
    const char* what;
    std::function<void(XMLGNSSRadio&)> set;
    const wchar_t* children;
  };
  // The groups are treated differently. An empty modem number leaves the stored number and PIN in
  // place, while -1 for the UDP com port or base station index removes that child and its partner.
  // Kept children stay where they were, and the missing IPModem is not added.
  const Case cases[] = {
      {"no GSM leaves it; UDP -1 and base -1 remove theirs", [](XMLGNSSRadio&) {},
       L"RadioType,ComPortNum,BaudRate,GSMModemNumber,GSMModemPIN,CorrectionType,Serial"},
      {"every child kept",
       [](XMLGNSSRadio& r) {
         r.GSMModemNumber = L"+2";
         r.UDPComPortNum = 4;
         r.BaseStationIndex = 0;
       },
       L"RadioType,ComPortNum,BaudRate,GSMModemNumber,GSMModemPIN,UDPComPortNum,UDPPort,CorrectionType,"
       L"BaseStationIndex,MultiBaseTransition,Serial"},
  };
  for (const Case& c : cases) {
    Machine(stored);
    XMLGNSSRadio r;
    c.set(r);
    EXPECT_TRUE(file_.ModifyRecord(r)) << c.what << W(file_.LastError());
    EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/GNSSRadio"), c.children) << c.what;
  }
}

TEST_F(MachineFileReceiver, RadioChildThatCannotBeRewrittenIsReplacedAndReadBack)
{
  // Two children hold an element instead of text, and UDPPort holds text that is not a number.
  Machine(L"<GNSSRadio><RadioType>R</RadioType><ComPortNum>2</ComPortNum><BaudRate>9600</BaudRate>"
          L"<UDPComPortNum><x/></UDPComPortNum><UDPPort>abc</UDPPort><CorrectionType>CMR</CorrectionType>"
          L"<BaseStationIndex><y/></BaseStationIndex><Serial/></GNSSRadio>");
  XMLGNSSRadio r;
  r.UDPComPortNum = 6;
  r.UDPPort = 2101;
  r.BaseStationIndex = 3;
  EXPECT_TRUE(file_.ModifyRecord(r)) << W(file_.LastError());
  // The unusable child has to go when its replacement is written; a count of 2 would mean that
  // both were left in the file.
  EXPECT_EQ(file_.Count(L"Machine/GNSSRadio/UDPComPortNum"), 1);
  EXPECT_EQ(file_.Count(L"Machine/GNSSRadio/BaseStationIndex"), 1);
  XMLGNSSRadio read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.UDPComPortNum, 6);
  EXPECT_EQ(read.UDPPort, 2101);
  EXPECT_EQ(read.BaseStationIndex, 3);
}

// ---- GNSS receiver ----

TEST_F(MachineFileReceiver, GPSSearchByNameTypeAndCount)
{
  XMLGPS first, second;
  first.Name = L"Left";
  first.MountedOn = L"L";
  second.Name = L"Right";
  second.MountedOn = L"R";
  XMLTotalStation station;
  // Shares its name with the second receiver and stands before it in the file, so a search by name
  // alone meets the station first.
  station.Name = L"Right";
  station.MountedOn = L"TS";
  ASSERT_TRUE(file_.CreateRecord(first));
  ASSERT_TRUE(file_.CreateRecord(station));
  ASSERT_TRUE(file_.CreateRecord(second));
  struct Case {
    const wchar_t *name, *type;
    int index;
    const wchar_t* mount; // empty: not found
  };
  // At index 0 the name and the type must match where they are given. At a nonzero index the type
  // alone is counted from 0, so GPS at index 1 is Right, past the total station between them, and
  // index 2 finds nothing. With an empty type, the name Right leads to the total station.
  const Case cases[] = {
      {L"Right", L"GPS", 0, L"R"}, {L"", L"GPS", 1, L"R"},   {L"Right", L"GPS", 1, L"R"}, {L"", L"GPS", 2, L""},
      {L"Right", L"", 0, L"TS"},   {L"Left", L"GPS", 0, L"L"}, {L"Left", L"TotalStation", 0, L""},
  };
  for (const Case& c : cases) {
    XMLGPS r;
    r.Name = c.name;
    r.Type = c.type;
    r.MountedOn = L"";
    // The total station row expects false although the sensor is found: its mount text is read,
    // but the element is not a complete receiver record.
    EXPECT_EQ(file_.ExtractRecord(r, c.index), *c.mount != 0 && std::wstring(c.mount) != L"TS")
        << W(CString(c.name)) << c.index;
    EXPECT_EQ(W(r.MountedOn), c.mount) << W(CString(c.name)) << c.index;
  }
}

TEST_F(MachineFileReceiver, GPSRoundTripWithTwoAntennas)
{
  XMLGPS r;
  r.Name = L"Rover";
  r.Antenna.Name = L"Main";
  r.SecondAntenna.Name = L"Aux";
  r.SecondAntenna.EbriskPitchOffset = 0.5;
  // The number is needed for the PIN below to be stored at all.
  r.Radio.GSMModemNumber = L"+49";
  r.Radio.GSMModemPIN = L"0000";
  r.Radio.IPModem.Servers = {{L"a", 1}};
  r.BTTervascBasePin = L"4321";
  // The largest unsigned 32-bit value, which would not survive a conversion through a signed
  // 32-bit number.
  r.Flags = 4294967295u;
  r.DualSlopeOffset = -0.25;
  r.AuxComms.Port = 9000;
  r.AuxComms.IPAddress = 0x0702000Au; // a user's address, not the default, is read back
  r.AuxComms.ListenIPAddress = 0x0102000Au;
  r.AuxComms.DestinationIPAddress = 0x0802000Au;
  ASSERT_TRUE(file_.CreateRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/GNSSAntenna"), 2);
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/AuxGPS/Port"), 1);
  XMLGPS read;
  read.Name = L"Rover";
  ASSERT_TRUE(file_.ExtractRecord(read)) << W(file_.LastError());
  // The read notes which key children it met: 1 for Type and 2 for Name, so 3 means both.
  EXPECT_EQ(read.PresentFields, 3u);
  // The record that was written has not been through a read, so the mark is cleared before the two
  // are compared.
  read.PresentFields = 0;
  EXPECT_EQ(read, r);
}

TEST_F(MachineFileReceiver, GPSReadOptionalAndRequiredChildren)
{
  XMLGPS r;
  struct Case {
    const wchar_t* removed; // child of the sensor removed before reading
    bool result;
  };
  // Children differ in whether a record may lack them: without RoverGlonass, MaxStaticVRMS or
  // GNSSRadio the read fails, while the remaining rows still succeed.
  const Case cases[] = {{L"RoverBeidou", true},  {L"RoverQZSS", true},      {L"RoverGlonass", false},
                        {L"OstrevelPort", true}, {L"MaxStaticVRMS", false}, {L"GNSSRadio", false},
                        {L"AuxGPS", true},       {L"DualSlopeOffset", true}};
  for (const Case& c : cases) {
    Machine(L"");
    ASSERT_TRUE(file_.CreateRecord(r));
    file_.RemoveElement(file_.Node(L"Machine/PositionSensor"), c.removed, 0);
    XMLGPS read;
    // Set to false because the stored record has true, which makes a value that was read
    // distinguishable from one that was skipped.
    read.RoverBeidou = false;
    read.RoverQZSS = false;
    EXPECT_EQ(file_.ExtractRecord(read), c.result) << W(CString(c.removed));
    // True comes from the file, also in the rows where the read as a whole fails. Only when
    // RoverBeidou itself was removed does the false set above remain.
    EXPECT_EQ(read.RoverBeidou, W(CString(c.removed)) == L"RoverBeidou" ? false : true);
  }
  // Without "Name": found by type, flags 1, false; the second antenna's name is emptied.
  Machine(L"<PositionSensor><Type>GPS</Type></PositionSensor>");
  XMLGPS read;
  read.Name.Empty();
  // Must be emptied by the read, since an antenna name from an earlier record would suggest a
  // second antenna that this sensor does not have.
  read.SecondAntenna.Name = L"was";
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_EQ(read.PresentFields, 1u);
  EXPECT_EQ(W(read.SecondAntenna.Name), L"");
}

TEST_F(MachineFileReceiver, GPSModifyKeepsAtMostTheAntennasOfTheRecord)
{
  XMLGPS r;
  r.SecondAntenna.Name = L"Aux";
  ASSERT_TRUE(file_.CreateRecord(r));
  XMLGNSSAntenna third;
  // Passing the sensor as parent adds an antenna directly to it, one more than a receiver record
  // can describe.
  ASSERT_TRUE(file_.CreateRecord(third, file_.Node(L"Machine/PositionSensor")));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/GNSSAntenna"), 3);
  // The record has a second antenna because its name is not empty, so two elements are kept and
  // the surplus third is removed.
  ASSERT_TRUE(file_.ModifyRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/GNSSAntenna"), 2);
  // An empty name means that there is no second antenna, and the modify takes its element out.
  // Naming it again below brings the element back.
  r.SecondAntenna.Name.Empty();
  ASSERT_TRUE(file_.ModifyRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/GNSSAntenna"), 1);
  r.SecondAntenna.Name = L"Back";
  ASSERT_TRUE(file_.ModifyRecord(r));
  // XPath counts from 1, so this is the second antenna of the sensor.
  EXPECT_EQ(Text(L"Machine/PositionSensor/GNSSAntenna[2]/Name"), L"Back");
}

TEST_F(MachineFileReceiver, GPSModifyAddsMissingChildrenAndReplacesUnreadableOnes)
{
  // A sparse sensor: most children are missing, the radio and the antenna are empty, and
  // DualSlopeOffset holds an element where its number belongs.
  Machine(L"<PositionSensor><Type>GPS</Type><Name>Body</Name><MountedOn>Body</MountedOn>"
          L"<ConnectionType>Undefined</ConnectionType><GNSSRadio/><GNSSAntenna/>"
          L"<DualSlopeOffset><x/></DualSlopeOffset></PositionSensor>");
  XMLGPS r;
  r.DualSlopeOffset = 1.5;
  r.Radio.Serial.ComPortNum = 4;
  // The empty radio has no "Serial" to modify; everything else is written.
  EXPECT_FALSE(file_.ModifyRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/AuxGPS"), 1);
  // The damaged offset was replaced, not joined by a second one, and the read below gets the new
  // value 1.5 from it.
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/DualSlopeOffset"), 1);
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/RoverQZSS"), 1);
  XMLGPS read;
  file_.ExtractRecord(read);
  EXPECT_EQ(read.DualSlopeOffset, 1.5);
}

TEST_F(MachineFileReceiver, GPSRemoval)
{
  struct Case {
    const wchar_t *name, *type;
    int index;
    const wchar_t* left;
  };
  // The sensors stand in the order Aux, Main, TS. In the second row no sensor has both the name
  // Main and the type TotalStation, so nothing is removed. In the last row index 2 takes TS out,
  // although the record says Main and GPS.
  const Case cases[] = {
      {L"Main", L"GPS", 0, L"AuxTS"},  // name and type
      {L"Main", L"TotalStation", 0, L"AuxMainTS"},
      {L"", L"GPS", 0, L"MainTS"},     // an empty name: by position
      {L"Main", L"GPS", 2, L"AuxMain"}, // a non-zero index: by position, any type
  };
  for (const Case& c : cases) {
    Machine(Sensor(L"Aux", L"GPS") + Sensor(L"Main", L"GPS") + Sensor(L"TS", L"TotalStation"));
    XMLGPS r;
    r.Name = c.name;
    r.Type = c.type;
    // The result is not checked, because one row removes nothing; the names that are left show
    // what happened.
    file_.RemoveRecord(r, c.index);
    EXPECT_EQ(Text(L"Machine/PositionSensor/Name"), c.left) << W(CString(c.name)) << c.index;
  }
}

// ---- total station ----

TEST_F(MachineFileReceiver, TotalStationWithAnEmptyTypeIsWrittenAndFoundAsTotalStation)
{
  XMLTotalStation r;
  r.Name = L"TS1";
  // The default search limits hold more digits than the file keeps.
  r.SearchLimitL = r.SearchLimitR = 0.785398;
  r.SearchLimitU = r.SearchLimitD = 0.349066;
  ASSERT_TRUE(file_.CreateRecord(r));
  EXPECT_EQ(Text(L"Machine/PositionSensor/Type"), L"TotalStation");
  EXPECT_EQ(Text(L"Machine/PositionSensor/EDMLevel"), L"NULL");
  XMLTotalStation read;
  // The name stays empty, so the type is the key of this search and the name has to come from the
  // file.
  read.Type = L"TotalStation";
  ASSERT_TRUE(file_.ExtractRecord(read)) << W(file_.LastError());
  EXPECT_EQ(read.PresentFields, 3);
  EXPECT_EQ(W(read.Name), L"TS1");
  read.PresentFields = 0;
  // The file holds the type "TotalStation" where the written record had an empty one, so it is
  // emptied again for the comparison.
  read.Type.Empty();
  EXPECT_EQ(read, r);

  // Rebuilding it with the empty type removes the stored one rather than adding a second.
  Machine(L"");
  ASSERT_TRUE(file_.CreateRecord(r));
  // LastHi is a child the modify cannot replace on its own: without the flag the call fails, and
  // with it the whole record is rebuilt.
  Break(L"Machine/PositionSensor/LastHi");
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  ASSERT_TRUE(file_.ModifyRecord(r, true));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor"), 1);
  // The type is still empty here, and the removal finds the stored "TotalStation" all the same.
  EXPECT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor"), 0);
}

TEST_F(MachineFileReceiver, TotalStationSearch)
{
  // The mount letters a to d tell the sensors apart. DI2 exists both as a receiver and as a total
  // station, with the receiver first.
  Machine(Sensor(L"DI2", L"GPS", L"<MountedOn>a</MountedOn>") +
          Sensor(L"T1", L"TotalStation", L"<MountedOn>b</MountedOn>") +
          Sensor(L"DI2", L"TotalStation", L"<MountedOn>c</MountedOn>") +
          Sensor(L"T3", L"TotalStation", L"<MountedOn>d</MountedOn>"));
  struct Case {
    const wchar_t *name, *type;
    int index;
    const wchar_t* mount;
  };
  // With no type the name alone decides and finds the receiver, a. With the type it finds c. A
  // nonzero index counts total stations from 0 and ignores the name: index 1 is c, and index 2 is
  // d even though no sensor is called x. Index 3 is past the end, so the mount stays as it was.
  const Case cases[] = {{L"DI2", L"", 0, L"a"}, {L"DI2", L"TotalStation", 0, L"c"},
                        {L"", L"TotalStation", 1, L"c"}, {L"x", L"TotalStation", 2, L"d"},
                        {L"", L"TotalStation", 3, L"keep"}};
  for (const Case& c : cases) {
    XMLTotalStation r;
    r.Name = c.name;
    r.Type = c.type;
    r.MountedOn = L"keep";
    file_.ExtractRecord(r, c.index); // the children after "MountedOn" are missing: false
    EXPECT_EQ(W(r.MountedOn), c.mount) << W(CString(c.name)) << c.index;
  }
}

TEST_F(MachineFileReceiver, TotalStationReadTable)
{
  XMLTotalStation r;
  r.Name = L"N";
  struct Case {
    const wchar_t* removed;
    bool result;
    int present;
  };
  // Only the row without Type changes the presence mark, to 2, which stands for the name alone. A
  // missing type does not make the read fail, unlike TrackSpeed, Channel or SearchLimitD.
  const Case cases[] = {{L"TrackSpeed", false, 3},      {L"TrackIndicator", true, 3},
                        {L"ElevationOffset", true, 3},  {L"McComponentType", true, 3},
                        {L"Channel", false, 3},         {L"Type", true, 2},
                        {L"SearchLimitD", false, 3}};
  for (const Case& c : cases) {
    Machine(L"");
    ASSERT_TRUE(file_.CreateRecord(r));
    file_.RemoveElement(file_.Node(L"Machine/PositionSensor"), c.removed, 0);
    XMLTotalStation read;
    read.Name = L"N"; // by name alone: the type plays no part
    EXPECT_EQ(file_.ExtractRecord(read), c.result) << W(CString(c.removed));
    EXPECT_EQ(read.PresentFields, c.present) << W(CString(c.removed));
  }
}

TEST_F(MachineFileReceiver, TotalStationModifyCountsAndAppends)
{
  XMLTotalStation r;
  r.Name = L"TS";
  // Here the record has a name, so a key exists, but there is no such station yet: without the
  // flag nothing is created, with it one sensor is written.
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor"), 0);
  ASSERT_TRUE(file_.ModifyRecord(r, true));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor"), 1);

  struct Case {
    const wchar_t* broken; // a child given an element where its text belongs
    bool result;
  };
  // Damaged children are replaced except for TrackSpeed, whose row fails. TrackSpeed is also
  // required by the read, while TrackIndicator and McComponentType may be missing there.
  const Case cases[] = {{L"TrackIndicator", true},
                        {L"EDMLevel", true},
                        {L"TrackSpeed", false},
                        {L"McComponentType", true},
                        {L"TransitionEastingCorrection", true}};
  r.McComponentType = 7;
  r.TransitionEastingCorrection = 0.5;
  for (const Case& c : cases) {
    Machine(L"");
    ASSERT_TRUE(file_.CreateRecord(r));
    const std::wstring path = L"Machine/PositionSensor/" + std::wstring(c.broken);
    Break(path);
    EXPECT_EQ(file_.ModifyRecord(r, false), c.result) << W(CString(c.broken));
    // Holds for the failing row too: the damaged element is neither removed nor doubled.
    EXPECT_EQ(file_.Count(path.c_str()), 1) << W(CString(c.broken));
  }
  // The replaced children are read back; the failed ones stay unreadable.
  XMLTotalStation read;
  // The loop reloads the document for each row, so what is left to read is the last one, in which
  // TransitionEastingCorrection was damaged and replaced.
  read.Name = L"TS";
  file_.ExtractRecord(read);
  EXPECT_EQ(read.TransitionEastingCorrection, 0.5);
  // A missing child is appended.
  Machine(L"");
  ASSERT_TRUE(file_.CreateRecord(r));
  // Taken out entirely this time instead of damaged, so the modify has to add the child with the
  // value 7 set above.
  file_.RemoveElement(file_.Node(L"Machine/PositionSensor"), L"McComponentType", 0);
  EXPECT_TRUE(file_.ModifyRecord(r, false));
  EXPECT_EQ(Text(L"Machine/PositionSensor/McComponentType"), L"7");
}

TEST_F(MachineFileReceiver, TotalStationRemovalCountsByType)
{
  Machine(Sensor(L"a", L"GPS") + Sensor(L"b", L"TotalStation") + Sensor(L"c", L"GPS") +
          Sensor(L"d", L"TotalStation") + L"<PositionSensor><Name>e</Name></PositionSensor>");
  XMLTotalStation r;
  r.Type = L"TotalStation";
  // Index 1 counts the sensors of this type, b and then d, so d is removed and not c, which is
  // second from the start among the others. Afterwards b is the only one left and index 1 finds
  // nothing.
  ASSERT_TRUE(file_.RemoveRecord(r, 1));
  EXPECT_EQ(Text(L"Machine/PositionSensor/Name"), L"abce");
  EXPECT_FALSE(file_.RemoveRecord(r, 1));
  // With a name at index 0 the position no longer matters; the sensor must have this name and be a
  // total station.
  r.Name = L"b";
  r.Type.Empty(); // means "TotalStation"
  ASSERT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(Text(L"Machine/PositionSensor/Name"), L"ace");
}

// ---- machine-control home angles and the Fenmarl receiver ----

TEST_F(MachineFileReceiver, HomeAnglesByTotalStationName)
{
  // Two sensors share the name Rover, and the one of the wrong type comes first, so a search by
  // name alone would put the angles into it.
  Machine(Sensor(L"Rover", L"pzGPS") + Sensor(L"Rover", L"TotalStation") + Sensor(L"Other", L"TotalStation"));
  XMLKorvelmMC home{0.25, 1.0};
  ASSERT_TRUE(file_.ModifyRecord(L"Rover", home)); // missing: written into the sensor
  // The angle is written as text with six decimals, so 0.25 becomes "0.250000".
  EXPECT_EQ(Text(L"Machine/PositionSensor[Type='TotalStation'][1]/HomeH"), L"0.250000");
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[Type='pzGPS']/HomeH"), 0);
  // Without a name, index 1 counts total stations from 0 and reaches Other, the third sensor in
  // the file.
  ASSERT_TRUE(file_.ModifyRecord(L"", home, 1));
  XMLKorvelmMC read;
  ASSERT_TRUE(file_.ExtractRecord(L"", read, 1));
  EXPECT_EQ(read, home);
  // Takes the angles out of Other and leaves those of Rover, hence the single HomeV that remains.
  ASSERT_TRUE(file_.RemoveRecord(L"Other", home));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/HomeV"), 1);
  // Only "HomeV" present: it is removed and the result is false.
  file_.RemoveElement(file_.Node(L"Machine/PositionSensor[Name='Rover'][Type='TotalStation']"), L"HomeH", 0);
  EXPECT_FALSE(file_.RemoveRecord(L"Rover", home));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/HomeV"), 0);
}

TEST_F(MachineFileReceiver, FenmarlFoundAmongItsOwnType)
{
  XMLFenmarl r;
  r.Name = L"Laser";
  r.RadioType = L"UHF";
  // A receiver with the same name stands first. Create, modify, read and remove below must pass
  // over it and go by the type Fenmarl.
  Machine(Sensor(L"Laser", L"GPS"));
  ASSERT_TRUE(file_.CreateRecord(r));
  // The first 33 characters end inside the name of the fifth child, so this fixes the order of the
  // leading children and leaves the rest open.
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/PositionSensor[2]").substr(0, 33),
            L"Type,Name,RadioType,MountedOn,Con");
  r.RadioType = L"LoRa";
  ASSERT_TRUE(file_.ModifyRecord(r));
  EXPECT_EQ(Text(L"Machine/PositionSensor[2]/Type"), L"Fenmarl");
  XMLFenmarl read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, r);
  // There is one sensor of this type, so index 1 finds nothing, although the file holds two
  // position sensors.
  EXPECT_FALSE(file_.ExtractRecord(read, 1));
  ASSERT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(Text(L"Machine/PositionSensor/Type"), L"GPS");
}

// ---- long-link settings ----

TEST_F(MachineFileReceiver, LongLinkRoundTripAndModify)
{
  XMLTervascLPS r;
  r.LeftLPSTransitionRate = 0.5;
  r.PrimaryLPSName = L"A";
  r.SecondaryLPSName = L"B";
  // Three entries, of which just the middle one gets a side, so a read that lost or reordered
  // entries would not compare equal.
  r.TransitionErrors.resize(3);
  r.TransitionErrors[1].Side = L"Left";
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  EXPECT_EQ(file_.Count(L"Machine/TervascLPS"), 0);
  ASSERT_TRUE(file_.ModifyRecord(r, true));
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/TervascLPS"),
            L"LeftLPSTransitionRate,RightLPSTransitionRate,LPSHorizontalTolerance,LPSElevationTolerance,"
            L"LPSPrismSeparationTolerance,TransitionLPSElevation,PrimaryLPSName,SecondaryLPSName,"
            L"TransitionError,TransitionError,TransitionError");
  XMLTervascLPS read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, r);

  // An empty list must remove the three stored elements; the settings element itself stays.
  r.TransitionErrors.clear();
  ASSERT_TRUE(file_.ModifyRecord(r, false));
  EXPECT_EQ(file_.Count(L"Machine/TervascLPS/TransitionError"), 0);
  EXPECT_EQ(file_.Count(L"Machine/TervascLPS"), 1);
  ASSERT_TRUE(file_.RemoveRecord(r));
  EXPECT_EQ(file_.Count(L"Machine/TervascLPS"), 0);
}

TEST_F(MachineFileReceiver, LongLinkOfOlderFilesIsReadFromThePaverOrTheCurber)
{
  // The settings common to both kinds of older file. The two transition rates are left out, so
  // that each row can supply them or not.
  const std::wstring values = L"<LPSHorizontalTolerance>1</LPSHorizontalTolerance>"
                              L"<LPSElevationTolerance>2</LPSElevationTolerance>"
                              L"<LPSPrismSeparationTolerance>3</LPSPrismSeparationTolerance>"
                              L"<TransitionLPSElevation>yes</TransitionLPSElevation>"
                              L"<PrimaryLPSName>P</PrimaryLPSName><SecondaryLPSName>S</SecondaryLPSName>";
  struct Case {
    const char* what;
    std::wstring body;
    bool result;
    double left, right;
  };
  // A curber accepts LeftTransitionRate as well as RightLPSTransitionRate and needs both rates. A
  // paver ignores the old names, and a missing rate is no failure there. In the last row the
  // curber comes first in the file, yet the read succeeds without rates, which shows that the
  // paver was used.
  const Case cases[] = {
      {"curber: the old names", L"<Curber><LeftTransitionRate>0.25</LeftTransitionRate>"
                                L"<RightLPSTransitionRate>0.75</RightLPSTransitionRate>" + values + L"</Curber>",
       true, 0.25, 0.75},
      {"curber: a rate missing fails", L"<Curber><LeftTransitionRate>0.25</LeftTransitionRate>" + values +
                                           L"</Curber>",
       false, 0.25, 9.0},
      {"paver: the old names are not read", L"<Paver><LeftTransitionRate>0.25</LeftTransitionRate>" + values +
                                                L"</Paver>",
       true, 9.0, 9.0},
      {"paver before curber", L"<Curber>" + values + L"</Curber><Paver>" + values + L"</Paver>", true, 9.0, 9.0},
  };
  for (const Case& c : cases) {
    Machine(c.body);
    XMLTervascLPS r;
    // A rate still at 9.0 afterwards was not read from the file.
    r.LeftLPSTransitionRate = r.RightLPSTransitionRate = 9.0;
    EXPECT_EQ(file_.ExtractRecord(r), c.result) << c.what;
    EXPECT_EQ(r.LeftLPSTransitionRate, c.left) << c.what;
    EXPECT_EQ(r.RightLPSTransitionRate, c.right) << c.what;
    // Holds in the failing row too: after the missing rate the read goes on to the names.
    EXPECT_EQ(W(r.PrimaryLPSName), L"P") << c.what;
  }
  Machine(L"");
  XMLTervascLPS r;
  EXPECT_FALSE(file_.ExtractRecord(r));
  // The curber is the last place searched, so its name appears in the message when none of the
  // three elements exists.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Curber>");
  // A modify never falls back: the paver's settings stay, a new element is written.
  Machine(L"<Paver>" + values + L"</Paver>");
  EXPECT_FALSE(file_.ModifyRecord(r, false));
  ASSERT_TRUE(file_.ModifyRecord(r, true));
  EXPECT_EQ(file_.Count(L"Machine/TervascLPS"), 1);
  EXPECT_EQ(Text(L"Machine/Paver/PrimaryLPSName"), L"P");
}

// ---- precision-GPS settings kept in a receiver ----

TEST_F(MachineFileReceiver, GainFlagIsReplacedWhenItCannotBeRewritten)
{
  // The same name occurs with two types. The gains belong in the pzGPS sensor, which is the second
  // one, and the receiver before it must stay without them.
  Machine(Sensor(L"Rover", L"GPS") + Sensor(L"Rover", L"pzGPS", L"<GainVariable><x/></GainVariable>"));
  XMLpzGPS gains;
  gains.GainVariable = true;
  ASSERT_TRUE(file_.ModifyRecord(L"Rover", gains)) << W(file_.LastError());
  // The damaged flag was replaced in its own sensor; a second flag beside it would make the count
  // 2.
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[Type='pzGPS']/GainVariable"), 1);
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[Type='GPS']/GainVariable"), 0);
  XMLpzGPS read;
  ASSERT_TRUE(file_.ExtractRecord(L"Rover", read));
  EXPECT_TRUE(read.GainVariable);

  // Missing, it is appended into the element given as parent.
  Machine(Sensor(L"Rover", L"pzGPS", L"<GainAtZeroVelocity>2</GainAtZeroVelocity>"));
  // This form is given the sensor itself instead of a name. The sensor has one gain and lacks the
  // flag, which is the child being checked, so the result of the call is not looked at.
  file_.ModifyRecord(gains, 0, file_.Node(L"Machine/PositionSensor"));
  EXPECT_EQ(Text(L"Machine/PositionSensor/GainVariable"), L"yes");
}

TEST_F(MachineFileReceiver, LaserGainIsWrittenAsItsText)
{
  // The value 9 has the text "Auto"; the other two are written as digits, including 0.
  const std::pair<BYTE, const wchar_t*> cases[] = {{9, L"Auto"}, {3, L"3"}, {0, L"0"}};
  for (const auto& [gain, text] : cases) {
    Machine(Sensor(L"Rover", L"pzGPS"));
    XMLSorvik r;
    r.Gain = gain;
    // The sensor has no Sorvik element yet, and the modify adds it.
    ASSERT_TRUE(file_.ModifyRecord(L"Rover", r));
    EXPECT_EQ(Text(L"Machine/PositionSensor/Sorvik/Gain"), text);
    XMLSorvik read;
    // None of the values in the table, so a gain that was not read would show up as 5.
    read.Gain = 5;
    ASSERT_TRUE(file_.ExtractRecord(L"Rover", read));
    EXPECT_EQ(read.Gain, gain);
  }
}

TEST_F(MachineFileReceiver, GPSModifyKeepsTheBaudRateListWhereItStands)
{
  // A hand-made record: the list right after "UseRTS" (where a new record has it), inside the
  // auxiliary link and the main one; and a record with no list at all.
  const std::wstring rates = L"<BaudRate>9600</BaudRate><BaudRate>4800</BaudRate>";
  // Used twice per record, on the sensor itself and inside AuxGPS. It ends with UseRTS, the child
  // after which the rates have to stand.
  const std::wstring link = L"<ConnectionType>TCP</ConnectionType><ComPortNum>1</ComPortNum>"
                            L"<BaudRateIndex>0</BaudRateIndex><DataBits>8</DataBits><StopBits>0</StopBits>"
                            L"<Parity>0</Parity><DaisyPort>3</DaisyPort><UseRTS>no</UseRTS>";
  struct Case {
    const char* label;
    std::wstring body;
  };
  // The first row replaces lists that exist, two rates in both links. The second row has none, so
  // the modify must find the right place for new ones, before the address and not at the end of
  // the element.
  const Case cases[] = {
      {"after UseRTS", link + rates + L"<IPAddress>10.0.0.2</IPAddress><AuxGPS>" + link + rates +
                           L"<IPAddress>10.0.0.3</IPAddress></AuxGPS>"},
      {"no list", link + L"<IPAddress>10.0.0.2</IPAddress><AuxGPS>" + link + L"<IPAddress>10.0.0.3</IPAddress></AuxGPS>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Machine(Sensor(L"Implement Right", L"GPS", c.body));
    XMLGPS r;
    r.Name = L"Implement Right";
    // The hand-made record lacks children a written one has: the read says so, the values stand.
    file_.ExtractRecord(r);
    // Confirms that the sensor was found and its link read; without that, the modify below would
    // test nothing of interest.
    ASSERT_EQ(r.Comms.ConnectionType, CString(L"TCP"));
    // The main link keeps two rates with new values, while the auxiliary link goes from two to one
    // in the first row, so a surplus element has to be removed there.
    r.Comms.BaudRate = {115200, 57600};
    r.AuxComms.BaudRate = {38400};
    file_.ModifyRecord(r);
    // The children up to the first address.
    const auto serial = [this](const wchar_t* xpath) {
      const std::wstring names = machinefile_test::ChildNames(file_, xpath);
      // Cuts the list off before the address. If there were no address, find would give npos and
      // the whole list would be returned, which then fails the comparison if more children follow.
      return names.substr(0, names.find(L",IPAddress"));
    };
    const std::wstring settings =
        L"ConnectionType,ComPortNum,BaudRateIndex,DataBits,StopBits,Parity,DaisyPort,UseRTS,BaudRate";
    // The settings string already ends with one BaudRate; the main link has two rates and needs
    // another, the auxiliary link has one.
    EXPECT_EQ(serial(L"Machine/PositionSensor"), L"Name,Type," + settings + L",BaudRate");
    EXPECT_EQ(serial(L"Machine/PositionSensor/AuxGPS"), settings);
    XMLGPS read;
    read.Name = L"Implement Right";
    // The reader fills the list over what the record holds: start from none.
    read.Comms.BaudRate = {};
    read.AuxComms.BaudRate = {};
    file_.ExtractRecord(read);
    EXPECT_EQ(read.Comms.BaudRate, r.Comms.BaudRate);
    EXPECT_EQ(read.AuxComms.BaudRate, r.AuxComms.BaudRate);

    // Written again unchanged: the same text.
    const CStringA once = file_.WriteToStringUtf8(true);
    file_.ModifyRecord(read);
    EXPECT_EQ(file_.WriteToStringUtf8(true), once);
  }
}

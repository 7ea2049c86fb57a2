/*
 * Carries one value of each record type through the machine file and back. Sample builds the
 * values, Write stores them in a new document, Read extracts them into records preset with other
 * values, and ModifyAll writes them over the stored ones. Equality of the whole aggregate, then of
 * the written bytes or the text length, decides the result. A last test loads a malformed
 * document, checks what each failed read leaves behind and then has the records rewritten. A new
 * record type needs a member as well as a line in Write, Read and, where it can be modified,
 * ModifyAll.
 */
#include "MachineFileControllerSupport.h"

using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// One value of every controller, transition and control-box record, unset values included. Values
// that the file never reads back (the Razoriv "Last" values, the Wirtgen SP half track length, the
// members the file does not hold) keep their defaults.
struct ControllerRecords {
  XMLMachine header;
  XMLDesignTransitions transitions;
  // The 2 is a count, not an element, because an int does not convert to this record: the vector
  // starts with two default errors. Sample, Write and Read all rely on that size.
  std::vector<XMLTransitionError> errors{2};
  XMLMultipliers multipliers;
  XMLReverseSwitch reverseSwitch;
  XMLDostrelPID pid;
  XMLDostrelPlus1 box;
  XMLDostrelTervascLPS link;
  XMLVendrak hub;
  XMLJDID id;
  XMLVodozori dozer;
  XMLControlInterface controlInterface;
  XMLSNet network;
  XMLNavitronic navitronic;
  XMLVerevedod sideShift;
  XMLVurmel vurmel;
  XMLTiltRotatorControl tiltRotator;
  XMLRoadtec roadtec;
  XMLVermeer vermeer;
  XMLRazoriv razoriv;
  XMLKordel kordel;
  XMLAsciiIO ascii;
  XMLParkBully parkBully;
  XMLVolvo volvo;
  XMLTesmec tesmec;
  XMLTrencor trencor;
  XMLWirtgenPLC wirtgenPLC;
  XMLGandZ gandZ;
  XMLMillerFormless miller;
  XMLPowerCurber curber;
  XMLPowerPaver paver;
  XMLWirtgenSP wirtgenSP;
  XMLGomacoGPlus gomaco;

  // The defaulted comparison covers each member, so a record added to the struct is compared
  // without further work. Doubles are compared exactly, which means that the file text must
  // preserve them to the last bit.
  bool operator==(const ControllerRecords&) const = default;
};

// The values lean towards the edges: the ends of the 32-bit ranges, negative numbers, markup
// characters in text and lists with several entries. Members left alone keep their defaults, which
// have to survive the trip as well.
ControllerRecords Sample()
{
  ControllerRecords m;
  // The angle brackets have to be escaped on writing and restored on reading, or the document
  // would not parse.
  m.header.Name = L"Paver <2>";
  m.transitions.Flags = 4294967295u;
  // 2e-308 is not zero but lies below the smallest normal double, about 2.2e-308. It must come
  // back as exactly this value and not as 0.
  m.transitions.MinTargetPointSwitchViewDeadband = 2e-308;
  // Positional initialisation, so the order of members in the record matters here; the second
  // error fills in Time alone.
  m.errors[0] = {L"10:00", L"Left", L"Base & top", L"<Top>", 1.5, -2.5, 2e-308};
  m.errors[1].Time = L"11:00";
  m.multipliers.InRadiusCrossTrackGainRear = 2e-308;
  m.reverseSwitch = {L"Serial", 4};
  m.pid = {2147483647, -1, 0, 7};
  // Three valves of different content, the last one all defaults. The sixth value is 0 in the two
  // written out here and in the presets of Read, so the comparison does not depend on it being
  // stored.
  m.box.Valves = {{1, 2, 3, 4, 5, 0, 6}, {2147483647, -7, 0, 0, 0, 0, -1}, {}};
  m.link = {L"00:11:22:33:44:55", L"0000"};
  m.hub = {L"10.0.0.5", 3000, 3001};
  m.id = {L"850K"};
  m.dozer.IdlerLeftXPos = -1.25;
  m.dozer.DiggingMode = true;
  m.dozer.CuttingMode = 2147483647;
  m.controlInterface.Type = L"None";
  // The kind is stored as a type text, and 4 is the highest one with a text of its own. A larger
  // kind would come back as 0 and break the comparison.
  m.network.Kind = 4;
  m.network.NopzTimeout = 4294967295u;
  m.navitronic.Comms.ConnectionType = L"Serial";
  m.navitronic.Comms.BaudRate = {19200, 9600};
  m.navitronic.LeftMainSlopeOffset = 2e-308;
  // One flag only, since the file can hold a single variant; a second flag would be lost on
  // reading.
  m.sideShift.IsSLR4 = true;
  m.sideShift.SideShiftValveHysteresis = 25;
  m.sideShift.InvertRotation = true;
  // This text is the key by which the record is found again, so Read has to use the same one.
  m.vurmel.Type = L"Other maker";
  m.vurmel.HorizontalWorkingWindowTimeout = 1;
  m.tiltRotator.HeadingMode = -3;
  m.tiltRotator.NeutralControlPos = true;
  m.roadtec.SteeringMultiplier = 0.75;
  m.vermeer.CanPort = 2;
  m.razoriv.SlopeValveGain = -12;
  m.razoriv.HeadingCalibration2 = L"a,b";
  m.razoriv.PointsOfInterest[3].Above = 0.5;
  m.razoriv.MaxBladeOffset[8] = 1.5;
  // The entries carry the indexes 0 and 7, so the gap between them has to be kept; a table
  // renumbered on the way would come back as 0 and 1.
  m.razoriv.ElevationFOPDT = {{0, {1, 2, 3, 4, 5, 6}}, {7, {-1, -2, -3, -4, -5, -6}}};
  m.razoriv.SlopeFOPDT = {{2, {0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625}}};
  m.kordel.Comms.ConnectionType = L"TCP Client";
  m.kordel.SlopeValveGain = 12;
  m.kordel.LeftValveType = -1;
  m.kordel.DifferentialGain = {{0, 50, 10}, {51, 9999, 20}};
  m.ascii.Format = L"GGA";
  // Two identifiers, the second with an ampersand, cover both the repeated element and its
  // escaping.
  m.ascii.Identifier = {L"A", L"B & C"};
  m.ascii.RateWithoutMovement = 4294967295u;
  m.parkBully.Multipliers.SteeringRear = 3.0;
  m.volvo.RadiusPositionOffsetAhead = 0.5;
  m.tesmec.BodySensorInUse = true;
  m.trencor.ExternalSwitches = true;
  m.wirtgenPLC.NopzTimeout = 1;
  m.gandZ.HalfTrackLength = 2e-308;
  m.miller.Multipliers.ElevationGainFront = 0.5;
  m.curber.HalfTrackLength = -0.5;
  m.paver.Multipliers.CrossTrackRear = 2e-308;
  m.wirtgenSP.XOffsetChassisMold = 0.25;
  m.wirtgenSP.RightMainSlopeOffset = 2e-308;
  m.gomaco.BridgeDeckY6 = 6.5;
  m.gomaco.Use11bit = true;
  return m;
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with the partly
// written document. The document and its header come first because the records are stored below
// that machine.
void Write(CXMLMachineFile& file, const ControllerRecords& m)
{
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(m.header));
  ASSERT_TRUE(file.CreateRecord(m.transitions));
  // The errors share one element name, so their written order is what gives them the indexes that
  // Read and ModifyAll use.
  for (const auto& error : m.errors)
    ASSERT_TRUE(file.CreateRecord(error));
  ASSERT_TRUE(file.CreateRecord(m.multipliers));
  ASSERT_TRUE(file.CreateRecord(m.reverseSwitch));
  ASSERT_TRUE(file.CreateRecord(m.pid));
  ASSERT_TRUE(file.CreateRecord(m.box));
  ASSERT_TRUE(file.CreateRecord(m.link));
  ASSERT_TRUE(file.CreateRecord(m.hub));
  ASSERT_TRUE(file.CreateRecord(m.id));
  ASSERT_TRUE(file.CreateRecord(m.dozer));
  // This has to be the first ControlInterface element written. Read fetches it without an index,
  // and such a read takes the first controller whatever its type is.
  ASSERT_TRUE(file.CreateRecord(m.controlInterface));
  ASSERT_TRUE(file.CreateRecord(m.network));
  ASSERT_TRUE(file.CreateRecord(m.navitronic));
  ASSERT_TRUE(file.CreateRecord(m.sideShift));
  ASSERT_TRUE(file.CreateRecord(m.vurmel));
  ASSERT_TRUE(file.CreateRecord(m.tiltRotator));
  ASSERT_TRUE(file.CreateRecord(m.roadtec));
  ASSERT_TRUE(file.CreateRecord(m.vermeer));
  ASSERT_TRUE(file.CreateRecord(m.razoriv));
  ASSERT_TRUE(file.CreateRecord(m.kordel));
  ASSERT_TRUE(file.CreateRecord(m.ascii));
  ASSERT_TRUE(file.CreateRecord(m.parkBully));
  ASSERT_TRUE(file.CreateRecord(m.volvo));
  ASSERT_TRUE(file.CreateRecord(m.tesmec));
  ASSERT_TRUE(file.CreateRecord(m.trencor));
  ASSERT_TRUE(file.CreateRecord(m.wirtgenPLC));
  ASSERT_TRUE(file.CreateRecord(m.gandZ));
  ASSERT_TRUE(file.CreateRecord(m.miller));
  ASSERT_TRUE(file.CreateRecord(m.curber));
  ASSERT_TRUE(file.CreateRecord(m.paver));
  ASSERT_TRUE(file.CreateRecord(m.wirtgenSP));
  ASSERT_TRUE(file.CreateRecord(m.gomaco));
}

// Reads every record into records whose stored values all differ from what the file holds.
ControllerRecords Read(CXMLMachineFile& file)
{
  // One value per record is preset, mostly to 9, which Sample does not use in that place. If a
  // read skipped the value, the preset would remain and the comparison would fail.
  ControllerRecords m;
  m.header.Name = L"x";
  m.transitions.MinSurfaceSwitchSeparationLower = 9.0;
  m.errors[1].Northing = 9.0;
  m.multipliers.SteeringGainRear = 9.0;
  m.reverseSwitch.ComPort = 9;
  m.pid.kD = 9;
  // Three entries to match the three valves that Sample provides.
  m.box.Valves.resize(3, {9, 9, 9, 9, 9, 0, 9});
  m.link.Pin = L"9";
  m.hub.UdpPort = 9;
  m.id.Model = L"9";
  m.dozer.TrackShoeWidth = 9.0;
  m.network.Kind = 9;
  m.navitronic.Comms.Port = 9;
  // Sample stores the IsSLR4 variant, so the read has to clear this flag as well as set the other.
  m.sideShift.IsPlus1 = true;
  // Not a preset but the search key, which must equal the type given in Sample.
  m.vurmel.Type = L"Other maker";
  m.vurmel.ExternalSwitches = true;
  m.tiltRotator.TiltGain = 9.0;
  m.roadtec.ExternalSwitches = true;
  m.vermeer.TiltLowerValveOffset = 9.0;
  m.razoriv.WorkingWindow = 9.0;
  // Emptied so that the single entry from Sample can come only from the file.
  m.razoriv.SlopeFOPDT.clear();
  m.kordel.BoostRaiseOnly = 9;
  // The list already has an entry, which the read must replace; appending would give three
  // identifiers instead of two.
  m.ascii.Identifier = {L"9"};
  m.parkBully.HalfTrackLength = 9.0;
  m.volvo.Multipliers.ElevationRear = 9.0;
  m.tesmec.NopzTimeout = 9;
  m.trencor.LeftDeadband = 9.0;
  m.wirtgenPLC.Multipliers.SteeringFront = 9.0;
  m.gandZ.NopzTimeout = 9;
  m.miller.HalfTrackLength = 9.0;
  m.curber.NopzTimeout = 9;
  m.paver.HalfTrackLength = 9.0;
  m.wirtgenSP.LeftMainSlopeOffset = 9.0;
  m.gomaco.StopVelocity = 9.0;
  // EXPECT is used throughout because ASSERT does not compile in a function that returns a value.
  // Every read therefore runs, and one failure does not hide the next. The header is read before
  // any record, as in the test with the malformed document.
  EXPECT_TRUE(file.ExtractHeader(m.header, 0));
  EXPECT_TRUE(file.ExtractRecord(m.transitions));
  for (std::size_t i = 0; i < m.errors.size(); ++i)
    EXPECT_TRUE(file.ExtractRecord(m.errors[i], static_cast<int>(i)));
  EXPECT_TRUE(file.ExtractRecord(m.multipliers));
  EXPECT_TRUE(file.ExtractRecord(m.reverseSwitch));
  EXPECT_TRUE(file.ExtractRecord(m.pid));
  EXPECT_TRUE(file.ExtractRecord(m.box));
  EXPECT_TRUE(file.ExtractRecord(m.link));
  EXPECT_TRUE(file.ExtractRecord(m.hub));
  EXPECT_TRUE(file.ExtractRecord(m.id));
  EXPECT_TRUE(file.ExtractRecord(m.dozer));
  EXPECT_TRUE(file.ExtractRecord(m.controlInterface));
  EXPECT_TRUE(file.ExtractRecord(m.network));
  EXPECT_TRUE(file.ExtractRecord(m.navitronic));
  EXPECT_TRUE(file.ExtractRecord(m.sideShift));
  EXPECT_TRUE(file.ExtractRecord(m.vurmel));
  EXPECT_TRUE(file.ExtractRecord(m.tiltRotator));
  EXPECT_TRUE(file.ExtractRecord(m.roadtec));
  EXPECT_TRUE(file.ExtractRecord(m.vermeer));
  EXPECT_TRUE(file.ExtractRecord(m.razoriv));
  EXPECT_TRUE(file.ExtractRecord(m.kordel));
  EXPECT_TRUE(file.ExtractRecord(m.ascii));
  EXPECT_TRUE(file.ExtractRecord(m.parkBully));
  EXPECT_TRUE(file.ExtractRecord(m.volvo));
  EXPECT_TRUE(file.ExtractRecord(m.tesmec));
  EXPECT_TRUE(file.ExtractRecord(m.trencor));
  EXPECT_TRUE(file.ExtractRecord(m.wirtgenPLC));
  EXPECT_TRUE(file.ExtractRecord(m.gandZ));
  EXPECT_TRUE(file.ExtractRecord(m.miller));
  EXPECT_TRUE(file.ExtractRecord(m.curber));
  EXPECT_TRUE(file.ExtractRecord(m.paver));
  EXPECT_TRUE(file.ExtractRecord(m.wirtgenSP));
  EXPECT_TRUE(file.ExtractRecord(m.gomaco));
  return m;
}

// Rewrites every record over the stored one with the values given.
void ModifyAll(TestMachineFile& file, const ControllerRecords& m)
{
  // The false withholds permission to create, so most of these calls succeed only if the stored
  // record is found. A few types create a missing record even so, which the caller notices by the
  // length of the text. The header and the plain control interface are not rewritten here.
  EXPECT_TRUE(file.ModifyRecord(m.transitions, false));
  for (std::size_t i = 0; i < m.errors.size(); ++i)
    EXPECT_TRUE(file.ModifyRecord(m.errors[i], false, static_cast<int>(i)));
  EXPECT_TRUE(file.ModifyRecord(m.multipliers, false));
  EXPECT_TRUE(file.ModifyRecord(m.reverseSwitch, false));
  EXPECT_TRUE(file.ModifyRecord(m.pid, false));
  EXPECT_TRUE(file.ModifyRecord(m.box, false));
  EXPECT_TRUE(file.ModifyRecord(m.link, false));
  EXPECT_TRUE(file.ModifyRecord(m.hub, false));
  EXPECT_TRUE(file.ModifyRecord(m.id, false));
  EXPECT_TRUE(file.ModifyRecord(m.dozer, false));
  EXPECT_TRUE(file.ModifyRecord(m.network, false));
  EXPECT_TRUE(file.ModifyRecord(m.navitronic, false));
  EXPECT_TRUE(file.ModifyRecord(m.sideShift, false));
  EXPECT_TRUE(file.ModifyRecord(m.vurmel, false));
  EXPECT_TRUE(file.ModifyRecord(m.tiltRotator, false));
  EXPECT_TRUE(file.ModifyRecord(m.roadtec, false));
  EXPECT_TRUE(file.ModifyRecord(m.vermeer, false));
  // This overload and the one for the ASCII record are called without a create flag.
  EXPECT_TRUE(file.ModifyRecord(m.razoriv));
  EXPECT_TRUE(file.ModifyRecord(m.kordel, false));
  EXPECT_TRUE(file.ModifyRecord(m.ascii));
  EXPECT_TRUE(file.ModifyRecord(m.parkBully, false));
  EXPECT_TRUE(file.ModifyRecord(m.volvo, false));
  EXPECT_TRUE(file.ModifyRecord(m.tesmec, false));
  EXPECT_TRUE(file.ModifyRecord(m.trencor, false));
  EXPECT_TRUE(file.ModifyRecord(m.wirtgenPLC, false));
  EXPECT_TRUE(file.ModifyRecord(m.gandZ, false));
  EXPECT_TRUE(file.ModifyRecord(m.miller, false));
  EXPECT_TRUE(file.ModifyRecord(m.curber, false));
  EXPECT_TRUE(file.ModifyRecord(m.paver, false));
  EXPECT_TRUE(file.ModifyRecord(m.wirtgenSP, false));
  EXPECT_TRUE(file.ModifyRecord(m.gomaco, false));
}

} // namespace

TEST(MachineFileControllerRoundTrip, WrittenReadAndWrittenAgainIsByteIdentical)
{
  const ControllerRecords written = Sample();
  CXMLMachineFile first;
  Write(first, written);
  const CStringA bytes = first.WriteToStringUtf8(true);

  CXMLMachineFile reader;
  // Sample keeps to ASCII text, so turning the UTF-8 bytes into a CString yields the same
  // characters whatever the code page.
  ASSERT_TRUE(reader.ReadFromString(CString(bytes.GetString())));
  const ControllerRecords read = Read(reader);
  EXPECT_EQ(read, written);
  // Neither Sample nor Read assigns this member or the next one, so the two lines pin the defaults
  // themselves. Equality alone would also hold if both sides had some other default.
  EXPECT_EQ(read.kordel.LeftValveDrive, 2147483647);
  EXPECT_EQ(read.dozer.CuttingEdgeLength, 2e-308);

  // The second document is built from what was read, not from the sample. Comparing bytes also
  // catches differences in number format, order or escaping that equal records would not reveal.
  CXMLMachineFile second;
  Write(second, read);
  EXPECT_STREQ(second.WriteToStringUtf8(true).GetString(), bytes.GetString());
  machinefile_test::SaveFuzzSeed("every-controller.xml", bytes.GetString());
}

// All records are present in the document at once, so each modify also has to find its own element
// among those of the other types.
TEST(MachineFileControllerRoundTrip, ModifyingWithTheSameValuesChangesNothing)
{
  const ControllerRecords m = Sample();
  TestMachineFile file;
  Write(file, m);
  const std::wstring before = file.Text();
  ModifyAll(file, m);
  // Read starts from its own preset records, so this compares what is now in the file and not
  // values left over in memory.
  EXPECT_EQ(Read(file), m);
  // Nothing was added or lost; only the Razoriv tables and the links' baud rates are written anew
  // at the end of their records.
  EXPECT_EQ(file.Text().size(), before.size());
}

// Each read has to fail without disturbing members whose text is unusable, while usable neighbours
// are still taken over. The document is well formed, so loading it succeeds and the faults surface
// record by record.
TEST(MachineFileControllerRoundTrip, HostileControllersFailCleanly)
{
  // No "Type", text in numbers, values past 16 and 32 bits, elements where text belongs.
  const std::string body =
      "<HalvexMachinery><Machine name=\"M\">"
      "<ControlInterface><CanPort>1</CanPort></ControlInterface>"
      "<ControlInterface><Type><t/></Type></ControlInterface>"
      "<ControlInterface><Type>Kordel</Type><ConnectionType><c/></ConnectionType>"
      "<JoystickElevNull>4294967296</JoystickElevNull><LeftValveType>2147483648</LeftValveType>"
      "<SwitchConfiguration>-1</SwitchConfiguration><DifferentialGain><RangeStart>x</RangeStart>"
      "</DifferentialGain><DifferentialGain/></ControlInterface>"
      "<ControlInterface><Type>Razoriv</Type><SlopeValveGain><g/></SlopeValveGain>"
      "<ElevationFOPDT><Index1>1,2</Index1><Index2><i/></Index2></ElevationFOPDT><SlopeFOPDT>text</"
      "SlopeFOPDT>"
      "</ControlInterface>"
      "<ControlInterface><Type>VAra J1939</Type><CanPort>99999999999</CanPort></ControlInterface>"
      "<ControlInterface><Type>AsciiIO</Type><Identifier><i/></Identifier><Identifier>b</Identifier>"
      "</ControlInterface>"
      "<ControlInterface><Type>Gomaco G+</Type><Multipliers><SteeringFront>x</SteeringFront></Multipliers>"
      "</ControlInterface>"
      "<Dostrel-PLUS1><VALVE><Mode>65536</Mode></VALVE><VALVE/></Dostrel-PLUS1>"
      "<ReverseSwitch><ComPort>-4</ComPort></ReverseSwitch>"
      "<KomatsuAdvanced><BladeLoad>NULL</BladeLoad></KomatsuAdvanced>"
      "<TransitionError><Time><t/></Time></TransitionError>"
      "</Machine></HalvexMachinery>";
  machinefile_test::SaveFuzzSeed("hostile-controllers.xml", body);
  // The derived class is needed for nothing but its access here; the header is extracted ahead of
  // the records and its result is not checked.
  TestMachineFile file;
  ASSERT_TRUE(file.ReadFromString(CString(body.c_str())));
  XMLMachine header;
  file.ExtractHeader(header, 0);

  XMLKordel kordel;
  // The search by type first has to get past two elements, one without a Type and one whose Type
  // holds an element instead of text.
  EXPECT_FALSE(file.ExtractRecord(kordel));
  EXPECT_EQ(kordel.JoystickElevNull, 65535);          // past 32 bits: unchanged
  EXPECT_EQ(kordel.LeftValveType, 2147483647);        // past the int range: unchanged
  EXPECT_EQ(kordel.SwitchConfiguration, 4294967295u); // negative: unchanged
  // The first table row has a start that is not a number and the second is empty, so neither
  // becomes an entry.
  EXPECT_TRUE(kordel.DifferentialGain.empty());
  XMLRazoriv razoriv;
  // Preset so that the element found in place of text can be seen to leave the member unchanged.
  razoriv.SlopeValveGain = 5;
  EXPECT_FALSE(file.ExtractRecord(razoriv));
  EXPECT_EQ(razoriv.SlopeValveGain, 5);
  EXPECT_TRUE(razoriv.ElevationFOPDT.empty());
  XMLSNet network;
  EXPECT_FALSE(file.ExtractRecord(network));
  // The kind comes from the type text and is set even though the port, 99999999999, is past 32
  // bits and makes the read fail.
  EXPECT_EQ(network.Kind, 1);
  EXPECT_EQ(network.CanPort, 0);
  XMLAsciiIO ascii;
  EXPECT_FALSE(file.ExtractRecord(ascii));
  EXPECT_TRUE(ascii.Identifier.empty()); // the first identifier cannot be read
  XMLGomacoGPlus gomaco;
  EXPECT_FALSE(file.ExtractRecord(gomaco));
  XMLDostrelPlus1 box;
  // Two entries for the two VALVE elements in the document. The second element is empty, yet the
  // mode of the first is kept: 65536 is one past the 16-bit range and must not wrap to 0.
  box.Valves.resize(2);
  EXPECT_FALSE(file.ExtractRecord(box));
  EXPECT_EQ(box.Valves[0].Mode, 65536);
  XMLReverseSwitch reverse;
  EXPECT_FALSE(file.ExtractRecord(reverse));
  // The negative port is taken over as it stands, even though the read as a whole reports failure.
  EXPECT_EQ(reverse.ComPort, -4);
  XMLVodozori dozer;
  EXPECT_FALSE(file.ExtractRecord(dozer));
  // The text NULL ends up as the largest int.
  EXPECT_EQ(dozer.BladeLoad, 2147483647);
  XMLTransitionError error;
  EXPECT_FALSE(file.ExtractRecord(error));
  XMLControlInterface any;
  // Index 1 selects the element whose Type has a child element and no text, so there is no type to
  // return.
  EXPECT_FALSE(file.ExtractRecord(any, 1));

  // Rewriting with the create flag repairs or rebuilds each of them.
  EXPECT_TRUE(file.ModifyRecord(XMLKordel(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLSNet(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLGomacoGPlus(), true));
  // The box is written back with the two valves from the failed read, so the later extract into
  // the same record finds the matching number of them.
  EXPECT_TRUE(file.ModifyRecord(box, true));
  EXPECT_TRUE(file.ModifyRecord(XMLReverseSwitch(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLVodozori(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLTransitionError(), true));
  // Reading again into the records that failed before shows that the rewritten elements are now
  // complete.
  EXPECT_TRUE(file.ExtractRecord(kordel));
  EXPECT_TRUE(file.ExtractRecord(network));
  EXPECT_TRUE(file.ExtractRecord(gomaco));
  EXPECT_TRUE(file.ExtractRecord(box));
  EXPECT_TRUE(file.ExtractRecord(error));
}

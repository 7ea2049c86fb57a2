#include "MachineFileControllerSupport.h"

using machinefile_test::ChildNames;
using machinefile_test::ExpectClosedTexts;
using machinefile_test::W;

namespace {

using MachineFileKordel = machinefile_test::MachineTest;
using MachineFileRazoriv = machinefile_test::MachineTest;
using MachineFileAsciiIO = machinefile_test::MachineTest;

std::wstring Controller(const wchar_t* type, const std::wstring& children = L"")
{
  return std::wstring(L"<ControlInterface><Type>") + type + L"</Type>" + children + L"</ControlInterface>";
}

std::wstring Gain(const wchar_t* start, const wchar_t* end, const wchar_t* gain)
{
  std::wstring text = std::wstring(L"<DifferentialGain><RangeStart>") + start + L"</RangeStart><RangeEnd>" +
                      end + L"</RangeEnd>";
  if (gain)
    text += std::wstring(L"<Gain>") + gain + L"</Gain>";
  return text + L"</DifferentialGain>";
}

// A default Kordel record as stored, with its table replaced by `gains`.
std::wstring StoredKordel(machinefile_test::TestMachineFile& file, const std::wstring& gains)
{
  machinefile_test::Load(file, L"<Machine name=\"M\"/>");
  EXPECT_TRUE(file.CreateRecord(XMLKordel()));
  std::wstring text = file.Text();
  const std::size_t from = text.find(L"<DifferentialGain>");
  const std::size_t to = text.find(L"</ControlInterface>");
  text.replace(from, to - from, gains);
  const std::size_t machine = text.find(L"<ControlInterface>");
  return text.substr(machine, text.find(L"</Machine>") - machine);
}

std::vector<DifferentialGainEntry> Table(std::initializer_list<DifferentialGainEntry> entries)
{
  return entries;
}

} // namespace

TEST(MachineFileKordelTexts, ClosedDocumentTexts)
{
  ExpectClosedTexts<XMLKordel>({L"CreateRecord (Kordel): No DOM Document open",
                                L"Kordel: No DOM Document open", L"Kordel: No DOM Document open",
                                L"Remove Kordel Record: No DOM Document open"},
                               "kordel");
  ExpectClosedTexts<XMLRazoriv>({L"CreateRecord (Razoriv): No DOM Document open",
                                 L"Razoriv: No DOM Document open", L"Razoriv: No DOM Document open",
                                 L"Remove Razoriv Record: No DOM Document open"},
                                "razoriv");
  ExpectClosedTexts<XMLAsciiIO>({L"CreateRecord (AsciiIO): No DOM Document open",
                                 L"AsciiIO: No DOM Document open", L"AsciiIO: No DOM Document open",
                                 L"Remove AsciiIO Record: No DOM Document open"},
                                "ascii output");
}

TEST_F(MachineFileKordel, DefaultRecordTextByText)
{
  ASSERT_TRUE(file_.CreateRecord(XMLKordel()));
  struct Case {
    const wchar_t* child;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"Type", L"Kordel"},
      {L"CrossSlopeOffset", L"0.000000"},
      {L"BladeMainSlopeOffset", L"NULL"},
      {L"RotationOffset", L"NULL"},
      {L"LeftRaiseElevationValveOffset", L"65535"},
      {L"RightSideShiftValveGain", L"65535"},
      {L"LeftValveType", L"NULL"},
      {L"LeftValveDrive", L"NULL"},
      {L"LeftValvePWMFrequency", L"NULL"},
      {L"LeftDither", L"65535"},
      {L"LeftValveDitherFrequency", L"NULL"},
      {L"LeftValveMaxCurrent", L"NULL"},
      {L"LeftValveHysteresis", L"NULL"},
      {L"RightValveType", L"NULL"},
      {L"RightValveDrive", L"NULL"},
      {L"RightValvePWMFrequency", L"NULL"},
      {L"RightDither", L"65535"},
      {L"RightValveDitherFrequency", L"NULL"},
      {L"RightValveMaxCurrent", L"NULL"},
      {L"RightValveHysteresis", L"NULL"},
      {L"JoystickElevNull", L"65535"},
      {L"ValveBoostDurationSlope", L"65535"},
      {L"BoostRaiseOnly", L"0"},
      {L"SwitchConfiguration", L"NULL"},
      {L"WorkingWindow", L"65535"},
      {L"SideShiftAutoEnable", L"no"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text((std::wstring(L"Machine/ControlInterface/") + c.child + L"/text()").c_str()), c.text)
        << W(c.child);
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface/*"), 64); // Type, 17 link children, 45 values, 1 range
  EXPECT_EQ(Text(L"Machine/ControlInterface/DifferentialGain//text()"), L"099990");
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface/DifferentialGain"), L"RangeStart,RangeEnd,Gain");

  XMLKordel read;
  read.DifferentialGain = Table({{1, 2, 3}});
  ASSERT_TRUE(file_.ExtractRecord(read));
  XMLKordel expected;
  expected.DifferentialGain = Table({{0, 9999, 0}});
  EXPECT_EQ(read, expected);
}

TEST_F(MachineFileKordel, OlderDefaultTableIsMigratedOtherTablesAreKept)
{
  struct Case {
    std::wstring gains;
    std::vector<DifferentialGainEntry> read;
  };
  const Case cases[] = {
      {Gain(L"0", L"100", L"0") + Gain(L"101", L"9999", L"1500"), Table({{0, 9999, 0}})},
      {Gain(L"0", L"100", L"0") + Gain(L"101", L"9999", L"1400"), Table({{0, 100, 0}, {101, 9999, 1400}})},
      {Gain(L"0", L"100", L"0") + Gain(L"101", L"9999", L"1500") + Gain(L"1", L"2", L"3"),
       Table({{0, 100, 0}, {101, 9999, 1500}, {1, 2, 3}})},
      // A range without its gain or with text in a number is skipped, the others are read.
      {Gain(L"0", L"100", L"0") + Gain(L"5", L"6", nullptr) + Gain(L"7", L"x9", L"1") +
           Gain(L"101", L"9999", L"1500"),
       Table({{0, 9999, 0}})},
      {L"", Table({})},
  };
  for (const Case& c : cases) {
    machinefile_test::TestMachineFile scratch;
    Machine(StoredKordel(scratch, c.gains));
    XMLKordel read;
    EXPECT_TRUE(file_.ExtractRecord(read)) << W(c.gains);
    EXPECT_EQ(read.DifferentialGain, c.read) << W(c.gains);
  }
}

TEST_F(MachineFileKordel, OptionalAndRequiredChildrenAndSixteenBitValues)
{
  machinefile_test::TestMachineFile scratch;
  std::wstring stored = StoredKordel(scratch, Gain(L"0", L"9999", L"0"));
  const auto without = [&](const std::wstring& child) {
    std::wstring text = stored;
    const std::size_t from = text.find(L"<" + child + L">");
    const std::size_t to = text.find(L"</" + child + L">") + child.size() + 3;
    return text.erase(from, to - from);
  };
  XMLKordel read;
  read.RotationOffset = 4.0;
  Machine(without(L"RotationOffset"));
  EXPECT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.RotationOffset, 4.0);

  read.SlopeValveGain = 7;
  read.MainSlopeOffset = 9.0;
  Machine(without(L"SlopeValveGain"));
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_EQ(read.SlopeValveGain, 7);
  EXPECT_EQ(read.MainSlopeOffset, 0.0);
  EXPECT_EQ(read.WorkingWindow, 65535);

  const std::size_t at = stored.find(L"<JoystickElevNull>65535");
  stored.replace(at, 23, L"<JoystickElevNull>65537");
  Machine(stored);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.JoystickElevNull, 1);
}

TEST_F(MachineFileKordel, ModifyWritesTheOlderTableForAnEmptyListAndFindsByType)
{
  Machine(Controller(L"Volvo"));
  XMLKordel record;
  ASSERT_TRUE(file_.CreateRecord(record));
  record.SlopeValveGain = 12;
  ASSERT_TRUE(file_.ModifyRecord(record, false, 1));
  EXPECT_EQ(Text(L"Machine/ControlInterface[2]/SlopeValveGain/text()"), L"12");
  EXPECT_EQ(Text(L"Machine/ControlInterface[2]/DifferentialGain//text()"), L"0100010199991500");
  XMLKordel read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.DifferentialGain, Table({{0, 9999, 0}}));

  record.DifferentialGain = Table({{0, 50, 5}, {51, 60, 6}, {61, 9999, 7}});
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  EXPECT_FALSE(file_.ModifyRecord(record, false, 2));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <ControlInterface> offset 2");
  ASSERT_TRUE(file_.ModifyRecord(record, true, 2));
  EXPECT_EQ(W(file_.SelectTextNodes(L"Machine/ControlInterface/Type/text()")), L"VolvoKordelKordel");
}

TEST_F(MachineFileRazoriv, FoundFromItsIndexAmongOtherControllers)
{
  XMLRazoriv record;
  record.IMUTrackDistance = 0.4;
  Machine(Controller(L"Roadtec") + Controller(L"Vermeer"));
  ASSERT_TRUE(file_.CreateRecord(record));
  XMLRazoriv read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
  XMLRoadtec roadtec;
  EXPECT_FALSE(file_.ExtractRecord(roadtec, 1));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <ControlInterface> offset 3");
}

TEST_F(MachineFileRazoriv, GainsFallBackToTheirDecimals)
{
  struct Case {
    const wchar_t* text;
    int gain;
  };
  const Case cases[] = {{L"3", 3},    {L"2.7", 2},           {L"-2.7", -2},         {L"0.0", 41},
                        {L"abc", 41}, {L"9999999999.5", 41}, {L"NULL", 2147483647}, {L"1e3", 1000}};
  for (const Case& c : cases) {
    XMLRazoriv record;
    record.SlopeValveGain = 41;
    Machine(L"");
    ASSERT_TRUE(file_.CreateRecord(record));
    file_.Node(L"Machine/ControlInterface/SlopeValveGain")->Puttext(c.text);
    record.SlopeValveGain = 41;
    EXPECT_TRUE(file_.ExtractRecord(record)) << W(c.text);
    EXPECT_EQ(record.SlopeValveGain, c.gain) << W(c.text);
  }
}

TEST_F(MachineFileRazoriv, CalibrationTablesKeepTheirOrderAndRepeatedIndexes)
{
  // Entries are named by their own index, in list order: 7 then 3, and a repeated 7 stays.
  XMLRazoriv record;
  record.ElevationFOPDT = {{7, {1.0, 2.5, -3.125, 0.0, 1e-9, 12345.678901234}},
                           {3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
                           {7, {9, 9, 9, 9, 9, 9}}};
  record.SlopeFOPDT = {{-2, {9, 8, 7, 6, 5, 4}}};
  record.LastSlopeValveRaiseGain = 17;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface/ElevationFOPDT"), L"Index7,Index3,Index7");
  EXPECT_EQ(Text(L"Machine/ControlInterface/ElevationFOPDT/Index7[1]/text()"),
            L"1.00000000,2.50000000,-3.12500000,0.00000000,0.00000000,12345.67890123");
  EXPECT_EQ(Text(L"Machine/ControlInterface/ElevationFOPDT/Index3/text()"),
            L"0.10000000,0.20000000,0.30000000,0.40000000,0.50000000,0.60000000");
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface/SlopeFOPDT"), L"Index-2");
  EXPECT_EQ(Text(L"Machine/ControlInterface/LastSlopeValveRaiseGain/text()"), L"17");

  XMLRazoriv read;
  read.LastSlopeValveRaiseGain = 5; // never read back
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.LastSlopeValveRaiseGain, 5);
  ASSERT_EQ(read.ElevationFOPDT.size(), 3u);
  EXPECT_EQ(read.ElevationFOPDT[0].Index, 7);
  EXPECT_EQ(read.ElevationFOPDT[0].Values.Offset, 0.0);
  EXPECT_EQ(read.ElevationFOPDT[0].Values.MaxRate, 12345.67890123);
  EXPECT_EQ(read.ElevationFOPDT[1], record.ElevationFOPDT[1]);
  EXPECT_EQ(read.ElevationFOPDT[2], record.ElevationFOPDT[2]);
  EXPECT_EQ(read.SlopeFOPDT, record.SlopeFOPDT);
}

TEST_F(MachineFileRazoriv, MalformedCalibrationEntriesAreSkipped)
{
  XMLRazoriv record;
  ASSERT_TRUE(file_.CreateRecord(record));
  IXMLDOMNodePtr table = file_.Node(L"Machine/ControlInterface/ElevationFOPDT");
  const std::pair<const wchar_t*, const wchar_t*> entries[] = {
      {L"Index1", L"1,2,3,4,5,6"},  {L"Index2", L"1,2,3,4,5"},    {L"Index3", L"1,2,3,4,5,6,7"},
      {L"Index4", L"1,2,x,4,5,6"},  {L"Foo5", L"1,2,3,4,5,6"},    {L"Index", L"1,2,3,4,5,6"},
      {L"Index7x", L"1,2,3,4,5,6"}, {L"Index8", L" 1,2,3,4,5,6"}, {L"Index99999999999", L"1,2,3,4,5,6"},
      {L"Index9", L"6,5,4,3,2,1"},
  };
  for (const auto& [name, text] : entries) {
    IXMLDOMNodePtr child = file_.Node(L"Machine")->GetownerDocument()->createElement(name);
    child->Puttext(text);
    table->appendChild(child);
  }
  IXMLDOMNodePtr nested = file_.Node(L"Machine")->GetownerDocument()->createElement(L"Index10");
  nested->appendChild(file_.Node(L"Machine")->GetownerDocument()->createElement(L"x"));
  table->appendChild(nested);
  XMLRazoriv read;
  read.ElevationFOPDT = {{42, {}}};
  ASSERT_TRUE(file_.ExtractRecord(read));
  ASSERT_EQ(read.ElevationFOPDT.size(), 2u);
  EXPECT_EQ(read.ElevationFOPDT[0].Index, 1);
  EXPECT_EQ(read.ElevationFOPDT[0].Values.Gain, 1.0);
  EXPECT_EQ(read.ElevationFOPDT[1].Index, 9);
  EXPECT_EQ(read.ElevationFOPDT[1].Values.MaxRate, 1.0);
}

TEST_F(MachineFileRazoriv, MountingPointsIMUAndCentreOfRotationAreRequired)
{
  struct Case {
    const wchar_t* removed;
    bool result;
  };
  for (const Case c : {Case{L"BodyIMU", true}, Case{L"BladePivot", true}, Case{L"IMU", false},
                       Case{L"Centre Of Rotation", false}}) {
    Machine(L"");
    XMLRazoriv record;
    ASSERT_TRUE(file_.CreateRecord(record));
    XMLOffset3D point;
    point.Name = c.removed;
    ASSERT_TRUE(file_.RemoveRecord(point, 0, file_.Node(L"Machine/ControlInterface")));
    EXPECT_EQ(file_.ExtractRecord(record), c.result) << W(c.removed);
  }
}

TEST_F(MachineFileRazoriv, ModifyRepairsWhatIsMissingAndRewritesTheTablesAtTheEnd)
{
  XMLRazoriv record;
  record.ElevationFOPDT = {{1, {1, 1, 1, 1, 1, 1}}};
  ASSERT_TRUE(file_.CreateRecord(record));
  IXMLDOMNodePtr element = file_.Node(L"Machine/ControlInterface");
  file_.RemoveElement(element, L"MaxBladeOffset_a4", 0);
  file_.RemoveElement(element, L"BladeType", 0);
  XMLOffset3D third;
  third.Name = L"FrameIMU";
  ASSERT_TRUE(file_.RemoveRecord(third, 0, element));

  record.MaxBladeOffset[3] = 0.5;
  record.BladeType = 3;
  record.PointsOfInterest[2].Above = 1.25;
  record.ElevationFOPDT = {{2, {2, 2, 2, 2, 2, 2}}};
  record.SlopeFOPDT = {{5, {5, 5, 5, 5, 5, 5}}};
  ASSERT_TRUE(file_.ModifyRecord(record));
  const std::wstring names = ChildNames(file_, L"Machine/ControlInterface");
  EXPECT_NE(
      names.find(L"MaxBladeOffset_a9,BladeType,PointOfInterest,MaxBladeOffset_a4,ElevationFOPDT,SlopeFOPDT"),
      std::wstring::npos)
      << W(CString(names.c_str()));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface/ElevationFOPDT"), 1);
  XMLRazoriv read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  // A valve type that cannot be rewritten fails the modify; the rest is still rewritten.
  Machine(L"");
  ASSERT_TRUE(file_.CreateRecord(XMLRazoriv()));
  file_.Node(L"Machine/ControlInterface/ValveType")
      ->appendChild(file_.Node(L"Machine")->GetownerDocument()->createElement(L"x"));
  file_.Node(L"Machine/ControlInterface/ValveType")
      ->removeChild(file_.Node(L"Machine/ControlInterface/ValveType")->GetfirstChild());
  EXPECT_FALSE(file_.ModifyRecord(record));
  EXPECT_EQ(Text(L"Machine/ControlInterface/MaxBladeOffset_a4/text()"), L"0.500000");
  EXPECT_FALSE(file_.ModifyRecord(record, 1));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <ControlInterface> offset 1");
}

TEST_F(MachineFileAsciiIO, IdentifiersAreAListRewrittenWhole)
{
  XMLAsciiIO record;
  record.Comms.ConnectionType = L"UDP";
  record.Format = L"NMEA";
  record.Identifier = {L"A", L"B", L"C"};
  record.Rate = 5;
  record.Movement = 0.1;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(Text(L"Machine/ControlInterface/Identifier/text()"), L"ABC");
  XMLAsciiIO read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  record.Identifier = {L"Z"};
  ASSERT_TRUE(file_.ModifyRecord(record));
  EXPECT_EQ(Text(L"Machine/ControlInterface/Identifier/text()"), L"Z");
  const std::wstring names = ChildNames(file_, L"Machine/ControlInterface");
  EXPECT_EQ(names.substr(names.size() - 11), L",Identifier");
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  record.Identifier.clear();
  ASSERT_TRUE(file_.ModifyRecord(record));
  read.Identifier = {L"stale"};
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_TRUE(read.Identifier.empty());
  EXPECT_FALSE(file_.ModifyRecord(record, 1));
}

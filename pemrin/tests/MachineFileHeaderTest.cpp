#include "MachineFileTestSupport.h"

using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

const wchar_t* const kTwoMachines = L"<Machine name=\"Dozer\"><Type>Dozer</Type></Machine>"
                                    L"<Machine name=\"Grader\"><Type>Grader</Type></Machine>";

} // namespace

TEST(MachineFileDocument, NewDocumentHoldsOnlyTheDeclarationAndAnEmptyRoot)
{
  TestMachineFile file;
  Load(file, kTwoMachines);
  ASSERT_TRUE(file.NewDocument());
  EXPECT_STREQ(file.WriteToStringUtf8(true).GetString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<HalvexMachinery/>\r\n");
  EXPECT_FALSE(file.Machine());
  EXPECT_EQ(file.Count(L"Machine"), 0);
  EXPECT_FALSE(file.Changed());
  ASSERT_TRUE(file.CreateHeader(XMLMachine()));
  EXPECT_TRUE(file.Changed());
  ASSERT_TRUE(file.NewDocument());
  EXPECT_FALSE(file.Changed());
}

TEST(MachineFileDocument, CreateHeaderLeavesOneMachineWithTheHeaderChildrenInOrder)
{
  TestMachineFile file;
  Load(file, std::wstring(kTwoMachines) + L"<Machine name=\"Roller\"><Type>Roller</Type></Machine>");
  XMLMachine header;
  header.Name = L"Excavator 7";
  header.Type = L"Excavator";
  ASSERT_TRUE(file.CreateHeader(header)) << file.LastError();
  ASSERT_EQ(file.Count(L"Machine"), 1);
  IXMLDOMElementPtr machine = file.Node(L"Machine");
  EXPECT_EQ(machine, file.Machine());
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(_bstr_t(machine->getAttribute(L"name")))),
            L"Excavator 7");
  const wchar_t* expected[] = {L"CreatedBy", L"BuildVersion", L"Type", L"ElevationImplement"};
  IXMLDOMNodePtr child = machine->GetfirstChild();
  for (const wchar_t* name : expected) {
    ASSERT_TRUE(child);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(child->GetnodeName())), name);
    child = child->GetnextSibling();
  }
  EXPECT_EQ(file.Count(L"Machine/IsVirtual"), 0);
  EXPECT_EQ(file.Count(L"Machine/*"), 32);
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/TextViewTextLeft/text()")), L"16384");
}

TEST(MachineFileDocument, CreateHeaderEndsWhenMachinesHaveNoName)
{
  // Machines without a "name" cannot be removed by name; the clearing removes them directly.
  TestMachineFile file;
  Load(file, L"<Machine><Type>A</Type></Machine><Machine><Type>B</Type></Machine>"
             L"<Machine name=\"Default\"><Type>C</Type></Machine>");
  ASSERT_TRUE(file.CreateHeader(XMLMachine()));
  EXPECT_EQ(file.Count(L"Machine"), 1);
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/Type/text()")), L"DefaultMachine");
}

TEST(MachineFileDocument, CreateHeaderKeepsMachinesWhenTheFirstHasNoType)
{
  TestMachineFile file;
  Load(file, L"<Machine name=\"Old\"/><Machine name=\"Other\"><Type>X</Type></Machine>", false);
  ASSERT_TRUE(file.CreateHeader(XMLMachine()));
  EXPECT_EQ(file.Count(L"Machine"), 3);
  EXPECT_EQ(file.Machine(), file.Root()->GetlastChild());
}

TEST(MachineFileDocument, HeaderFailureTexts)
{
  struct Case {
    const char* what;
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  XMLMachine header;
  const Case cases[] = {
      {"create, closed", [&](TestMachineFile& f) { return f.CreateHeader(header); },
       L"CreateHeader: No DOM Document open"},
      {"extract, closed", [&](TestMachineFile& f) { return f.ExtractHeader(header, 0); },
       L"Extract Header: No DOM Document open"},
      {"modify, closed", [&](TestMachineFile& f) { return f.ModifyHeader(header, 0); },
       L"Modify Header: No DOM Document open"},
      {"remove, closed", [&](TestMachineFile& f) { return f.RemoveMachine(L"Dozer"); },
       L"Remove Machine: No DOM Document open"},
  };
  for (const Case& c : cases) {
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }
}

TEST(MachineFileDocument, ExtractHeaderFindsMachinesByIndexAndByExactName)
{
  TestMachineFile file;
  Load(file, kTwoMachines, false);
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 1));
  EXPECT_EQ(W(header.Name), L"Grader");
  EXPECT_EQ(W(header.Type), L"Grader");

  EXPECT_FALSE(file.ExtractHeader(header, 2));
  EXPECT_EQ(W(file.LastError()), L"Extract Header: Could not find DOM Node <Machine> offset 2");

  header.Name = L"Dozer";
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(W(header.Type), L"Dozer");

  header.Name = L"dozer";
  EXPECT_FALSE(file.ExtractHeader(header, true));
  EXPECT_EQ(W(file.LastError()),
            L"Extract Header: Could not find a <Machine> tag with matching \"name\" attribute");

  header.Name.Empty();
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(W(header.Name), L"Dozer");
}

TEST(MachineFileDocument, ModifyHeaderRenamesOnlyTheMachineOfTheOldName)
{
  TestMachineFile file;
  Load(file, kTwoMachines, false);
  XMLMachine header;
  header.Name = L"Big Grader";
  header.Type = L"Grader";
  ASSERT_TRUE(file.ModifyHeader(header, L"Grader"));
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/@name")), L"DozerBig Grader");
  EXPECT_EQ(file.Count(L"Machine[1]/BuildVersion"), 0);
  EXPECT_EQ(file.Count(L"Machine[2]/BuildVersion"), 1);

  EXPECT_FALSE(file.ModifyHeader(header, L"Grader"));
  EXPECT_EQ(W(file.LastError()),
            L"Modify Header: Could not find a <Machine> tag with matching \"name\" attribute");

  header.Name = L"Dozer";
  ASSERT_TRUE(file.ModifyHeader(header, true));
  EXPECT_EQ(file.Count(L"Machine[1]/BuildVersion"), 1);
}

TEST(MachineFileDocument, ModifyHeaderByIndexNeedsANameAttribute)
{
  TestMachineFile file;
  Load(file, L"<Machine><Type>X</Type></Machine>", false);
  EXPECT_FALSE(file.ModifyHeader(XMLMachine(), 0));
  EXPECT_EQ(W(file.LastError()),
            L"Modify Header: Could not find <Machine> tag with matching \"name\" attribute");
}

TEST(MachineFileDocument, RemoveMachineRemovesOnlyTheFirstOfAName)
{
  TestMachineFile file;
  Load(file, L"<Machine><Type>A</Type></Machine><Machine name=\"X\"><Type>B</Type></Machine>"
             L"<Machine name=\"X\"><Type>C</Type></Machine>");
  ASSERT_TRUE(file.RemoveMachine(L"X"));
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/Type/text()")), L"AC");
  EXPECT_FALSE(file.RemoveMachine(L"Y"));
  EXPECT_EQ(W(file.LastError()),
            L"Remove Machine: Could not find a <Machine> tag with matching \"name\" attribute");
}

TEST(MachineFileDocument, SelectTextNodesJoinsTextsWithoutSeparator)
{
  TestMachineFile file;
  Load(file, kTwoMachines);
  EXPECT_EQ(W(file.SelectTextNodes(L"/HalvexMachinery/Machine/Type/text()")), L"DozerGrader");
  EXPECT_EQ(W(file.SelectTextNodes(L"/HalvexMachinery/Machine/Trencher/Model/text()")), L"");
  EXPECT_EQ(W(TestMachineFile().SelectTextNodes(L"Machine")), L"");
}

TEST(MachineFileHeader, OlderPointOfInterestElementsSeedTheNewFields)
{
  TestMachineFile file;
  Load(file,
       L"<Machine name=\"M\"><Type>T</Type><PrimaryPOI>Tip</PrimaryPOI>"
       L"<POIImplement>Blade</POIImplement><SteeringPOI>Left</SteeringPOI></Machine>",
       false);
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  EXPECT_EQ(W(header.ElevationPOI), L"Tip");
  EXPECT_EQ(W(header.SteeringPOI), L"Left");
  EXPECT_EQ(W(header.ElevationImplement), L"Blade");
  EXPECT_EQ(W(header.SteeringImplement), L"Blade");

  ASSERT_TRUE(file.ModifyMachineParameters(header));
  EXPECT_EQ(file.Count(L"Machine/PrimaryPOI | Machine/POIImplement"), 0);
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/ElevationPOI/text()")), L"Tip");
  EXPECT_EQ(file.Count(L"Machine/BuildVersion"), 1);
  EXPECT_EQ(file.Count(L"Machine/IsVirtual"), 1);
}

TEST(MachineFileHeader, MissingTypeFailsButFillsTheRest)
{
  TestMachineFile file;
  Load(file, L"<Machine name=\"M\"><CreatedBy>v9</CreatedBy><SetPointIndex>2</SetPointIndex></Machine>",
       false);
  XMLMachine header;
  EXPECT_FALSE(file.ExtractHeader(header, 0));
  EXPECT_EQ(W(header.CreatedBy), L"v9");
  EXPECT_EQ(header.SetPointIndex, 2);
  EXPECT_EQ(W(header.Type), L"DefaultMachine");
}

TEST(MachineFileHeader, OldButtonElementsGoOnlyWhenTheNewOneCannotBeRewritten)
{
  TestMachineFile file;
  Load(file,
       L"<Machine name=\"M\"><Type>T</Type><Last2DButtonCombo>1</Last2DButtonCombo>"
       L"<Last3DButtonCombo>2</Last3DButtonCombo><Last2D3DButtonCombo>3</Last2D3DButtonCombo></Machine>");
  XMLMachine header;
  header.Last2D3DButtonCombo = 9;
  ASSERT_TRUE(file.ModifyMachineParameters(header));
  EXPECT_EQ(file.Count(L"Machine/Last2DButtonCombo | Machine/Last3DButtonCombo"), 2);

  Load(file,
       L"<Machine name=\"M\"><Type>T</Type><Last2DButtonCombo>1</Last2DButtonCombo>"
       L"<Last3DButtonCombo>2</Last3DButtonCombo><Last2D3DButtonCombo><x/></Last2D3DButtonCombo></Machine>");
  ASSERT_TRUE(file.ModifyMachineParameters(header));
  EXPECT_EQ(file.Count(L"Machine/Last2DButtonCombo | Machine/Last3DButtonCombo"), 0);
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/Last2D3DButtonCombo/text()")), L"9");
}

TEST(MachineFileHeader, DefaultHeaderRoundTrips)
{
  TestMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLMachine written;
  written.IsVirtual = true; // not written by the header creation
  ASSERT_TRUE(file.CreateHeader(written));
  XMLMachine read;
  read.Name.Empty();
  read.TextViewTextLeft = 1;
  ASSERT_TRUE(file.ExtractHeader(read, 0));
  EXPECT_EQ(W(read.Name), L"Default");
  EXPECT_EQ(read.TextViewTextLeft, 16384u);
  EXPECT_EQ(read.PathRegressionPointSeparation, 0.0);
  EXPECT_FALSE(read.IsVirtual);
  ASSERT_TRUE(file.ModifyHeader(written, 0));
  ASSERT_TRUE(file.ExtractHeader(read, 0));
  EXPECT_TRUE(read.IsVirtual);
}

TEST(MachineFileHeader, WithoutMachineElementNothingIsWritten)
{
  TestMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  EXPECT_FALSE(file.ModifyMachineParameters(XMLMachine()));
  EXPECT_EQ(file.Count(L"*"), 0);
}

TEST(MachineFileValues, TypedElementsNeedADocumentAndAMachine)
{
  TestMachineFile file;
  EXPECT_FALSE(file.CreateIntElement(L"ToFront", 1));
  EXPECT_EQ(W(file.LastError()), L"CreateRecord (IntElement): No DOM Document open");
  int value = 0;
  EXPECT_FALSE(file.ExtractIntElement(L"ToFront", value));
  EXPECT_EQ(W(file.LastError()), L"IntElement: No DOM Document open");
  EXPECT_FALSE(file.ModifyboolElement(L"B", true, true));
  EXPECT_EQ(W(file.LastError()), L"boolElement: No DOM Document open");
  EXPECT_FALSE(file.RemoveElement(L"B", 0));
  EXPECT_EQ(W(file.LastError()), L"Element: No DOM Document open");

  ASSERT_TRUE(file.NewDocument());
  EXPECT_FALSE(file.CreateIntElement(L"ToFront", 1));
  EXPECT_EQ(W(file.LastError()), L"No Machine Element");
  EXPECT_FALSE(file.RemoveElement(L"B", 0));
  EXPECT_EQ(W(file.LastError()), L"No Parent Element");
  // Records fall back to the root element.
  EXPECT_TRUE(file.CreateRecord(XMLAgScraper()));
  EXPECT_EQ(file.Count(L"AgScraper"), 1);
}

TEST(MachineFileValues, ModifyWithReplaceAppendsAndExtractLeavesMissingValues)
{
  TestMachineFile file;
  Load(file, L"<Machine name=\"M\"><Type>T</Type><ToFront><a/></ToFront><ToFront><b/></ToFront></Machine>");
  EXPECT_FALSE(file.ModifyDoubleElement(L"ToFront", 1.5, false));
  ASSERT_TRUE(file.ModifyDoubleElement(L"ToFront", 1.5, true));
  EXPECT_EQ(file.Count(L"Machine/ToFront"), 1);
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/ToFront/text()")), L"1.500000");
  ASSERT_TRUE(file.ModifyDoubleElement(L"LastKnownHeading", 2e-308, true));
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/LastKnownHeading/text()")), L"NULL");

  int unchanged = 17;
  EXPECT_FALSE(file.ExtractIntElement(L"Missing", unchanged));
  EXPECT_EQ(unchanged, 17);
  ASSERT_TRUE(file.CreateboolElement(L"Flag", true));
  ASSERT_TRUE(file.CreateboolElement(L"Flag", false));
  bool flag = true;
  ASSERT_TRUE(file.ExtractboolElement(L"Flag", flag, 1));
  EXPECT_FALSE(flag);
}

TEST(MachineFileValues, RemoveElementByPosition)
{
  TestMachineFile file;
  Load(file, L"<Machine name=\"M\"><Type>T</Type><X>1</X><X>2</X></Machine>");
  EXPECT_FALSE(file.RemoveElement(L"X", 2));
  EXPECT_EQ(W(file.LastError()), L"Remove Record: Could not find DOM Node <X> offset 2");
  ASSERT_TRUE(file.RemoveElement(L"X", 1));
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/X/text()")), L"1");
  EXPECT_FALSE(file.Changed());
}

TEST(MachineFileValues, BaudRatesAndConnectionPrefixes)
{
  for (DWORD rate : {110u, 9600u, 115200u, 256000u})
    EXPECT_TRUE(TestMachineFile::CheckBaudRate(rate)) << rate;
  for (DWORD rate : {0u, 100u, 230400u, 921600u, 4294967295u})
    EXPECT_FALSE(TestMachineFile::CheckBaudRate(rate)) << rate;

  struct Case {
    const wchar_t* type;
    bool serial, tcp, udp, bluetooth;
  };
  const Case cases[] = {{L"Serial", true, false, false, false},
                        {L"SerialUSB", true, false, false, false},
                        {L"TCP Client", false, true, false, false},
                        {L"tcp", false, false, false, false},
                        {L"TC", false, false, false, false},
                        {L"UDP", false, false, true, false},
                        {L"LRBluetooth2", false, false, false, true},
                        {L"LRBlue", false, false, false, false},
                        {L"", false, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TestMachineFile::IsSerialConnection(c.type), c.serial) << W(c.type);
    EXPECT_EQ(TestMachineFile::IsTCPConnection(c.type), c.tcp) << W(c.type);
    EXPECT_EQ(TestMachineFile::IsUDPConnection(c.type), c.udp) << W(c.type);
    EXPECT_EQ(TestMachineFile::IsLRBluetoothConnection(c.type), c.bluetooth) << W(c.type);
  }
}

TEST(MachineFileValues, EnumerationTextsAreExactAndCaseSensitive)
{
  EXPECT_EQ(TestMachineFile::StringToNavigationMode(L"CrossSection"), NAVIGATION_MODE_CROSS_SECTION);
  EXPECT_EQ(TestMachineFile::StringToNavigationMode(L"crosssection"), NAVIGATION_MODE_RUNNING_STATION);
  EXPECT_EQ(W(TestMachineFile::NavigationModeToString(static_cast<NAVIGATION_MODE>(9))), L"");
  for (int mode = 0; mode <= 8; ++mode) {
    auto value = static_cast<NAVIGATION_MODE>(mode);
    EXPECT_EQ(TestMachineFile::StringToNavigationMode(TestMachineFile::NavigationModeToString(value)), value);
  }
  EXPECT_EQ(W(TestMachineFile::NavigationModeToString(NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS_H_AND_V)),
            L"TransitionAndIntervalPtsHandV");
  EXPECT_EQ(W(TestMachineFile::NavigationElevationModeToString(NAVIGATION_ELEVATION_GRADE_IN_BETWEEN)),
            L"GradeInBetween");
  EXPECT_EQ(TestMachineFile::StringToNavigationElevationMode(L"UserdefinedGrade"),
            NAVIGATION_ELEVATION_USERDEFINED_GRADE);
  EXPECT_EQ(TestMachineFile::StringToNavigationElevationMode(L""), NAVIGATION_ELEVATION_SURFACE);
  EXPECT_EQ(W(TestMachineFile::HeadingOverrideToString(HEADING_OVERRIDE_FIXED_AZIMUTH)), L"FixedAzimuth");
  EXPECT_EQ(W(TestMachineFile::HeadingOverrideToString(static_cast<MachineHeadingOverride>(-1))), L"");
  EXPECT_EQ(TestMachineFile::StringToHeadingOverride(L"DownStationing"), HEADING_OVERRIDE_DOWN_STATIONING);
  EXPECT_EQ(TestMachineFile::StringToHeadingOverride(L"None "), HEADING_OVERRIDE_NONE);
}

TEST(MachineFileValues, CopiesShareTheDocumentAndTheMachine)
{
  TestMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(XMLMachine()));
  CXMLMachineFile view(&file);
  ASSERT_TRUE(view.CreateIntElement(L"Shared", 4));
  int value = 0;
  ASSERT_TRUE(file.ExtractIntElement(L"Shared", value));
  EXPECT_EQ(value, 4);

  CXMLMachineFile empty(static_cast<const CXMLMachineFile*>(nullptr));
  EXPECT_FALSE(empty.CreateIntElement(L"X", 1));
  EXPECT_EQ(W(empty.LastError()), L"CreateRecord (IntElement): No DOM Document open");

  CXMLMachineFile copy;
  copy = file;
  copy = copy;
  ASSERT_TRUE(copy.ExtractIntElement(L"Shared", value));
}

TEST(MachineFileValues, BuildVersionIsTextEvenWithoutVersionInformation)
{
  TestMachineFile file;
  CString version = file.DllVersion();
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(XMLMachine()));
  EXPECT_EQ(W(file.SelectTextNodes(L"Machine/BuildVersion/text()")), W(version));
}

/*
 * Exercises the machine file's create, extract, modify and remove calls for records that share the
 * element name ControlInterface and are told apart by the text of their Type child. Most tests
 * load a body through the fixture's Machine call, which replaces the document held by file_, then
 * run an operation and inspect the resulting XML, the refilled record or LastError. An index is
 * zero-based and says where a scan starts, so the element acted on may lie further on. Several
 * record types have their own rules for a look-up that fails, and the tests pin these one by one.
 */
#include "MachineFileControllerSupport.h"

#include <functional>

using machinefile_test::ChildNames;
using machinefile_test::ExpectClosedTexts;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

using MachineFileControllers = machinefile_test::MachineTest;

// Both arguments go in as raw markup without escaping, so children can be given as elements,
// including malformed ones, while a type containing < or & would break the document. Type is
// placed first, before the children.
std::wstring Controller(const wchar_t* type, const std::wstring& children = L"")
{
  return std::wstring(L"<ControlInterface><Type>") + type + L"</Type>" + children + L"</ControlInterface>";
}

// These two children are enough for a network record to read successfully. The window values are
// left out on purpose, since the modify test relies on their absence to see them appended.
const wchar_t* kSNetChildren = L"<CanPort>2</CanPort><NopzTimeout>300</NopzTimeout>";

// The texts of all Type children come back in document order with no separator, so one string
// comparison checks the number, order and variant of the controllers together. An element whose
// Type is empty, or that has none, adds nothing to the string.
std::wstring Types(TestMachineFile& file)
{
  return W(file.SelectTextNodes(L"Machine/ControlInterface/Type/text()"));
}

} // namespace

// Each list starts with the text of a failed create and ends with that of a failed remove. The
// wording is part of what is pinned: create puts the record name in parentheses, the middle texts
// use it alone.
TEST(MachineFileControllerTexts, ClosedDocumentTexts)
{
  ExpectClosedTexts<XMLSNet>({L"CreateRecord (VAra): No DOM Document open", L"VAra: No DOM Document open",
                              L"VAra: No DOM Document open", L"Remove VAra Record: No DOM Document open"},
                             "network");
  ExpectClosedTexts<XMLNavitronic>({L"CreateRecord (Navitronic): No DOM Document open",
                                    L"Navitronic: No DOM Document open", L"Navitronic: No DOM Document open",
                                    L"Remove Navitronic Record: No DOM Document open"},
                                   "navitronic");
  ExpectClosedTexts<XMLVerevedod>({L"CreateRecord (Verevedod): No DOM Document open",
                                   L"Verevedod: No DOM Document open", L"Verevedod: No DOM Document open",
                                   L"Remove Verevedod Record: No DOM Document open"},
                                  "side shift");
  ExpectClosedTexts<XMLVurmel>({L"CreateRecord (Vurmel): No DOM Document open",
                                L"Vurmel: No DOM Document open", L"Vurmel: No DOM Document open",
                                L"Remove Vurmel Record: No DOM Document open"},
                               "vurmel");
  ExpectClosedTexts<XMLTiltRotatorControl>({L"CreateRecord (TiltRotatorControl): No DOM Document open",
                                            L"TiltRotatorControl: No DOM Document open",
                                            L"TiltRotatorControl: No DOM Document open",
                                            L"Remove TiltRotatorControl Record: No DOM Document open"},
                                           "tilt rotator");
  ExpectClosedTexts<XMLRoadtec>({L"CreateRecord (Roadtec): No DOM Document open",
                                 L"Roadtec: No DOM Document open", L"Roadtec: No DOM Document open",
                                 L"Remove Roadtec Record: No DOM Document open"},
                                "roadtec");
  ExpectClosedTexts<XMLVermeer>({L"CreateRecord (Vermeer): No DOM Document open",
                                 L"Vermeer: No DOM Document open", L"Vermeer: No DOM Document open",
                                 L"Remove Vermeer Record: No DOM Document open"},
                                "vermeer");
  // No document is opened on this object, so each call must fail at once. LastError is read
  // directly after each call because the next failure replaces it.
  TestMachineFile file;
  XMLControlInterface any;
  EXPECT_FALSE(file.CreateRecord(any));
  EXPECT_EQ(W(file.LastError()), L"CreateRecord (ControlInterface): No DOM Document open");
  EXPECT_FALSE(file.ExtractRecord(any));
  EXPECT_EQ(W(file.LastError()), L"ControlInterface: No DOM Document open");
  EXPECT_FALSE(file.RemoveRecord(any));
  // The remove text spells the name as two words, unlike the create and extract texts above.
  EXPECT_EQ(W(file.LastError()), L"Remove Control Interface Record: No DOM Document open");
}

// The index counts every ControlInterface element, not just those of the wanted type. Here the
// side shift record is at 0, the navitronic one at 1 and the network one at 2, so a network read
// from 0 passes over two elements and still succeeds.
TEST_F(MachineFileControllers, TheIndexIsAStartPositionAmongAllControllers)
{
  Machine(Controller(L"Cat CAN", L"<CanPort>1</CanPort>") + Controller(L"Navitronic") +
          Controller(L"VAra J1939", kSNetChildren));
  struct Case {
    const char* what;
    // Each record type selects its own ExtractRecord overload, so the table holds one callable per
    // row rather than a record value.
    std::function<bool(TestMachineFile&, int)> read;
    int index;
    bool found;
    const wchar_t* error; // the look-up text of a scan that ran out, else nullptr
  };
  const Case cases[] = {
      {"network",
       [](TestMachineFile& f, int i) {
         XMLSNet r;
         return f.ExtractRecord(r, i) && r.Kind == 1;
       },
       0, true, nullptr},
      {"network",
       [](TestMachineFile& f, int i) {
         XMLSNet r;
         return f.ExtractRecord(r, i) && r.CanPort == 2;
       },
       2, true, nullptr},
      {"side shift",
       [](TestMachineFile& f, int i) {
         XMLVerevedod r;
         // The result is left out of the verdict because this element holds CanPort alone of the
         // record's values. The port of 1 is what shows that the element at index 0 was reached.
         f.ExtractRecord(r, i);
         return r.CanPort == 1;
       },
       0, true, nullptr},
      {"side shift",
       [](TestMachineFile& f, int i) {
         XMLVerevedod r;
         // Starting at 1 skips the one matching element at 0. The scan runs through 1 and 2 and
         // gives up at 3, the first position past the end, which is the offset in the error text.
         return f.ExtractRecord(r, i);
       },
       1, false, L"Extract Record: Could not find DOM Node <ControlInterface> offset 3"},
      {"navitronic",
       [](TestMachineFile& f, int i) {
         XMLNavitronic r;
         return f.ExtractRecord(r, i);
       },
       2, false, L"Extract Record: Could not find DOM Node <ControlInterface> offset 3"},
      {"any",
       [](TestMachineFile& f, int i) {
         XMLControlInterface r;
         // A record of this type with no Type set accepts any controller, so index 1 yields
         // exactly the second element instead of starting a search.
         return f.ExtractRecord(r, i) && r.Type == L"Navitronic";
       },
       1, true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(file_, c.index), c.found) << c.what << c.index;
    // The text is compared for scans that ran out; rows that succeed make no claim about
    // LastError.
    if (c.error) {
      EXPECT_EQ(W(file_.LastError()), c.error) << c.what << c.index;
    }
  }
}

// Kind has no child of its own in the file: it is turned into the Type text on writing and derived
// from it on reading. Values 0 to 4 survive the trip, while 7 and -1 are written as the text of 0
// and therefore come back as 0.
TEST_F(MachineFileControllers, NetworkVariantIsItsTypeText)
{
  struct Case {
    int kind;
    const wchar_t* type;
    int readBack;
  };
  const Case cases[] = {{0, L"VAra", 0},       {1, L"VAra J1939", 1}, {2, L"Wirtgen", 2}, {3, L"Zuzizoru", 3},
                        {4, L"VAra RS232", 4}, {7, L"VAra", 0},       {-1, L"VAra", 0}};
  for (const Case& c : cases) {
    // A fresh empty machine for each row keeps the document at one controller, so Types returns a
    // single text and the read cannot pick up the record of an earlier row.
    Machine(L"");
    XMLSNet record;
    record.Kind = c.kind;
    record.WorkingWindow = 0.5;
    ASSERT_TRUE(file_.CreateRecord(record));
    EXPECT_EQ(Types(file_), c.type);
    XMLSNet read;
    // 9 is not an expected result in any row, so a read that left Kind untouched would be noticed.
    read.Kind = 9;
    ASSERT_TRUE(file_.ExtractRecord(read));
    EXPECT_EQ(read.Kind, c.readBack) << c.kind;
    EXPECT_EQ(read.WorkingWindow, 0.5);
  }
}

// A network modify matches any of the network variants, whatever Kind the record carries, and
// rewrites Type to fit that Kind. Changing the variant therefore edits the stored element in place
// instead of adding a second one.
TEST_F(MachineFileControllers, NetworkModifyFindsAnyVariantAndCorrectsItsType)
{
  Machine(Controller(L"Volvo") + Controller(L"VAra RS232", kSNetChildren) +
          Controller(L"VAra", kSNetChildren));
  XMLSNet record;
  record.Kind = 2;
  record.CanPort = 5;
  // The scan starts at 0, passes the foreign controller and takes the RS232 variant at index 1,
  // although the record asks for Kind 2. The network element at index 2 stays as it was.
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // XPath positions count from 1, so ControlInterface[2] in the next check is the element at index
  // 1.
  EXPECT_EQ(Types(file_), L"VolvoWirtgenVAra");
  // The window values were missing: they are appended.
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface[2]"),
            L"Type,CanPort,NopzTimeout,WorkingWindow,AzimuthPositionOffsetAhead");
  // Kind 7 has no text of its own and falls back to that of Kind 0, so the third Type reads the
  // same after the modify. The port, which goes from 2 to 5, is the proof that this element was
  // rewritten.
  record.Kind = 7;
  ASSERT_TRUE(file_.ModifyRecord(record, false, 2));
  EXPECT_EQ(Types(file_), L"VolvoWirtgenVAra");
  XMLSNet read;
  ASSERT_TRUE(file_.ExtractRecord(read, 2));
  EXPECT_EQ(read.CanPort, 5);

  // An unwritable window value is replaced by a fresh child, which is read back.
  Machine(Controller(L"VAra", std::wstring(kSNetChildren) + L"<WorkingWindow><x/></WorkingWindow>"));
  record.WorkingWindow = 0.75;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // A count of 1 shows that the unusable child was taken out and not merely followed by a second
  // one.
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface/WorkingWindow"), 1);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.WorkingWindow, 0.75);
}

// With the create flag, a failed look-up turns into a replacement that reaches further than the
// scan did: network records in front of the start index are deleted too.
TEST_F(MachineFileControllers, NetworkModifyReplacesEveryRecordWithTheFlag)
{
  Machine(Controller(L"VAra", kSNetChildren) + Controller(L"Volvo"));
  XMLSNet record;
  record.Kind = 1;
  // The network record is at 0, so a scan from 1 sees just the other controller and stops at
  // offset 2. Without the flag that is a plain failure.
  EXPECT_FALSE(file_.ModifyRecord(record, false, 1));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <ControlInterface> offset 2");
  // Not found from index 1: every network record goes, and a new one is written at the end.
  ASSERT_TRUE(file_.ModifyRecord(record, true, 1));
  EXPECT_EQ(Types(file_), L"VolvoVAra J1939");
}

// The variant is a set of flags in memory but a single Type text in the file. When several flags
// are set one wins: IsPlus1 comes before IsHBM, and IsHBM before IsSLR4.
TEST_F(MachineFileControllers, SideShiftVariantFlags)
{
  XMLVerevedod record;
  record.IsPlus1 = true;
  record.IsHBM = true;
  record.SideShiftValveHysteresis = 25;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(Types(file_), L"Plus1");
  EXPECT_EQ(Text(L"Machine/ControlInterface/SideShiftValveHysteresis/text()"), L"25");
  // A value that was not assigned is still written, as the text NULL, so the child exists in the
  // file.
  EXPECT_EQ(Text(L"Machine/ControlInterface/BladeMainSlopeOffset/text()"), L"NULL");
  XMLVerevedod read;
  // Set beforehand to show that a read clears the flags of the other variants as well as setting
  // the one it finds.
  read.IsSLR4 = true;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_TRUE(read.IsPlus1);
  EXPECT_FALSE(read.IsHBM);
  EXPECT_FALSE(read.IsSLR4);
  EXPECT_EQ(read.SideShiftValveHysteresis, 25u);

  // The modify seeks the variant of the flags: "HBM" is not stored, so one is created, flag or not.
  XMLVerevedod hbm;
  hbm.IsHBM = true;
  hbm.IsSLR4 = true;
  ASSERT_TRUE(file_.ModifyRecord(hbm, false));
  EXPECT_EQ(Types(file_), L"Plus1HBM");
  // Removal goes by the same flag order, so it takes the HBM element and leaves the Plus1 one in
  // place.
  ASSERT_TRUE(file_.RemoveRecord(hbm));
  EXPECT_EQ(Types(file_), L"Plus1");
  XMLVerevedod plain;
  EXPECT_FALSE(file_.RemoveRecord(plain)); // "Cat CAN"
}

// Type is supplied by the caller here and acts as the search key, so it has to be filled in before
// a read, modify or remove can find anything.
TEST_F(MachineFileControllers, VurmelIsFoundByItsOwnTypeAndAnEmptyTypeFindsNothing)
{
  XMLVurmel record;
  record.Type = L"EasiPour";
  record.RightFrontDeadband = 0.125;
  ASSERT_TRUE(file_.CreateRecord(record));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface/*"), 33);
  XMLVurmel read;
  read.Type = L"EasiPour";
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record); // the four unstored limits keep their defaults

  Machine(Controller(L"") + Controller(L"EasiPour"));
  XMLVurmel empty;
  // 17 is a marker: after the failed look-up it must still be there, which shows that the record
  // was not touched. The stored element with an empty Type does not count as a match for an empty
  // key.
  empty.NopzTimeout = 17;
  EXPECT_FALSE(file_.ExtractRecord(empty));
  EXPECT_EQ(empty.NopzTimeout, 17u);
  EXPECT_FALSE(file_.RemoveRecord(empty));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 2);

  // Not found from index 3 with the flag: the record is written anew.
  Machine(Controller(L"Volvo"));
  // The one controller is at index 0, so a start of 3 is already past the end. With the flag this
  // leads to a new record after the existing one.
  ASSERT_TRUE(file_.ModifyRecord(record, true, 3));
  EXPECT_EQ(Types(file_), L"VolvoEasiPour");
}

// The connection values are direct children of the ControlInterface element, next to the record's
// own values, rather than wrapped in an element of their own.
TEST_F(MachineFileControllers, NavitronicKeepsItsConnectionInTheElement)
{
  XMLNavitronic record;
  record.Comms.ConnectionType = L"Serial";
  record.Comms.BaudRate = {9600};
  record.CrossSlopeOffset = -0.5;
  ASSERT_TRUE(file_.CreateRecord(record));
  // "Type,ConnectionType," is exactly 20 characters, so the check fixes the first two children and
  // leaves the order of the rest open.
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface").substr(0, 20), L"Type,ConnectionType,");
  XMLNavitronic read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
  EXPECT_EQ(read.NopzTimeout, 5000u);

  record.NopzTimeout = 100;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  // read already holds the baud rate from the first extract, so equality also requires the list to
  // be replaced on reading, not extended.
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

// A stored record that cannot be updated is rebuilt with the flag when the index is 0; from any
// other start, as tested here with 1, the call fails and the document keeps its elements.
TEST_F(MachineFileControllers, TiltRotatorRebuildsOnlyAtIndexZero)
{
  // HeadingMode contains an element where text belongs, which makes the record findable by its
  // type but impossible to update.
  const std::wstring broken = Controller(L"Farnook Engcon", L"<HeadingMode><x/></HeadingMode>");
  Machine(Controller(L"Volvo") + broken);
  XMLTiltRotatorControl record;
  record.HeadingMode = 2;
  EXPECT_FALSE(file_.ModifyRecord(record, true, 1));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 2);
  // From 0 the scan passes the first controller and reaches the same broken record, which is now
  // replaced. The types list still shows it once.
  ASSERT_TRUE(file_.ModifyRecord(record, true, 0));
  EXPECT_EQ(Types(file_), L"VolvoFarnook Engcon");
  XMLTiltRotatorControl read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
  // Missing without the flag: nothing is created.
  Machine(L"");
  EXPECT_FALSE(file_.ModifyRecord(record, false));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 0);
}

// Unlike the tilt rotator, this record is created by a modify without the flag. Ten children are
// written although CanPort alone was assigned, and their order is pinned.
TEST_F(MachineFileControllers, VermeerIsCreatedWhenMissingWhateverTheFlag)
{
  XMLVermeer record;
  record.CanPort = 1;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  EXPECT_EQ(
      ChildNames(file_, L"Machine/ControlInterface"),
      L"Type,CanPort,ElevationRaiseValveGain,ElevationLowerValveGain,TiltRaiseValveGain,TiltLowerValveGain,"
      L"ElevationRaiseValveOffset,ElevationLowerValveOffset,TiltRaiseValveOffset,TiltLowerValveOffset");
  XMLVermeer read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

TEST_F(MachineFileControllers, RoadtecMultipliersAreOptionalAndItsRebuildGoesBelowTheMachine)
{
  XMLRoadtec record;
  record.ElevationMultiplier = 4.0;
  record.SteeringMultiplier = 5.0;
  ASSERT_TRUE(file_.CreateRecord(record));
  // Both multipliers are removed by hand after a complete create, so they are the sole difference
  // from a full record. The read still succeeds and leaves the 9.0 set beforehand in place.
  file_.RemoveElement(file_.Node(L"Machine/ControlInterface"), L"ElevationMultiplier", 0);
  file_.RemoveElement(file_.Node(L"Machine/ControlInterface"), L"SteeringMultiplier", 0);
  XMLRoadtec read;
  read.ElevationMultiplier = 9.0;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.ElevationMultiplier, 9.0);

  // Created with the flag below the current machine, whatever parent was passed.
  Machine(L"<Holder/>");
  ASSERT_TRUE(file_.ModifyRecord(record, true, 0, file_.Node(L"Machine/Holder")));
  EXPECT_EQ(file_.Count(L"Machine/Holder/ControlInterface"), 0);
  EXPECT_EQ(Types(file_), L"Roadtec");
}

TEST_F(MachineFileControllers, TypeRemovalScansFromTheIndex)
{
  const std::wstring body = Controller(L"Volvo") + Controller(L"Navitronic") + Controller(L"Navitronic");
  struct Case {
    int index;
    bool removed;
    const wchar_t* left;
  };
  // Index 0 passes the first element and removes the one at 1; index 2 removes the last. Both
  // leave the same text. Index 3 is past the end and removes nothing.
  for (const Case c : {Case{0, true, L"VolvoNavitronic"}, Case{2, true, L"VolvoNavitronic"},
                       Case{3, false, L"VolvoNavitronicNavitronic"}}) {
    Machine(body);
    EXPECT_EQ(file_.RemoveRecord(XMLNavitronic(), c.index), c.removed) << c.index;
    EXPECT_EQ(Types(file_), c.left) << c.index;
  }
  // This reads the error of the final loop pass, so the failing case has to stay last in the list.
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <ControlInterface> offset 3");
}

// A search by type steps over an element that has no Type child, whereas a read that accepts any
// type stops at it and fails on the absent child.
TEST_F(MachineFileControllers, ElementsWithoutTypeArePassedOver)
{
  Machine(L"<ControlInterface><CanPort>1</CanPort></ControlInterface>" +
          Controller(L"Vermeer", L"<CanPort>4</CanPort>"));
  XMLVermeer read;
  EXPECT_FALSE(file_.ExtractRecord(read)); // found, but most children are missing
  // The port was filled in although the extract returned false: values read before or beside a
  // failure stay in the record.
  EXPECT_EQ(read.CanPort, 4);
  ASSERT_TRUE(file_.RemoveRecord(read));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 1);
  XMLControlInterface any;
  EXPECT_FALSE(file_.ExtractRecord(any));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Type>");
}

// With a Type set, removal takes the first element of that type, here the one at 1. With an empty
// Type it removes whatever stands at the index, so the second call deletes the remaining B.
TEST_F(MachineFileControllers, ControlInterfaceRemovalByItsType)
{
  Machine(Controller(L"A") + Controller(L"B") + Controller(L"B"));
  XMLControlInterface b{L"B"};
  ASSERT_TRUE(file_.RemoveRecord(b));
  EXPECT_EQ(Types(file_), L"AB");
  XMLControlInterface any;
  ASSERT_TRUE(file_.RemoveRecord(any, 1));
  EXPECT_EQ(Types(file_), L"A");
}

TEST_F(MachineFileControllers, AppendFailuresNameTheRecordsCreateContext)
{
  // A text node cannot take children: the append fails with its context.
  Machine(L"<Holder>text</Holder>");
  IXMLDOMNodePtr text = file_.Node(L"Machine/Holder")->GetfirstChild();
  struct Case {
    std::function<bool(TestMachineFile&, IXMLDOMNodePtr)> create;
    const wchar_t* context;
  };
  const Case cases[] = {
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLTesmec(), p); },
       L"CreateRecord (tesmec): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLTrencor(), p); },
       L"CreateRecord (Trencor): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLKordel(), p); },
       L"CreateRecord (Kordel): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLRazoriv(), p); },
       L"CreateRecord (Razoriv): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLSNet(), p); },
       L"CreateRecord (VAra): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLDostrelPlus1(), p); },
       L"CreateRecord (Dostrel-PLUS1): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) {
         return f.CreateRecord(XMLDostrelPlus1::ValveParameters(), p);
       },
       L"CreateRecord (VALVE): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLDostrelTervascLPS(), p); },
       L"CreateRecord (DOSTREL-TERVASC-LPS): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLVodozori(), p); },
       L"CreateRecord (KomatsuAdvanced): "},
      {[](TestMachineFile& f, IXMLDOMNodePtr p) { return f.CreateRecord(XMLGomacoGPlus(), p); },
       L"CreateRecord (GomacoGPlus): "},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.create(file_, text)) << W(c.context);
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // part after the context comes from the failure itself and is not pinned.
    EXPECT_EQ(W(file_.LastError()).rfind(c.context, 0), 0u) << W(file_.LastError());
  }
}

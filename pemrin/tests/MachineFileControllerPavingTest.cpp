#include "MachineFileControllerSupport.h"

#include <functional>

using machinefile_test::ChildNames;
using machinefile_test::ExpectClosedTexts;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

using MachineFileTrackControllers = machinefile_test::MachineTest;
using MachineFilePavingControllers = machinefile_test::MachineTest;

std::wstring Types(TestMachineFile& file, const wchar_t* under = L"Machine")
{
  return W(file.SelectTextNodes((std::wstring(under) + L"/ControlInterface/Type/text()").c_str()));
}

// A stored record of type R, with its child `child` removed when given.
template <class R> std::wstring Stored(const R& record, const wchar_t* child = nullptr)
{
  TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"/>");
  EXPECT_TRUE(file.CreateRecord(record));
  if (child) {
    EXPECT_TRUE(file.RemoveElement(file.Node(L"Machine/ControlInterface"), child, 0));
  }
  std::wstring text = file.Text();
  const std::size_t from = text.find(L"<ControlInterface>");
  return text.substr(from, text.find(L"</Machine>") - from);
}

// Makes `child` of the first "ControlInterface" hold an element instead of text.
void Unwritable(TestMachineFile& file, const wchar_t* child)
{
  IXMLDOMNodePtr node = file.Node((std::wstring(L"Machine/ControlInterface/") + child).c_str());
  node->removeChild(node->GetfirstChild());
  node->appendChild(file.Root()->GetownerDocument()->createElement(L"x"));
}

} // namespace

TEST(MachineFileOtherControllerTexts, ClosedDocumentTexts)
{
  ExpectClosedTexts<XMLParkBully>({L"CreateRecord (ParkBully): No DOM Document open",
                                   L"ParkBully: No DOM Document open", L"ParkBully: No DOM Document open",
                                   L"Remove ParkBully Record: No DOM Document open"},
                                  "park bully");
  ExpectClosedTexts<XMLVolvo>({L"CreateRecord (Volvo): No DOM Document open", L"Volvo: No DOM Document open",
                               L"Volvo: No DOM Document open", L"Remove Volvo Record: No DOM Document open"},
                              "volvo");
  ExpectClosedTexts<XMLTesmec>({L"CreateRecord (Tesmec): No DOM Document open",
                                L"Tesmec: No DOM Document open", L"Tesmec: No DOM Document open",
                                L"Remove Tesmec Record: No DOM Document open"},
                               "tesmec");
  ExpectClosedTexts<XMLTrencor>({L"CreateRecord (Trencor): No DOM Document open",
                                 L"Trencor: No DOM Document open", L"Trencor: No DOM Document open",
                                 L"Remove Trencor Record: No DOM Document open"},
                                "trencor");
  ExpectClosedTexts<XMLWirtgenSP>({L"CreateRecord (WirtgenSP): No DOM Document open",
                                   L"WirtgenSP: No DOM Document open", L"WirtgenSP: No DOM Document open",
                                   L"Remove WirtgenSP Record: No DOM Document open"},
                                  "wirtgen sp");
  ExpectClosedTexts<XMLWirtgenPLC>({L"CreateRecord (WirtgenPLC): No DOM Document open",
                                    L"WirtgenPLC: No DOM Document open", L"WirtgenPLC: No DOM Document open",
                                    L"Remove WirtgenPLC Record: No DOM Document open"},
                                   "wirtgen plc");
  ExpectClosedTexts<XMLGandZ>({L"CreateRecord (GandZ): No DOM Document open", L"GandZ: No DOM Document open",
                               L"GandZ: No DOM Document open", L"Remove GandZ Record: No DOM Document open"},
                              "g and z");
  ExpectClosedTexts<XMLMillerFormless>(
      {L"CreateRecord (MillerFormless): No DOM Document open", L"MillerFormless: No DOM Document open",
       L"MillerFormless: No DOM Document open", L"Remove MillerFormless Record: No DOM Document open"},
      "miller");
  ExpectClosedTexts<XMLPowerCurber>(
      {L"CreateRecord (PowerCurber): No DOM Document open", L"PowerCurber: No DOM Document open",
       L"PowerCurber: No DOM Document open", L"Remove PowerCurber Record: No DOM Document open"},
      "power curber");
  ExpectClosedTexts<XMLPowerPaver>({L"CreateRecord (PowerPaver): No DOM Document open",
                                    L"PowerPaver: No DOM Document open", L"PowerPaver: No DOM Document open",
                                    L"Remove PowerPaver Record: No DOM Document open"},
                                   "power paver");
  ExpectClosedTexts<XMLGomacoGPlus>(
      {L"CreateRecord (GomacoGPlus): No DOM Document open", L"GomacoGPlus: No DOM Document open",
       L"GomacoGPlus: No DOM Document open", L"Remove GomacoGPlus Record: No DOM Document open"},
      "gomaco");
}

TEST(MachineFilePavingDefaults, SharedLayoutDefaults)
{
  struct Case {
    const char* what;
    XMLPavingController record;
    double halfTrack, steering, crossTrack, elevation;
  };
  const Case cases[] = {
      {"wirtgen plc", XMLWirtgenPLC(), 0.953, 900.0, 1350.0, 3000.0},
      {"g and z", XMLGandZ(), 0.953, 900.0, 1350.0, 3000.0},
      {"miller", XMLMillerFormless(), 0.5, 1500.0, 2000.0, 5000.0},
      {"power curber", XMLPowerCurber(), 0.5, 1500.0, 2000.0, 5000.0},
      {"power paver", XMLPowerPaver(), 1.6, 50.0, 800.0, 1500.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.record.NopzTimeout, 2000u) << c.what;
    EXPECT_EQ(c.record.HalfTrackLength, c.halfTrack) << c.what;
    EXPECT_EQ(c.record.Multipliers.SteeringRear, c.steering) << c.what;
    EXPECT_EQ(c.record.Multipliers.CrossTrackFront, c.crossTrack) << c.what;
    EXPECT_EQ(c.record.Multipliers.ElevationRear, c.elevation) << c.what;
    EXPECT_EQ(c.record.Multipliers.ElevationGainRear, 1.0) << c.what;
  }
  EXPECT_EQ(XMLWirtgenSP().Multipliers.CrossTrackRear, 10000.0);
  EXPECT_EQ(XMLGomacoGPlus().Multipliers.SteeringFront, 3000.0);
  EXPECT_EQ(XMLGomacoGPlus().SteeringSecondaryY, 1.0);
}

TEST_F(MachineFileTrackControllers, TrencorRoundTripsAndVolvoFindsByType)
{
  XMLTrencor trencor;
  trencor.BodySensorInUse = true;
  trencor.SteeringWorkingWindow = 0.3;
  trencor.Multipliers.ElevationGainFront = 2.0;
  ASSERT_TRUE(file_.CreateRecord(trencor));
  const std::wstring names = ChildNames(file_, L"Machine/ControlInterface");
  EXPECT_EQ(names.substr(0, 32), L"Type,NopzTimeout,BodySensorInUse");
  EXPECT_EQ(names.substr(names.size() - 28), L"ExternalSwitches,Multipliers");
  XMLTrencor read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, trencor);

  Machine(L"");
  XMLVolvo volvo;
  volvo.RearErrorToFront = 0.2;
  XMLParkBully bully;
  bully.HalfTrackLength = 1.1;
  ASSERT_TRUE(file_.CreateRecord(volvo));
  ASSERT_TRUE(file_.CreateRecord(bully));
  XMLParkBully readBully;
  ASSERT_TRUE(file_.ExtractRecord(readBully));
  EXPECT_EQ(readBully, bully);
  XMLVolvo readVolvo;
  EXPECT_FALSE(file_.ExtractRecord(readVolvo, 1));
  ASSERT_TRUE(file_.ExtractRecord(readVolvo, 0));
  EXPECT_EQ(readVolvo, volvo);
}

TEST_F(MachineFileTrackControllers, VolvoModifyWithTheFlagReplacesEveryVolvo)
{
  XMLVolvo volvo;
  ASSERT_TRUE(file_.CreateRecord(volvo));
  ASSERT_TRUE(file_.CreateRecord(XMLParkBully()));
  volvo.HalfTrackLength = 2.0;
  EXPECT_FALSE(file_.ModifyRecord(volvo, false, 2));
  ASSERT_TRUE(file_.ModifyRecord(volvo, true, 2));
  EXPECT_EQ(Types(file_), L"ParkBullyVolvo");
  XMLVolvo read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, volvo);
}

TEST_F(MachineFileTrackControllers, TesmecBodySensorIsOptionalAndRepairedOnModify)
{
  XMLTesmec record;
  record.BodySensorInUse = true;
  Machine(Stored(record, L"BodySensorInUse"));
  XMLTesmec read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_FALSE(read.BodySensorInUse);

  // An unwritable sensor flag is replaced; a failed timeout still fails the modify.
  Machine(Stored(record));
  Unwritable(file_, L"BodySensorInUse");
  Unwritable(file_, L"NopzTimeout");
  record.BodySensorInUse = false;
  EXPECT_FALSE(file_.ModifyRecord(record, false));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface/BodySensorInUse"), 1);
  EXPECT_EQ(Text(L"Machine/ControlInterface/BodySensorInUse/text()"), L"no");
  ASSERT_TRUE(file_.ModifyRecord(record, true));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 1);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

TEST_F(MachineFilePavingControllers, GomacoScanTable)
{
  XMLGomacoGPlus second;
  second.StopVelocity = 4.0;
  XMLGomacoGPlus third;
  third.StopVelocity = 6.0;
  ASSERT_TRUE(file_.CreateRecord(XMLPowerPaver()));
  ASSERT_TRUE(file_.CreateRecord(second));
  ASSERT_TRUE(file_.CreateRecord(third));
  struct Case {
    int index;
    bool found;
    double stopVelocity;
  };
  for (const Case c : {Case{0, true, 4.0}, Case{1, true, 4.0}, Case{2, true, 6.0}, Case{3, false, 2.0}}) {
    XMLGomacoGPlus read;
    EXPECT_EQ(file_.ExtractRecord(read, c.index), c.found) << c.index;
    EXPECT_EQ(read.StopVelocity, c.stopVelocity) << c.index;
  }
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <ControlInterface> offset 3");

  // The type text is compared exactly.
  Machine(L"<ControlInterface><Type>gomaco g+</Type></ControlInterface>");
  XMLGomacoGPlus read;
  EXPECT_FALSE(file_.ExtractRecord(read));
  EXPECT_FALSE(file_.RemoveRecord(read));
}

TEST_F(MachineFilePavingControllers, RequiredAndOptionalChildren)
{
  XMLPowerPaver paver;
  paver.NopzTimeout = 700;
  paver.Multipliers.SteeringFront = 3.0;
  Machine(Stored(paver, L"HalfTrackLength"));
  XMLPowerPaver readPaver;
  readPaver.HalfTrackLength = 8.0;
  EXPECT_FALSE(file_.ExtractRecord(readPaver));
  EXPECT_EQ(readPaver.HalfTrackLength, 8.0);
  EXPECT_EQ(readPaver.NopzTimeout, 700u);
  EXPECT_EQ(readPaver.Multipliers.SteeringFront, 3.0);

  XMLGomacoGPlus gomaco;
  gomaco.BridgeDeckY6 = 5.0;
  Machine(Stored(gomaco));
  for (const wchar_t* child :
       {L"BridgeDeckX1", L"BridgeDeckY1", L"BridgeDeckX2", L"BridgeDeckY2", L"BridgeDeckX3", L"BridgeDeckY3",
        L"BridgeDeckX4", L"BridgeDeckY4", L"BridgeDeckX5", L"BridgeDeckY5", L"BridgeDeckX6", L"BridgeDeckY6"})
    ASSERT_TRUE(file_.RemoveElement(file_.Node(L"Machine/ControlInterface"), child, 0));
  XMLGomacoGPlus readGomaco;
  readGomaco.BridgeDeckY6 = 9.0;
  ASSERT_TRUE(file_.ExtractRecord(readGomaco));
  EXPECT_EQ(readGomaco.BridgeDeckY6, 9.0);

  XMLWirtgenSP sp;
  sp.NopzTimeout = 2500;
  sp.HalfTrackLength = 3.0;
  ASSERT_TRUE(file_.CreateRecord(sp));
  EXPECT_EQ(Text(L"Machine/ControlInterface[2]/NopzTimeout/text()"), L"2500");
  XMLWirtgenSP readSP;
  ASSERT_TRUE(file_.ExtractRecord(readSP));
  EXPECT_EQ(readSP.NopzTimeout, 2500u);
  EXPECT_EQ(readSP.HalfTrackLength, 1.74); // stored, never read back
}

TEST_F(MachineFilePavingControllers, GomacoModifyAppendsMissingAndReplacesUnwritableChildren)
{
  XMLGomacoGPlus record;
  Machine(Stored(record, L"WorkingWindow"));
  file_.RemoveElement(file_.Node(L"Machine/ControlInterface"), L"SteeringMainX", 0);
  record.WorkingWindow = 0.02;
  record.SteeringMainX = 1.5;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  XMLGomacoGPlus read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);

  // An unwritable steering point is replaced and read back.
  Unwritable(file_, L"SteeringMainY");
  record.SteeringMainY = -2.5;
  ASSERT_TRUE(file_.ModifyRecord(record, false));
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.SteeringMainY, -2.5);

  // Another unwritable child fails the modify; with the flag the record is rebuilt.
  Unwritable(file_, L"StopVelocity");
  EXPECT_FALSE(file_.ModifyRecord(record, false));
  ASSERT_TRUE(file_.ModifyRecord(record, true, 1));
  EXPECT_EQ(file_.Count(L"Machine/ControlInterface"), 1);
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, record);
}

TEST_F(MachineFilePavingControllers, ModifyCreatesBelowTheMachineWhateverTheParent)
{
  Machine(L"<Holder/>");
  IXMLDOMNodePtr holder = file_.Node(L"Machine/Holder");
  XMLWirtgenPLC record;
  EXPECT_FALSE(file_.ModifyRecord(record, false, 0, holder));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <ControlInterface>");
  ASSERT_TRUE(file_.ModifyRecord(record, true, 0, holder));
  EXPECT_EQ(Types(file_, L"Machine/Holder"), L"");
  EXPECT_EQ(Types(file_), L"Wirtgen PLC");
  EXPECT_EQ(ChildNames(file_, L"Machine/ControlInterface"), L"Type,NopzTimeout,HalfTrackLength,Multipliers");
}

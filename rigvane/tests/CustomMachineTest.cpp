// The custom machine: made from a "Custom Machine" file with its "Custom GPS" receiver and two
// tracks; its points of interest and their selection, the save that choosing a point makes
// first, the cut/fill at the selected point against a TIN design (and without one), the menu
// entry and its selection dialog, the setup pages and their comms defaults, the user-drawn
// outlines on a raster device context, a fixture file read and written back, and the simulator
// driven by a stepped clock while the event thread tells a window.
#include "rigvane/machine/CustomMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "morvath/Geo7PTrans.h"
#include "platform/base/Registry.h"
#include "rigvane/setup/CustomMachineSetupDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineNetworkRegistry.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/MachineDrawingDesignPages.h"
#include "rigvane/views/POISelectDlg.h"
#include "rigvane/views/POISetupDialog.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <cmath>
#include <numbers>

namespace custom_machine_test {
namespace {

using namespace rigvanetest;

constexpr COLORREF kCustomBack = RGB(0, 0, 64); // its complementary colour is white
constexpr COLORREF kCustomWhite = RGB(255, 255, 255);

// The custom machine with its slopes, its pass and its simulator flag opened.
class CustomMachineUnderTest : public CCustomMachine {
public:
  using CCustomMachine::CCustomMachine;
  CustomMachineUnderTest() = default;
  using CMachine::PositionChangeEventOccurred;
  using CMachine::SetSimulatorActive;
  using CCustomMachine::Reset;
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  const CPathCalc& Path() const { return m_path; }
};

XMLOffset3D Point(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D point;
  point.Name = name;
  point.Above = above;
  point.Ahead = ahead;
  point.Right = right;
  return point;
}

const XMLOffset3D kPointA = Point(L"A", 1.5, 2.0, -0.5);
const XMLOffset3D kPointB = Point(L"B", 2.5, -1.0, 0.75);

// A "Custom Machine" file with its receiver and the points A and B; a custom record naming
// `selection` when `selection` is given.
std::unique_ptr<CXMLMachineFile> CustomFile(const wchar_t* selection = nullptr, int mask = 17)
{
  MachineFileSpec spec;
  spec.header.Name = L"Rig 4";
  spec.header.Type = CCustomMachine::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CCustomMachine::kReceiverName, mask));
  file->CreateRecord(kPointA);
  file->CreateRecord(kPointB);
  if (selection) {
    XMLCustomMachine custom;
    custom.POI = selection;
    file->CreateRecord(custom);
  }
  return file;
}

std::unique_ptr<CustomMachineUnderTest> CustomMachineFor(CXMLMachineFile& file)
{
  auto machine = custommachinetest::MachineFor<CustomMachineUnderTest>(file);
  return std::unique_ptr<CustomMachineUnderTest>(dynamic_cast<CustomMachineUnderTest*>(machine.release()));
}

void ExpectOffsetsOf(CCustomMachine& machine, const XMLOffset3D& point)
{
  CGeoPoint offset = machine.PointOfInterestOffset();
  EXPECT_EQ(offset.Northing(), -point.Ahead);
  EXPECT_EQ(offset.Easting(), -point.Right);
  EXPECT_EQ(offset.Elevation(), -point.Above);
  double above = 0.0, ahead = 0.0, right = 0.0;
  machine.Implement()->GetSensorOffset(above, ahead, right);
  EXPECT_EQ(above, point.Above);
  EXPECT_EQ(ahead, point.Ahead);
  EXPECT_EQ(right, point.Right);
}

// Every point-of-interest record directly in the machine, in file order.
using custompagestest::PointRecords;

// ---- Construction and type ----

TEST(CustomMachine, ACustomMachineFileMakesItWithItsReceiverAndTwoTracks)
{
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->Identifier(), CString(L"Custom Machine"));
  EXPECT_EQ(machine->StringID(), 13317u);
  EXPECT_EQ(machine->MenuIconID(), 13115u);
  EXPECT_TRUE(machine->PlatformOK());
  EXPECT_TRUE(machine->CanUseGPS());
  for (const wchar_t* sensor : {L"Custom GPS", L"Inclinometer", L""})
    EXPECT_TRUE(machine->SensorMachineBodyOK(sensor));

  ASSERT_EQ(machine->PositionSensors().size(), 1u);
  CPositionSensor* receiver = machine->PositionSensors()[0];
  EXPECT_EQ(receiver, machine->PrimarySensor());
  EXPECT_EQ(receiver, machine->Receiver());
  EXPECT_EQ(receiver->Name(), CString(L"Custom GPS"));
  // Made on the body's middle; the receiver's record then names its own mount.
  CustomMachineUnderTest constructed(L"Rig 4", *file);
  EXPECT_EQ(constructed.Receiver()->MountPosition(), 0);
  EXPECT_FALSE(receiver->Simulator());
  EXPECT_EQ(dynamic_cast<CGPS*>(receiver)->PosElevationMask(), 17);
  EXPECT_EQ(machine->Propulsion(), machine->Tracks());
  EXPECT_EQ(machine->Propulsion()->Identifier(), C2Track::StaticIdentifier());
  EXPECT_EQ(machine->Path().MaxRegressionCount(), 20);
  EXPECT_EQ(machine->Path().MinPosTolerance(), 0.015);
}

// The address of a machine network setting as the comms records hold it (network byte order).
DWORD NetworkAddress(const CString& setting)
{
  in_addr address{};
  EXPECT_EQ(::inet_pton(AF_INET, std::string(CStringA(setting).GetString()).c_str(), &address), 1);
  return address.s_addr;
}

TEST(CustomMachine, TheSetupPagesComeInWizardOrderWithTCPCommsDefaults)
{
  CRigvanePage::ResetSharedState();
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  std::vector<CRigvanePage*> pages{nullptr};
  machine->GetSetupPages(pages, L"CGPS", SensorMountPoint{}, nullptr);
  std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
  ASSERT_EQ(pages.size(), 8u);
  const std::vector<bool> kinds{
      dynamic_cast<CCustomMachineSetupDlg*>(pages.at(0)) != nullptr,
      dynamic_cast<CPOISetupDialog*>(pages.at(1)) != nullptr,
      dynamic_cast<CMachinePlanviewDesignDlg*>(pages.at(2)) != nullptr,
      dynamic_cast<CMachineProfileviewDesignDlg*>(pages.at(3)) != nullptr,
      dynamic_cast<CMachineSectionviewDesignDlg*>(pages.at(4)) != nullptr,
      dynamic_cast<CGPSPrecisionsDlg*>(pages.at(5)) != nullptr,
      dynamic_cast<CGNSSRadioDlg*>(pages.at(6)) != nullptr,
      dynamic_cast<CGPSCommsDlg*>(pages.at(7)) != nullptr,
  };
  EXPECT_EQ(kinds, std::vector<bool>(8, true));
  // The receiver's pages edit "Custom GPS" of the sensor type the wizard chose.
  auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(pages[5]);
  auto* radio = dynamic_cast<CGNSSRadioDlg*>(pages[6]);
  auto* comms = dynamic_cast<CGPSCommsDlg*>(pages[7]);
  ASSERT_TRUE(precisions && radio && comms);
  for (const CString* name : {&precisions->m_gpsName, &radio->m_gpsName, &comms->m_gpsName})
    EXPECT_EQ(*name, CString(L"Custom GPS"));
  for (const CString* type : {&precisions->m_gpsType, &radio->m_gpsType, &comms->m_gpsType})
    EXPECT_EQ(*type, CString(L"CGPS"));
  EXPECT_EQ(radio->m_implementName, CString(L"Body"));
  EXPECT_EQ(comms->m_antennaName, CString(L"Primary Antenna"));

  const XMLComms& primary = CRigvanePage::m_primaryCommsDefault;
  const XMLComms& secondary = CRigvanePage::m_secondaryCommsDefault;
  const struct {
    const XMLComms* comms;
    CString receiver;
  } receivers[] = {{&primary, machine_network::FirstReceiverAddress()},
                   {&secondary, machine_network::SecondReceiverAddress()}};
  for (const auto& r : receivers) {
    SCOPED_TRACE(CStringA(r.receiver).GetString());
    EXPECT_EQ(r.comms->ConnectionType, CString(L"TCP"));
    EXPECT_EQ(r.comms->IPAddress, NetworkAddress(r.receiver));
    EXPECT_NE(r.comms->IPAddress, 0u);
    EXPECT_EQ(r.comms->Port, 8002);
    EXPECT_EQ(r.comms->ListenIPAddress, NetworkAddress(machine_network::ListenAddress()));
    EXPECT_EQ(r.comms->ListenPort, 423);
    EXPECT_EQ(r.comms->DestinationIPAddress, r.comms->IPAddress);
    EXPECT_EQ(r.comms->DestinationPort, 423);
  }
  EXPECT_NE(primary.IPAddress, secondary.IPAddress);
  EXPECT_EQ(primary.Password, CString(L"Qelv"));
  EXPECT_NE(secondary.Password, CString(L"Qelv"));
  CRigvanePage::ResetSharedState();
}

// The machine network's settings in a registry file of the test's own.
class CustomMachineNetworkSettings : public rigvanetest::MachineNetworkRegistry {};

TEST_F(CustomMachineNetworkSettings, TheCommsDefaultsTakeTheSettingsAndNoAddressFromAMalformedOne)
{
  const struct {
    const wchar_t* first;
    DWORD expected; // network byte order
  } cases[] = {
      {L"10.1.2.3", htonl(0x0A010203)},
      {L"10.1.2.300", 0}, // an octet past 255: no address, never the broadcast one
      {L"receiver.local", 0},
      {L"10.1.2", 0},
  };
  Set(L"SecondReceiverAddress", L"10.1.2.4");
  Set(L"ListenAddress", L"10.1.2.50");
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.first).GetString());
    Set(L"FirstReceiverAddress", c.first);
    auto file = CustomFile();
    auto machine = CustomMachineFor(*file);
    std::vector<CRigvanePage*> pages;
    machine->GetSetupPages(pages, L"GPS", SensorMountPoint{}, nullptr);
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(CRigvanePage::m_primaryCommsDefault.IPAddress, c.expected);
    EXPECT_EQ(CRigvanePage::m_primaryCommsDefault.DestinationIPAddress, c.expected);
    EXPECT_EQ(CRigvanePage::m_secondaryCommsDefault.IPAddress, htonl(0x0A010204));
    EXPECT_EQ(CRigvanePage::m_primaryCommsDefault.ListenIPAddress, htonl(0x0A010232));
    EXPECT_EQ(CRigvanePage::m_secondaryCommsDefault.ListenIPAddress, htonl(0x0A010232));
  }
}

// A setting is read at the length it has: a long one (a device password, a host name) is not
// taken for a missing one and replaced by the default.
TEST_F(CustomMachineNetworkSettings, LongSettingsComeBackWholeNotAsTheDefault)
{
  const struct {
    const wchar_t* name;
    CString (*read)();
  } settings[] = {
      {L"FirstReceiverAddress", machine_network::FirstReceiverAddress},
      {L"SecondReceiverAddress", machine_network::SecondReceiverAddress},
      {L"ListenAddress", machine_network::ListenAddress},
      {L"DevicePassword", machine_network::DevicePassword},
  };
  for (const auto& s : settings) {
    for (const std::size_t length : {1u, 254u, 255u, 256u, 300u, 2000u}) {
      SCOPED_TRACE(testing::Message() << CStringA(s.name).GetString() << " " << length);
      std::wstring value;
      for (std::size_t i = 0; i < length; ++i)
        value += static_cast<wchar_t>(L'a' + i % 26);
      Set(s.name, value);
      EXPECT_EQ(std::wstring(s.read().GetString()), value);
    }
  }
}

TEST(CustomMachine, ItsOneCombinationIsTheReceiversButtonAloneAndTheDefault)
{
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  // Without a button list only the default is known.
  machine->PopulateSensorButtonList();
  EXPECT_EQ(machine->DefaultCombination(), 13010u);

  MachineWindows windows;
  CWnd* parent = windows.Make();
  std::vector<unsigned> templates{500u};
  machine->AddButtonTemplate(parent, templates, true);
  ASSERT_NE(machine->ButtonList(), nullptr);
  std::vector<unsigned> ids;
  machine->ButtonList()->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{13010u});
  EXPECT_EQ(machine->ButtonList()->DefaultCombination(), 13010u);
  unsigned id = 13013u; // not held: the default is handed out
  std::vector<SensorButtonID> buttons;
  EXPECT_EQ(machine->ButtonList()->GetButtonList(id, buttons), parent);
  EXPECT_EQ(id, 13010u);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].identifier, machine->Receiver()->MountedOn());
  EXPECT_EQ(static_cast<int>(buttons[0].mountPoint), machine->Receiver()->MountPosition());
  EXPECT_TRUE(buttons[0].is3D);
  EXPECT_EQ(buttons[0].controlId, 500u);
  // The machine works in 3D.
  EXPECT_FALSE(machine->In2DMode());
  machine->DeleteSensorButtons();
}

TEST(CustomMachine, ABareMachineHasNoReceiverAndReadsAFileWithoutOne)
{
  CustomMachineUnderTest bare;
  EXPECT_EQ(bare.Receiver(), nullptr);
  EXPECT_EQ(bare.Tracks(), nullptr);
  EXPECT_TRUE(bare.PositionSensors().empty());
  auto file = CustomFile(L"B");
  XMLCustomMachine dual;
  ASSERT_TRUE(file->ExtractRecord(dual, 0));
  dual.DualGPS = true;
  ASSERT_TRUE(file->ModifyRecord(dual, 0));
  bare.UpdateParametersFromXML(*file);
  EXPECT_EQ(bare.SelectedPointOfInterest(), CString(L"B"));
  EXPECT_TRUE(bare.CustomRecord().DualGPS);
}

// ---- Points of interest ----

TEST(CustomMachine, TheStoredSelectionOrElseTheFirstPointIsSelected)
{
  struct Case {
    const wchar_t* stored; // null: no custom record
    const wchar_t* selected;
    const XMLOffset3D* offsets; // null: no point of that name, the offsets stay 0
  } cases[] = {{nullptr, L"A", &kPointA}, {L"", L"A", &kPointA}, {L"B", L"B", &kPointB}, {L"Z", L"Z", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.selected).GetString());
    auto file = CustomFile(c.stored);
    auto machine = CustomMachineFor(*file);
    EXPECT_EQ(machine->SelectedPointOfInterest(), CString(c.selected));
    ASSERT_EQ(machine->PointsOfInterest().size(), 2u);
    EXPECT_EQ(machine->PointsOfInterest()[0], kPointA);
    EXPECT_EQ(machine->PointsOfInterest()[1], kPointB);
    if (c.offsets) {
      ExpectOffsetsOf(*machine, *c.offsets);
    } else {
      CGeoPoint offset = machine->PointOfInterestOffset();
      EXPECT_EQ(offset.Northing(), 0.0);
      EXPECT_EQ(offset.Elevation(), 0.0);
    }
  }
}

TEST(CustomMachine, AFileWithoutPointsOrRecordsKeepsTheDefaults)
{
  MachineFileSpec spec;
  spec.header.Name = L"Rig 5";
  spec.header.Type = CCustomMachine::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  auto machine = CustomMachineFor(*file);
  EXPECT_TRUE(machine->PointsOfInterest().empty());
  EXPECT_TRUE(machine->SelectedPointOfInterest().IsEmpty());
  EXPECT_FALSE(machine->CustomRecord().DualGPS);
  EXPECT_EQ(machine->CustomRecord().BodySensor.MountedOn, CString(L"Body"));
  EXPECT_TRUE(machine->PlanDrawing().Polygons.empty());
  EXPECT_TRUE(machine->SectionDrawing().Polygons.empty());
  EXPECT_EQ(machine->Receiver()->Name(), CString(L"Custom GPS"));
}

TEST(CustomMachine, ChoosingBSavesTheFileWithAAsTheImplementHoldsItThenMovesTheCutFillPoint)
{
  custommachinetest::ScratchFolder folder("custommachine_choose");
  const CString path = folder.PathText("rig.mx3");
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  ASSERT_TRUE(machine->SaveXML(path, false));
  // A calibration moved the receiver's offset from A since the file was read.
  machine->Implement()->ChangeSensorOffset(1.7, 2.1, -0.4);

  EXPECT_TRUE(machine->ChoosePointOfInterest(L"B"));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"B"));
  ExpectOffsetsOf(*machine, kPointB);

  CXMLMachineFile saved;
  ASSERT_TRUE(custommachinetest::ReadMachineFile(path, saved));
  XMLCustomMachine custom;
  ASSERT_TRUE(saved.ExtractRecord(custom, 0));
  EXPECT_EQ(custom.POI, CString(L"A"));
  const std::vector<XMLOffset3D> points = PointRecords(saved);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], Point(L"A", 1.7, 2.1, -0.4));
  EXPECT_EQ(points[1], kPointB);

  // The next save names B with the offsets the implement now holds, and A as last written.
  ASSERT_TRUE(machine->SaveXML(false));
  CXMLMachineFile later;
  ASSERT_TRUE(custommachinetest::ReadMachineFile(path, later));
  ASSERT_TRUE(later.ExtractRecord(custom, 0));
  EXPECT_EQ(custom.POI, CString(L"B"));
  EXPECT_EQ(PointRecords(later), (std::vector<XMLOffset3D>{Point(L"A", 1.7, 2.1, -0.4), kPointB}));
  // One custom record, however often it is written.
  XMLCustomMachine second;
  EXPECT_FALSE(later.ExtractRecord(second, 1));

  // A name the machine does not list is taken, but moves nothing.
  EXPECT_FALSE(machine->ChoosePointOfInterest(L"Q"));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"Q"));
  ExpectOffsetsOf(*machine, kPointB);
}

TEST(CustomMachine, ACustomRecordThatCannotBeRewrittenInPlaceIsWrittenAnewAndAlone)
{
  // A record without its inclinometer and antenna offset: modifying it in place fails.
  const char* text =
      "<?xml version=\"1.0\"?><HalvexMachinery><Machine name=\"Rig 6\"><Type>Custom Machine</Type>"
      "<PointOfInterest><Name>A</Name><StringID>0</StringID><Ahead>2</Ahead><Above>1.5</Above>"
      "<Right>-0.5</Right></PointOfInterest>"
      "<CustomMachine><DualGPS>no</DualGPS><POI>A</POI></CustomMachine></Machine></HalvexMachinery>";
  testsupport::LeaveFuzzSeed("custommachineload", "partial_record.mx3", text);
  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromString(CString(text)));
  auto machine = CustomMachineFor(file);
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"A"));
  for (int save = 0; save < 2; ++save) {
    machine->BuildXML(file);
    XMLCustomMachine written, second;
    ASSERT_TRUE(file.ExtractRecord(written, 0)) << save;
    EXPECT_EQ(written, machine->CustomRecord());
    EXPECT_FALSE(file.ExtractRecord(second, 1)) << save;
    EXPECT_EQ(PointRecords(file), (std::vector<XMLOffset3D>{Point(L"A", 1.5, 2.0, -0.5)}));
  }
}

TEST(CustomMachine, AChoiceWithoutAMachineFileChangesOnlyTheMachine)
{
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  const CString before = file->WriteToStringW(false);
  EXPECT_TRUE(machine->ChoosePointOfInterest(L"B"));
  ExpectOffsetsOf(*machine, kPointB);
  EXPECT_EQ(file->WriteToStringW(false), before);
}

TEST(CustomMachine, TheMenuEntryFollowsTheBaseEntriesWithASeparator)
{
  auto file = CustomFile();
  auto machine = CustomMachineFor(*file);
  // The base's entries come first, as a bare machine of the same file builds them.
  std::vector<MenuTree> baseMenus;
  const int baseNext = machine->CMachine::GetControlMenuIDs(500, baseMenus);
  std::vector<MenuTree> menus;
  EXPECT_EQ(machine->GetControlMenuIDs(500, menus), baseNext + 1);
  EXPECT_EQ(machine->PointOfInterestMenuID(), static_cast<unsigned>(baseNext));
  ASSERT_EQ(menus.size(), baseMenus.size() + 2);
  for (std::size_t i = 0; i < baseMenus.size(); ++i)
    EXPECT_EQ(menus[i].commandId, baseMenus[i].commandId) << i;
  const MenuTree& entry = menus[baseMenus.size()];
  const MenuTree& separator = menus.back();
  EXPECT_EQ(entry.commandId, static_cast<unsigned>(baseNext));
  EXPECT_EQ(entry.text, CString(L"Points of interest..."));
  EXPECT_EQ(separator.commandId, 0u);
  EXPECT_TRUE(separator.text.IsEmpty());
  EXPECT_TRUE(separator.children.empty());

  // Ids that are neither the base's nor the entry's are not the machine's.
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;
  EXPECT_FALSE(machine->MenuRequest(777, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(machine->EndMenuRequest(777, 1, save));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"A"));
}

// The menu entry's selection dialog on the headless screen, clicked as the operator does.
class CustomMachineMenu : public custompagestest::CustomPagesFixture {
protected:
  void SetUp() override
  {
    CustomPagesFixture::SetUp();
    machineFile = CustomFile(L"A");
    machine = CustomMachineFor(*machineFile);
    std::vector<MenuTree> menus;
    machine->GetControlMenuIDs(500, menus);
    entry = machine->PointOfInterestMenuID();
  }
  void TearDown() override
  {
    machine.reset();
    CustomPagesFixture::TearDown();
  }
  // Opens the entry's dialog, clicks row `row` and presses `button`; the dialog's answer.
  int ChooseInDialog(int row, UINT button)
  {
    CWnd* shown = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(machine->MenuRequest(entry, &shown, nullptr, 0, result));
    auto* dialog = dynamic_cast<CPOISelectDlg*>(shown);
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, machine->PointOfInterestDialog());
    if (!dialog)
      return -1;
    EXPECT_EQ(dialog->m_selectedName, CString(L"A"));
    EXPECT_EQ(dialog->m_pointsOfInterest, (std::vector<XMLOffset3D>{kPointA, kPointB}));
    testsupport::ModalScript steps;
    steps.Run({[&] { custompagestest::ClickRow(dialog->List(), row); },
               [&] { custompagestest::Press(dialog->m_hWnd, button); }});
    return static_cast<int>(dialog->DoModal());
  }

  std::unique_ptr<CXMLMachineFile> machineFile;
  std::unique_ptr<CustomMachineUnderTest> machine;
  unsigned entry = 0;
};

TEST_F(CustomMachineMenu, TheEntryOpensTheSelectionDialogAndOkChoosesTheClickedPoint)
{
  const int answer = ChooseInDialog(1, CPOISelectDlg::kOk);
  EXPECT_EQ(answer, IDOK);
  bool save = false;
  EXPECT_TRUE(machine->EndMenuRequest(entry, answer, save));
  EXPECT_EQ(machine->PointOfInterestDialog(), nullptr) << "the dialog goes with the request";
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"B"));
  ExpectOffsetsOf(*machine, kPointB);
}

TEST_F(CustomMachineMenu, CancelOrAnEndWithoutADialogKeepsTheSelection)
{
  const int answer = ChooseInDialog(1, CPOISelectDlg::kCancel);
  EXPECT_EQ(answer, IDCANCEL);
  bool save = false;
  EXPECT_TRUE(machine->EndMenuRequest(entry, answer, save));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"A"));
  ExpectOffsetsOf(*machine, kPointA);
  // A second end, without a dialog, is the entry's and changes nothing.
  EXPECT_TRUE(machine->EndMenuRequest(entry, IDOK, save));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"A"));
}

// ---- Cut/fill ----

// A design plane rising `grade` per metre northwards through (1000, 2000, 30), 200 m around it.
std::unique_ptr<CGeoSurface> CustomDesignPlane(double grade)
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [grade](double north, double) { return 30.0 + grade * (north - 1000.0); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

double CustomDesignAt(double grade, double north) { return 30.0 + grade * (north - 1000.0); }

class CustomMachineGuidance : public ::testing::Test {
protected:
  CustomMachineGuidance() : file(CustomFile()), machine(CustomMachineFor(*file)), design(CustomDesignPlane(0.02)) {}
  ~CustomMachineGuidance() override { machine->SetElevationSurface(nullptr, false); }

  bool ControlDataAt(double north, double east, double elevation, double heading)
  {
    CGeoPoint at(north, east, elevation);
    machine->UpdatePosition(at, heading, 0.0, 0.0, 0.0);
    return machine->CalcControlData();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CustomMachineUnderTest> machine;
  std::unique_ptr<CGeoSurface> design;
};

TEST_F(CustomMachineGuidance, WithoutADesignBothCutFillsAreUnset)
{
  EXPECT_FALSE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
  EXPECT_EQ(machine->RightCutFill(), GEO_UNSET);
  EXPECT_EQ(machine->Implement()->ElevationError(), GEO_UNSET);
}

TEST_F(CustomMachineGuidance, TheCutFillIsTheDesignMinusTheSelectedPointOnTheTIN)
{
  machine->SetElevationSurface(design.get(), false);
  // Heading north: A lies 2 m behind, 0.5 m right of and 1.5 m below the receiver.
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  CGeoPoint at = machine->PointOfInterestPosition();
  EXPECT_NEAR(at.Northing(), 998.0, 1e-9);
  EXPECT_NEAR(at.Easting(), 2000.5, 1e-9);
  EXPECT_NEAR(at.Elevation(), 29.5, 1e-9);
  const double expected = CustomDesignAt(0.02, 998.0) - 29.5;
  EXPECT_NEAR(machine->LeftCutFill(), expected, 1e-6);
  EXPECT_EQ(machine->RightCutFill(), machine->LeftCutFill());
  EXPECT_NEAR(machine->Implement()->ElevationError(), expected, 1e-6);

  // Heading east: behind is west, the right side south.
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, std::numbers::pi / 2));
  at = machine->PointOfInterestPosition();
  EXPECT_NEAR(at.Northing(), 999.5, 1e-9);
  EXPECT_NEAR(at.Easting(), 1998.0, 1e-9);
  EXPECT_NEAR(machine->LeftCutFill(), CustomDesignAt(0.02, 999.5) - 29.5, 1e-6);

  // B after the choice: 1 m ahead, 0.75 m left, 2.5 m below.
  ASSERT_TRUE(machine->ChoosePointOfInterest(L"B"));
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  at = machine->PointOfInterestPosition();
  EXPECT_NEAR(at.Northing(), 1001.0, 1e-9);
  EXPECT_NEAR(at.Easting(), 1999.25, 1e-9);
  EXPECT_NEAR(machine->LeftCutFill(), CustomDesignAt(0.02, 1001.0) - 28.5, 1e-6);

  // Off the design the last value does not stay.
  EXPECT_FALSE(ControlDataAt(1500.0, 2000.0, 31.0, 0.0));
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
  EXPECT_EQ(machine->Implement()->ElevationError(), GEO_UNSET);
}

TEST_F(CustomMachineGuidance, TheViewsFollowTheSelectedPointOnceAPassPlacedIt)
{
  // Before any pass there is no point: the views follow the receiver, here not connected.
  CGeoPoint receiver(1.0, 2.0, 3.0);
  machine->Receiver()->GetPosition(receiver);
  CGeoPoint plan(1.0, 2.0, 3.0), profile(1.0, 2.0, 3.0), section(1.0, 2.0, 3.0);
  machine->GetViewPoints(plan, profile, section);
  for (CGeoPoint* p : {&plan, &profile, &section}) {
    EXPECT_EQ(p->Northing(), receiver.Northing());
    EXPECT_EQ(p->Elevation(), receiver.Elevation());
  }

  machine->SetElevationSurface(design.get(), false);
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  machine->GetViewPoints(plan, profile, section);
  for (CGeoPoint* p : {&plan, &profile, &section}) {
    EXPECT_NEAR(p->Northing(), 998.0, 1e-9);
    EXPECT_NEAR(p->Elevation(), 29.5, 1e-9);
  }
}

TEST_F(CustomMachineGuidance, ResetLevelsTheBody)
{
  ControlDataAt(1000.0, 2000.0, 31.0, 0.0);
  CGeoPoint at(1000.0, 2000.0, 31.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.04, 0.03);
  machine->Reset();
  EXPECT_EQ(machine->MainSlope(), 0.0);
  EXPECT_EQ(machine->CrossSlope(), 0.0);
}

// ---- Drawing ----

XMLPolygon2D Polygon(BYTE red, BYTE green, BYTE blue, std::vector<XMLPolygon2D::Point> points)
{
  XMLPolygon2D polygon;
  polygon.Color.Red = red;
  polygon.Color.Green = green;
  polygon.Color.Blue = blue;
  polygon.Color.Transparent = true; // not used: the polygon is filled anyway
  polygon.Points = std::move(points);
  return polygon;
}

class CustomMachineDrawing : public ::testing::Test {
protected:
  CustomMachineDrawing() : file(CustomFile())
  {
    XMLPolygonDrawing plan;
    plan.View = 0;
    plan.Polygons = {Polygon(0, 200, 0, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}),
                     Polygon(200, 0, 200, {{6, 0}, {8, 0}, {8, 2}})};
    XMLPolygonDrawing section;
    section.View = 2;
    section.Polygons = {Polygon(0, 0, 220, {{5, 0}, {30, 0}, {30, 10}, {5, 10}})};
    file->CreateRecord(plan);
    file->CreateRecord(section);
    machine = CustomMachineFor(*file);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CustomMachineUnderTest> machine;
};

TEST_F(CustomMachineDrawing, ThePlanOutlinesAreFilledInTheirColoursWithTheComplementaryPen)
{
  CGeoPoint at(100.0, 200.0, 0.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  drawtest::PlanView view{100.0, 200.0, 4.0, 10, 50};
  drawtest::Canvas canvas(80, 80, kCustomBack);
  machine->DrawPlanToDC(canvas.Dc(), kCustomBack, &drawtest::PlanView::Map, &view);

  // x = 10 + 4 X, y = 50 - 4 Y.
  const drawtest::Box green = canvas.BoxOf(RGB(0, 200, 0));
  ASSERT_FALSE(green.Empty()) << canvas.Picture(kCustomWhite);
  EXPECT_EQ(green.left, 11);
  EXPECT_EQ(green.right, 29);
  EXPECT_EQ(green.top, 31);
  EXPECT_EQ(green.bottom, 49);
  EXPECT_EQ(canvas.At(10, 40), kCustomWhite);
  EXPECT_EQ(canvas.At(20, 30), kCustomWhite);
  const drawtest::Box purple = canvas.BoxOf(RGB(200, 0, 200));
  ASSERT_FALSE(purple.Empty());
  EXPECT_GE(purple.left, 34);
  EXPECT_LE(purple.right, 42);
  // Without the cross-hair flag nothing else is drawn.
  EXPECT_EQ(canvas.At(12, 70), kCustomBack);

  // The cross hairs at the primary point (A: 2 m behind, 0.5 m right: x 12, y 58), 3 pixels wide.
  *machine->RenderFlags() |= 2;
  drawtest::Canvas hairs(80, 80, kCustomBack);
  machine->DrawPlanToDC(hairs.Dc(), kCustomBack, &drawtest::PlanView::Map, &view);
  for (const POINT p : {POINT{12, 70}, POINT{11, 70}, POINT{13, 70}, POINT{25, 58}, POINT{25, 57}, POINT{25, 59}})
    EXPECT_EQ(hairs.At(p.x, p.y), kCustomWhite) << p.x << "," << p.y << "\n" << hairs.Picture(kCustomWhite);
  EXPECT_EQ(hairs.At(15, 70), kCustomBack);
}

TEST_F(CustomMachineDrawing, TheContextGetsItsPenAndBrushBackAndANullContextDrawsNothing)
{
  CGeoPoint at(100.0, 200.0, 0.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  drawtest::PlanView view{100.0, 200.0, 4.0, 10, 50};
  drawtest::Canvas canvas(80, 80, kCustomBack);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush yellow;
  yellow.CreateSolidBrush(RGB(255, 255, 0));
  CPen* oldPen = canvas.Dc()->SelectObject(&red);
  CBrush* oldBrush = canvas.Dc()->SelectObject(&yellow);
  *machine->RenderFlags() |= 2;
  machine->DrawPlanToDC(canvas.Dc(), kCustomBack, &drawtest::PlanView::Map, &view);
  CGeo7PTrans viewTrans(0.0, 0.0, 0.0);
  machine->DrawSectionToDC(canvas.Dc(), kCustomBack, viewTrans);
  machine->DrawProfileToDC(canvas.Dc(), kCustomBack, viewTrans);
  EXPECT_EQ(canvas.Dc()->SelectObject(oldPen), &red);
  EXPECT_EQ(canvas.Dc()->SelectObject(oldBrush), &yellow);

  machine->DrawPlanToDC(nullptr, kCustomBack, &drawtest::PlanView::Map, &view);
  machine->DrawSectionToDC(nullptr, kCustomBack, viewTrans);
  machine->DrawProfileToDC(nullptr, kCustomBack, viewTrans);
}

TEST_F(CustomMachineDrawing, TheSectionOutlineTakesXAcrossAndYUpThroughTheBody)
{
  // Pitched a quarter turn nose up at (40, 0, 0): the body's elevation axis lies along the grid
  // northing, so the view's window y follows the drawing's Y.
  CGeoPoint at(40.0, 0.0, 0.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, std::numbers::pi / 2);
  CGeo7PTrans viewTrans(0.0, 0.0, 0.0);
  drawtest::Canvas canvas(60, 60, kCustomBack);
  machine->DrawSectionToDC(canvas.Dc(), kCustomBack, viewTrans);
  const drawtest::Box blue = canvas.BoxOf(RGB(0, 0, 220));
  ASSERT_FALSE(blue.Empty()) << canvas.Picture(kCustomWhite);
  const drawtest::Box outline = canvas.BoxOf(kCustomWhite);
  EXPECT_EQ(outline.left, 5);
  EXPECT_EQ(outline.right, 30);
  EXPECT_EQ(outline.bottom - outline.top, 10);
  EXPECT_TRUE(outline.top == 30 || outline.top == 40) << outline.top;
}

// The section zoomed in so far (a thousand million pixels a metre) that every corner of its
// outline lies past the int range of window pixels, about the view: the outline is cut at the
// window in doubles and fills the whole view. Each corner cut to an int on its own wrapped round
// to one place, and nothing was drawn.
TEST_F(CustomMachineDrawing, ASectionOutlineZoomedInPastTheIntRangeFillsTheViewItCovers)
{
  CGeoPoint at(40.0, 0.0, 0.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, std::numbers::pi / 2);
  // Window (0, 0) at 1e9 pixels a metre about the outline's middle: x = 1e9 (X - 10), y about
  // 1e9 (north - 35); the outline is X 5 to 30 by 10 high, north 30 to 40 or so.
  constexpr double kScale = 1e9;
  CGeo7PTrans viewTrans(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, -10.0 * kScale, -35.0 * kScale, 0.0, kScale,
                        0.0, 0.0);
  drawtest::Canvas canvas(60, 60, kCustomBack);
  machine->DrawSectionToDC(canvas.Dc(), kCustomBack, viewTrans);
  EXPECT_EQ(canvas.Count(RGB(0, 0, 220)), 60 * 60) << canvas.Picture(kCustomBack);
}

// ---- The fixture file ----

TEST(CustomMachineFile, TheFixtureIsReadAndWrittenBackWithEveryRecordOfItsOwn)
{
  CXMLMachineFile fixture;
  const std::filesystem::path fixturePath = std::filesystem::path(VELMORA_TEST_DATA) / "CustomMachineRig.mx3";
  ASSERT_TRUE(custommachinetest::ReadMachineFile(CString(fixturePath.wstring().c_str()), fixture));
  testsupport::LeaveFuzzSeed("custommachineload", "fixture.mx3", custommachinetest::FileBytes(fixturePath));
  auto machine = CustomMachineFor(fixture);
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->Name(), CString(L"Rig 7"));
  EXPECT_EQ(machine->SelectedPointOfInterest(), CString(L"Blade Edge"));
  ASSERT_EQ(machine->PointsOfInterest().size(), 2u);
  ExpectOffsetsOf(*machine, machine->PointsOfInterest()[1]);
  EXPECT_EQ(machine->PlanDrawing().Polygons.size(), 2u);
  EXPECT_EQ(machine->ProfileDrawing().Polygons.size(), 1u);
  EXPECT_EQ(machine->SectionDrawing().Polygons.size(), 1u);
  // The auxiliary antenna's offset reaches the receiver as (right, ahead, above).
  ASSERT_TRUE(machine->CustomRecord().DualGPS);
  const geo_vector aux = dynamic_cast<CGPS*>(machine->Receiver())->DualAntennaVector();
  EXPECT_EQ(aux.x, 1.25);
  EXPECT_EQ(aux.y, 0.5);
  EXPECT_EQ(aux.z, 0.125);

  custommachinetest::ScratchFolder folder("custommachine_fixture");
  const CString path = folder.PathText("rig.mx3");
  ASSERT_TRUE(fixture.WriteToFile(path, true));
  ASSERT_TRUE(machine->SaveXML(path, false));
  CXMLMachineFile written;
  ASSERT_TRUE(custommachinetest::ReadMachineFile(path, written));

  XMLCustomMachine before, after, extra;
  ASSERT_TRUE(fixture.ExtractRecord(before, 0));
  ASSERT_TRUE(written.ExtractRecord(after, 0));
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.PointOfInterest.Name, CString(L"Aux Antenna from primary"));
  EXPECT_FALSE(written.ExtractRecord(extra, 1));
  EXPECT_EQ(PointRecords(written), PointRecords(fixture));
  for (int view : {0, 1, 2}) {
    XMLPolygonDrawing read, back;
    read.View = back.View = view;
    ASSERT_TRUE(fixture.ExtractRecord(read, 0)) << view;
    ASSERT_TRUE(written.ExtractRecord(back, 0)) << view;
    EXPECT_EQ(back, read) << view;
  }
  XMLGPS receiver = simtest::Record(CCustomMachine::kReceiverName, 0);
  ASSERT_TRUE(written.ExtractRecord(receiver));
  EXPECT_EQ(receiver.ElevationMask, 12);

  // Read again, the written file makes the same machine.
  auto again = CustomMachineFor(written);
  EXPECT_EQ(again->PointsOfInterest(), machine->PointsOfInterest());
  EXPECT_EQ(again->CustomRecord(), machine->CustomRecord());
  EXPECT_EQ(again->PlanDrawing(), machine->PlanDrawing());
}

// ---- The simulator ----

TEST(CustomMachineSimulator, TheSimulatorKeepsTheReceiversNameAndIsTheOneSensor)
{
  auto file = CustomFile(nullptr, 21);
  dovreltest::SteppedClock clock;
  auto machine = CustomMachineFor(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  for (int start = 0; start < 2; ++start) {
    ASSERT_TRUE(machine->StartSimulator());
    ASSERT_EQ(machine->PositionSensors().size(), 1u);
    CPositionSensor* simulator = machine->PositionSensors()[0];
    EXPECT_EQ(simulator, machine->PrimarySensor());
    EXPECT_EQ(simulator, machine->Receiver());
    EXPECT_TRUE(simulator->Simulator());
    EXPECT_EQ(simulator->Name(), CString(L"Custom GPS"));
    EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED);
    // Made from the receiver record the machine wrote.
    EXPECT_EQ(dynamic_cast<CGPS*>(simulator)->PosElevationMask(), 21);
  }
}

TEST(CustomMachineSimulator, DrivenOverATINDesignTheEventThreadComputesTheCutFillAndTellsTheWindow)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = CustomFile();
  auto design = CustomDesignPlane(0.0);
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  auto machine = CustomMachineFor(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine->SetElevationSurface(design.get(), false);
  machine->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimulatorVelocity(0.5);

  ASSERT_TRUE(DriveSimulatorOnEventThread(*machine, *simulator, clock, windows, window, 4));
  ASSERT_TRUE(machine->PointOfInterestPosition().Ok3DGrid());

  // A level design: the point of interest lies on it, 1.5 m below the antenna, which the
  // simulator keeps A's depth above the design.
  CGeoPoint point = machine->PointOfInterestPosition();
  EXPECT_NE(point.Elevation(), GEO_UNSET);
  EXPECT_NEAR(machine->LeftCutFill(), 30.0 - point.Elevation(), 1e-9);
  EXPECT_NEAR(machine->LeftCutFill(), 0.0, 0.05);
  EXPECT_NEAR(machine->Implement()->ElevationError(), machine->LeftCutFill(), 1e-12);
  machine.reset();
}

// ---- The control-box link ----

class CustomMachineControlBox : public CustomMachineGuidance {
protected:
  std::vector<kordeltest::Received> Sent(std::uint8_t id)
  {
    std::vector<kordeltest::Received> out;
    for (const kordeltest::Received& r : rig.box().Commands())
      if (r.id == id)
        out.push_back(r);
    return out;
  }
  kordeltest::Rig rig;
};

TEST_F(CustomMachineControlBox, OpeningConfiguresTheAttachedBoxAndACutFillBecomesItsElevation)
{
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  machine->SetControlBox(&rig.driver);
  machine->OpenComms();
  const auto modes = Sent(0x1C);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(kordel::U32(modes[0].data.data()), 0x5004Du);
  EXPECT_EQ(machine->ValveControlMode(), 0x5004Du);
  const auto options = Sent(0x31);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(kordel::U32(options[0].data.data()), machine->ControlType() != L"None" ? 1u : 0u);
  const auto switches = Sent(0x14);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(kordel::U16(switches[0].data.data()), 0x01);
  // The test places the machine by hand from here: the machine's own event thread, which keeps
  // running after its comms close and would place it meanwhile, ends first. The box's link
  // stays open.
  machine->CloseComms();
  machine->ShutDownEventThread(false);

  machine->SetElevationSurface(design.get(), false);
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  ASSERT_TRUE(rig.box().AwaitCount(0x10, 1));
  const auto control = Sent(0x10);
  EXPECT_EQ(kordel::U16(control[0].data.data()), kordel::MillimetreWord(machine->LeftCutFill()));
  // Off the design nothing more goes out.
  EXPECT_FALSE(ControlDataAt(1500.0, 2000.0, 31.0, 0.0));
  machine->SetControlBox(nullptr);
  EXPECT_EQ(Sent(0x10).size(), 1u);
}

TEST_F(CustomMachineControlBox, WithoutABoxOrWithItsLinkClosedNothingIsSent)
{
  // Opening without a box configures nothing; the comms and the machine's event thread end
  // before the test places the machine by hand, so that thread does not place it meanwhile.
  machine->OpenComms();
  machine->CloseComms();
  machine->ShutDownEventThread(false);
  machine->SetElevationSurface(design.get(), false);
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  machine->SetControlBox(&rig.driver); // attached, but its link is not open
  ASSERT_TRUE(ControlDataAt(1000.0, 2000.0, 31.0, 0.0));
  machine->SetControlBox(nullptr);
  EXPECT_TRUE(rig.box().Commands().empty());
  EXPECT_EQ(machine->ValveControlMode(), 0u);
}

} // namespace
} // namespace custom_machine_test

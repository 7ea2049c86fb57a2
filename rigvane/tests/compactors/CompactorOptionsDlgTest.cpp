// The soil compactor's options page in a wizard sheet: its choices, the hub's tilt-sensor list
// it offers for the hub's sensor input, CONFIGURE, and what leaving sends to the hub and writes.
#include "rigvane/compactors/CompactorOptionsDlg.h"

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/compactors/Compactor.h"
#include "rigvane/setup/TiltSensorList.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace compactor_options_test {

using namespace std::chrono_literals;

// Runs the real page against two sources set up by each test: the machine file, filled by
// HubRecord, Parameters and Node, and a loopback hub given its sensors by SetSensor. Records go in
// before Open, which shows the page in its sheet; Leave then ends the visit, and the file or the
// hub is examined. The hub's list arrives only after a connection has been made, so tests that
// expect hub sensors poll with ListBecomes before they look at the selection. The sensor factory
// is shared by the whole process and is put back after each test.
class SoilCompactorOptionsPage : public gnsspagetest::GnssPageFixture<CCompactorOptionsDlg> {
protected:
  void Fresh() override
  {
    // The base comes first: FillChoices dereferences the page that the base's Fresh has to
    // provide.
    GnssPageFixture::Fresh();
    CCompactorOptionsDlg::FillChoices(*page);
  }
  void TearDown() override
  {
    GnssPageFixture::TearDown();
    // The instance outlives a test unless it is destroyed here, and the default settings go back
    // so that the 5 ms retry of HubRecord does not carry over into later tests.
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  // The file names the test's hub (so the page reaches nothing beyond loopback), quickly retried.
  void HubRecord()
  {
    // Set before Open, so that the factory finds the short times when the page first needs the
    // hub.
    vendrak::CSensorFactory::Settings quick;
    quick.connectRetryMs = 5;
    quick.dataSelectMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
    XMLVendrak record;
    record.IpAddr = L"127.0.0.1";
    record.TcpPort = hub.ControlPort();
    record.UdpPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(file->CreateRecord(record));
  }
  void Parameters(const wchar_t* position, const wchar_t* sensor)
  {
    // Read, changed and written back, so that the header's other fields stay as they were.
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = position;
    parameters.CurrentSensorInput = sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  void Node(DWORD node)
  {
    // Adds a record at each call, so a test calls it once for each file. Only the node matters to
    // the tests here; the filter level and orientation are never compared.
    XMLInclinometer record;
    record.NodeID = node;
    record.FilterLevel = 6.0;
    record.Orientation = 3;
    ASSERT_TRUE(file->CreateRecord(record));
  }
  // In list order, so a position in an expected vector is also the index that GetCurSel gives.
  std::vector<std::wstring> Items() { return dlgtest::ComboItems(page->SensorIdList()); }
  bool ConfigureShown()
  {
    // A missing button counts as hidden. IsWindowVisible also needs every parent window to be
    // visible, so this holds only while the sheet is shown.
    return page->ConfigureButton() && ::IsWindowVisible(page->ConfigureButton()->m_hWnd) != FALSE;
  }
  // The sensor input chosen again: the list is refilled from the hub as it is now.
  void ChooseSensorInputAgain()
  {
    // Picks the entry that is already selected, so the input stays the same and only the choice's
    // handling runs again.
    ChooseItem(CMachineOptionsDlg::kAuxiliarySystem, page->AuxiliarySystemCombo().GetCurSel());
  }
  // Waits until the refilled list holds `items` (the hub's list arrives after its connection).
  bool ListBecomes(const std::vector<std::wstring>& items)
  {
    // Gives false after 10 s without a match. Each try refills the list, so the selection tested
    // afterwards is the one made by the last refill.
    return testsupport::WaitFor(
        [&] {
          ChooseSensorInputAgain();
          return Items() == items;
        },
        10s);
  }

  // One hub serves the whole test and Fresh does not empty it, which is why the looped cases call
  // ClearSensors.
  vendraktest::TestHub hub;
};

TEST_F(SoilCompactorOptionsPage, ItsLabelsTitleAndChoices)
{
  HubRecord();
  Open();
  EXPECT_EQ(TextOf(CCompactorOptionsDlg::kPositionInputLabel), L"Position Input :");
  EXPECT_EQ(TextOf(CCompactorOptionsDlg::kSensorInputLabel), L"Sensor Input :");
  EXPECT_EQ(TextOf(CCompactorOptionsDlg::kSensorIdLabel), L"Sensor ID (body)");
  EXPECT_EQ(TextOfSheet(), L"Compactor Options");
  ASSERT_NE(page->ConfigureButton(), nullptr);
  EXPECT_EQ(TextOf(CCompactorOptionsDlg::kConfigure), L"CONFIGURE");
  std::vector<CString> inputs, sensors;
  for (const auto& option : page->PositionInputs())
    inputs.push_back(option.identifier);
  for (const auto& option : page->AuxiliarySystems())
    sensors.push_back(option.identifier);
  // Whole vectors are compared, so the order of the choices counts too.
  EXPECT_EQ(inputs, (std::vector<CString>{L"Dostrel", L"Dostrel-UHF/SS"}));
  EXPECT_EQ(sensors, (std::vector<CString>{L"None", L"Vendrak"}));
}

// Here the machine makes the page, not the fixture, and the caller owns it. The counts match the
// two position inputs and two sensor inputs that the test above names.
TEST_F(SoilCompactorOptionsPage, TheCompactorMakesThePageWithItsChoices)
{
  CXMLMachineFile document;
  document.NewDocument();
  auto machine = std::make_unique<CCompactor>(L"Soil 1", document);
  std::unique_ptr<CMachineOptionsDlg> options(machine->GetOptionsPage(L"GPS", SMP_BODY));
  auto* compactorPage = dynamic_cast<CCompactorOptionsDlg*>(options.get());
  ASSERT_NE(compactorPage, nullptr);
  EXPECT_EQ(compactorPage->PositionInputs().size(), 2u);
  EXPECT_EQ(compactorPage->AuxiliarySystems().size(), 2u);
}

TEST_F(SoilCompactorOptionsPage, AnotherSensorInputHidesTheListItsLabelAndConfigure)
{
  HubRecord();
  // A stored node and a hub record are both there, which leaves the input "None" as the reason for
  // hiding the controls.
  Node(7);
  Parameters(L"Dostrel", L"None");
  Open();
  EXPECT_FALSE(Shown(CCompactorOptionsDlg::kSensorIdList));
  EXPECT_FALSE(Shown(CCompactorOptionsDlg::kSensorIdLabel));
  EXPECT_FALSE(ConfigureShown());
}

TEST_F(SoilCompactorOptionsPage, TheHubsTiltSensorsAreListedByNameAndNode)
{
  // `chosen` is an index into `items`: a stored node 7 selects "Roll(07)" at 1, while a stored 6
  // is appended as "6", without the leading zero of a hub node, and selected at 3.
  struct Case {
    const char* name;
    DWORD recordNode; // 0: no record
    std::vector<std::wstring> items;
    int chosen;
  };
  const Case cases[] = {
      // No record, a -1 record: only the present sensors; "?" chosen, CONFIGURE hidden.
      {"no record", 0, {L"?", L"Roll(07)", L"04"}, 0},
      {"unset node", tilt_sensors::kNullNode, {L"?", L"Roll(07)", L"04"}, 0},
      // The offline sensor is listed only as the stored one; the hub gives no node for a sensor
      // it does not report present, so it is listed by the record's number.
      {"offline stored", 6, {L"?", L"Roll(07)", L"04", L"6"}, 3},
      {"named stored", 7, {L"?", L"Roll(07)", L"04"}, 1},
      {"unnamed stored", 4, {L"?", L"Roll(07)", L"04"}, 2},
      // A node the hub does not have: its number.
      {"absent stored", 9, {L"?", L"Roll(07)", L"04", L"9"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    hub.ClearSensors();
    hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Roll", "acs360", true, 7));
    hub.SetSensor(vendrak::SensorInfo(22, true, vendrak::kCapAttitude, "", "acs80", true, 4));
    // Present and able to give attitude like the two before it, but of another type: "Boom" is in
    // none of the expected lists.
    hub.SetSensor(vendrak::SensorInfo(23, true, vendrak::kCapAttitude, "Boom", "imu9", true, 5));
    hub.SetSensor(vendrak::SensorInfo(24, true, vendrak::kCapAttitude, "Rear", "acs360", false, 6));
    HubRecord();
    if (c.recordNode != 0)
      Node(c.recordNode);
    Parameters(L"Dostrel", L"Vendrak");
    Open();
    EXPECT_TRUE(ListBecomes(c.items));
    EXPECT_EQ(page->SensorIdList().GetCurSel(), c.chosen);
    // Index 0 is "?", which names no sensor to configure.
    EXPECT_EQ(ConfigureShown(), c.chosen > 0);
  }
}

TEST_F(SoilCompactorOptionsPage, WithoutHubSensorsOnlyTheQuestionMarkOrTheStoredNumberIsListed)
{
  const struct {
    DWORD recordNode;
    std::vector<std::wstring> items;
  } cases[] = {{0, {L"?"}}, {tilt_sensors::kNullNode, {L"?"}}, {12, {L"?", L"12"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recordNode);
    Fresh();
    hub.ClearSensors();
    HubRecord();
    // Unlike the test above, 0 is written here as a record's node, and like the null node it adds
    // no entry.
    Node(c.recordNode);
    Parameters(L"Dostrel", L"Vendrak");
    Open();
    // No polling: the hub has nothing to deliver, so the list must be right as soon as the page is
    // open.
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(ConfigureShown(), c.items.size() > 1);
  }
}

// Three nodes are kept apart: the hub's sensor is on 3, the file stores 8, and after CONFIGURE the
// page's own record holds 3 while the file still holds 8.
TEST_F(SoilCompactorOptionsPage, ConfigureTakesTheNodeForTheHubOnlyAndTheChoicesGoToTheHeader)
{
  HubRecord();
  hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
  Parameters(L"Dostrel", L"Vendrak");
  Node(8);
  Open();
  ASSERT_TRUE(ListBecomes({L"?", L"Body(03)", L"8"}));
  ChooseItem(CCompactorOptionsDlg::kSensorIdList, 1);
  EXPECT_TRUE(ConfigureShown());
  ClickButton(CCompactorOptionsDlg::kConfigure);
  EXPECT_EQ(page->Inclinometer().NodeID, 3u);
  EXPECT_EQ(page->SensorIdList().GetCurSel(), 1);
  Leave();
  // The page writes no inclinometer: the file keeps its node.
  XMLInclinometer written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.NodeID, 8u);
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(parameters.CurrentSensorInput, CString(L"Vendrak"));
}

TEST_F(SoilCompactorOptionsPage, LeavingWithAStoredNodeNotOnTheHubSendsNoConfiguration)
{
  HubRecord();
  hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
  Parameters(L"Dostrel", L"Vendrak");
  Node(9);
  Open();
  ASSERT_TRUE(ListBecomes({L"?", L"Body(03)", L"9"}));
  // Asserted first, because the missing configuration proves something only if the absent node 9
  // is the one selected on leaving.
  ASSERT_EQ(page->SensorIdList().GetCurSel(), 2);
  Leave();
  // 21 is the sensor's id on the hub, not its node, which is 3.
  EXPECT_FALSE(hub.InclinometerConfigOf(21).has_value());
}

} // namespace compactor_options_test

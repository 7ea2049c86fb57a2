// The dozer's options page in a running setup wizard (the test's machine type hands it out,
// filled as the dozer fills it), with real clicks and keys: the lists by position sensor, the 46
// excluding triples, the dozer's default choices for new and existing machines, and what the page
// keeps in step for the sensor hub: its record, the blade inclinometer's record, the tilt offsets
// and the tilt-sensor picker.
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/base/Registry.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/dozers/DozerOptionsTable.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace setuptest;
using namespace std::chrono_literals;

const CString kGNSS = L"GPS";

// The machine's settings in a registry file of the test's own, the control box (and with it the
// hub's default address) on loopback; the process's registry comes back at the end.
class PrivateRegistry {
public:
  PrivateRegistry()
  {
    if (const char* before = std::getenv("VELMORA_REGISTRY_FILE"))
      m_before = before;
    ::setenv("VELMORA_REGISTRY_FILE", (m_folder.Path() / "registry.dat").string().c_str(), 1);
    platform::RegistryReloadForTest();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\RuntimeClient", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      const wchar_t host[] = L"127.0.0.1";
      RegSetValueExW(key, L"RuntimeHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(host), sizeof host);
      RegCloseKey(key);
    }
  }
  ~PrivateRegistry()
  {
    if (m_before)
      ::setenv("VELMORA_REGISTRY_FILE", m_before->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
  }

private:
  testsupport::TempFolder m_folder{"dozer-options-registry"};
  std::optional<std::string> m_before;
};

std::vector<std::wstring> Items(CComboBox& combo)
{
  return dlgtest::ComboItems(combo);
}

class DozerOptionsPageTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    TestPages().optionsPage = [this](const CString&, SensorMountPoint) {
      page = new CDozerOptionsDlg();
      page->m_implementName = L"Blade";
      dozer_options::Fill(*page, sensorId, mountPoint);
      return page;
    };
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      next = new TestSetupPage(L"after");
      pages.push_back(next);
    };
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
  }
  void TearDown() override
  {
    SetupWizardFixture::TearDown();
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  void OpenOnPage(bool newMachine)
  {
    StartWizard(L"Dozer 1", newMachine);
    OpenModeless();
    PressNext();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ActivePage(), page);
  }
  void SetParameters(const wchar_t* position, const wchar_t* control, const wchar_t* sensor)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = position;
    parameters.CurrentControlType = control;
    parameters.CurrentSensorInput = sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  XMLMachine Parameters()
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  std::wstring Shown(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  CComboBox& Combo(UINT id) { return *static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id))); }
  // Chooses the entry of that text in one of the three choice combos.
  void Choose(UINT id, const wchar_t* text)
  {
    const int item = Combo(id).FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sorviktxtest::Pick(page->m_hWnd, id, item);
  }
  bool Visible(UINT id)
  {
    return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) != FALSE;
  }
  std::wstring ItemText(UINT id)
  {
    CString text;
    page->GetDlgItemText(static_cast<int>(id), text);
    return text.GetString();
  }
  // A hub record on the test's hub.
  void HubRecord(const vendraktest::TestHub& hub)
  {
    XMLVendrak record;
    record.IpAddr = L"127.0.0.1";
    record.TcpPort = hub.ControlPort();
    record.UdpPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(file->CreateRecord(record));
  }
  static void QuickHub()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.connectRetryMs = 5;
    quick.dataSelectMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
  }

  CString sensorId = kGNSS;
  SensorMountPoint mountPoint = SMP_IMPLEMENT_MIDDLE;
  CDozerOptionsDlg* page = nullptr;
  TestSetupPage* next = nullptr;
};

TEST(DozerOptionsTable, TheFortySixTriplesAreTheRulesOfTheDozer)
{
  using Triple = std::tuple<std::wstring, std::wstring, std::wstring>;
  // Written out by rule: what each position input and each control interface leaves out.
  std::multiset<Triple> expected;
  const struct {
    const wchar_t* position;
    std::vector<const wchar_t*> controls, thirds;
  } byPosition[] = {
      {L"Kordel", {L"Cat CAN", L"Farnook CAT"}, {L"Vendrak", L"Dostrel-SLR4", L"Farnook CAT"}},
      {L"Hublen-SLR4", {L"Cat CAN", L"Farnook CAT"}, {L"Vendrak", L"Dostrel-SLR4", L"Farnook CAT"}},
      {L"Dostrel-SLR4", {L"Kordel", L"Orvan Squared", L"Cat CAN"}, {L"Vendrak", L"Kordel", L"Orvan Squared"}},
      {L"Dostrel", {L"Kordel", L"Orvan Squared", L"Cat CAN"}, {L"Kordel", L"Orvan Squared"}},
      {L"Dostrel-UHF/SS",
       {L"Kordel", L"Orvan Squared", L"Cat CAN", L"Farnook CAT"},
       {L"Vendrak", L"Kordel", L"Orvan Squared", L"Farnook CAT"}},
      {L"Vendrak",
       {L"Kordel", L"Orvan Squared", L"Cat CAN", L"Farnook CAT"},
       {L"Kordel", L"Orvan Squared", L"Farnook CAT"}},
  };
  for (const auto& p : byPosition) {
    for (const wchar_t* c : p.controls)
      expected.insert({p.position, c, L""});
    for (const wchar_t* t : p.thirds)
      expected.insert({p.position, L"", t});
  }
  const struct {
    const wchar_t* control;
    std::vector<const wchar_t*> thirds;
  } byControl[] = {
      {L"None", {L"Orvan Squared", L"Farnook CAT"}},
      {L"Farnook CAT", {L"Kordel", L"Orvan Squared", L"DO1", L"Vendrak", L"Dostrel-SLR4"}},
      {L"Kordel", {L"Farnook CAT"}},
      {L"Orvan Squared", {L"Farnook CAT"}},
      {L"Cat CAN", {L"Farnook CAT"}},
  };
  for (const auto& c : byControl)
    for (const wchar_t* t : c.thirds)
      expected.insert({L"", c.control, t});

  std::multiset<Triple> actual;
  for (const auto& t : dozer_options::ExcludedTriples())
    actual.insert({t.positionInput, t.controlInterface, t.thirdChoice});
  EXPECT_EQ(actual.size(), 46u);
  EXPECT_EQ(expected.size(), 46u);
  EXPECT_EQ(actual, expected);
}

TEST_F(DozerOptionsPageTest, TheListsFollowThePositionSensorAndItsMount)
{
  const CString station = CTotalStation::StaticIdentifier();
  const struct {
    CString sensor;
    SensorMountPoint mount;
    std::vector<std::wstring> positions, thirds;
  } cases[] = {
      {kGNSS,
       SMP_IMPLEMENT_MIDDLE,
       {L"Dostrel/Farnook", L"Dostrel (UHF/SS)", L"Custom", L"Vendrak"},
       {L"None", L"Kordel", L"Orvan Squared", L"DO1", L"Vendrak", L"Farnook CAT"}},
      {kGNSS,
       SMP_BODY,
       {L"Dostrel/Farnook", L"Dostrel (UHF/SS)", L"Custom", L"Vendrak"},
       {L"Kordel", L"Orvan Squared", L"DO1", L"Vendrak", L"Farnook CAT"}},
      {station,
       SMP_IMPLEMENT_MIDDLE,
       {L"Hublen", L"Hublen (Tervasc)", L"Farnook (Tervasc)", L"Custom", L"Vendrak"},
       {L"None", L"Farnook", L"Hublen w/Orvan\u00b2", L"Kordel", L"DO1", L"Vendrak", L"Farnook CAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " on mount " << c.mount);
    CDozerOptionsDlg made;
    dozer_options::Fill(made, c.sensor, c.mount);
    std::vector<std::wstring> positions, thirds, controls;
    for (const MachineOption& o : made.PositionInputs())
      positions.push_back(o.text.GetString());
    for (const MachineOption& o : made.AuxiliarySystems())
      thirds.push_back(o.text.GetString());
    for (const ControlInterfaceOption& o : made.ControlInterfaces()) {
      controls.push_back(o.text.GetString());
      EXPECT_FALSE(o.flags[0] || o.flags[1] || o.flags[2]);
    }
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(thirds, c.thirds);
    EXPECT_EQ(controls,
              (std::vector<std::wstring>{L"None", L"Kordel", L"Orvan Squared", L"Cat CAN", L"Farnook CAT"}));
  }
}

TEST_F(DozerOptionsPageTest, ANewDozerStartsOnKordelChoicesAndLeavingAllowsOnlyUDP)
{
  sensorId = CTotalStation::StaticIdentifier();
  OpenOnPage(true);
  EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), L"Hublen");
  EXPECT_EQ(Shown(CMachineOptionsDlg::kControlInterface), L"Kordel");
  EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), L"Hublen w/Orvan\u00b2");
  EXPECT_EQ(Items(Combo(CMachineOptionsDlg::kControlInterface)),
            (std::vector<std::wstring>{L"None", L"Kordel", L"Orvan Squared"}))
      << "Kordel as position input leaves out Cat CAN and Farnook CAT";
  EXPECT_EQ(Items(Combo(CMachineOptionsDlg::kAuxiliarySystem)),
            (std::vector<std::wstring>{L"None", L"Hublen w/Orvan\u00b2", L"Kordel", L"DO1"}));
  wchar_t title[64] = {};
  ::GetWindowTextW(SheetWindow(), title, 64);
  EXPECT_EQ(std::wstring(title), L"Bulldozer Options");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kPositionInputLabel), L"Position Input :");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kControlOutputLabel), L"Control Output :");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kSensorInputLabel), L"Sensor Input :");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kBladeTypeLabel), L"Blade Type");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kPowerPitchLabel), L"Power Pitch");
  EXPECT_EQ(ItemText(CDozerOptionsDlg::kTiltSensorLabel), L"Sensor ID");
  for (UINT hidden :
       {CDozerOptionsDlg::kBladeTypeLabel, CDozerOptionsDlg::kBladeType, CDozerOptionsDlg::kPowerPitchLabel,
        CDozerOptionsDlg::kPowerPitch, CDozerOptionsDlg::kTiltSensorLabel, CDozerOptionsDlg::kTiltSensor,
        CDozerOptionsDlg::kConfigure})
    EXPECT_FALSE(Visible(hidden)) << hidden;
  EXPECT_EQ(page->m_storedPositionInput, CString(L"Kordel"))
      << "empty remembered choices take the current ones";

  PressNext();
  EXPECT_EQ(ActivePage(), next);
  EXPECT_EQ(CRigvanePage::m_onlyCommsAllowed, CString(L"UDP"));
  const XMLMachine written = Parameters();
  EXPECT_EQ(written.CurrentPositionInput, CString(L"Kordel"));
  EXPECT_EQ(written.CurrentControlType, CString(L"Kordel"));
  EXPECT_EQ(written.CurrentSensorInput, CString(L"Orvan Squared"));
}

TEST_F(DozerOptionsPageTest, AnExistingDozerTakesGenericAndTheSlopeSystemOfItsBladeCrossSensor)
{
  const struct {
    const wchar_t* bladeCross; // null: no slope record
    const wchar_t* shownSensorInput;
  } cases[] = {
      {L"Razoriv", L"Orvan Squared"},
      {L"Brelnik", L"DO1"},
      {L"Other", L"None"},
      {nullptr, L"None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bladeCross ? CStringA(c.bladeCross).GetString() : "no record");
    file = MachineFile(CSetupTestMachine::kType, L"Dozer 1");
    SetParameters(L"", L"Kordel", L"");
    if (c.bladeCross) {
      XMLSlopeSensor slope;
      slope.Name = L"Blade Cross";
      slope.Type = c.bladeCross;
      ASSERT_TRUE(file->CreateRecord(slope));
    }
    page = nullptr;
    CRigvanePage::ResetSharedState();
    OpenOnPage(false);
    EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), L"Custom");
    EXPECT_EQ(Shown(CMachineOptionsDlg::kControlInterface), L"Kordel");
    EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), c.shownSensorInput);
    PressBack();
    EXPECT_EQ(Parameters().CurrentPositionInput, CString(L"Generic")) << "Back stores the choices too";
    CloseWizard();
  }
}

TEST_F(DozerOptionsPageTest, ChoosingTheHubWithoutAHubRecordMakesTheDefaultOne)
{
  PrivateRegistry registry;
  QuickHub();
  OpenOnPage(true);
  XMLVendrak none;
  ASSERT_FALSE(file->ExtractRecord(none, 0));
  Choose(CMachineOptionsDlg::kPositionInput, L"Custom");
  Choose(CMachineOptionsDlg::kControlInterface, L"None");
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Vendrak");
  ASSERT_EQ(CRigvanePage::m_sensorInput, CString(L"Vendrak"));
  XMLVendrak hub;
  ASSERT_TRUE(file->ExtractRecord(hub, 0)) << "the hub's record is made";
  EXPECT_EQ(hub.IpAddr, CString(L"127.0.0.1")) << "the control box's address";
  EXPECT_EQ(hub.TcpPort, 3000);
  EXPECT_EQ(hub.UdpPort, 3001);
  EXPECT_FALSE(Visible(CDozerOptionsDlg::kConfigure));
  EXPECT_FALSE(Visible(CDozerOptionsDlg::kTiltSensor));

  CRigvanePage::m_onlyCommsAllowed = L"UDP";
  PressNext();
  EXPECT_EQ(ActivePage(), next);
  EXPECT_TRUE(CRigvanePage::m_onlyCommsAllowed.IsEmpty()) << "the hub allows any connection";
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  ASSERT_TRUE(file->ExtractRecord(tilt, 0)) << "leaving with the hub makes the tilt offsets";
  EXPECT_EQ(tilt.Pitch, 0.0);
  EXPECT_EQ(tilt.Roll, 0.0);
}

TEST_F(DozerOptionsPageTest, AnUnlistedRecordNodeShowsAsItsNumberAndOnlyAValidHubSensorChangesTheRecord)
{
  QuickHub();
  vendraktest::TestHub hub;
  HubRecord(hub);
  SetParameters(L"Generic", L"None", L"Vendrak");
  XMLInclinometer record;
  record.NodeID = 7;
  record.Name = L"Blade tilt";
  record.SerialNumber = 11;
  ASSERT_TRUE(file->CreateRecord(record));
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  tilt.Pitch = 0.01;
  tilt.Roll = -0.02;
  ASSERT_TRUE(file->CreateRecord(tilt));

  OpenOnPage(false);
  ASSERT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), L"Vendrak");
  EXPECT_EQ(Items(page->TiltSensorPicker()), (std::vector<std::wstring>{L"?", L"7"}));
  EXPECT_EQ(page->TiltSensorPicker().GetCurSel(), 1);
  EXPECT_DOUBLE_EQ(page->PitchOffset(), 0.01);
  EXPECT_DOUBLE_EQ(page->RollOffset(), -0.02);
  EXPECT_FALSE(Visible(CDozerOptionsDlg::kTiltSensor)) << "the picker stays hidden";

  PressNext();
  EXPECT_EQ(ActivePage(), next);
  XMLInclinometer kept;
  ASSERT_TRUE(file->ExtractRecord(kept, 0));
  EXPECT_EQ(kept, record) << "the hub has no valid inclinometer on node 7";
  XMLTiltOffset written;
  written.Name = L"TiltSensor";
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_DOUBLE_EQ(written.Pitch, 0.01);
  EXPECT_DOUBLE_EQ(written.Roll, -0.02);

  // The hub now lists an online inclinometer on node 7: the picker offers it by name, and
  // leaving takes the hub's values into the record.
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Blade", "acs360", true, 7));
  hub.SetSensor(vendrak::SensorInfo(22, true, vendrak::kCapAttitude, "", "acs80", true, 9));
  hub.SetSensor(vendrak::SensorInfo(23, true, vendrak::kCapAttitude, "Mast", "acs80", false, 12));
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  ASSERT_TRUE(testsupport::WaitFor([&] { return hub.Connected(); }, 10s));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        page->OnTiltSensorDropDown();
        auto* sensor = factory.GetInclinometerSensorByNodeID(7);
        return sensor && sensor->IsOnline() && page->TiltSensorPicker().GetCount() == 3;
      },
      10s));
  EXPECT_EQ(Items(page->TiltSensorPicker()), (std::vector<std::wstring>{L"?", L"Blade(07)", L"09"}))
      << "an offline sensor the record does not name is not offered";
  EXPECT_EQ(page->TiltSensorPicker().GetCurSel(), 1) << "the drop-down keeps the selection";
  PressNext();
  XMLInclinometer taken;
  ASSERT_TRUE(file->ExtractRecord(taken, 0));
  EXPECT_EQ(taken.Name, CString(L"Blade"));
  EXPECT_EQ(taken.Type, CString(L"acs360"));
  EXPECT_EQ(taken.NodeID, 7u);
  EXPECT_EQ(taken.Termination, 0u);
}

TEST_F(DozerOptionsPageTest, ConfigureTakesTheChosenNodeAndTheSelectionShowsIt)
{
  SetParameters(L"Generic", L"None", L"DO1");
  XMLInclinometer record;
  record.NodeID = 5;
  ASSERT_TRUE(file->CreateRecord(record));
  OpenOnPage(false);
  ASSERT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), L"DO1");
  EXPECT_EQ(Items(page->TiltSensorPicker()), (std::vector<std::wstring>{L"?", L"5"}))
      << "a DO1 input lists no hub sensor, only the record's node";
  ASSERT_NE(page->ConfigureButton(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(page->ConfigureButton()->m_hWnd)) << "an item after the first is chosen";

  page->TiltSensorPicker().SetCurSel(0);
  page->OnTiltSensorSelected();
  EXPECT_FALSE(::IsWindowVisible(page->ConfigureButton()->m_hWnd));
  page->TiltSensorPicker().SetCurSel(1);
  page->OnTiltSensorSelected();
  ASSERT_TRUE(::IsWindowVisible(page->ConfigureButton()->m_hWnd));
  sorviktxtest::ClickCentre(page->ConfigureButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_EQ(page->Inclinometer().NodeID, 5u);
  EXPECT_EQ(Items(page->TiltSensorPicker()), (std::vector<std::wstring>{L"?", L"5"}));
}

} // namespace

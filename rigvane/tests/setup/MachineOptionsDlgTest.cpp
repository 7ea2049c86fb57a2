// The options page through a family page of the test's own: the rules that narrow the control
// interfaces and auxiliary systems while a choice is made with real clicks, a choice the new
// position input excludes, how the choices are completed from the machine file, the default
// connections each position input gives the receivers (and the total station's), and the reload
// question.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "testsupport/WaitFor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace setuptest;

// The page with its leaving steps reachable without a sheet.
class OpenOptionsDlg : public TestOptionsDlg {
public:
  using CMachineOptionsDlg::SetCommsDefaults;
  using CMachineOptionsDlg::UpdateSensorHub;
};

// Widened characters are narrowed one by one, which holds for the plain ASCII of a dotted address.
// The result is in network byte order, as inet_addr returns it, so it compares directly with the
// address fields of a connection.
DWORD Address(const CString& text)
{
  const std::wstring wide(text.GetString());
  return inet_addr(std::string(wide.begin(), wide.end()).c_str());
}

// The fields of a connection the defaults set, as text (a record read back from the file).
std::wstring Link(const XMLComms& c)
{
  // Flattening to one string lets a single EXPECT_EQ compare two connections and print both in
  // full on failure. A field missing from the format, such as DaisyPort, is not compared by it and
  // needs its own check.
  CString text;
  text.Format(L"%s %u:%u listen %u:%u to %u:%u pw %s com %d rts %d", c.ConnectionType.GetString(),
              c.IPAddress, c.Port, c.ListenIPAddress, c.ListenPort, c.DestinationIPAddress, c.DestinationPort,
              c.Password.GetString(), c.ComPortNum, c.UseRTS ? 1 : 0);
  return text.GetString();
}

std::vector<std::wstring> Items(CComboBox& combo)
{
  return dlgtest::ComboItems(combo);
}

// A page of the kind a family builds: three position inputs, three control interfaces, three
// auxiliary systems, a rule for the "Dostrel" input and one for the "Kordel" interface.
void FillLists(CMachineOptionsDlg& page)
{
  // The first argument is the text listed in the combo, the second the value stored as the choice:
  // picking "Dostrel box" stores "Dostrel". Order matters, because an excluded choice falls back
  // to the first entry that remains.
  page.AddPositionInput(L"Hublen receiver", L"Hublen");
  page.AddPositionInput(L"Dostrel box", L"Dostrel");
  page.AddPositionInput(L"Kordel box", L"Kordel");
  page.AddPositionInput(L"Kordel box", L"Ignored"); // the same text: not listed twice
  // The three booleans come back as the entry's flags, so flags[2] is true for this one.
  page.AddControlInterface(L"Kordel valves", L"Kordel", true, false, true);
  page.AddControlInterface(L"Vurmel network", L"Vurmel", false, false, false);
  page.AddControlInterface(L"No control", L"None", false, true, false);
  page.AddAuxiliarySystem(L"None", L"None");
  page.AddAuxiliarySystem(L"Orvan Squared", L"Orvan Squared");
  page.AddAuxiliarySystem(L"Vendrak hub", L"Vendrak");
  // In effect a rule takes entries away. While "Dostrel" is chosen, "Vurmel" leaves the interfaces
  // and "Orvan Squared" the auxiliary systems; choosing "Vurmel" under another position input also
  // removes "Orvan Squared".
  page.AddValidCombination(L"Dostrel", L"Vurmel", L"Orvan Squared");
  // With an empty position input the rule hangs on the interface alone: while "Kordel" is chosen,
  // "Vendrak" is gone under whichever input is selected.
  page.AddValidCombination(L"", L"Kordel", L"Vendrak");
}

// Tests here work in one of two ways. Some open the wizard with OpenOnOptions and make choices in
// the combos of the page stored in `options`. Others build a page on the stack, point the shared
// m_xml at `file` and call one step directly, with no window at all.
class MachineOptionsDlgTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    // The wizard gets its options page from this callback, which also records the page in
    // `options` for the test. It reads defaultInput when it runs, so a test that wants another
    // default must set it before opening the wizard.
    TestPages().optionsPage = [this](const CString&, SensorMountPoint) {
      auto* page = new TestOptionsDlg();
      FillLists(*page);
      page->defaultPositionInput = defaultInput;
      options = page;
      return page;
    };
    // One plain page after the options page gives Next somewhere to go; it is the page at index 2
    // once the options page has been left.
    TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                CMachineOptionsDlg*) { pages.push_back(new TestSetupPage(L"A")); };
  }
  // On a new machine the first page rebuilds the file's machine; on an existing one it keeps it.
  void OpenOnOptions(bool newMachine = true)
  {
    StartWizard(L"Rig 1", newMachine);
    OpenModeless();
    PressNext();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(ActivePage(), options);
  }
  // The entry is looked up by its text on each call because the rules add and remove entries, so
  // an index does not stay with its text. For example, "No control" is at index 2 in the full list
  // but at 1 once "Vurmel network" is gone.
  void Choose(UINT comboId, const wchar_t* text)
  {
    auto* combo =
        static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(options->m_hWnd, static_cast<int>(comboId))));
    // Starting at -1 searches the whole list; a text that is not listed gives CB_ERR, which is
    // negative and fails the check below.
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << text;
    sorviktxtest::Pick(options->m_hWnd, comboId, item);
  }
  // A file holding the machine, two receivers and, when asked, the records a choice is read from.
  void AddReceivers()
  {
    for (const wchar_t* type : {L"GPS", L"pzGPS"}) {
      XMLGPS gps;
      gps.Type = type;
      // Wrapping the literal in a wstring makes this compare text, not pointers. The name "Mold"
      // is the one the connection test later passes as its second mount point.
      gps.Name = type == std::wstring(L"GPS") ? L"Body" : L"Mold";
      ASSERT_TRUE(file->CreateRecord(gps));
    }
  }
  XMLGPS Receiver(const wchar_t* type, const wchar_t* name)
  {
    XMLGPS gps;
    gps.Type = type;
    gps.Name = name;
    // EXPECT is needed here because a fatal ASSERT can only be used in a function returning void.
    // A missing record is reported and the caller carries on.
    EXPECT_TRUE(file->ExtractRecord(gps, 0)) << type << " " << name;
    return gps;
  }

  // Null until the optionsPage callback has run; tests that build their own page leave it unused.
  TestOptionsDlg* options = nullptr;
  CString defaultInput = L"Hublen";
};

TEST_F(MachineOptionsDlgTest, ARuleNarrowsTheOtherListsWhileItsChoiceIsMade)
{
  OpenOnOptions();
  EXPECT_EQ(Items(options->PositionInputCombo()),
            (std::vector<std::wstring>{L"Hublen receiver", L"Dostrel box", L"Kordel box"}));
  EXPECT_EQ(Items(options->ControlInterfaceCombo()),
            (std::vector<std::wstring>{L"Kordel valves", L"Vurmel network", L"No control"}));
  EXPECT_EQ(Items(options->AuxiliarySystemCombo()), (std::vector<std::wstring>{L"None", L"Orvan Squared"}))
      << "the Kordel interface, chosen first, takes the hub away";

  // No rule names "None" as an interface, so leaving "Kordel" gives the hub back and all three
  // auxiliary systems are listed.
  Choose(CMachineOptionsDlg::kControlInterface, L"No control");
  EXPECT_EQ(Items(options->AuxiliarySystemCombo()),
            (std::vector<std::wstring>{L"None", L"Orvan Squared", L"Vendrak hub"}));
  // Now the Dostrel rule applies alone: one entry goes from each of the other two lists, and the
  // hub stays because "Kordel" is not the chosen interface.
  Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel box");
  EXPECT_EQ(TestOptionsDlg::PositionInput(), CString(L"Dostrel"));
  EXPECT_EQ(Items(options->ControlInterfaceCombo()),
            (std::vector<std::wstring>{L"Kordel valves", L"No control"}));
  EXPECT_EQ(Items(options->AuxiliarySystemCombo()), (std::vector<std::wstring>{L"None", L"Vendrak hub"}));
  Choose(CMachineOptionsDlg::kPositionInput, L"Hublen receiver");
  EXPECT_EQ(Items(options->ControlInterfaceCombo()),
            (std::vector<std::wstring>{L"Kordel valves", L"Vurmel network", L"No control"}));
  EXPECT_EQ(Items(options->AuxiliarySystemCombo()),
            (std::vector<std::wstring>{L"None", L"Orvan Squared", L"Vendrak hub"}))
      << "another position input brings them back";
  EXPECT_EQ(options->ControlInterfaces()[0].flags[2], true) << "the entry keeps its flags";
}

TEST_F(MachineOptionsDlgTest, AChoiceTheNewPositionInputExcludesIsReplacedByTheFirstRemaining)
{
  OpenOnOptions();
  Choose(CMachineOptionsDlg::kControlInterface, L"Vurmel network");
  EXPECT_EQ(Items(options->AuxiliarySystemCombo()), (std::vector<std::wstring>{L"None", L"Vendrak hub"}))
      << "the rule's interface, chosen, takes its auxiliary system away";
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Vendrak hub");
  // These two values are the starting point of the chain that follows, so the test stops here if
  // they were not stored.
  ASSERT_EQ(TestOptionsDlg::ControlType(), CString(L"Vurmel"));
  ASSERT_EQ(TestOptionsDlg::SensorInput(), CString(L"Vendrak"));
  // One pick sets off two replacements. "Dostrel" excludes "Vurmel", so the interface falls to the
  // first one left, "Kordel"; that one's rule then excludes the chosen "Vendrak". As "Dostrel" has
  // also removed "Orvan Squared", "None" is the only auxiliary system left.
  Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel box");
  EXPECT_EQ(sorviktxtest::Chosen(options->m_hWnd, CMachineOptionsDlg::kControlInterface), L"Kordel valves");
  EXPECT_EQ(TestOptionsDlg::ControlType(), CString(L"Kordel")) << "the stored choice is the one shown";
  EXPECT_EQ(sorviktxtest::Chosen(options->m_hWnd, CMachineOptionsDlg::kAuxiliarySystem), L"None");
  EXPECT_EQ(TestOptionsDlg::SensorInput(), CString(L"None"))
      << "the replacing interface's rule takes the hub away in turn";
}

TEST_F(MachineOptionsDlgTest, EmptyListsKeepTheirChoices)
{
  // This page never gets a window or a list entry, so there is no selection to save. Saving must
  // then leave the shared choice as it was and not blank it.
  TestOptionsDlg bare;
  CRigvanePage::m_controlType = L"Kordel";
  bare.FillCombos(L"Hublen", L"Kordel", L"None"); // no windows, no lists
  bare.SaveSelections();
  EXPECT_EQ(CRigvanePage::m_controlType, CString(L"Kordel"));
}

TEST_F(MachineOptionsDlgTest, ChoicesAreCompletedFromTheMachineFile)
{
  // Each row describes what the file holds and the three choices to be concluded from it. A
  // "Kordel" interface alone gives "Kordel" three times; an enhanced or named slope sensor, or
  // dual mode, turns the sensor into "Orvan Squared". An interface of another type decides the
  // control type even when it stands between two "Kordel" records, and leaves the other two
  // choices empty.
  const struct {
    const char* name;
    std::vector<const wchar_t*> interfaces;
    std::vector<const wchar_t*> slopeSensors;
    // Absent and false are separate cases: both must give "Kordel" as the sensor, and only a true
    // element changes it.
    int dualMode; // -1: no element
    // The sensor input the machine record carries in. In the last row "Slope Sensor" must come out
    // as "Kordel", although there is no interface and dual mode is on.
    const wchar_t* recordSensorInput;
    const wchar_t *position, *control, *sensor;
  } cases[] = {
      {"only a Kordel interface", {L"Kordel"}, {}, -1, L"", L"Kordel", L"Kordel", L"Kordel"},
      {"an enhanced slope sensor",
       {L"Kordel"},
       {L"Mast", L"IMU Enhanced Kordel"},
       -1,
       L"",
       L"Kordel",
       L"Kordel",
       L"Orvan Squared"},
      {"a named slope sensor",
       {L"Kordel"},
       {L"Orvan Squared"},
       -1,
       L"",
       L"Kordel",
       L"Kordel",
       L"Orvan Squared"},
      {"dual mode on", {L"Kordel"}, {}, 1, L"", L"Kordel", L"Kordel", L"Orvan Squared"},
      {"dual mode off", {L"Kordel"}, {}, 0, L"", L"Kordel", L"Kordel", L"Kordel"},
      {"the older interface's name", {L"Razoriv"}, {}, -1, L"", L"Kordel", L"Kordel", L"Kordel"},
      {"another interface wins", {L"Kordel", L"Vurmel", L"Kordel"}, {}, 1, L"", L"", L"Vurmel", L""},
      {"no interface", {}, {}, 1, L"Slope Sensor", L"", L"", L"Kordel"},
  };
  for (const auto& c : cases) {
    // A fresh file for each row keeps the interfaces and sensors of earlier rows from deciding
    // this one.
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    for (const wchar_t* type : c.interfaces) {
      XMLControlInterface record;
      record.Type = type;
      ASSERT_TRUE(file->CreateRecord(record));
    }
    for (const wchar_t* name : c.slopeSensors) {
      XMLSlopeSensor record;
      record.Name = name;
      ASSERT_TRUE(file->CreateRecord(record));
    }
    if (c.dualMode >= 0) {
      ASSERT_TRUE(file->CreateboolElement(L"RAVaverazMode", c.dualMode == 1));
    }
    // The choices are shared by all pages and a choice already made is not overwritten, so without
    // this reset the first row's results would stand for the later rows.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_xml = file.get();
    TestOptionsDlg page;
    XMLMachine record;
    record.CurrentSensorInput = c.recordSensorInput;
    page.InitChoicesFromXML(record);
    // The conclusion must land in two places, the record passed in and the shared choices, and in
    // this test both agree because the shared ones start empty.
    EXPECT_EQ(record.CurrentPositionInput, CString(c.position)) << c.name;
    EXPECT_EQ(record.CurrentControlType, CString(c.control)) << c.name;
    EXPECT_EQ(record.CurrentSensorInput, CString(c.sensor)) << c.name;
    EXPECT_EQ(TestOptionsDlg::PositionInput(), CString(c.position)) << c.name;
    EXPECT_EQ(TestOptionsDlg::ControlType(), CString(c.control)) << c.name;
    EXPECT_EQ(TestOptionsDlg::SensorInput(), CString(c.sensor)) << c.name;
  }
  // m_xml is a bare pointer to the object `file` owns, so it is cleared before the fixture lets go
  // of that object.
  CRigvanePage::m_xml = nullptr;
}

TEST_F(MachineOptionsDlgTest, ChoicesAlreadyMadeAreNotOverwrittenFromTheFile)
{
  file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  XMLControlInterface record;
  record.Type = L"Kordel";
  ASSERT_TRUE(file->CreateRecord(record));
  CRigvanePage::m_xml = file.get();
  // Two of the three shared choices are made beforehand and the control type is left open. The
  // record is still completed from the file, so its position input becomes "Kordel" while the
  // shared one stays "Hublen"; just the open control type is taken over.
  CRigvanePage::m_positionInput = L"Hublen";
  CRigvanePage::m_sensorInput = L"None";
  TestOptionsDlg page;
  XMLMachine parameters;
  page.InitChoicesFromXML(parameters);
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Kordel"));
  EXPECT_EQ(TestOptionsDlg::PositionInput(), CString(L"Hublen"));
  EXPECT_EQ(TestOptionsDlg::ControlType(), CString(L"Kordel"));
  EXPECT_EQ(TestOptionsDlg::SensorInput(), CString(L"None"));
  CRigvanePage::m_xml = nullptr;
}

TEST_F(MachineOptionsDlgTest, EachPositionInputGivesItsDefaultConnections)
{
  const DWORD box = Address(machine_network::ControlBoxAddress());
  const DWORD first = Address(machine_network::FirstReceiverAddress());
  const DWORD second = Address(machine_network::SecondReceiverAddress());
  // The Dostrel inputs reach both receivers at one address and tell them apart by port, 8012 and
  // 8013; the UDP inputs use two addresses and the same port 8002. "Elsewhere" shows the shared
  // defaults still at UDP values while `applied` is false, meaning that the receiver records must
  // stay untouched.
  const struct {
    const wchar_t* input;
    const wchar_t* connection;
    DWORD primaryAddress, secondaryAddress;
    WORD primaryPort, secondaryPort;
    bool applied;
  } cases[] = {
      {L"Dostrel", L"TCP", box, box, 8012, 8013, true},
      {L"Dostrel-SLR4", L"TCP", box, box, 8012, 8013, true},
      {L"Hublen", L"UDP", first, second, 8002, 8002, true},
      {L"Hublen-SLR4", L"UDP", first, second, 8002, 8002, true},
      {L"Kordel", L"UDP", first, second, 8002, 8002, true},
      {L"Dostrel-UHF/SS", L"Serial Cable", 0, 0, 8002, 8002, true},
      {L"Elsewhere", L"UDP", first, second, 8002, 8002, false},
  };
  for (const auto& c : cases) {
    const std::string label(c.input, c.input + std::wcslen(c.input));
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    AddReceivers();
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_xml = file.get();
    CRigvanePage::m_positionInput = c.input;
    CRigvanePage::m_sensorInput = L"Orvan Squared";
    OpenOptionsDlg page;
    // "Mold" as the second mount point is what makes the receiver of that name take the secondary
    // connection. It must be set before the defaults are written.
    page.SetGPSMountPoints(L"", L"Mold");
    page.SetCommsDefaults();
    const XMLComms& primary = CRigvanePage::m_primaryCommsDefault;
    const XMLComms& secondary = CRigvanePage::m_secondaryCommsDefault;
    EXPECT_EQ(primary.ConnectionType, CString(c.connection)) << label;
    EXPECT_EQ(secondary.ConnectionType, CString(c.connection)) << label;
    EXPECT_EQ(primary.IPAddress, c.primaryAddress) << label;
    EXPECT_EQ(secondary.IPAddress, c.secondaryAddress) << label;
    EXPECT_EQ(primary.Port, c.primaryPort) << label;
    EXPECT_EQ(secondary.Port, c.secondaryPort) << label;
    // A serial connection has no addresses to check, so the cable's own settings are checked in
    // their place.
    if (std::wstring(c.connection) == L"Serial Cable") {
      EXPECT_TRUE(primary.UseRTS && secondary.UseRTS) << label;
      EXPECT_EQ(primary.ComPortNum, 1);
      EXPECT_EQ(secondary.DaisyPort, 3);
    } else {
      EXPECT_EQ(primary.ListenIPAddress, Address(machine_network::ListenAddress())) << label;
      EXPECT_EQ(secondary.ListenPort, 423);
      EXPECT_EQ(primary.DestinationIPAddress, primary.IPAddress) << label;
      EXPECT_EQ(secondary.DestinationIPAddress, secondary.IPAddress) << label;
      EXPECT_EQ(primary.DestinationPort, 423);
      EXPECT_EQ(primary.Password, machine_network::DevicePassword()) << label;
      EXPECT_EQ(secondary.Password, XMLComms{}.Password) << label << ": only the primary gets the device's";
    }
    // Both receivers are read back from the file, which proves that the defaults were written
    // there and not just kept in the shared state.
    const XMLGPS body = Receiver(L"GPS", L"Body");
    const XMLGPS mold = Receiver(L"pzGPS", L"Mold");
    if (c.applied) {
      // For "Dostrel" this means that the body receiver has port 8012 as its main and 8013 as its
      // auxiliary connection, and the mold receiver has 8013 as its main one.
      EXPECT_EQ(Link(body.Comms), Link(primary)) << label;
      EXPECT_EQ(Link(body.AuxComms), Link(secondary)) << label;
      EXPECT_TRUE(body.RazorivMode) << label;
      EXPECT_EQ(Link(mold.Comms), Link(secondary))
          << label << ": the second mount takes the secondary connection";
    } else {
      EXPECT_EQ(Link(body.Comms), Link(XMLComms{})) << label << ": an input of no row leaves the receivers";
      EXPECT_EQ(Link(mold.Comms), Link(XMLComms{})) << label;
    }
  }
  CRigvanePage::m_xml = nullptr;
}

TEST_F(MachineOptionsDlgTest, ATotalStationChangesTheConnectionTypesForLaterRecords)
{
  // "Dostrel" first gives both connections TCP, and the total station then replaces the types.
  // Combined with GPS, the mount side decides which of the two becomes the serial cable: the
  // secondary on the right, the primary on the left. A total station alone makes both serial, and
  // plain GPS leaves TCP in place.
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    const wchar_t *primary, *secondary;
  } cases[] = {
      {L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"UDP", L"Serial Cable"},
      {L"TotalStation+GPS", SMP_BODY_RIGHT, L"UDP", L"Serial Cable"},
      {L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Serial Cable", L"UDP"},
      {L"TotalStation", SMP_IMPLEMENT_RIGHT, L"Serial Cable", L"Serial Cable"},
      {L"GPS", SMP_IMPLEMENT_RIGHT, L"TCP", L"TCP"},
  };
  for (const auto& c : cases) {
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    AddReceivers();
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_xml = file.get();
    CRigvanePage::m_positionInput = L"Dostrel";
    SharedChoices::Set(CSetupTestMachine::kType, c.sensor, c.mount);
    OpenOptionsDlg page;
    page.SetCommsDefaults();
    EXPECT_EQ(CRigvanePage::m_primaryCommsDefault.ConnectionType, CString(c.primary)) << c.sensor << c.mount;
    EXPECT_EQ(CRigvanePage::m_secondaryCommsDefault.ConnectionType, CString(c.secondary))
        << c.sensor << c.mount;
    // This holds in every row, also where the shared default has become serial or UDP: the new
    // types must not reach receivers already in the file.
    EXPECT_EQ(Receiver(L"GPS", L"Body").Comms.ConnectionType, CString(L"TCP"))
        << "the receivers were written before the change";
  }
  CRigvanePage::m_xml = nullptr;
}

TEST_F(MachineOptionsDlgTest, LeavingThePageWritesTheDefaultsAndStartsNoHub)
{
  // The factory instance is shared by the whole process and may already exist, so the test
  // compares with the state found here and does not demand that there be none.
  const bool hubBefore = vendrak::CSensorFactory::HasInstance();
  file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  AddReceivers();
  // Must come before the wizard opens, since the page callback copies this value. It leads to the
  // TCP connection on port 8012 expected below.
  defaultInput = L"Dostrel";
  // An existing machine is opened so that the first page keeps the file and the receivers just
  // added to it.
  OpenOnOptions(false);
  PressNext();
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_EQ(Receiver(L"GPS", L"Body").Comms.ConnectionType, CString(L"TCP"));
  EXPECT_EQ(Receiver(L"GPS", L"Body").Comms.Port, 8012);
  EXPECT_EQ(vendrak::CSensorFactory::HasInstance(), hubBefore) << "no hub is started to be closed";
  EXPECT_EQ(TestPages().optionsHandedToSetup, options);
}

TEST_F(MachineOptionsDlgTest, TheHubChosenGetsTheFilesHubAndIsClosedWhenNoLongerChosen)
{
  using namespace std::chrono_literals;
  // Short intervals, in milliseconds, keep the connection waits below brief. They are set before
  // UpdateSensorHub brings up the instance.
  vendrak::CSensorFactory::Settings quick;
  quick.connectRetryMs = 5;
  quick.dataSelectMs = 5;
  quick.dataIdleMs = 5;
  quick.tickMs = 1;
  vendrak::CSensorFactory::SetInstanceSettings(quick);
  vendraktest::TestHub hub;
  // A port found free at run time avoids a clash with whatever else is bound on the machine; the
  // same number is later expected as the factory's bound port.
  const std::uint16_t dataPort = vendraktest::FreeUdpPort();
  file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  XMLVendrak record;
  record.IpAddr = L"127.0.0.1";
  record.TcpPort = hub.ControlPort();
  record.UdpPort = dataPort;
  ASSERT_TRUE(file->CreateRecord(record));
  CRigvanePage::m_xml = file.get();
  CRigvanePage::m_sensorInput = L"Vendrak";
  OpenOptionsDlg page;
  page.UpdateSensorHub();
  ASSERT_TRUE(vendrak::CSensorFactory::HasInstance());
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  // Connecting goes on in the background after UpdateSensorHub returns, so the state is polled
  // with a limit of 10 seconds and not checked once.
  EXPECT_TRUE(testsupport::WaitFor([&] { return hub.Connected(); }, 10s)) << "the file's hub was reached";
  EXPECT_TRUE(testsupport::WaitFor([&] { return factory.BoundDataPort() == dataPort; }, 10s));

  CRigvanePage::m_sensorInput = L"None";
  // The instance itself is still there after this call, and the wait below goes through the
  // reference taken earlier; just its connections are closed.
  page.UpdateSensorHub();
  EXPECT_TRUE(testsupport::WaitFor([&] { return !factory.IsControlConnected(); }, 10s))
      << "another choice closes the hub's connections";
  // `factory` refers to this instance and must not be used past this point. The default settings
  // are put back so that a later test does not run with the short intervals.
  vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings({});
  CRigvanePage::m_xml = nullptr;
}

TEST_F(MachineOptionsDlgTest, ReloadIsAskedOnlyWhenAStoredChoiceChanged)
{
  file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  XMLMachine parameters;
  // The parameters are read first so that the write below changes three choices and keeps the rest
  // of the machine's values.
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  parameters.CurrentPositionInput = L"Dostrel";
  parameters.CurrentControlType = L"Vurmel";
  parameters.CurrentSensorInput = L"None";
  ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  // The stored choices count only if the first page keeps the file's machine, hence false. The
  // stored "Dostrel" then takes precedence over the fixture's default "Hublen".
  OpenOnOptions(false);
  EXPECT_EQ(TestOptionsDlg::PositionInput(), CString(L"Dostrel"));
  EXPECT_EQ(TestOptionsDlg::ControlType(), CString(L"Kordel")) << "the rule of the stored input replaced it";
  EXPECT_TRUE(options->ReloadRequired());
  // "Hublen" brings "Vurmel network" back into the list so that it can be chosen; going back to
  // "Dostrel" excludes it again and "Kordel" replaces it. The choice still differs from the stored
  // "Vurmel", so the question stays.
  Choose(CMachineOptionsDlg::kPositionInput, L"Hublen receiver");
  Choose(CMachineOptionsDlg::kControlInterface, L"Vurmel network");
  Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel box");
  EXPECT_TRUE(options->ReloadRequired());
  // The control type was the one difference left, so making its stored value "Kordel" settles all
  // three.
  options->m_storedControlType = TestOptionsDlg::ControlType();
  EXPECT_FALSE(options->ReloadRequired()) << "the stored choices equal the chosen ones";
  // The sensor input now differs from its stored value, empty against "Vendrak", and this must not
  // count as a change.
  options->m_storedSensorInput.Empty();
  CRigvanePage::m_sensorInput = L"Vendrak";
  EXPECT_FALSE(options->ReloadRequired()) << "an empty stored choice never asks";
}

} // namespace

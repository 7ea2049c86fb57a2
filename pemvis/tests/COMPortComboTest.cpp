// The COM-port list on a dialog of the headless screen: ports probed through their COM names
// (pseudo-terminals standing in for devices, missing paths for absent ones), the registry's
// driver list, descriptions and the selection rules, and the handheld models' defaults.
#include "pemvis/COMPortCombo.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/tests/data/PemvisTestIds.h"
#include "platform/base/File.h"
#include "platform/base/Registry.h"
#include "testsupport/HostedDialogs.h"
#include "testsupport/PtyLine.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

using dlgtest::Pump;

class CComboHostDlg : public dlgtest::CHookedDlg<CComboHostDlg> {
public:
  CComboHostDlg() : CHookedDlg(IDD_COMBO_HOST) {}
  CCOMPortCombo ports;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_V21ComboControl(pDX, IDC_COM_COMBO, ports);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

std::wstring Selected(CComboBox& combo)
{
  const int i = combo.GetCurSel();
  if (i < 0)
    return L"";
  CString text;
  combo.GetLBText(i, text);
  return text.GetString();
}

// The registry in a file of the test's own.
class ScopedRegistry {
public:
  ScopedRegistry()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "pemvis-reg-XXXXXX").string();
    m_dir = ::mkdtemp(pattern.data());
    if (const char* old = std::getenv("VELMORA_REGISTRY_FILE"))
      m_saved = old;
    ::setenv("VELMORA_REGISTRY_FILE", (m_dir + "/registry.dat").c_str(), 1);
    platform::RegistryReloadForTest();
  }
  ~ScopedRegistry()
  {
    if (m_saved)
      ::setenv("VELMORA_REGISTRY_FILE", m_saved->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

  static void SetString(const std::wstring& path, const wchar_t* name, const std::wstring& value)
  {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    ::RegCloseKey(key);
  }
  // An active driver `sub` with device name `name`, whose own key holds `friendly` (none when
  // null) and whose modem key holds `modemFriendly` (none when null).
  static void Driver(const std::wstring& sub, const std::wstring& name, const std::wstring& driverPath,
                     const wchar_t* friendly, const wchar_t* modemFriendly = nullptr)
  {
    SetString(L"Drivers\\Active\\" + sub, L"Name", name);
    SetString(L"Drivers\\Active\\" + sub, L"Key", driverPath);
    if (friendly)
      SetString(driverPath, L"FriendlyName", friendly);
    if (modemFriendly)
      SetString(driverPath + L"\\Unimodem", L"FriendlyName", modemFriendly);
  }

private:
  std::string m_dir;
  std::optional<std::string> m_saved;
};

class COMPortCombo : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    m_hosts.CloseAll();
    DialogFixture::TearDown();
  }
  CCOMPortCombo& Combo()
  {
    if (!m_host)
      m_host = m_hosts.Open({});
    m_host->ports.SetHandheldModel(1);
    return m_host->ports;
  }
  // Every port 1 to 9 maps to a missing device unless the test maps it to a line.
  void MapAllMissing()
  {
    for (int n = 1; n <= 9; ++n)
      m_names.push_back(std::make_unique<testsupport::ScopedComName>(n, "/nonexistent/pemvis-tty" + std::to_string(n)));
  }
  testsupport::PtyLine& Line(int port)
  {
    m_lines.push_back(std::make_unique<testsupport::PtyLine>());
    m_names.push_back(std::make_unique<testsupport::ScopedComName>(port, m_lines.back()->SlavePath()));
    return *m_lines.back();
  }

  CComboHostDlg* m_host = nullptr;
  testsupport::HostedDialogs<CComboHostDlg> m_hosts{&Pump};
  std::vector<std::unique_ptr<testsupport::PtyLine>> m_lines;
  std::vector<std::unique_ptr<testsupport::ScopedComName>> m_names;
};

// Range 1 to 9: port 3 ignored (though present), port 4 listed unopened (its device is
// missing), ports 2 and 7 on lines, port 5 held by another open, the rest missing.
TEST_F(COMPortCombo, RangeListsPresentHeldAndAllowedPorts)
{
  MapAllMissing();
  Line(2);
  Line(3);
  Line(5);
  Line(7);
  HANDLE held = ::CreateFileW(L"COM5", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CCOMPortCombo& c = Combo();
  c.IgnorePort(3);
  c.AllowPort(4);
  c.Initialise(1, 9, 5);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM2:", L"COM4:", L"COM5:", L"COM7:"}));
  EXPECT_EQ(c.GetItemData(2), 5u);
  EXPECT_EQ(Selected(c), L"COM5:");
  ::CloseHandle(held);

  // A probe closes what it opened: the line can be opened again.
  HANDLE again = ::CreateFileW(L"COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  ::CloseHandle(again);
}

TEST_F(COMPortCombo, DescriptionBeforeInitialiseWinsOverTheDefault)
{
  MapAllMissing();
  Line(1);
  Line(2);
  CCOMPortCombo& c = Combo();
  c.AddPortDescription(1, L"(GPS)");
  c.Initialise(1, 2, 0);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (GPS)", L"COM2:"}));

  // Added after: nothing changes until the next Initialise.
  c.AddPortDescription(2, L"(Radio)");
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (GPS)", L"COM2:"}));
  c.Initialise(1, 2, 0);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (GPS)", L"COM2: (Radio)"}));
}

TEST_F(COMPortCombo, DefaultDescriptionOnADesktop)
{
  MapAllMissing();
  Line(1);
  CCOMPortCombo& c = Combo();
  c.Initialise(1, 3, 1);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (Serial port)"}));
  EXPECT_EQ(Selected(c), L"COM1: (Serial port)");
}

TEST_F(COMPortCombo, SelectionRules)
{
  MapAllMissing();
  Line(1);
  Line(2);
  CCOMPortCombo& c = Combo();
  c.Initialise(1, 9, 7); // not listed: the range form selects nothing
  EXPECT_EQ(c.GetCurSel(), -1);
  c.Initialise(1, 9, 2);
  EXPECT_EQ(Selected(c), L"COM2:");
  // Twice without resetting the ignored list: the defaults stand twice, the list is the same.
  c.Initialise(1, 9, 2);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (Serial port)", L"COM2:"}));
}

TEST_F(COMPortCombo, HandheldDefaultsTable)
{
  struct Case {
    int model;
    int described;
    std::vector<int> ignored;
  };
  for (const Case& c : {Case{21, 6, {1}}, Case{11, 1, {2, 7}}, Case{17, 1, {2, 7, 0, 3, 4, 8, 9}}, Case{13, 1, {5}},
                        Case{15, 1, {0, 3}}, Case{1, 1, {}}, Case{7, 1, {}}}) {
    const COMPortDefaults d = COMPortDefaultsFor(c.model);
    EXPECT_EQ(d.describedPort, c.described) << c.model;
    EXPECT_EQ(d.ignoredPorts, c.ignored) << c.model;
  }
}

TEST_F(COMPortCombo, RangeFollowsTheModelsDefaults)
{
  MapAllMissing();
  for (int n = 1; n <= 7; ++n)
    Line(n);
  CCOMPortCombo& c = Combo();
  c.SetHandheldModel(21);
  c.Initialise(1, 7, 6);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM2:", L"COM3:", L"COM4:", L"COM5:",
                                                                L"COM6: (Serial port)", L"COM7:"}));
  // Descriptions stay once given: model 11 adds port 1's beside port 6's.
  c.ResetIgnoredPorts();
  c.SetHandheldModel(11);
  c.Initialise(1, 7, 6);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (Serial port)", L"COM3:", L"COM4:", L"COM5:",
                                                                L"COM6: (Serial port)"}));
}

TEST_F(COMPortCombo, RegistryListsDriversInPortOrder)
{
  ScopedRegistry registry;
  ScopedRegistry::Driver(L"01", L"COM10:", L"Drivers\\Serial10", L"USB Serial");
  ScopedRegistry::Driver(L"02", L"COM2:", L"Drivers\\Serial2", L"Internal Serial");
  ScopedRegistry::Driver(L"03", L"COM5:", L"Drivers\\Modem5", nullptr, L"Hayes Modem");
  ScopedRegistry::Driver(L"04", L"DSK1:", L"Drivers\\Disk", L"Storage Card");
  ScopedRegistry::Driver(L"05", L"COM6:", L"Drivers\\BT6", L"Bluetooth COM Port");
  ScopedRegistry::Driver(L"06", L"COM7:", L"Drivers\\Socket BT COM Port", L"Bluetooth COM Port");
  ScopedRegistry::Driver(L"07", L"COM8:", L"Drivers\\Bare8", nullptr);
  ScopedRegistry::Driver(L"08", L"COM2:", L"Drivers\\Serial2b", L"Second on two");
  CCOMPortCombo& c = Combo();
  c.Initialise(L"Drivers\\Active", 2);
  EXPECT_EQ(dlgtest::ComboItems(c),
            (std::vector<std::wstring>{L"COM2: (Internal Serial)", L"COM2: (Second on two)", L"COM5: (Hayes Modem)",
                                       L"COM7: (Bluetooth COM Port)", L"COM10: (USB Serial)"}));
  EXPECT_EQ(c.GetItemData(4), 10u);
  // The last item of the port chosen.
  EXPECT_EQ(Selected(c), L"COM2: (Second on two)");

  // Not listed: the first item.
  c.Initialise(L"Drivers\\Active", 4);
  EXPECT_EQ(c.GetCurSel(), 0);
}

TEST_F(COMPortCombo, RegistryListsAllowedPortsWithoutAFriendlyName)
{
  ScopedRegistry registry;
  ScopedRegistry::Driver(L"01", L"COM1:", L"Drivers\\Bare1", nullptr);
  ScopedRegistry::Driver(L"02", L"COM6:", L"Drivers\\BT6", L"Bluetooth COM Port");
  ScopedRegistry::Driver(L"03", L"COM3:", L"Drivers\\Bare3", nullptr);
  ScopedRegistry::Driver(L"04", L"COM4:", L"Drivers\\Serial4", L"Ignored one");
  CCOMPortCombo& c = Combo();
  c.AllowPort(1);
  c.AllowPort(6);
  c.IgnorePort(4);
  c.Initialise(L"Drivers\\Active", 1);
  // Port 1 shows its description without parentheses; port 6 the friendly name that did not
  // count; port 3 is not allowed, port 4 ignored.
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM1: (Serial port)", L"COM6: (Bluetooth COM Port)"}));
}

TEST_F(COMPortCombo, RegistryOfHandheldModels)
{
  ScopedRegistry registry;
  ScopedRegistry::Driver(L"01", L"COM6:", L"Drivers\\Six", L"Six");
  ScopedRegistry::Driver(L"02", L"COM7:", L"Drivers\\Seven", nullptr);
  ScopedRegistry::Driver(L"03", L"COM9:", L"Drivers\\Nine", L"Application GPS Virtual COM Port");
  CCOMPortCombo& c = Combo();
  c.SetHandheldModel(7);
  c.Initialise(L"Drivers\\Active", 0);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM6: (Internal GPS)", L"COM7: (External Serial)",
                                                                L"COM9: (Application GPS Virtual COM Port)"}));
  c.SetHandheldModel(10);
  c.Initialise(L"Drivers\\Active", 0);
  EXPECT_EQ(dlgtest::ComboItems(c), (std::vector<std::wstring>{L"COM6: (Six)"}));
  // Model 11 ignores 2 and 7 and adds the unregistered ports 0 to 9 after the registered ones.
  c.SetHandheldModel(11);
  c.Initialise(L"Drivers\\Active", 0);
  EXPECT_EQ(dlgtest::ComboItems(c),
            (std::vector<std::wstring>{L"COM6: (Six)", L"COM9: (Application GPS Virtual COM Port)", L"COM0:",
                                       L"COM1: (Serial port)", L"COM3:", L"COM4:", L"COM5:", L"COM8:"}));
  EXPECT_EQ(Selected(c), L"COM0:");
}

TEST_F(COMPortCombo, RegistryKeyMissingLeavesTheListEmpty)
{
  ScopedRegistry registry;
  CCOMPortCombo& c = Combo();
  c.Initialise(L"Drivers\\Nowhere", 1);
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetCurSel(), -1);
}

} // namespace

// The Bluetooth device dialog on a headless screen, run modally with real clicks and keys over a
// scripted device and service search: the remembered devices, a refresh that finds devices or
// fails, the address texts, OK without a choice or without a serial-port channel, and the
// socket transport opened through the dialog.
#include "dovrel/comms/BTDeviceDiscoveryDlg.h"

#include "dovrel/comms/BluetoothComms.h"
#include "dovrel/tests/support/can/SocketPairBluetooth.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A search that finds what the test says.
class ScriptedSearch : public CBluetoothSearch {
public:
  bool found = true;
  std::vector<gps_BTDevice> devices;
  std::vector<int> channels;
  int discoveries = 0;
  std::vector<std::uint64_t> searchedServices;

  bool DiscoverDevices(std::vector<gps_BTDevice>& out) override
  {
    ++discoveries;
    out.clear();
    if (!found || devices.empty()) {
      m_lastError = 10108;
      return false;
    }
    out = devices;
    return true;
  }
  bool FindServiceChannels(std::uint64_t address, std::uint16_t serviceClass, std::vector<int>& out) override
  {
    searchedServices.push_back(address);
    if (serviceClass != kSerialPortServiceClass)
      return false;
    out.insert(out.end(), channels.begin(), channels.end());
    return true;
  }
};

void Press(CWnd* button)
{
  ASSERT_NE(button, nullptr);
  CRect r;
  button->GetClientRect(&r);
  dlgtest::Click(button->m_hWnd, r.Width() / 2, r.Height() / 2);
}

void ClickRow(CBTDeviceDiscoveryDlg& dlg, int row)
{
  CRect r;
  ASSERT_TRUE(dlg.List().GetItemRect(row, &r, LVIR_BOUNDS));
  dlgtest::Click(dlg.List().m_hWnd, r.left + 10, (r.top + r.bottom) / 2);
}

// The texts of the active window (a message box) and of its children.
std::wstring ActiveTexts()
{
  std::wstring texts;
  const HWND active = ::GetActiveWindow();
  for (HWND child = ::GetWindow(active, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[256] = {};
    ::GetWindowTextW(child, text, 255);
    texts += text;
    texts += L"|";
  }
  return texts;
}

std::wstring Status(CBTDeviceDiscoveryDlg& dlg)
{
  CString text;
  dlg.GetDlgItemText(CBTDeviceDiscoveryDlg::kStatus, text);
  return text.GetString();
}

std::wstring Cell(CBTDeviceDiscoveryDlg& dlg, int row, int column)
{
  return dlg.List().GetItemText(row, column).GetString();
}

class BTDeviceDiscoveryDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    CSiteParameters::Instance()->GetBTDeviceInfo(saved_, CString());
    CSiteParameters::Instance()->SetBTDeviceInfo({});
  }
  void TearDown() override
  {
    script_.Stop();
    CSiteParameters::Instance()->SetBTDeviceInfo(saved_);
    DialogFixture::TearDown();
  }
  static std::vector<BTDeviceInfo> Remembered()
  {
    std::vector<BTDeviceInfo> devices;
    CSiteParameters::Instance()->GetBTDeviceInfo(devices, CString());
    return devices;
  }
  // The first step of every script fills the list as the dialog's first timer tick does.
  static void FirstTick(CBTDeviceDiscoveryDlg& dlg)
  {
    dlg.SendMessage(WM_TIMER, CBTDeviceDiscoveryDlg::kTimer);
  }

  std::vector<BTDeviceInfo> saved_;
  ScriptedSearch search_;
  testsupport::ModalScript script_{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(BTDeviceDiscoveryDlgTest, RefreshFindsAndRemembersAndOkChoosesTheDevice)
{
  search_.devices = {{0x223344556677ULL, 0x1F00, L"Rover"}};
  search_.channels = {1, 3};
  CBTDeviceDiscoveryDlg dlg(nullptr, search_);
  std::wstring idle, name, id;
  int rowsBefore = -1, rows = -1;
  std::vector<BTDeviceInfo> remembered;
  script_.Run({[&] {
                 FirstTick(dlg);
                 idle = Status(dlg);
                 rowsBefore = dlg.List().GetItemCount();
                 Press(dlg.RefreshButton());
               },
               [&] {
                 rows = dlg.List().GetItemCount();
                 name = Cell(dlg, 0, 0);
                 id = Cell(dlg, 0, 1);
                 remembered = Remembered();
                 ClickRow(dlg, 0);
                 Press(dlg.OkButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(idle, L"Choose BT device and click \"OK\"!");
  EXPECT_EQ(rowsBefore, 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(name, L"Rover");
  EXPECT_EQ(id, L"22:33:44:55:66:77");
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_EQ(remembered[0].address, CString(L"37603585123959"));
  EXPECT_EQ(remembered[0].name, CString(L"Rover"));
  EXPECT_EQ(dlg.ChosenAddress(), 0x223344556677ULL);
  EXPECT_EQ(dlg.ChosenAddressText(), CString(L"37603585123959"));
  EXPECT_EQ(dlg.Channels(), (std::vector<int>{1, 3}));
  EXPECT_EQ(dlg.SelectedIndex(), 0);
}

TEST_F(BTDeviceDiscoveryDlgTest, RememberedDevicesOpenTheListAndOneGetsTheMark)
{
  CSiteParameters::Instance()->SetBTDeviceInfo({{L"Base", L"37603585123959"}});
  CBTDeviceDiscoveryDlg dlg(nullptr, search_);
  int rows = -1, mark = -1;
  std::wstring id;
  script_.Run({[&] {
    FirstTick(dlg);
    rows = dlg.List().GetItemCount();
    mark = dlg.List().GetSelectionMark();
    id = Cell(dlg, 0, 1);
    Press(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(id, L"22:33:44:55:66:77");
  EXPECT_EQ(search_.discoveries, 0) << "opening searches for nothing";
}

TEST_F(BTDeviceDiscoveryDlgTest, OkWithoutAChoiceDoesNothing)
{
  CBTDeviceDiscoveryDlg dlg(nullptr, search_);
  bool stillOpen = false;
  script_.Run({[&] {
                 FirstTick(dlg);
                 Press(dlg.OkButton());
               },
               [&] {
                 stillOpen = ::IsWindowVisible(dlg.m_hWnd) && ::GetActiveWindow() == dlg.m_hWnd;
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(search_.searchedServices.empty());
  EXPECT_TRUE(Remembered().empty()) << "a cancel stores nothing";
}

TEST_F(BTDeviceDiscoveryDlgTest, DeviceWithoutASerialPortChannelKeepsTheDialogOpen)
{
  CSiteParameters::Instance()->SetBTDeviceInfo({{L"Headset", L"1"}});
  search_.channels = {};
  CBTDeviceDiscoveryDlg dlg(nullptr, search_);
  std::wstring message;
  bool backOnTheDialog = false;
  script_.Run({[&] {
                 FirstTick(dlg);
                 ClickRow(dlg, 0);
                 Press(dlg.OkButton());
               },
               [&] {
                 message = ActiveTexts();
                 // Straight to the message box's own loop, not through the dialog's keys.
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 backOnTheDialog = ::GetActiveWindow() == dlg.m_hWnd;
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(message.find(L"Cannot connect to device!"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_TRUE(backOnTheDialog);
  EXPECT_EQ(search_.searchedServices, (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(dlg.Channels().empty());
}

TEST_F(BTDeviceDiscoveryDlgTest, FailedSearchClearsTheListAndKeepsTheRememberedDevices)
{
  const std::vector<BTDeviceInfo> before = {{L"Base", L"12345"}};
  CSiteParameters::Instance()->SetBTDeviceInfo(before);
  search_.found = false;
  CBTDeviceDiscoveryDlg dlg(nullptr, search_);
  std::wstring status;
  int rowsBefore = -1, rowsAfter = -1;
  script_.Run({[&] {
                 FirstTick(dlg);
                 rowsBefore = dlg.List().GetItemCount();
                 Press(dlg.RefreshButton());
               },
               [&] {
                 status = Status(dlg);
                 rowsAfter = dlg.List().GetItemCount();
                 dlgtest::Key(VK_ESCAPE);
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rowsBefore, 1);
  EXPECT_EQ(rowsAfter, 0);
  EXPECT_EQ(status, L"Failed to discover BT devices");
  EXPECT_EQ(Remembered(), before);
}

// A failed search leaves its line, with the search's error, in the program's log; a search that
// finds devices writes none.
TEST_F(BTDeviceDiscoveryDlgTest, FailedSearchWritesItsLineToTheLog)
{
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("bt_discovery_log_" + std::to_string(::getpid()) + ".txt");
  CLogFile* log = CLogFile::Instance();
  struct Case {
    bool found;
    const char* logged;
  };
  const Case cases[] = {
      {false, "Bluetooth devices discovering procedure failed. Error: 10108\r\n"},
      {true, ""},
  };
  for (const Case& c : cases) {
    ASSERT_NE(log->Open(path.wstring().c_str(), 1, 0), 0);
    search_.found = c.found;
    search_.devices = {{0x0002'2233'4455, 0, L"Rover"}};
    CBTDeviceDiscoveryDlg dlg(nullptr, search_);
    script_.Run({[&] {
                   FirstTick(dlg);
                   Press(dlg.RefreshButton());
                 },
                 [&] { dlgtest::Key(VK_ESCAPE); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    log->Close();
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, c.logged) << c.found;
  }
  std::filesystem::remove(path);
}

// The default search is the platform's inquiry: on a machine without a Bluetooth adapter it
// finds nothing and says so, and the service look-up cannot start; neither invents an answer.
TEST_F(BTDeviceDiscoveryDlgTest, DefaultSearchFindsNothingWithoutAnAdapter)
{
  std::vector<gps_BTDevice> devices{{1, 0, L"x"}};
  std::vector<int> channels;
  EXPECT_FALSE(CBluetoothSearch::Default().DiscoverDevices(devices));
  EXPECT_TRUE(devices.empty());
  EXPECT_EQ(CBluetoothSearch::Default().LastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_FALSE(CBluetoothSearch::Default().FindServiceChannels(1, kSerialPortServiceClass, channels));
  EXPECT_TRUE(channels.empty());
  EXPECT_EQ(CBluetoothSearch::Default().LastError(), 10108u);
}

// The socket transport shows the dialog on opening and connects to the chosen device.
TEST_F(BTDeviceDiscoveryDlgTest, TransportOpensThroughTheDialog)
{
  CSiteParameters::Instance()->SetBTDeviceInfo({{L"Rover", L"37603585123959"}});
  search_.channels = {2};
  dovreltest::SocketPairBluetooth sockets;
  sockets.Accept({2});
  CDiscoveryDialogChooser chooser(search_);
  XMLComms comms;
  comms.ConnectionType = L"Bluetooth";
  CWindowsBluetoothComms transport(comms);
  transport.SetSockets(sockets);
  transport.SetDeviceChooser(chooser);
  script_.Run({[&] {
    CWnd* dialog = CWnd::FromHandle(::GetActiveWindow());
    dialog->SendMessage(WM_TIMER, CBTDeviceDiscoveryDlg::kTimer);
    // The dialog's own list control: the window has its permanent object.
    auto* list = dynamic_cast<CListCtrl*>(
        CWnd::FromHandlePermanent(::GetDlgItem(dialog->m_hWnd, CBTDeviceDiscoveryDlg::kList)));
    ASSERT_NE(list, nullptr);
    CRect r;
    list->GetItemRect(0, &r, LVIR_BOUNDS);
    dlgtest::Click(list->m_hWnd, r.left + 10, (r.top + r.bottom) / 2);
    dlgtest::Key(VK_RETURN);
  }});
  EXPECT_TRUE(transport.CommsOpen());
  EXPECT_EQ(sockets.ConnectedChannels(), (std::vector<int>{2}));
  DWORD written = 0;
  EXPECT_TRUE(transport.WriteBytes(reinterpret_cast<const unsigned char*>("hi"), 2, &written));
  EXPECT_EQ(sockets.DeviceRead(8, 10000), "hi");
  transport.CommsClose();
}

} // namespace

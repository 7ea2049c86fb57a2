// The long-link base discovery dialog on a headless screen with real clicks: the bases the real
// receiver driver decodes from its discovery messages, their cells and colours, connecting with
// the dialog's PIN, disconnecting (which searches again), the refusals, and the sort rules.
#include "dovrel/radio/HalvexTervascDiscoveryDlg.h"
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/radio/RadioDialogTestSupport.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemrin/tests/EditTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using radiotest::ActiveTexts;
using radiotest::Press;

using gnsstest::Bytes;

// A driver whose long-link operations are recorded and answer as the test says; its discovery
// list and connected base come from the messages the test feeds it.
class TervascReceiver : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  int BTTervascStartDeviceDiscovery() override
  {
    ++discoveries;
    return discoveryResult;
  }
  int BTTervascStartConnection(const CString& address) override
  {
    connections.push_back(address);
    pinAtConnection = GetBTTervascClientPincode();
    return connectResult;
  }
  int BTTervascStopConnection() override
  {
    ++stops;
    return stopResult;
  }
  int discoveries = 0;
  int discoveryResult = 1;
  std::vector<CString> connections;
  CString pinAtConnection;
  int connectResult = 1;
  int stops = 0;
  int stopResult = 1;
};

struct Base {
  std::uint8_t address[6];
  const char* name;
  const char* identifier;
  std::uint8_t freeSlots;
  std::uint8_t signal;
  std::uint8_t rssi;
};

// The receiver's "SD" for a base service and "BD" for its device, as the receiver frames them.
std::string ServiceMessage(const Base& b)
{
  std::string r(1, '\x01');
  r += std::string(reinterpret_cast<const char*>(b.address), 6) + Bytes(1.0) + Bytes(2.0) + Bytes(3.0);
  r += '\x01';
  r += static_cast<char>(b.freeSlots);
  r += Bytes(0.9) + Bytes(0.2) + Bytes(120.5) + Bytes<std::uint16_t>(3);
  r += static_cast<char>(std::strlen(b.identifier));
  r += b.identifier;
  return gnsstest::BinaryMessage("SD", r);
}

std::string DeviceMessage(const Base& b)
{
  std::string r(2, '\0');
  r += std::string(reinterpret_cast<const char*>(b.address), 6) + Bytes<std::uint32_t>(0x1F00);
  r += static_cast<char>(std::strlen(b.name));
  r += b.name;
  r += static_cast<char>(b.signal);
  r += static_cast<char>(b.rssi);
  return gnsstest::BinaryMessage("BD", r);
}

const Base kNorth{{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, "North", "B-17", 1, 80, 60};
const Base kSouth{{0x00, 0x11, 0x22, 0x33, 0x44, 0x66}, "South", "B-18", 0, 45, 71};

void ClickRow(CHalvexTervascDiscoveryDlg& dlg, int row)
{
  CRect r;
  ASSERT_TRUE(dlg.List().GetItemRect(row, &r, LVIR_BOUNDS));
  dlgtest::Click(dlg.List().m_hWnd, r.left + 10, (r.top + r.bottom) / 2);
}

std::wstring Cell(CHalvexTervascDiscoveryDlg& dlg, int row, int column)
{
  return dlg.List().GetItemText(row, column).GetString();
}

std::wstring ItemText(CWnd& dlg, UINT id)
{
  CString text;
  dlg.GetDlgItemText(static_cast<int>(id), text);
  return text.GetString();
}

COLORREF RowColour(CHalvexTervascDiscoveryDlg& dlg, int row)
{
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdr.hwndFrom = dlg.List().m_hWnd;
  draw.nmcd.hdr.idFrom = CHalvexTervascDiscoveryDlg::kList;
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
  draw.clrText = RGB(1, 2, 3);
  dlg.SendMessage(WM_NOTIFY, CHalvexTervascDiscoveryDlg::kList, reinterpret_cast<LPARAM>(&draw));
  return draw.clrText;
}

// Counts the dialog's closing message.
class NotifyWindow : public CWnd {
public:
  int closed = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == CHalvexTervascDiscoveryDlg::kClosedMessage)
      ++closed;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TervascDiscoveryDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    XMLGPS record;
    record.Name = L"Body";
    file_ = gnsstest::MachineFileWith(record);
    receiver_ = std::make_unique<TervascReceiver>(L"Body", *file_, nullptr);
    receiver_->SetWaits(gnsstest::FastWaits());
    receiver_->ForceState(COMMS_CONNECTED);
  }
  void TearDown() override
  {
    receiver_->ForceState(COMMS_DISCONNECTED);
    receiver_.reset();
    DialogFixture::TearDown();
  }
  // Both bases found, North's device named, and the end of the search.
  void FindBoth()
  {
    for (const Base* b : {&kNorth, &kSouth}) {
      receiver_->Feed(ServiceMessage(*b));
      receiver_->Feed(DeviceMessage(*b));
    }
    receiver_->Feed(gnsstest::SearchEndedMessage());
  }
  void ConnectedTo(const Base& b) { receiver_->Feed(gnsstest::LinkEventMessage(1, b.address)); }

  std::unique_ptr<CXMLMachineFile> file_;
  std::unique_ptr<TervascReceiver> receiver_;
  testsupport::ModalScript script_;
};

} // namespace

TEST_F(TervascDiscoveryDlgTest, ListsTheFoundBasesAndMarksTheConnectedAndTheFullOnes)
{
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  std::wstring title, searching, ok, chosen, afterConnected, afterOther;
  bool okEnabledBefore = true, okEnabledAfter = false, coordsShown = true, waitingBefore = false;
  int rows = -1;
  std::vector<std::wstring> north, south;
  COLORREF connected = 0, full = 0, plain = 0;
  script_.Run({[&] {
                 title = ItemText(dlg, CHalvexTervascDiscoveryDlg::kTitle);
                 searching = ItemText(dlg, CHalvexTervascDiscoveryDlg::kStatus);
                 ok = edittest::Text(*dlg.OkButton());
                 okEnabledBefore = dlg.OkButton()->IsWindowEnabled() != FALSE;
                 coordsShown = dlg.CoordsButton()->IsWindowVisible() != FALSE;
                 waitingBefore = dlg.Waiting();
                 ConnectedTo(kNorth);
                 FindBoth();
               },
               [&] {
                 rows = dlg.List().GetItemCount();
                 for (int column = 0; column < 9; ++column) {
                   north.push_back(Cell(dlg, 0, column));
                   south.push_back(Cell(dlg, 1, column));
                 }
                 chosen = ItemText(dlg, CHalvexTervascDiscoveryDlg::kStatus);
                 okEnabledAfter = dlg.OkButton()->IsWindowEnabled() != FALSE;
                 connected = RowColour(dlg, 0);
                 full = RowColour(dlg, 1);
                 ClickRow(dlg, 0);
               },
               [&] {
                 afterConnected = edittest::Text(*dlg.OkButton());
                 ClickRow(dlg, 1);
               },
               [&] {
                 afterOther = edittest::Text(*dlg.OkButton());
                 receiver_->Feed(gnsstest::LinkEventMessage(2, kNorth.address));
                 plain = RowColour(dlg, 0);
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(receiver_->discoveries, 1) << "opening searches";
  EXPECT_EQ(title, L"Available Base Station...");
  EXPECT_EQ(searching, L"Searching...Please wait!");
  EXPECT_EQ(ok, L"Connect");
  EXPECT_FALSE(okEnabledBefore);
  EXPECT_FALSE(coordsShown);
  EXPECT_TRUE(waitingBefore);
  EXPECT_EQ(rows, 2);
  ASSERT_EQ(north.size(), 9u);
  EXPECT_EQ(north[0], L"North");
  EXPECT_EQ(north[1], L"B-17");
  EXPECT_EQ(north[2], L"2/3");
  EXPECT_EQ(north[3], L"80%");
  EXPECT_EQ(north[4], L"60dBm");
  EXPECT_FALSE(north[5].empty());
  EXPECT_FALSE(north[7].empty());
  EXPECT_EQ(north[8], L"00:11:22:33:44:55");
  EXPECT_EQ(south[2], L"3/3");
  EXPECT_EQ(chosen, L"Choose base and click \"Connect/Disconnect\"!");
  EXPECT_TRUE(okEnabledAfter);
  EXPECT_EQ(connected, RGB(200, 0, 0));
  EXPECT_EQ(full, RGB(125, 125, 125));
  EXPECT_EQ(plain, RGB(0, 0, 0));
  EXPECT_EQ(afterConnected, L"Disconnect");
  EXPECT_EQ(afterOther, L"Connect");
  EXPECT_FALSE(dlg.Waiting());
}

TEST_F(TervascDiscoveryDlgTest, OkWithoutARowSaysSoAndStaysOpen)
{
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  std::wstring message;
  bool stillOpen = false;
  script_.Run({[&] { FindBoth(); }, [&] { Press(dlg.OkButton()); },
               [&] {
                 message = ActiveTexts();
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << testing::PrintToString(message);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(receiver_->connections.empty());
}

TEST_F(TervascDiscoveryDlgTest, ConnectingToABaseGivesTheReceiverThePinTypedOnTheKeypad)
{
  receiver_->SetBTTervascClientPincode(L"0000");
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  std::wstring keypadOpenedWith;
  script_.Run({[&] {
                 FindBoth();
                 Press(dlg.PinButton());
               },
               [&] {
                 const HWND edit = edittest::Item(edittest::Active(), IDC_KEYPAD_EDIT);
                 keypadOpenedWith = edittest::Text(edit);
                 ::SetWindowTextW(edit, L"");
                 ::SetFocus(edit);
                 edittest::QueueText(L"4711");
               },
               [] { edittest::PressKey(IDC_KEYPAD_OK); }, [&] { ClickRow(dlg, 1); },
               [&] { Press(dlg.OkButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(keypadOpenedWith, L"0000");
  EXPECT_EQ(dlg.Pin(), L"4711");
  ASSERT_EQ(receiver_->connections.size(), 1u);
  EXPECT_EQ(receiver_->connections[0], L"00:11:22:33:44:66");
  EXPECT_EQ(receiver_->pinAtConnection, L"4711");
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SavedColumnWidths().size(), 9u)
      << "the widths are kept for the next time";
}

TEST_F(TervascDiscoveryDlgTest, ThePinKeypadMasksThePin)
{
  receiver_->SetBTTervascClientPincode(L"0000");
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  wchar_t mask = 0;
  script_.Run({[&] {
                 FindBoth();
                 Press(dlg.PinButton());
               },
               [&] {
                 mask = static_cast<wchar_t>(::SendMessageW(
                     edittest::Item(edittest::Active(), IDC_KEYPAD_EDIT), EM_GETPASSWORDCHAR, 0, 0));
                 edittest::PressKey(IDC_KEYPAD_CANCEL);
               },
               [&] { Press(dlg.CancelButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(mask, L'*') << "the PIN on the keypad shows as stars, not as its digits";
}

TEST_F(TervascDiscoveryDlgTest, FailedConnectionClosesTheDialogAsCancelled)
{
  receiver_->connectResult = 0;
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  std::wstring message;
  script_.Run({[&] { FindBoth(); }, [&] { ClickRow(dlg, 0); }, [&] { Press(dlg.OkButton()); },
               [&] {
                 message = ActiveTexts();
                 platform::gui::InjectKeyPress(VK_RETURN);
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_NE(message.find(L"Failed to connect to radio!"), std::wstring::npos)
      << testing::PrintToString(message);
}

TEST_F(TervascDiscoveryDlgTest, DisconnectingTheConnectedBaseSearchesAgainWithAnEmptyList)
{
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  int rowsAfter = -1;
  std::wstring status;
  bool stillOpen = false;
  script_.Run({[&] {
                 ConnectedTo(kNorth);
                 FindBoth();
               },
               [&] { ClickRow(dlg, 0); }, [&] { Press(dlg.OkButton()); },
               [&] {
                 rowsAfter = dlg.List().GetItemCount();
                 status = ItemText(dlg, CHalvexTervascDiscoveryDlg::kStatus);
                 stillOpen = ::GetActiveWindow() == dlg.m_hWnd;
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(receiver_->stops, 1);
  EXPECT_TRUE(receiver_->connections.empty());
  EXPECT_EQ(receiver_->discoveries, 2);
  EXPECT_EQ(rowsAfter, 0) << "the list is cleared before the new result arrives";
  EXPECT_EQ(status, L"Searching...Please wait!");
  EXPECT_TRUE(stillOpen);
}

TEST_F(TervascDiscoveryDlgTest, SearchThatCannotStartIsReported)
{
  receiver_->discoveryResult = 0;
  CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, nullptr);
  std::wstring opening, message, afterRefresh;
  script_.Run({[&] {
                 opening = ItemText(dlg, CHalvexTervascDiscoveryDlg::kStatus);
                 Press(dlg.RefreshButton());
               },
               [&] {
                 message = ActiveTexts();
                 platform::gui::InjectKeyPress(VK_RETURN);
               },
               [&] {
                 afterRefresh = ItemText(dlg, CHalvexTervascDiscoveryDlg::kStatus);
                 Press(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(opening, L"No base found,press <Refresh> to try again");
  EXPECT_NE(message.find(L"Failed to connect to radio !"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_EQ(afterRefresh, L"No base found,press <Refresh> to try again");
  EXPECT_FALSE(dlg.Waiting());
}

TEST_F(TervascDiscoveryDlgTest, ClosingTellsTheNotifyWindow)
{
  NotifyWindow notify;
  ASSERT_TRUE(
      notify.CreateEx(0, AfxRegisterWndClass(0), L"notify", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  {
    CHalvexTervascDiscoveryDlg dlg(receiver_.get(), nullptr, nullptr, &notify);
    script_.Run({[&] { Press(dlg.CancelButton()); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(notify.closed, 1);
  notify.DestroyWindow();
}

TEST(TervascDiscoverySort, ValuesAndComparisonsFollowTheColumnKind)
{
  TervascDevice d;
  d.Name = L"North";
  d.Identifier = L"B-17";
  d.FreeRoverSlots = 1;
  d.Signal = 80;
  d.RSSI = 60;
  d.Height = 120.5;
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SortValue(d, 1), L"North");
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SortValue(d, 3), L"2");
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SortValue(d, 5), L"60");
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SortValue(d, 8), L"120.500000");
  EXPECT_EQ(CHalvexTervascDiscoveryDlg::SortValue(d, 9), L"");

  struct Case {
    int kind;
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  const Case cases[] = {
      {1, L"abc", L"abd", -1}, {1, L"10", L"9", 1},  {1, L"7", L"7", 0},  {1, L"b2", L"10", 1},
      {2, L"", L"", 0},        {2, L"", L"1.5", -1}, {2, L"1.5", L"", 1}, {3, L"2.5", L"10", -1},
      {3, L"3", L"3.0", 0},    {4, L"1", L"2", 0},
  };
  for (const Case& c : cases) {
    const CString a(c.a), b(c.b);
    const int result = CHalvexTervascDiscoveryDlg::CompareValues(c.kind, &a, &b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign)
        << c.kind << " " << testing::PrintToString(std::wstring(c.a)) << " "
        << testing::PrintToString(std::wstring(c.b));
  }
  // Names whose numbers lie far apart order as their numbers do.
  const CString high(L"9223372036854775807"), low(L"-9223372036854775808"), one(L"-1");
  EXPECT_GT(CHalvexTervascDiscoveryDlg::CompareValues(1, &high, &one), 0);
  EXPECT_LT(CHalvexTervascDiscoveryDlg::CompareValues(1, &low, &high), 0);
}

TEST_F(TervascDiscoveryDlgTest, TheLongLinkRadioTypeConfiguresThroughTheDiscoveryDialog)
{
  CRadioBTTervasc radio;
  std::unique_ptr<CDialog> made(radio.GetConfigurationDlg(receiver_.get(), nullptr, nullptr, false));
  EXPECT_NE(dynamic_cast<CHalvexTervascDiscoveryDlg*>(made.get()), nullptr);
}

// The network corrections dialog on a headless screen, in client mode: fetching the mount points
// from a caster on loopback with real clicks, the rule that shows the fetch button, the format
// names of the mount-point list and the status line; in receiver mode, the tabs and the fetch
// button as the receiver's link state decides them.
#include "dovrel/comms/NetworkCorrectionsDlg.h"

#include "dovrel/comms/NetworkCorrectionsClient.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/TcpPeer.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A caster that answers a source-table request with two mount points and accepts any mount
// point, keeping the stream open.
void CasterSession(TcpPeer::Link& link)
{
  std::string request;
  if (!link.ReadUntil("\r\n\r\n", &request))
    return;
  if (request.rfind("GET / ", 0) == 0) {
    link.Write("SOURCETABLE 200 OK\r\n"
               "STR;MP1;Town;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;5000;\r\n"
               "STR;VRS;Town;CMR+;x;2;GPS;NET;DEU;50.0;8.0;0;1;sNTRIP;none;B;N;5000;\r\n"
               "ENDSOURCETABLE\r\n");
    return;
  }
  link.Write("ICY 200 OK\r\n");
  link.WaitClosed();
}

CommsWaits FastWaits()
{
  CommsWaits waits;
  waits.NetworkRetryPause = 10;
  waits.AnswerPause = 5;
  waits.RequestRetryPause = 10;
  waits.ReceiveTimeout = 20;
  waits.TablePollPause = 5;
  waits.TableQuietLimit = 2000;
  waits.FetchPause = 0;
  waits.StatusTimerPeriod = 20;
  return waits;
}

void Press(HWND hwnd)
{
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const POINT p = dlgtest::Screen(hwnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

CComboBox& MountPointCombo(CNetworkCorrectionsDlg& dlg)
{
  return *static_cast<CComboBox*>(dlg.GetDlgItem(CNetworkCorrectionsDlg::kMountPoint));
}

class NetworkCorrectionsDlgTest : public dlgtest::DialogFixture {
protected:
  // The client streams from one caster while the dialog fetches from another: each peer serves
  // one connection at a time.
  NetworkCorrectionsDlgTest() : caster_(CasterSession), stream_(CasterSession)
  {
    client_.SetWaits(FastWaits());
    record_.ServerName = L"127.0.0.1";
    record_.ServerPort = caster_.Port();
    record_.NTRIPUsername = L"user";
    record_.NTRIPPassword = L"pass";
  }
  void TearDown() override
  {
    script_.Stop();
    DialogFixture::TearDown();
  }
  void ConnectClient()
  {
    ASSERT_TRUE(client_.OpenNTRIPConnection("127.0.0.1", stream_.Port(), "user", "pass", "MP1", nullptr,
                                            nullptr, nullptr, nullptr));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return client_.IsConnected(); }, kCommsPatience));
  }
  // The dialog made modeless and shown.
  void Show(CNetworkCorrectionsDlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }

  TcpPeer caster_;
  TcpPeer stream_;
  CNetworkCorrectionsClient client_;
  XMLIPModem record_;
  testsupport::ModalScript script_;
};

TEST_F(NetworkCorrectionsDlgTest, FetchingFillsTheMountPointsAndOkKeepsTheChoice)
{
  ConnectClient();
  CNetworkCorrectionsDlg dlg(&record_, nullptr, &client_);
  dlg.SetWaits(FastWaits());
  std::vector<std::wstring> before;
  std::vector<std::wstring> after;
  bool buttonShown = false;
  script_.Run({[&] {
                 before = dlgtest::ComboItems(MountPointCombo(dlg));
                 buttonShown = dlg.MountPointsButton() && dlg.MountPointsButton()->IsWindowVisible();
                 if (buttonShown)
                   Press(dlg.MountPointsButton()->m_hWnd);
               },
               // The confirmation is up: OK.
               [] { platform::gui::InjectKeyPress(VK_RETURN); },
               [&] {
                 after = dlgtest::ComboItems(MountPointCombo(dlg));
                 Press(dlg.OkButton()->m_hWnd);
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(buttonShown);
  EXPECT_TRUE(before.empty());
  EXPECT_EQ(after, (std::vector<std::wstring>{L"MP1 (RTCM 3.x)", L"VRS (CMR+)"}));
  ASSERT_EQ(record_.MountPoints.size(), 2u);
  EXPECT_EQ(record_.MountPoints[0].Name, CString(L"MP1"));
  EXPECT_EQ(record_.MountPoints[0].Port, 3);
  EXPECT_TRUE(record_.MountPoints[0].NeedsGGA);
  EXPECT_FALSE(record_.MountPoints[0].IsVRS);
  EXPECT_TRUE(record_.MountPoints[1].IsVRS);
  EXPECT_EQ(record_.CurrentNTRIPMountPoint, CString(L"MP1"));
}

// The network types are the radio catalogue's when the opener gives its filler: the record's
// type is selected and OK stores the one chosen. Without a filler the record's type is kept.
TEST_F(NetworkCorrectionsDlgTest, NetworkTypesComeFromTheCatalogueAndOkStoresTheChoice)
{
  const struct {
    bool catalogue;
    std::vector<std::wstring> items;
    int selected;
    int stored;
  } cases[] = {{true, {L"VRS", L"MAC"}, 1, 0}, {false, {}, CB_ERR, 1}};
  for (const auto& c : cases) {
    record_.NetworkType = 1;
    CNetworkCorrectionsDlg dlg(&record_, nullptr, &client_);
    if (c.catalogue)
      dlg.SetNetworkTypeFiller(&CRadioFactory::PopulateVRSNetworkTypeCombo);
    std::vector<std::wstring> items;
    int selected = -2;
    script_.Run({[&] {
      auto& combo = *static_cast<CComboBox*>(dlg.GetDlgItem(CNetworkCorrectionsDlg::kNetworkType));
      items = dlgtest::ComboItems(combo);
      selected = combo.GetCurSel();
      if (combo.GetCount() > 0)
        combo.SetCurSel(0);
      Press(dlg.OkButton()->m_hWnd);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(items, c.items) << c.catalogue;
    EXPECT_EQ(selected, c.selected) << c.catalogue;
    EXPECT_EQ(record_.NetworkType, c.stored) << c.catalogue;
  }
}

TEST_F(NetworkCorrectionsDlgTest, ChoosingNeedsAUserAndAPassword)
{
  ConnectClient();
  const std::pair<const wchar_t*, const wchar_t*> credentials[] = {
      {L"", L"pass"}, {L"user", L""}, {L"user", L"pass"}};
  for (const auto& [user, password] : credentials) {
    record_.NTRIPUsername = user;
    record_.NTRIPPassword = password;
    CNetworkCorrectionsDlg dlg(&record_, nullptr, &client_);
    Show(dlg);
    const bool both = *user != 0 && *password != 0;
    EXPECT_EQ(MountPointCombo(dlg).IsWindowEnabled() != FALSE, both);
    ASSERT_NE(dlg.MountPointsButton(), nullptr);
    EXPECT_EQ(dlg.MountPointsButton()->IsWindowVisible() != FALSE, both);
    dlg.DestroyWindow();
    dlgtest::Pump();
  }
}

TEST_F(NetworkCorrectionsDlgTest, PasswordsAndThePinShowAsStars)
{
  record_.NetworkPassword = L"gprs-word";
  record_.SimPin = L"4321";
  CNetworkCorrectionsDlg dlg(&record_, nullptr, nullptr);
  Show(dlg);
  const struct {
    UINT id;
    const wchar_t* value;
  } fields[] = {{CNetworkCorrectionsDlg::kNtripPassword, L"pass"},
                {CNetworkCorrectionsDlg::kNetworkPassword, L"gprs-word"},
                {CNetworkCorrectionsDlg::kSimPin, L"4321"}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.id);
    CWnd* edit = dlg.GetDlgItem(field.id);
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), field.value);
    EXPECT_EQ(static_cast<wchar_t>(edit->SendMessage(EM_GETPASSWORDCHAR)), L'*')
        << "the secret's edit shows stars, not its text";
  }
  dlg.DestroyWindow();
  dlgtest::Pump();
}

TEST_F(NetworkCorrectionsDlgTest, NoFetchButtonWhileTheClientIsNotConnected)
{
  CNetworkCorrectionsDlg dlg(&record_, nullptr, &client_);
  dlg.SetWaits(FastWaits());
  Show(dlg);
  EXPECT_TRUE(MountPointCombo(dlg).IsWindowEnabled());
  EXPECT_FALSE(dlg.MountPointsButton()->IsWindowVisible());
  // The status line says so at the next tick of its timer.
  CWnd* status = dlg.GetDlgItem(CNetworkCorrectionsDlg::kStatus);
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        dlgtest::Pump();
        CString text;
        status->GetWindowText(text);
        return text == L"Not connected to network !";
      },
      kCommsPatience));
  dlg.DestroyWindow();
}

TEST_F(NetworkCorrectionsDlgTest, TheListNamesEachFormatAndSelectsTheCurrentPoint)
{
  record_.MountPoints = {{L"MP1", 5, false, false},
                         {L"MP2", 4, false, false},
                         {L"", 3, false, false},
                         {L"MP3", 0, false, false},
                         {L"MP4", 6, true, true}};
  const std::pair<const wchar_t*, int> currents[] = {{L"MP2", 1}, {L"MP4", 3}, {L"gone", 0}};
  for (const auto& [current, selected] : currents) {
    record_.CurrentNTRIPMountPoint = current;
    CNetworkCorrectionsDlg dlg(&record_, nullptr, &client_);
    Show(dlg);
    CComboBox& combo = MountPointCombo(dlg);
    EXPECT_EQ(dlgtest::ComboItems(combo),
              (std::vector<std::wstring>{L"MP1 (JPS)", L"MP2 (?)", L"MP3 (CMR)", L"MP4 (RTCM 3.2 MSM3)"}));
    EXPECT_EQ(combo.GetCurSel(), selected) << CStringA(current).GetString();
    // Each entry's data is its place in the record's list, past the unnamed one.
    EXPECT_EQ(combo.GetItemData(2), 3u);
    dlg.DestroyWindow();
    dlgtest::Pump();
  }
}

// A receiver driver whose link state the test sets.
class StateGPS : public CGPS {
public:
  using CGPS::CGPS;
  ~StateGPS() override { SetGPSCommsState(COMMS_DISCONNECTED); }
  void Force(CommsState state) { SetGPSCommsState(state); }
};

std::unique_ptr<CXMLMachineFile> ReceiverFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(XMLMachine{});
  XMLGPS record;
  record.Name = L"Body";
  file->CreateRecord(record);
  return file;
}

TEST_F(NetworkCorrectionsDlgTest, ReceiverModeShowsTheNetworkTabAndStatusWhileConnected)
{
  auto file = ReceiverFile();
  StateGPS receiver(L"Body", *file, nullptr);
  for (const bool connected : {false, true}) {
    SCOPED_TRACE(connected);
    receiver.Force(connected ? COMMS_CONNECTED : COMMS_DISCONNECTED);
    CNetworkCorrectionsDlg dlg(&record_, &receiver, nullptr);
    Show(dlg);
    auto* tabs = static_cast<CTabCtrl*>(dlg.GetDlgItem(CNetworkCorrectionsDlg::kTabs));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItemCount(), connected ? 3 : 2);
    // The fetch button shows on the NTRIP page only while the receiver's link is up.
    tabs->SetCurSel(1);
    NMHDR header{tabs->GetSafeHwnd(), CNetworkCorrectionsDlg::kTabs, TCN_SELCHANGE};
    dlg.SendMessage(WM_NOTIFY, CNetworkCorrectionsDlg::kTabs, reinterpret_cast<LPARAM>(&header));
    dlgtest::Pump();
    EXPECT_EQ(dlg.MountPointsButton()->IsWindowVisible() != FALSE, connected);
    dlg.DestroyWindow();
    dlgtest::Pump();
  }
}

} // namespace

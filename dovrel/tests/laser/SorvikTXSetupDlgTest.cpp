// The transmitter setup dialog and its "Transmitters" and "Channel" pages on a headless screen
// with real clicks and keys, over the project's stations and a calibrated site, with a
// laser-augmented receiver that records its configurations and a transmitter on a
// pseudo-terminal: what OK and Cancel send to the receiver, the rows of both lists, adding and
// deleting transmitters, and the calibration download with its failures.
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikHeightCheckDlg.h"
#include "dovrel/laser/SorvikTXChannelDlg.h"
#include "dovrel/laser/SorvikTxSetupPages.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"
#include "pemrin/KeypadIds.h"

#include <gtest/gtest.h>

namespace {

using namespace sorviktxtest;
using SetupDlg = CSorvikTXSetupDlg;
using Transmitters = CSorvikTxSetupTabDlg;
using Channels = CSorvikChannelSetupTabDlg;

// TX-A sits on channel 1 at the point named CP1 with a height of 1.234. TX-B has channel 0 and
// point index -1, so it stands for a station that is in the project but on no channel. Tests hand
// this function itself to ScopedSite, and some wrap it to alter the stations first.
std::vector<CSorvikTransmitterParams> TwoStations()
{
  return {Station(L"TX-A", 1, 1, 1.234, 0), Station(L"TX-B", 0, -1, 0.0, 1)};
}

class SorvikTXSetupDlgTest : public TxDialogFixture {
protected:
  SorvikTXSetupDlgTest() : file(ReceiverFile(76)), receiver(*file) {}

  // The dialog is built on the receiver's own parameters and closes without its pause. The caller
  // keeps it after DoModal, because many tests read its flags such as m_bStationChanged once the
  // dialog has ended.
  std::unique_ptr<SetupDlg> Open()
  {
    auto dlg = std::make_unique<SetupDlg>(&receiver, receiver.ReceiverParams());
    dlg->SetClosePause(0);
    return dlg;
  }
  // Clicks the tab `index` of the setup dialog.
  static void ClickTab(SetupDlg& dlg, int index)
  {
    // The rectangle is in the tab control's own coordinates, which is also where the click is
    // sent. A failed ASSERT here leaves only this function, so the calling step goes on without
    // having changed the tab.
    CRect r;
    ASSERT_TRUE(dlg.Tabs().GetItemRect(index, &r));
    dlgtest::Click(dlg.Tabs().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // The receiver is constructed from *file, so the file has to be declared first. It is then also
  // destroyed after the receiver.
  std::unique_ptr<CXMLMachineFile> file;
  // Tests set connected and accept before DoModal to choose how an upload goes, and afterwards
  // read what was sent from uploads and how often the link was closed from closes.
  RecordingPzGPS receiver;
  // DoModal blocks until the dialog closes, so each test hands its steps to the script beforehand
  // and they run inside the dialog's loop. The last step has to close the dialog.
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTXSetupDlgTest, OkWithoutAChangeContactsNothing)
{
  ScopedSite site(TwoStations);
  auto dlg = Open();
  std::vector<std::wstring> tabs;
  // The captions are copied out while the dialog is open and compared after DoModal returns, so a
  // mismatch cannot keep the step from clicking OK and ending the loop.
  script.Run({[&] {
    tabs = {dlg->Tabs().GetTabDialogCaption(0), dlg->Tabs().GetTabDialogCaption(1)};
    ClickCentre(dlg->OkButton()->m_hWnd);
  }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Transmitters", L"Channel"}));
  EXPECT_TRUE(receiver.uploads.empty());
  EXPECT_EQ(receiver.closes, 0);
  EXPECT_EQ(sorvik_ui::Project()->IsModified(), 1);
}

TEST_F(SorvikTXSetupDlgTest, CancelWithoutAnUploadChangesNothingAndRestoresTheList)
{
  ScopedSite site(TwoStations);
  auto dlg = Open();
  // Add asks for the name on a keypad, so the answer is a step of its own. By the Cancel click the
  // list holds TX-9 as a third station, and the count of two afterwards shows that Cancel took it
  // out again.
  script.Run({[&] { Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kAdd); },
              [&] { KeypadAnswers(L"TX-9"); }, [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  // The added station had not been sent when Cancel was clicked, so the receiver needs no
  // correction. Once a page has uploaded, Cancel does send the restored list, as
  // CancelAfterAnUploadFromAPageUploadsTheRestoredList shows.
  EXPECT_TRUE(receiver.uploads.empty());
  EXPECT_EQ(ScopedSite::Stations().size(), 2u);
}

TEST_F(SorvikTXSetupDlgTest, AddingATransmitterSelectsItAndOkUploadsIt)
{
  ScopedSite site(TwoStations);
  auto dlg = Open();
  std::vector<std::wstring> added;
  int selected = -1;
  bool changed = false;
  script.Run({[&] { Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kAdd); },
              [&] { KeypadAnswers(L"TX-9"); },
              [&] {
                CListCtrl& list = dlg->TransmittersPage()->List();
                // The new station is appended behind TX-A and TX-B, so it is row 2. It has a name
                // but no firmware text and no calibration time yet, hence two empty columns.
                added = Row(list, 2, 3);
                selected = list.GetNextItem(-1, LVNI_SELECTED);
                // The flag is sampled before OK because the successful upload clears it: true
                // here, false after DoModal.
                changed = dlg->m_bStationChanged;
                ClickCentre(dlg->OkButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_EQ(added, (std::vector<std::wstring>{L"TX-9", L"", L""}));
  EXPECT_EQ(selected, 2);
  EXPECT_TRUE(changed);
  // The size checks are ASSERTs because the lines below index uploads[0] and stations[2].
  ASSERT_EQ(receiver.uploads.size(), 1u);
  ASSERT_EQ(receiver.uploads[0].stations.size(), 3u);
  EXPECT_EQ(receiver.uploads[0].stations[2].m_name, CString(L"TX-9"));
  // The two flags change places on a successful upload: no station change is waiting to be sent
  // any more, and the receiver now holds something other than it did when the dialog opened.
  EXPECT_FALSE(dlg->m_bStationChanged);
  EXPECT_TRUE(dlg->m_bReceiverChanged);
}

TEST_F(SorvikTXSetupDlgTest, AnEmptyNameIsRefusedAndADeletedLastStationLeavesTheListEmpty)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 0, -1)}; });
  auto dlg = Open();
  // Both start values are the opposite of what is expected, so a step that did not run fails the
  // test instead of passing by default.
  int rows = -1;
  bool downloadShown = true;
  script.Run(
      {[&] { Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kAdd); }, [&] { KeypadAnswers(L""); },
       [&] {
         // The answer for message boxes is set before the press, since the press brings up the
         // question. No row is clicked first, so Delete takes the only station, TX-A.
         answer = IDOK;
         Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDelete);
       },
       [&] {
         rows = dlg->TransmittersPage()->List().GetItemCount();
         // With no station left there is nothing to download into, and the page hides the button.
         // VisibleItem then yields a null pointer.
         downloadShown = VisibleItem(dlg->TransmittersPage()->m_hWnd, Transmitters::kDownload) != nullptr;
         ClickCentre(dlg->CancelButton()->m_hWnd);
       }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  // The refused empty name comes first and the delete question second. Had the empty name been
  // accepted, one row would be left after the delete instead of none.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(boxes[1].text, L"Delete transmitter information ?");
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(downloadShown);
  EXPECT_EQ(ScopedSite::Stations().size(), 1u) << "Cancel restores the list";
}

TEST_F(SorvikTXSetupDlgTest, RowsShowTheStationsAndTheChannels)
{
  ScopedSite site([] {
    auto s = TwoStations();
    s[1].m_identifier = L"1.23";
    // A calibration time of zero is shown as an empty third column, not as a date.
    s[1].m_calibrationTime = 0;
    // On channel 3 at a place that is no calibration point.
    CSorvikTransmitterParams c = Station(L"TX-C", 3, 2, 0.5, 0);
    c.m_latitude += 0.001;
    s.push_back(c);
    return s;
  });
  auto dlg = Open();
  std::vector<std::vector<std::wstring>> transmitters, channels;
  script.Run({[&] {
                for (int r = 0; r < 3; ++r)
                  transmitters.push_back(Row(dlg->TransmittersPage()->List(), r, 3));
                // The channel page is read in the next step, after the click has switched to it.
                ClickTab(*dlg, 1);
              },
              [&] {
                // The channel list has one row for each of the four channels, used or not, so its
                // rows do not follow the order of the stations: TX-C is the third station and
                // stands in row 2 because it is on channel 3.
                for (int r = 0; r < 4; ++r)
                  channels.push_back(Row(dlg->ChannelPage()->List(), r, 4));
                ClickCentre(dlg->CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  ASSERT_EQ(transmitters.size(), 3u);
  EXPECT_EQ(transmitters[1], (std::vector<std::wstring>{L"TX-B", L"1.23", L""}));
  ASSERT_EQ(channels.size(), 4u);
  EXPECT_EQ(channels[0][0], L"Ch-1");
  EXPECT_EQ(channels[0][1], L"TX-A");
  EXPECT_EQ(channels[0][2], L"CP1");
  // Only the number is looked for, so the test does not depend on any text the column puts around
  // the height.
  EXPECT_NE(channels[0][3].find(L"1.234"), std::wstring::npos) << channels[0][3];
  EXPECT_EQ(channels[1], (std::vector<std::wstring>{L"Ch-2", L"<none>", L"", L""}));
  EXPECT_EQ(channels[2][1], L"TX-C");
  EXPECT_EQ(channels[2][2], L"Unknown");
}

TEST_F(SorvikTXSetupDlgTest, CancelAfterAnUploadFromAPageUploadsTheRestoredList)
{
  ScopedSite site(TwoStations);
  auto dlg = Open();
  // The channel dialog's window is remembered so that the later steps can tell when it is active
  // again, after the height check has closed.
  HWND channel = nullptr;
  script.Run({[&] { ClickTab(*dlg, 1); }, [&] { ClickRow(dlg->ChannelPage()->List(), 0); },
              [&] { Press(dlg->ChannelPage()->m_hWnd, Channels::kEdit); },
              // The channel dialog: another control point, then the height check, which sends
              // the changed station first and is cancelled.
              [&] { Pick(Active(), CSorvikTXChannelDlg::kControlPoint, 2); },
              [&] {
                // Active() has to be read before the press, while the channel dialog is still the
                // one on top.
                channel = Active();
                Press(channel, CSorvikTXChannelDlg::kBenchmark);
              },
              // The height check comes once the upload has been answered.
              testsupport::ModalScript::When(
                  [&] { return Active() != channel && VisibleItem(Active(), CSorvikHeightCheckDlg::kCancel); },
                                             [&] { Press(Active(), CSorvikHeightCheckDlg::kCancel); }),
              // Each dialog is active again once the upload its predecessor's close started has
              // been answered.
              testsupport::ModalScript::When([&] { return Active() == channel; },
                                             [&] { Press(channel, CSorvikTXChannelDlg::kCancel); }),
              testsupport::ModalScript::When([&] { return Active() == dlg->m_hWnd; },
                                             [&] { ClickCentre(dlg->CancelButton()->m_hWnd); })});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  // Several steps wait for a condition, so this tells a script that ran to its end from one that
  // stopped waiting.
  EXPECT_FALSE(script.GaveUp());
  // The first upload comes from the height check and carries the station moved to CP2. The second
  // comes from the setup dialog's Cancel and carries it back at CP1, so the receiver and the
  // project agree again.
  ASSERT_EQ(receiver.uploads.size(), 2u);
  const geo_llh cp1 = sorvik_ui::CalibrationPointPosition(1);
  const geo_llh cp2 = sorvik_ui::CalibrationPointPosition(2);
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(receiver.uploads[0].stations[0]), cp2));
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(receiver.uploads[1].stations[0]), cp1));
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(ScopedSite::Stations()[0]), cp1));
  // After the restoring upload the receiver holds the stations it had at the start, so the flag is
  // down again.
  EXPECT_FALSE(dlg->m_bReceiverChanged);
}

TEST_F(SorvikTXSetupDlgTest, ANotConnectedReceiverIsSentNothingAndTheChangesStay)
{
  ScopedSite site(TwoStations);
  // Set before the dialog opens. Unlike accept = false, which lets uploads be tried and refused,
  // this leaves no attempt recorded.
  receiver.connected = false;
  auto dlg = Open();
  script.Run({[&] {
                // Delete acts on the first station when no row has been clicked, so TX-A goes and
                // TX-B is the one found afterwards.
                answer = IDOK;
                Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDelete);
              },
              [&] { ClickCentre(dlg->OkButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_TRUE(receiver.uploads.empty());
  ASSERT_EQ(ScopedSite::Stations().size(), 1u);
  EXPECT_EQ(ScopedSite::Stations()[0].m_name, CString(L"TX-B"));
}

TEST_F(SorvikTXSetupDlgTest, ADownloadNamingAnotherChannelMovesTheStation)
{
  lasertest::SorvikTransmitterPeer peer(5);
  // TX-A starts on channel 1 and the transmitter reports 3, so the move can be seen in both
  // channel rows.
  peer.SetChannel(3);
  peer.SetFirmware("2.07");
  ScopedSite site(TwoStations);
  auto dlg = Open();
  std::vector<std::vector<std::wstring>> channels;
  std::wstring firmware;
  script.Run({[&] {
                // The shortened waits have to be in place before Download is pressed, as the
                // driver's exchanges run under them.
                dlg->TransmittersPage()->SetTransmitterWaits(lasertest::QuickTransmitterWaits());
                // The list entries count from zero and the ports from one: entry 4 is port 5,
                // where the peer listens.
                Pick(dlg->TransmittersPage()->m_hWnd, Transmitters::kPort, 4);
              },
              [&] { ClickRow(dlg->TransmittersPage()->List(), 0); },
              [&] {
                answer = IDOK;
                Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDownload);
              },
              [&] {
                firmware = dlg->TransmittersPage()->List().GetItemText(0, 1).GetString();
                ClickTab(*dlg, 1);
              },
              [&] {
                for (int r = 0; r < 4; ++r)
                  channels.push_back(Row(dlg->ChannelPage()->List(), r, 2));
                ClickCentre(dlg->OkButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"Press OK to confirm connection to transmitter and to download calibration data !");
  EXPECT_EQ(dlg->m_nTransmitterPort, 5);
  EXPECT_EQ(firmware, L"2.07");
  // One identity request comes first, then the four calibration blocks in order, each asked once.
  EXPECT_EQ(peer.Bodies(), (std::vector<std::string>{"P,@", "Z,1,@", "Z,2,@", "Z,3,@", "Z,4,@"}));
  ASSERT_EQ(channels.size(), 4u);
  // The station left channel 1 and was not copied: Ch-1 is empty and Ch-3 holds TX-A.
  EXPECT_EQ(channels[0][1], L"<none>");
  EXPECT_EQ(channels[2][1], L"TX-A");
  // OK sends the downloaded table with the stations.
  ASSERT_EQ(receiver.uploads.size(), 1u);
  EXPECT_TRUE(receiver.uploads[0].withTransmitters);
  EXPECT_EQ(receiver.uploads[0].stations[0].m_channel, 3);
}

TEST_F(SorvikTXSetupDlgTest, AFailedDownloadClosesTheReceiversLinkTriesAgainAndSaysSo)
{
  lasertest::SorvikTransmitterPeer peer(6);
  // An empty reply means the transmitter stays silent, so the identity attempts run into their
  // time-out.
  peer.Answer('P', [](const std::string&) { return std::string(); });
  ScopedSite site(TwoStations);
  auto dlg = Open();
  script.Run({[&] {
                dlg->TransmittersPage()->SetTransmitterWaits(lasertest::SilentTransmitterWaits());
                // The dialog's port is already 6 when entry 5, which is also port 6, is picked.
                dlg->m_nTransmitterPort = 6;
                Pick(dlg->TransmittersPage()->m_hWnd, Transmitters::kPort, 5);
              },
              [&] {
                answer = IDOK;
                Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDownload);
              },
              [&] { ClickCentre(dlg->CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Failed to download calibration data !");
  // The mask keeps only the icon bits of the message box type, so the buttons it was shown with do
  // not matter.
  EXPECT_EQ(boxes[1].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
  // Three identity attempts, the receiver's link closed, three more.
  EXPECT_EQ(peer.CountOf('P'), 6u);
  EXPECT_EQ(receiver.closes, 1);
  EXPECT_FALSE(dlg->m_bUploadTransmitters);
}

TEST_F(SorvikTXSetupDlgTest, AnUploadFailingFiveTimesClosesTheReceiversLinkAndOkStillCloses)
{
  ScopedSite site(TwoStations);
  // The receiver stays connected and refuses each upload, which is what makes the dialog try
  // again.
  receiver.accept = false;
  auto dlg = Open();
  script.Run({[&] {
                answer = IDOK;
                Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDelete);
              },
              [&] { ClickCentre(dlg->OkButton()->m_hWnd); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  // Refused uploads are recorded too, so this counts attempts. The single close below shows that
  // the link is closed once, not after each of the five.
  EXPECT_EQ(receiver.uploads.size(), 5u);
  EXPECT_EQ(receiver.closes, 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Failed to upload!");
  EXPECT_EQ(ScopedSite::Stations().size(), 1u) << "the changes stay in the project";
  // The flag stays up because the receiver has not taken the change.
  EXPECT_TRUE(dlg->m_bStationChanged);
}

TEST_F(SorvikTXSetupDlgTest, ADownloadThatFailsPartWayLeavesTheStationAsItWas)
{
  // The transmitter answers its identity and the first two blocks, then falls silent.
  lasertest::SorvikTransmitterPeer peer(8);
  peer.SetChannel(3);
  peer.SetFirmware("2.07");
  // The values 11 and 22 differ from the 5 the station starts with, so even one block taken over
  // from the broken download would show.
  peer.SetBlock(1, {11, 11, 11, 11, 11, 11, 11, 11, 11, 11});
  peer.SetBlock(2, {22, 22, 22, 22, 22, 22, 22, 22, 22, 22});
  // Both replies are made before Answer replaces the peer's own handling of Z. Any other block
  // gets an empty reply.
  const std::string first = peer.BlockReply(1), second = peer.BlockReply(2);
  peer.Answer('Z', [first, second](const std::string& body) {
    return body == "Z,1,@" ? first : body == "Z,2,@" ? second : std::string();
  });
  ScopedSite site([] {
    auto stations = TwoStations();
    stations[0].m_identifier = L"1.00";
    for (auto& block : stations[0].m_calibrationTable)
      for (std::int16_t& v : block)
        v = 5;
    return stations;
  });
  auto dlg = Open();
  std::vector<CSorvikTransmitterParams> afterFailure;
  script.Run({[&] {
                dlg->TransmittersPage()->SetTransmitterWaits(lasertest::SilentTransmitterWaits());
                Pick(dlg->TransmittersPage()->m_hWnd, Transmitters::kPort, 7);
              },
              [&] { ClickRow(dlg->TransmittersPage()->List(), 0); },
              [&] {
                answer = IDOK;
                Press(dlg->TransmittersPage()->m_hWnd, Transmitters::kDownload);
              },
              [&] {
                // The list is copied before OK is clicked, so it shows what the failed download
                // itself left behind.
                afterFailure = ScopedSite::Stations();
                ClickCentre(dlg->OkButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, L"Failed to download calibration data !");
  // Blocks 1 and 2 are answered and block 3 is asked at least once. The count is a lower bound
  // because the silent request may be repeated.
  EXPECT_GE(peer.CountOf('Z'), 3u) << "the first blocks came before the silence";
  ASSERT_EQ(afterFailure.size(), 2u);
  const CSorvikTransmitterParams& station = afterFailure[0];
  EXPECT_EQ(station.m_channel, 1) << "the channel of a failed download is not taken";
  EXPECT_EQ(station.m_stationSetUp, 1);
  EXPECT_EQ(std::wstring(station.m_identifier), L"1.00");
  // The driver stores each block in the station it was given as the block arrives, even if a later
  // one fails. The 5s show that the dialog keeps such a partial table out of the project.
  for (int block = 0; block < 4; ++block)
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(station.m_calibrationTable[block][i], 5) << "block " << block + 1 << " value " << i;
  EXPECT_FALSE(dlg->m_bUploadTransmitters);
}

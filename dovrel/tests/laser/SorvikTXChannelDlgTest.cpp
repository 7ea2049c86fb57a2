// The transmitter channel dialog on a headless screen with real clicks and keys, over the
// project's stations and a calibrated site, with the laser-augmented receiver's simulator (or a
// receiver that records its configurations) behind it: the channel's station shown on opening,
// a transmitter taken over from another channel, the slant-height question, the checks of OK,
// Cancel restoring the list, and the upload before a height check.
#include "dovrel/laser/SorvikTXChannelDlg.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/laser/SorvikHeightCheckDlg.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sorviktxtest;
using ChannelDlg = CSorvikTXChannelDlg;

// Shared setup for the dialog tests. DoModal blocks, so each test queues its clicks in script
// first, and the steps then run one at a time from the dialog's message loop. Results are kept in
// locals that the steps capture by reference, and are checked after DoModal returns, when the
// controls can no longer be read.
class SorvikTXChannelDlgTest : public TxDialogFixture {
protected:
  SorvikTXChannelDlgTest()
  {
    start.SetGrid(1000.0, 2000.0, 100.0);
    file = ReceiverFile(71);
    sim = std::make_unique<CpzGPSSimulator>(L"Body", *file, nullptr, start,
                                            std::vector<CPositionSensorSimulator*>{}, false);
    sim->SetWaits(UnansweredWaits());
  }
  ~SorvikTXChannelDlgTest() override
  {
    // DeleteButton needs a live simulator, so it comes before the reset. Both run in the
    // destructor body, ahead of the destruction of the members.
    sim->DeleteButton();
    sim.reset();
  }
  // A channel dialog over the project's current list, as the channel page opens it.
  std::unique_ptr<ChannelDlg> Channel(int channel, CpzGPS* receiver, CSorvikTXSetupDlg* setup = nullptr)
  {
    // The dialog gets raw pointers, so a receiver or setup local to a test has to be declared
    // before the dialog in order to outlive it. The channel and the saved list must be in place
    // before DoModal: the first selects the station shown, the second is what Cancel puts back.
    auto dlg = std::make_unique<ChannelDlg>(receiver, setup);
    dlg->m_nChannel = channel;
    dlg->m_savedStations = ScopedSite::Stations();
    return dlg;
  }

  CGeoPoint start;
  // Declared before sim, which is constructed from *file, so that it is destroyed after it.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CpzGPSSimulator> sim;
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTXChannelDlgTest, OpensOnTheChannelsStation)
{
  ScopedSite site([] {
    // Station takes name, channel, calibration point, height and the measured-to choice. TX-B is
    // thus on channel 2 at point 2 with height 2.0, and its last argument 1 shows as "Mark/Slant",
    // where 0 shows as "Base". A point of -1 means no position.
    return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.234, 0),
                                                 Station(L"TX-B", 2, 2, 2.0, 1)};
  });
  auto dlg = Channel(2, sim.get());
  std::wstring label, transmitter, point, measured, type, height;
  std::vector<std::wstring> entries;
  script.Run({[&] {
    const HWND d = dlg->m_hWnd;
    label = Text(Item(*dlg, ChannelDlg::kTransmitterLabel));
    transmitter = Chosen(d, ChannelDlg::kTransmitter);
    point = Chosen(d, ChannelDlg::kControlPoint);
    measured = Chosen(d, ChannelDlg::kMeasuredTo);
    type = Chosen(d, ChannelDlg::kType);
    height = Text(Item(*dlg, ChannelDlg::kHeight));
    entries = dlgtest::ComboItems(*static_cast<CComboBox*>(dlg->GetDlgItem(ChannelDlg::kTransmitter)));
    Press(d, ChannelDlg::kCancel);
  }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_EQ(label, L"Channel (2)");
  // "Channel not active" takes entry 0, so the station at index i of the list is entry i + 1. The
  // Pick calls in the other tests count this way: 1 is TX-A, 0 switches the channel off.
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"Channel not active", L"TX-A", L"TX-B"}));
  EXPECT_EQ(transmitter, L"TX-B");
  EXPECT_EQ(point, L"CP2");
  EXPECT_EQ(measured, L"Mark/Slant");
  EXPECT_EQ(type, L"Durvane");
  // Only the digits are looked for, since the field may hold more text around them.
  EXPECT_NE(height.find(L"2.000"), std::wstring::npos) << height;
}

TEST_F(SorvikTXChannelDlgTest, TakingChannelOnesTransmitterOnChannelTwoTakesItsPointAndHeight)
{
  ScopedSite site([] {
    return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.234, 0),
                                                 Station(L"TX-B", 2, 2, 2.0, 1)};
  });
  auto dlg = Channel(2, sim.get());
  std::wstring point, measured, height;
  bool leftB = false;
  script.Run({[&] { Pick(dlg->m_hWnd, ChannelDlg::kTransmitter, 1); },
              [&] {
                point = Chosen(dlg->m_hWnd, ChannelDlg::kControlPoint);
                measured = Chosen(dlg->m_hWnd, ChannelDlg::kMeasuredTo);
                height = Text(Item(*dlg, ChannelDlg::kHeight));
                // Read before OK is pressed, which shows that the pick alone already changes the
                // project's list. This is why Cancel needs a saved list to go back to.
                leftB = ScopedSite::Stations()[1].m_stationSetUp == 0;
                Press(dlg->m_hWnd, ChannelDlg::kOk);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(point, L"CP1");
  EXPECT_EQ(measured, L"Base");
  EXPECT_NE(height.find(L"1.234"), std::wstring::npos) << height;
  EXPECT_TRUE(leftB) << "the transmitter that was on channel 2 leaves it";
  const auto& stations = ScopedSite::Stations();
  EXPECT_EQ(stations[0].m_channel, 2);
  EXPECT_EQ(stations[0].m_stationSetUp, 1);
  // TX-A keeps its own point 1 and height 1.234 on its new channel; it does not inherit point 2
  // and 2.0, which the dialog showed for TX-B.
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(stations[0]), sorvik_ui::CalibrationPointPosition(1)));
  EXPECT_DOUBLE_EQ(stations[0].m_measuredHeight, 1.234);
  EXPECT_EQ(stations[1].m_stationSetUp, 0);
  // TX-A moved rather than being copied, so channel 1 is left without a transmitter and the lookup
  // gives -1.
  EXPECT_EQ(CSorvikTransmitterParams::TransmitterOnChannel(stations, 1), -1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SorvikTXChannelDlgTest, ChannelNotActiveStoresNothingAndCloses)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-B", 2, 2, 2.0, 1)}; });
  auto dlg = Channel(2, sim.get());
  // Each flag starts at the opposite of the value expected, so a step that never ran makes the
  // test fail.
  bool buttonsShownBefore = false, buttonsShownAfter = true;
  script.Run({[&] {
                buttonsShownBefore = VisibleItem(dlg->m_hWnd, ChannelDlg::kResection) != nullptr;
                Pick(dlg->m_hWnd, ChannelDlg::kTransmitter, 0);
              },
              [&] {
                buttonsShownAfter = VisibleItem(dlg->m_hWnd, ChannelDlg::kResection) != nullptr;
                Press(dlg->m_hWnd, ChannelDlg::kOk);
              }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_TRUE(buttonsShownBefore);
  EXPECT_FALSE(buttonsShownAfter);
  EXPECT_EQ(ScopedSite::Stations()[0].m_stationSetUp, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SorvikTXChannelDlgTest, AShortSlantHeightAsksAndCancelKeepsTheDialog)
{
  // A type 0 transmitter's mark lies at least sqrt(0.073^2 + 0.093^2) = 0.1182 m from its base.
  const struct {
    double height;
    bool asks;
  } cases[] = {{0.100, true}, {0.12, false}};
  for (const auto& c : cases) {
    ScopedSite site(
        [&] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, c.height, 1)}; });
    // The fixture collects the message boxes of both cases in one list, so it is emptied for each
    // case to keep the counts separate.
    boxes.clear();
    auto dlg = Channel(1, sim.get());
    // This is the reply given to message boxes. With 0.100, below 0.1182, the first OK is answered
    // with Cancel and the dialog stays; the second step changes the reply to OK and presses again,
    // which makes two boxes in all. With 0.12 no question comes up and the first OK closes.
    answer = IDCANCEL;
    bool open = false;
    // Without the question the first OK closes the dialog: the second step is left, or comes
    // from the dialog's loop as it ends and finds the dialog closed. A step left is dropped with
    // the case, whose dialog and flags it reads (run later, from the next loop that serves the
    // queue, it read them gone).
    script.Run({[&] { Press(dlg->m_hWnd, ChannelDlg::kOk); },
                [&] {
                  open = dlg->m_hWnd && ::IsWindowVisible(dlg->m_hWnd);
                  answer = IDOK;
                  if (open)
                    Press(dlg->m_hWnd, ChannelDlg::kOk);
                }});
    EXPECT_EQ(dlg->DoModal(), IDOK) << c.height;
    // Checked only for the asking case, because in the other one the second step may rightly still
    // be waiting.
    if (c.asks) {
      EXPECT_TRUE(script.Done()) << c.height;
    }
    script.Stop();
    EXPECT_EQ(open, c.asks) << c.height;
    if (c.asks) {
      ASSERT_EQ(boxes.size(), 2u) << c.height;
      // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
      EXPECT_EQ(boxes[0].text.rfind(L"Please confirm measured slant height of ", 0), 0u) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find(L"0.100"), std::wstring::npos) << boxes[0].text;
      // The low four bits of a message box type hold the button set, and the next four, masked
      // with 0xF0 further down, hold the icon.
      EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_OKCANCEL));
    } else {
      EXPECT_TRUE(boxes.empty()) << c.height;
    }
  }
}

TEST_F(SorvikTXChannelDlgTest, OkNeedsAPointAHeightAndALocalizedSite)
{
  {
    // A transmitter without a position: no control point is selected.
    ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, -1, 1.5, 0)}; });
    auto dlg = Channel(1, sim.get());
    script.Run(
        {[&] { Press(dlg->m_hWnd, ChannelDlg::kOk); }, [&] { Press(dlg->m_hWnd, ChannelDlg::kCancel); }});
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Null value not allowed");
    EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
  }
  boxes.clear();
  {
    // The false argument makes the site one that is not localized. Point and height are both
    // filled in, so localization is the check that stops OK, and Resection is refused with the
    // same message.
    ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 0)}; },
                    false);
    auto dlg = Channel(1, sim.get());
    script.Run({[&] { Press(dlg->m_hWnd, ChannelDlg::kOk); },
                [&] { Press(dlg->m_hWnd, ChannelDlg::kResection); },
                [&] { Press(dlg->m_hWnd, ChannelDlg::kCancel); }});
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Project has not been localized!");
    EXPECT_EQ(boxes[1].text, L"Project has not been localized!");
  }
}

TEST_F(SorvikTXChannelDlgTest, CancelPutsBackTheSavedList)
{
  ScopedSite site([] {
    return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.234, 0),
                                                 Station(L"TX-B", 2, 2, 2.0, 1)};
  });
  auto dlg = Channel(2, sim.get());
  // A copy taken before the dialog runs, whereas after refers to the live list. The pick changes
  // both entries, TX-A going to channel 2 and TX-B losing its setup, so both must come back.
  const auto before = ScopedSite::Stations();
  script.Run({[&] { Pick(dlg->m_hWnd, ChannelDlg::kTransmitter, 1); },
              [&] { Press(dlg->m_hWnd, ChannelDlg::kCancel); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  const auto& after = ScopedSite::Stations();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].m_stationSetUp, before[i].m_stationSetUp) << i;
    EXPECT_EQ(after[i].m_channel, before[i].m_channel) << i;
  }
}

TEST_F(SorvikTXChannelDlgTest, BenchmarkCheckUploadsAChangedStationFirst)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 0)}; });
  auto recFile = ReceiverFile(72);
  RecordingPzGPS receiver(*recFile);
  CSorvikTXSetupDlg setup(&receiver, receiver.ReceiverParams());
  setup.m_bUploadTransmitters = true;
  auto dlg = Channel(1, &receiver, &setup);
  // Benchmark opens a second modal dialog, whose own loop runs the next step. Active() is then the
  // height check window and not the channel dialog, so each visit adds 1, and its Cancel returns
  // control to the channel dialog for the following step.
  int heightCheckUp = 0;
  script.Run({[&] { Pick(dlg->m_hWnd, ChannelDlg::kControlPoint, 2); },
              [&] { Press(dlg->m_hWnd, ChannelDlg::kBenchmark); },
              [&] { heightCheckUp += Active() != dlg->m_hWnd; Press(Active(), CSorvikHeightCheckDlg::kCancel); },
              [&] { Press(dlg->m_hWnd, ChannelDlg::kBenchmark); },
              [&] { heightCheckUp += Active() != dlg->m_hWnd; Press(Active(), CSorvikHeightCheckDlg::kCancel); },
              [&] { Press(dlg->m_hWnd, ChannelDlg::kCancel); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  // The first check stores the new point and sends it; the second finds nothing to send.
  ASSERT_EQ(receiver.uploads.size(), 1u);
  EXPECT_TRUE(receiver.uploads[0].withTransmitters);
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(receiver.uploads[0].stations[0]),
                        sorvik_ui::CalibrationPointPosition(2)));
  // A successful upload clears the request flag and marks the receiver as changed, which is why
  // the second check sends nothing. Cancel restores the list to point 1 but leaves the changed
  // mark set, since the upload with point 2 has already gone out.
  EXPECT_FALSE(setup.m_bUploadTransmitters);
  EXPECT_TRUE(setup.m_bReceiverChanged);
  EXPECT_FALSE(dlg->UploadNeeded());
  EXPECT_EQ(heightCheckUp, 2) << "each check opens the height check dialog";
  EXPECT_TRUE(boxes.empty());
  // Cancel put the list back.
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(ScopedSite::Stations()[0]),
                        sorvik_ui::CalibrationPointPosition(1)));
}

TEST_F(SorvikTXChannelDlgTest, AFailingReceiverShowsFailedToUpload)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 0)}; });
  auto recFile = ReceiverFile(73);
  RecordingPzGPS receiver(*recFile);
  // The receiver still records each configuration but refuses it.
  receiver.accept = false;
  CSorvikTXSetupDlg setup(&receiver, receiver.ReceiverParams());
  auto dlg = Channel(1, &receiver, &setup);
  script.Run({[&] { Press(dlg->m_hWnd, ChannelDlg::kBenchmark); },
              [&] { Press(dlg->m_hWnd, ChannelDlg::kCancel); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  // One press of Benchmark makes five attempts before giving up, and the user sees a single
  // message for all of them. The script goes straight on to the channel dialog's Cancel, with no
  // height check window to close in between.
  EXPECT_EQ(receiver.uploads.size(), 5u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Failed to upload!");
  EXPECT_FALSE(setup.m_bReceiverChanged);
}

TEST_F(SorvikTXChannelDlgTest, ResectionTakesAZeroSlantHeightAsBaseAndAsksForTheChecks)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 3, 1, 0.0, 1)}; });
  auto dlg = Channel(3, sim.get());
  // Declines the prompt that Resection shows, so the channel dialog stays open for the next step
  // to read it.
  answer = IDCANCEL;
  std::wstring measured;
  script.Run({[&] { Press(dlg->m_hWnd, ChannelDlg::kResection); },
              [&] {
                measured = Chosen(dlg->m_hWnd, ChannelDlg::kMeasuredTo);
                Press(dlg->m_hWnd, ChannelDlg::kCancel);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_EQ(measured, L"Base");
  // A height of 0.0 measured to the mark is below the slant minimum, yet the only box is the list
  // of checks: Resection switches the choice to Base instead of asking about the slant height.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(L"Please check...\r\n(1) min. 3 meas. (~5.000", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(L"(2) pzGPS receiver faces towards transmitter"), std::wstring::npos);
  EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_OKCANCEL));
}

// The receiver settings dialogs on a headless screen with real clicks and keys: what each one
// shows for values its lists do not hold, the all-receivers page writing only what was chosen or
// clicked, the sheet returning each page's edits to its own receiver, the set-up dialog's change
// flags and the hand-off rules.
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "dovrel/gnss/SorvikReceiverParams.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sorviktxtest;

// Runs the receiver dialogs modally and checks what they show and what they write back into the
// receivers' settings objects. Each test builds its settings on the fixture's one XML file, hands
// the script its steps and only then calls DoModal, which blocks while the steps click, pick and
// read. What a step reads goes into local strings and flags, because the controls are gone once
// DoModal returns; the expectations come after that. Settings change on OK and stay as they were
// on Cancel, so one object can be opened by several dialogs in turn.
class SorvikReceiverDlgsTest : public TxDialogFixture {
protected:
  // Receiver() passes this file to the settings it builds, so the document and its header are made
  // here, ahead of the first call.
  SorvikReceiverDlgsTest()
  {
    file.NewDocument();
    file.CreateHeader(XMLMachine{});
  }
  // Takes stored values, not list positions: the sheet's channel list stores position plus one, so
  // picking entry 2 gives channel 3. The caller owns the object and must keep it alive past
  // DoModal, because the dialogs get a raw pointer to it.
  std::unique_ptr<CSorvikReceiverParams> Receiver(short channel, int gain = 1, int port = 0, bool aided = false,
                                                  bool weighted = false)
  {
    auto s = std::make_unique<CSorvikReceiverParams>(L"Left", file);
    s->m_nTransmitter = channel;
    s->m_nGain = gain;
    s->m_nPort = port;
    s->m_bFilterOn = aided;
    s->m_bGPSDownWeight = weighted;
    s->m_strIdentification = L"LR 2.04";
    return s;
  }
  // Clicks tab `tab` of the sheet's tab control.
  static void ClickTab(HWND sheet, int tab)
  {
    auto* tabs = static_cast<CTabCtrl*>(CWnd::FromHandle(::GetDlgItem(sheet, CSorvikReceiverSheet::kTabs)));
    ASSERT_NE(tabs, nullptr);
    // The item rectangle is in the tab control's own coordinates, so the click goes to that
    // control's window and not to the sheet's. A tab reaching from 10 to 60 is hit at 35.
    CRect r;
    ASSERT_TRUE(tabs->GetItemRect(tab, &r));
    dlgtest::Click(tabs->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The visible page of the sheet.
  static HWND Page(HWND sheet)
  {
    // Tells a settings page from the sheet's other children by its channel list, and the page that
    // is up from the hidden ones by its visibility. The answer changes with the tab, so steps ask
    // again after ClickTab instead of keeping the handle.
    for (HWND w = ::GetWindow(sheet, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::IsWindowVisible(w) && ::GetDlgItem(w, sorvik_rx::kChannel))
        return w;
    return nullptr;
  }

  CXMLMachineFile file;
  testsupport::ModalScript script;
};

TEST_F(SorvikReceiverDlgsTest, AChannelOutsideTheListShowsEachDialogsOwnFallback)
{
  // One object with channel 7, gain 5 and port 4 goes through three dialogs in turn. That works
  // because each is cancelled: a stored fallback would change what the next dialog gets to show.
  auto settings = Receiver(7, 5, 4);
  std::wstring page, pageGain, setup, setupGain, station, stationGain, stationPort, firmware;
  {
    CSorvikReceiverSheet sheet(nullptr);
    sheet.AddSorvikReceiverPage(new CSorvikReceiverPage(settings.get(), nullptr));
    script.Run({[&] {
      const HWND p = Page(sheet.m_hWnd);
      ASSERT_NE(p, nullptr);
      page = Chosen(p, sorvik_rx::kChannel);
      pageGain = Chosen(p, sorvik_rx::kSensitivity);
      // Cancel sits on the sheet, not on the page, so the press goes to the sheet's window.
      Press(sheet.m_hWnd, sorvik_rx::kCancel);
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  }
  {
    CSorvikRXSetupDlg dlg(settings.get(), nullptr);
    script.Run({[&] {
      setup = Chosen(dlg.m_hWnd, CSorvikRXSetupDlg::kChannel);
      setupGain = Chosen(dlg.m_hWnd, sorvik_rx::kSensitivity);
      Press(dlg.m_hWnd, sorvik_rx::kCancel);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  {
    CSorvikStationDlg dlg(settings.get(), nullptr);
    script.Run({[&] {
      station = Chosen(dlg.m_hWnd, sorvik_rx::kChannel);
      stationGain = Chosen(dlg.m_hWnd, sorvik_rx::kSensitivity);
      stationPort = Chosen(dlg.m_hWnd, sorvik_rx::kPort);
      firmware = Text(Item(dlg, sorvik_rx::kFirmware));
      Press(dlg.m_hWnd, sorvik_rx::kCancel);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_FALSE(script.GaveUp());
  // The same channel 7 shows as 1 on the page, as All in the set-up dialog and as Any in the
  // station dialog, so a change to one fallback must not be carried over to the others.
  EXPECT_EQ(page, L"1");
  EXPECT_EQ(pageGain, L"(none)") << "an unlisted sensitivity leaves the page's selection as it was";
  EXPECT_EQ(setup, L"All");
  EXPECT_EQ(setupGain, L"Auto");
  EXPECT_EQ(station, L"Any");
  EXPECT_EQ(stationGain, L"Auto");
  EXPECT_EQ(stationPort, L"Serial Port C");
  EXPECT_EQ(firmware, L"LR 2.04");
  EXPECT_EQ(settings->m_nTransmitter, 7) << "Cancel stores nothing";
  EXPECT_EQ(settings->m_nPort, 4);
}

TEST_F(SorvikReceiverDlgsTest, StationDialogOkStoresTheChosenValues)
{
  auto settings = Receiver(1, 1, 0);
  CSorvikStationDlg dlg(settings.get(), nullptr);
  std::wstring title;
  // Picks go by list position: entry 4 of the channels stores -1, entry 3 of the ports stores 3.
  // The gain and the aided box are left alone and must come back as 1 and false.
  script.Run({[&] { Pick(dlg.m_hWnd, sorvik_rx::kChannel, 4); },
              [&] { Pick(dlg.m_hWnd, sorvik_rx::kPort, 3); },
              [&] { ClickCentre(::GetDlgItem(dlg.m_hWnd, sorvik_rx::kWeighted)); },
              [&] {
                title = Text(dlg.m_hWnd);
                Press(dlg.m_hWnd, sorvik_rx::kOk);
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Amvrell-MC Receiver");
  EXPECT_EQ(settings->m_nTransmitter, -1);
  EXPECT_EQ(settings->m_nPort, 3);
  EXPECT_EQ(settings->m_nGain, 1);
  EXPECT_TRUE(settings->m_bGPSDownWeight);
  EXPECT_FALSE(settings->m_bFilterOn);
}

// Two receivers on channels 1 and 2, one with each option: the all-receivers page shows nothing
// shared, and writes only what was chosen or clicked.
TEST_F(SorvikReceiverDlgsTest, AllReceiversPageWritesOnlyChosenValuesAndClickedBoxes)
{
  auto left = Receiver(1, 2, 1, true, true);
  auto right = Receiver(2, 2, 1, false, false);
  struct Case {
    const char* name;
    // A list position, not a channel: 2 stands for channel 3.
    int channelPick; // -1: none
    int aidedClicks;
    short leftChannel, rightChannel;
    bool leftAided, rightAided;
  };
  // The receivers start with the aided option on and off, so the shared box opens unchecked. Two
  // clicks take it to checked and back, and that false is written to both, which turns the left
  // one's true into false. One click writes true to both.
  const Case cases[] = {
      {"nothing chosen keeps both", -1, 0, 1, 2, true, false},
      {"a box clicked back to its first state is still written", -1, 2, 1, 2, false, false},
      {"channel 3 goes to both", 2, 1, 3, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OK writes into these objects, so each case starts from fresh ones. Channel and both options
    // differ between the two, while gain 2 and port 1 are shared; that split decides what the page
    // can show.
    left = Receiver(1, 2, 1, true, true);
    right = Receiver(2, 2, 1, false, false);
    std::wstring channel, gain, port;
    // Starts as the opposite of what is expected, so the check fails if the reading step never
    // ran.
    bool aidedShown = true;
    CSorvikReceiverSheet sheet(nullptr);
    sheet.AddSorvikReceiverPage(new CSorvikReceiverPage(left.get(), nullptr));
    sheet.AddSorvikReceiverPage(new CSorvikReceiverPage(right.get(), nullptr));
    // Two pages are added, yet tab 2 is clicked: tabs 0 and 1 are the receivers, and the sheet's
    // own all-receivers page follows them. The values are read before a pick or click changes
    // them.
    std::vector<std::function<void()>> steps{[&] { ClickTab(sheet.m_hWnd, 2); },
                                                      [&] {
                                                        const HWND p = sheet.AllPage()->m_hWnd;
                                                        channel = Chosen(p, sorvik_rx::kChannel);
                                                        gain = Chosen(p, sorvik_rx::kSensitivity);
                                                        port = Chosen(p, sorvik_rx::kPort);
                                                        aidedShown = ::IsDlgButtonChecked(p, sorvik_rx::kAided);
                                                      }};
    if (c.channelPick >= 0)
      steps.push_back([&] { Pick(sheet.AllPage()->m_hWnd, sorvik_rx::kChannel, c.channelPick); });
    for (int i = 0; i < c.aidedClicks; ++i)
      steps.push_back([&] { ClickCentre(::GetDlgItem(sheet.AllPage()->m_hWnd, sorvik_rx::kAided)); });
    steps.push_back([&] { Press(sheet.m_hWnd, sorvik_rx::kOk); });
    script.Run(steps);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    // Channels 1 and 2 differ, so nothing is selected; gain 2 and port 1 agree and appear as text.
    EXPECT_EQ(channel, L"(none)");
    EXPECT_EQ(gain, L"High") << "a shared value is shown";
    EXPECT_EQ(port, L"Serial Port B");
    EXPECT_FALSE(aidedShown);
    EXPECT_EQ(left->m_nTransmitter, c.leftChannel);
    EXPECT_EQ(right->m_nTransmitter, c.rightChannel);
    EXPECT_EQ(left->m_bFilterOn, c.leftAided);
    EXPECT_EQ(right->m_bFilterOn, c.rightAided);
    EXPECT_TRUE(left->m_bGPSDownWeight) << "an unclicked box keeps each receiver's own value";
    EXPECT_FALSE(right->m_bGPSDownWeight);
  }
}

// Each page's edit comes back to its own receiver on OK, none on Cancel.
TEST_F(SorvikReceiverDlgsTest, SheetReturnsEachPagesSettingsToItsOwnReceiver)
{
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    auto left = Receiver(1, 0, 0);
    auto right = Receiver(2, 0, 0);
    CSorvikReceiverSheet sheet(nullptr);
    sheet.AddSorvikReceiverPage(new CSorvikReceiverPage(left.get(), nullptr));
    sheet.AddSorvikReceiverPage(new CSorvikReceiverPage(right.get(), nullptr));
    // The sheet opens on the first page, so the first pick lands on the left receiver without a
    // tab click. That page is hidden again before OK, so the edit also has to survive the change
    // of tab.
    script.Run({[&] { Pick(Page(sheet.m_hWnd), sorvik_rx::kSensitivity, 3); },
                [&] { ClickTab(sheet.m_hWnd, 1); },
                [&] { Pick(Page(sheet.m_hWnd), sorvik_rx::kChannel, 3); },
                [&] { Press(sheet.m_hWnd, ok ? sorvik_rx::kOk : sorvik_rx::kCancel); }});
    EXPECT_EQ(sheet.DoModal(), ok ? IDOK : IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    // Position 3 stores gain 3 on the left and channel 4 on the right. The untouched channel 1 and
    // gain 0 would give away an edit written to the wrong receiver.
    EXPECT_EQ(left->m_nGain, ok ? 3 : 0);
    EXPECT_EQ(left->m_nTransmitter, 1);
    EXPECT_EQ(right->m_nGain, 0);
    EXPECT_EQ(right->m_nTransmitter, ok ? 4 : 2);
  }
}

TEST_F(SorvikReceiverDlgsTest, SetupDialogReportsWhatChanged)
{
  struct Case {
    const char* name;
    int sensitivityPick; // -1: no change
    bool showPort;
    bool changed, sensitivityChanged;
  };
  // OK is pressed in both cases, so the flags follow a real change and not the button. A new
  // sensitivity raises the general flag as well as its own.
  const Case cases[] = {{"no change", -1, true, false, false}, {"sensitivity only", 2, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Receiver(2, 1, 1);
    CSorvikRXSetupDlg dlg(settings.get(), nullptr);
    // Set before DoModal, which shows or hides the port controls by it.
    dlg.m_bShowPort = c.showPort;
    bool portShown = true;
    std::wstring portLabel, channelLabel;
    std::vector<std::function<void()>> steps;
    if (c.sensitivityPick >= 0)
      steps.push_back([&] { Pick(dlg.m_hWnd, sorvik_rx::kSensitivity, c.sensitivityPick); });
    steps.push_back([&] {
      portShown = ::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, sorvik_rx::kPort));
      portLabel = Text(Item(dlg, CSorvikRXSetupDlg::kPortLabel));
      channelLabel = Text(Item(dlg, CSorvikRXSetupDlg::kChannelLabel));
      Press(dlg.m_hWnd, sorvik_rx::kOk);
    });
    script.Run(steps);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(dlg.m_bSettingsChanged, c.changed);
    EXPECT_EQ(dlg.m_bSensitivityChanged, c.sensitivityChanged);
    EXPECT_EQ(portShown, c.showPort);
    // Hiding the port also blanks its label, and the stored port 1 survives OK although its list
    // was not visible.
    EXPECT_EQ(portLabel, c.showPort ? L"GPS port :" : L"");
    EXPECT_EQ(channelLabel, L"Channel :");
    EXPECT_EQ(settings->m_nGain, c.sensitivityPick >= 0 ? 2 : 1);
    EXPECT_EQ(settings->m_nPort, 1);
  }
}

TEST_F(SorvikReceiverDlgsTest, HandoffDialogMapsTheRulesBothWays)
{
  auto settings = Receiver(-1);
  // First pass: OK with nothing touched must give back the same three values, so stored rule to
  // list entry and list entry to stored rule have to agree.
  settings->m_eLossStrategy = SorvikLossPermanent;
  settings->m_eHeightCompensation = SorvikHeightDisappearing;
  settings->m_dSearchTime = 4.0;
  std::wstring loss, height;
  {
    CSorvikHandoffDlg dlg(settings.get(), nullptr);
    script.Run({[&] {
      loss = Chosen(dlg.m_hWnd, CSorvikHandoffDlg::kLossStrategy);
      height = Chosen(dlg.m_hWnd, CSorvikHandoffDlg::kHeightCompensation);
      Press(dlg.m_hWnd, sorvik_rx::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_EQ(loss, L"Best RMS (Perm.)");
  EXPECT_EQ(height, L"Disappearing");
  EXPECT_EQ(settings->m_eLossStrategy, SorvikLossPermanent);
  EXPECT_EQ(settings->m_eHeightCompensation, SorvikHeightDisappearing);
  EXPECT_DOUBLE_EQ(settings->m_dSearchTime, 4.0);
  {
    // Second pass on the same object, with entries picked by position: 1 is Arrange in the loss
    // list, 2 is Off in the height list.
    CSorvikHandoffDlg dlg(settings.get(), nullptr);
    script.Run({[&] { Pick(dlg.m_hWnd, CSorvikHandoffDlg::kLossStrategy, 1); },
                [&] { Pick(dlg.m_hWnd, CSorvikHandoffDlg::kHeightCompensation, 2); },
                [&] { Press(dlg.m_hWnd, sorvik_rx::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(settings->m_eLossStrategy, SorvikLossArrange);
  EXPECT_EQ(settings->m_eHeightCompensation, SorvikHeightOff);
}

// The search and hold times show three decimals. OK after changing only the loss strategy, or
// typing only the hold time, hands back the search time the receiver had, not the three
// decimals it shows as.
TEST_F(SorvikReceiverDlgsTest, HandoffTimesLeftAloneKeepTheirDecimals)
{
  // Reading the search time back from its text would fail here: 12.34567 shows as 12.346 at three
  // decimals. In the last case the hold time is typed, and the search time beside it must still
  // come back whole.
  const struct {
    double search, hold;
    const wchar_t* typedHold; // null: the hold time is left alone too
    double storedHold;
  } cases[] = {
      {1.2345, 0.0625, nullptr, 0.0625},
      {12.34567, 2.5, nullptr, 2.5},
      {0.3333, 4.56789, L"3.5", 3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "search " << c.search);
    auto settings = Receiver(-1);
    settings->m_eLossStrategy = SorvikLossPermanent;
    settings->m_dSearchTime = c.search;
    settings->m_dHoldTime = c.hold;
    std::wstring searchShown;
    {
      CSorvikHandoffDlg dlg(settings.get(), nullptr);
      script.Run({[&] {
                    wchar_t text[64] = {};
                    ::GetDlgItemTextW(dlg.m_hWnd, CSorvikHandoffDlg::kSearchTime, text, 64);
                    searchShown = text;
                    // Changed in each case, so OK has something to store even when both times are
                    // left alone.
                    Pick(dlg.m_hWnd, CSorvikHandoffDlg::kLossStrategy, 1);
                    if (c.typedHold)
                      ::SetDlgItemTextW(dlg.m_hWnd, CSorvikHandoffDlg::kHoldTime, c.typedHold);
                  },
                  [&] { Press(dlg.m_hWnd, sorvik_rx::kOk); }});
      EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_FALSE(script.GaveUp());
    // Counts the point and what follows it: for 12.346 that is 6 - 2 = 4.
    EXPECT_EQ(searchShown.size() - searchShown.find(L'.'), 4u) << "three decimals shown";
    EXPECT_EQ(settings->m_eLossStrategy, SorvikLossArrange);
    EXPECT_DOUBLE_EQ(settings->m_dSearchTime, c.search);
    EXPECT_DOUBLE_EQ(settings->m_dHoldTime, c.storedHold);
  }
}

} // namespace

// The dual correction radio's configuration dialog on a headless screen against the radio on a
// pseudo-terminal ("COM8:" direct), read from the radio and written with real input: opening in
// the active modem's group, each modem read once, the UHF protocol rule, the writes of "Set" with
// the antenna chosen on the way out, and radios that fail.
#include "dovrel/radio/MabroseRadioDlg.h"
#include "dovrel/radio/MabroseComms.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/MabroseRadioPeer.h"
#include "dovrel/tests/support/radio/ModemKeyPipeFixture.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Dlg = CMabroseRadioDlg;

// What one group of the dialog shows.
struct MabroseShown {
  bool spreadSpectrum = false;
  bool uhf = false;
};

// com8_ takes its path from line_, so line_ must stay the earlier member. The dialogs hold radio_
// by pointer and write to messages_ through a sink that captures the fixture.
class MabroseDialogTest : public dlgtest::DialogFixture {
protected:
  // Call it before DoModal, since the link is opened while the dialog starts. A smaller readTotal
  // shortens the waiting on a radio that does not answer.
  void Prepare(CRadioSetupDlg& dlg, DWORD readTotal = 150)
  {
    dlg.SetLinkWaits(dovreltest::QuickLinkWaits(readTotal));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  static bool MabroseVisible(CWnd& dlg, UINT id)
  {
    return dlg.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE;
  }
  // Both groups, each only when all of its lists are shown.
  static MabroseShown Groups(CWnd& dlg)
  {
    MabroseShown shown;
    // The flag starts true and is cleared by the first hidden list. False therefore means that at
    // least one list of the group is hidden, not that all are.
    shown.spreadSpectrum = true;
    for (UINT id : {Dlg::kHopChannel, Dlg::kLinkRate, Dlg::kHopProtocol, Dlg::kCountry})
      shown.spreadSpectrum = shown.spreadSpectrum && MabroseVisible(dlg, id);
    shown.uhf = true;
    for (UINT id :
         {Dlg::kUhfChannel, Dlg::kUhfProtocol, Dlg::kModulation, Dlg::kFec, Dlg::kScrambler, Dlg::kFcs})
      shown.uhf = shown.uhf && MabroseVisible(dlg, id);
    return shown;
  }
  std::vector<std::string> Lines(dovreltest::ModemKeyPtyPeer& peer)
  {
    return dovreltest::ModemLines(peer.Heard());
  }
  // The lines heard from `from` on.
  std::vector<std::string> LinesFrom(dovreltest::ModemKeyPtyPeer& peer, std::size_t from)
  {
    const auto lines = Lines(peer);
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
  }
  static std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& head)
  {
    // rfind from position 0 can match at the start alone, so this compares the head without
    // searching the rest of the line.
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioMabrose radio_{L"CMR", 8, 38400};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

// Set writes back what was read, as nothing was edited: On goes out as fec 1, 4FSK as type 1 and
// PDL as mprot 12. The spacing of 1 fits the chosen channel 3, whose entry shows 12.5 kHz. The
// active modem is the last set, and the antenna follows once command mode is left.
TEST_F(MabroseDialogTest, UhfRadioOpensInUhfReadsEachModemOnceAndSetLeavesOnAntenna2)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::MabroseRadio(1));
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  MabroseShown atOpen, afterSwitch;
  std::wstring mode, channel, fec, fcs, scrambler, protocol, modulation;
  std::vector<std::wstring> channels, modulations;
  // The 99 here and the true in ssReadAtOpen cannot pass for the expected 0 and false if the first
  // step never runs.
  std::size_t hopReadsAtOpen = 99, heardAfterBoth = 0, heardAfterBack = 0, heardAfterForth = 0;
  std::wstring ssProtocol, ssCountry, ssRate, ssChannel, restoredChannel, restoredModulation,
      restoredProtocol;
  bool uhfReadAtOpen = false, ssReadAtOpen = true;
  // The input that ends one step has its effect read in the next. The first step looks at the
  // dialog as opened, the second at the first switch, and the two after it count the lines heard
  // to show that further switches send nothing.
  script_.Run({[&] {
                 atOpen = Groups(dlg);
                 mode = dovreltest::SelectedText(dlg, Dlg::kMode);
                 channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, Dlg::kUhfChannel));
                 channel = dovreltest::SelectedText(dlg, Dlg::kUhfChannel);
                 fec = dovreltest::SelectedText(dlg, Dlg::kFec);
                 fcs = dovreltest::SelectedText(dlg, Dlg::kFcs);
                 scrambler = dovreltest::SelectedText(dlg, Dlg::kScrambler);
                 protocol = dovreltest::SelectedText(dlg, Dlg::kUhfProtocol);
                 modulations = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, Dlg::kModulation));
                 modulation = dovreltest::SelectedText(dlg, Dlg::kModulation);
                 hopReadsAtOpen = CountStarting(Lines(peer), "%%print,modem/fh/");
                 uhfReadAtOpen = dlg.UhfRead();
                 ssReadAtOpen = dlg.SpreadSpectrumRead();
                 dovreltest::TypeInto(dlg, Dlg::kMode, {VK_UP}); // -> spread spectrum: read now
               },
               [&] {
                 afterSwitch = Groups(dlg);
                 ssProtocol = dovreltest::SelectedText(dlg, Dlg::kHopProtocol);
                 ssCountry = dovreltest::SelectedText(dlg, Dlg::kCountry);
                 ssRate = dovreltest::SelectedText(dlg, Dlg::kLinkRate);
                 ssChannel = dovreltest::SelectedText(dlg, Dlg::kHopChannel);
                 // By now both modems have been read, so this count is the mark for what follows:
                 // a later line in the log is either a needless read or part of Set and the close.
                 heardAfterBoth = Lines(peer).size();
                 dovreltest::TypeInto(dlg, Dlg::kMode, {VK_DOWN}); // back to UHF
               },
               [&] {
                 heardAfterBack = Lines(peer).size();
                 restoredChannel = dovreltest::SelectedText(dlg, Dlg::kUhfChannel);
                 restoredModulation = dovreltest::SelectedText(dlg, Dlg::kModulation);
                 restoredProtocol = dovreltest::SelectedText(dlg, Dlg::kUhfProtocol);
                 dovreltest::TypeInto(dlg, Dlg::kMode, {VK_UP});
               },
               [&] {
                 heardAfterForth = Lines(peer).size();
                 dovreltest::TypeInto(dlg, Dlg::kMode, {VK_DOWN});
               },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_TRUE(messages_.empty());

  // Opened in UHF with only the UHF modem read.
  EXPECT_TRUE(atOpen.uhf);
  EXPECT_FALSE(atOpen.spreadSpectrum);
  EXPECT_EQ(mode, L"UHF");
  EXPECT_EQ(hopReadsAtOpen, 0u);
  EXPECT_TRUE(uhfReadAtOpen);
  EXPECT_FALSE(ssReadAtOpen);
  // Channel 70 is skipped, channel 5 has no frequency.
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"0-450.000MHz-TX 25.0kHz", L"3-450.125MHz-RX 12.5kHz",
                                                 L"12-460.500MHz-TX 6.25kHz"}));
  // The entry is chosen by the channel number the radio reports, not by position: channel 3 is the
  // second entry of the list.
  EXPECT_EQ(channel, L"3-450.125MHz-RX 12.5kHz");
  EXPECT_EQ(fec, L"On");
  EXPECT_EQ(fcs, L"Master");
  EXPECT_EQ(scrambler, L"Off");
  EXPECT_EQ(protocol, L"PDL");
  EXPECT_EQ(modulations, (std::vector<std::wstring>{L"GMSK", L"4FSK"}));
  EXPECT_EQ(modulation, L"4FSK"); // the radio's 4FSK kept under PDL

  // The spread-spectrum modem read on the first switch.
  EXPECT_TRUE(afterSwitch.spreadSpectrum);
  EXPECT_FALSE(afterSwitch.uhf);
  EXPECT_EQ(ssProtocol, L"FH915 Plus");
  EXPECT_EQ(ssCountry, L"Australia");
  // The rate shown depends on the protocol: under FH915 Plus it is the one held in extrlink,
  // 19200, and not the plain rate of rlink.
  EXPECT_EQ(ssRate, L"19200");
  EXPECT_EQ(ssChannel, L"10");

  // Back and forth: nothing sent, the values read restored.
  EXPECT_EQ(heardAfterBack, heardAfterBoth);
  EXPECT_EQ(heardAfterForth, heardAfterBoth);
  EXPECT_EQ(restoredChannel, L"3-450.125MHz-RX 12.5kHz");
  EXPECT_EQ(restoredModulation, L"4FSK");
  EXPECT_EQ(restoredProtocol, L"PDL");

  // "Set" in UHF: the UHF settings, the UHF modem made active, then antenna 2 after command mode.
  EXPECT_EQ(LinesFrom(peer, heardAfterBoth),
            (std::vector<std::string>{"%%set,modem/uhf/fec,1\r\n", "%%set,modem/uhf/fcsmode,2\r\n",
                                      "%%set,modem/uhf/scr,0\r\n", "%%set,modem/uhf/type,1\r\n",
                                      "%%set,modem/uhf/mprot,12\r\n", "%%set,modem/uhf/spacing,1\r\n",
                                      "%%set,modem/uhf/chrx,3\r\n", "%%set,modem/dev/swmodemfreqimg,1\r\n",
                                      "\nato\n", "###i\n", "ANT2\n", "###o\n"}));
}

// The radio opens on FH915 Plus, and moving to FH915 reloads the rate list and selects the plain
// rate the radio holds, 24000. On Set both rate keys go out, rlink 4 for the chosen 51000 and
// extrlink 4 as the radio had it. New Zealand goes out as loc 2, FH915 as prot 0 and channel 9 as
// base 9.
TEST_F(MabroseDialogTest, SpreadSpectrumSetWritesTheChoicesModeZeroAndAntenna1)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::MabroseRadio(0));
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  MabroseShown atOpen;
  std::size_t uhfReads = 99, heardAtOpen = 0;
  std::vector<std::wstring> plainRates;
  std::wstring plainRate;
  script_.Run({[&] {
                 atOpen = Groups(dlg);
                 uhfReads = CountStarting(Lines(peer), "%%print,modem/uhf/");
                 heardAtOpen = Lines(peer).size();
                 dovreltest::TypeInto(dlg, Dlg::kHopProtocol, {VK_UP}); // -> "FH915"
               },
               [&] {
                 plainRates = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, Dlg::kLinkRate));
                 plainRate = dovreltest::SelectedText(dlg, Dlg::kLinkRate);
                 dovreltest::TypeInto(dlg, Dlg::kLinkRate, {VK_DOWN}); // 24000 -> 51000
               },
               [&] { dovreltest::TypeInto(dlg, Dlg::kHopChannel, {VK_UP}); }, // 10 -> 9
               [&] { dovreltest::TypeInto(dlg, Dlg::kCountry, {VK_DOWN}); },  // -> New Zealand
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(atOpen.spreadSpectrum);
  EXPECT_FALSE(atOpen.uhf);
  // Opening on one modem leaves the other unread until the mode list is switched to it.
  EXPECT_EQ(uhfReads, 0u);
  // The codes of rlink count from 0 in this list: 24000 is 3 and 51000 is 4.
  EXPECT_EQ(plainRates, (std::vector<std::wstring>{L"9600", L"12000", L"17000", L"24000", L"51000"}));
  EXPECT_EQ(plainRate, L"24000");
  // Choosing the protocol and the link rate sends nothing until "Set".
  EXPECT_EQ(LinesFrom(peer, heardAtOpen),
            (std::vector<std::string>{"%%set,modem/fh/rlink,4\r\n", "%%set,modem/fh/extrlink,4\r\n",
                                      "%%set,modem/fh/base,9\r\n", "%%set,modem/fh/prot,0\r\n",
                                      "%%set,modem/fh/loc,2\r\n", "%%set,modem/dev/swmodemfreqimg,0\r\n",
                                      "\nato\n", "###i\n", "ANT1\n", "###o\n"}));
}

TEST_F(MabroseDialogTest, UhfProtocolChoiceSetsTheModulationsAndLocksTheScrambler)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::MabroseRadio(1));
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  struct Case {
    int key; // from the protocol before
    const wchar_t* protocol;
    std::vector<std::wstring> modulations;
    const wchar_t* modulation;
    const wchar_t* scrambler;
    bool scramblerEnabled;
  };
  // The radio opens on PDL with 4FSK and the scrambler off; the list runs Qelv, Trimble, PDL,
  // 3AS, 3AS (FCS).
  const std::vector<Case> cases = {
      {VK_UP, L"Trimble", {L"GMSK"}, L"GMSK", L"On", false},
      {VK_UP, L"Qelv", {L"DQPSK"}, L"DQPSK", L"On", true},
      {VK_DOWN, L"Trimble", {L"GMSK"}, L"GMSK", L"On", false},
      {VK_DOWN, L"PDL", {L"GMSK", L"4FSK"}, L"GMSK", L"On", true}, // GMSK before: GMSK
      {VK_DOWN, L"3AS", {L"4FSK"}, L"4FSK", L"Off", false},
      {VK_DOWN, L"3AS (FCS)", {L"4FSK"}, L"4FSK", L"Off", false},
      {VK_UP, L"3AS", {L"4FSK"}, L"4FSK", L"Off", false},
      {VK_UP, L"PDL", {L"GMSK", L"4FSK"}, L"4FSK", L"Off", true}, // 4FSK before: 4FSK kept
  };
  struct Seen {
    std::wstring protocol, modulation, scrambler;
    std::vector<std::wstring> modulations;
    bool scramblerEnabled = false;
  };
  std::vector<Seen> seen;
  auto record = [&] {
    Seen s;
    s.protocol = dovreltest::SelectedText(dlg, Dlg::kUhfProtocol);
    s.modulations = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, Dlg::kModulation));
    s.modulation = dovreltest::SelectedText(dlg, Dlg::kModulation);
    s.scrambler = dovreltest::SelectedText(dlg, Dlg::kScrambler);
    s.scramblerEnabled = dovreltest::ControlEnabled(dlg, Dlg::kScrambler);
    seen.push_back(s);
  };
  std::vector<std::function<void()>> steps;
  std::size_t heardAtOpen = 0;
  // The opening state is not a row of the table, so the first step just presses a key. Each later
  // step records the result of the key before and then presses its own, and the last one records
  // and cancels: eight rows make nine steps and eight records.
  steps.push_back([&] {
    heardAtOpen = Lines(peer).size();
    dovreltest::TypeInto(dlg, Dlg::kUhfProtocol, {cases[0].key});
  });
  // i is captured by value because the steps run after the loop has ended. The references to
  // cases, seen and record stay valid, since DoModal returns before they go out of scope.
  for (std::size_t i = 1; i < cases.size(); ++i)
    steps.push_back([&, i] {
      record();
      dovreltest::TypeInto(dlg, Dlg::kUhfProtocol, {cases[i].key});
    });
  steps.push_back([&] {
    record();
    dovreltest::PressWindow(dlg.CancelButton());
  });
  script_.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  // The loop below indexes seen and cases together, so a missing record must stop the test here.
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].protocol, cases[i].protocol);
    EXPECT_EQ(seen[i].modulations, cases[i].modulations);
    EXPECT_EQ(seen[i].modulation, cases[i].modulation);
    EXPECT_EQ(seen[i].scrambler, cases[i].scrambler);
    EXPECT_EQ(seen[i].scramblerEnabled, cases[i].scramblerEnabled);
  }
  // Choices alone write nothing; Cancel leaves command mode without touching the antenna.
  EXPECT_EQ(LinesFrom(peer, heardAtOpen), std::vector<std::string>{"\nato\n"});
}

TEST_F(MabroseDialogTest, SilentRadioCancelsTheDialogWithItsMessage)
{
  // The line can be opened but nothing on it answers, so the search runs through its tries in
  // vain, with the read time cut to 20 to keep that short. No script is queued: the dialog has to
  // end by itself.
  testsupport::SilentDevice silent(line_);
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg, 20);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(MabroseDialogTest, ActiveModemNeverReadShowsSpreadSpectrumAndReadsNothingElse)
{
  auto replies = dovreltest::MabroseRadio(1);
  // The active modem is asked for six times and then given up. With no modem known, the mode list
  // shows "(none)" with the spread-spectrum group, and neither modem's settings are read: the log
  // holds no "modem/fh" or "modem/uhf" line.
  replies["%%print,modem/dev/swmodemfreqimg"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  MabroseShown shown;
  std::wstring mode;
  script_.Run({[&] {
    shown = Groups(dlg);
    mode = dovreltest::SelectedText(dlg, Dlg::kMode);
    dovreltest::PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(shown.spreadSpectrum);
  EXPECT_FALSE(shown.uhf);
  EXPECT_EQ(mode, L"(none)");
  EXPECT_EQ(Lines(peer),
            (std::vector<std::string>{
                "++++\n", "%%print,modem/dev/swmodemfreqimg\r\n", "%%print,modem/dev/swmodemfreqimg\r\n",
                "%%print,modem/dev/swmodemfreqimg\r\n", "%%print,modem/dev/swmodemfreqimg\r\n",
                "%%print,modem/dev/swmodemfreqimg\r\n", "%%print,modem/dev/swmodemfreqimg\r\n", "\nato\n"}));
}

TEST_F(MabroseDialogTest, UhfReadThatFailsIsReadAgainOnTheNextSwitch)
{
  auto replies = dovreltest::MabroseRadio(1);
  // The reply is well formed, so the exchange succeeds and is not repeated, but 9 matches no entry
  // of the protocol list and the reading as a whole counts as failed.
  replies["%%print,modem/uhf/mprot"] = dovreltest::PrintReply("mprot", "9"); // no such protocol
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  Dlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  bool uhfRead = true;
  std::wstring protocol;
  std::vector<std::wstring> channels;
  std::size_t readsAtOpen = 0;
  script_.Run({[&] {
                 uhfRead = dlg.UhfRead();
                 protocol = dovreltest::SelectedText(dlg, Dlg::kUhfProtocol);
                 readsAtOpen = CountStarting(Lines(peer), "%%print,modem/uhf/mprot");
                 // Leaving UHF and coming back starts a second reading, because a failed one does
                 // not mark the modem as read. Had the first succeeded, the switch back would send
                 // nothing.
                 dovreltest::TypeInto(dlg, Dlg::kMode, {VK_UP});
               },
               [&] { dovreltest::TypeInto(dlg, Dlg::kMode, {VK_DOWN}); },
               [&] {
                 // Taken after the second reading: appending to the first list would give six
                 // entries where three are expected.
                 channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, Dlg::kUhfChannel));
                 dovreltest::PressWindow(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_FALSE(uhfRead);
  EXPECT_EQ(protocol, L"Qelv"); // the first entry stays selected
  EXPECT_EQ(readsAtOpen, 1u);   // a value read is not tried again
  const auto lines = Lines(peer);
  EXPECT_EQ(CountStarting(lines, "%%print,modem/uhf/mprot"), 2u);
  EXPECT_EQ(CountStarting(lines, "%%print,modem/uhf/addch"), 2u);
  // The second reading of the list replaces the first.
  EXPECT_EQ(channels.size(), 3u);
}

TEST_F(MabroseDialogTest, RefusedSetsShowTheirMessagesAndTheRestStillGoesOut)
{
  auto replies = dovreltest::MabroseRadio(1);
  // Four of the eight sets are refused; the others keep the radio's usual replies. A refusal gives
  // its own message and neither stops the writing nor keeps the dialog open.
  replies["%%set,modem/uhf/fec"] = "ERROR\r\n";
  replies["%%set,modem/uhf/mprot"] = "ERROR\r\n";
  replies["%%set,modem/uhf/chrx"] = "ERROR\r\n";
  replies["%%set,modem/dev/swmodemfreqimg"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  CRadioMabrose radio(L"CMR", 8, 38400);
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::size_t heardAtOpen = 0;
  script_.Run({[&] {
    heardAtOpen = Lines(peer).size();
    dovreltest::PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The messages come in the order of the writes, so the active modem's refusal is the last.
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"cannot set FEC", L"cannot set Protocol",
                                                  L"cannot set UHF channel", L"cannot set SS Mode"}));
  const auto written = LinesFrom(peer, heardAtOpen);
  // Eight sets and the four lines of the close make twelve. Antenna 2 is chosen though the radio
  // refused to make the UHF modem active, as the choice follows the dialog's mode and not the
  // reply.
  ASSERT_EQ(written.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(written.end() - 4, written.end()),
            (std::vector<std::string>{"\nato\n", "###i\n", "ANT2\n", "###o\n"}));
}

TEST_F(MabroseDialogTest, RadioTypeOpensItsDialogDirectOnPort8AndThroughTheReceiverElse)
{
  // The port in the record decides the way: 8 gives a dialog bound to "COM8:", 1 gives one that
  // goes through the receiver. The dialogs are built but not run, so a null receiver is enough
  // here.
  std::unique_ptr<CDialog> direct(radio_.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* onCom8 = dynamic_cast<Dlg*>(direct.get());
  ASSERT_NE(onCom8, nullptr);
  EXPECT_TRUE(onCom8->Direct());
  EXPECT_EQ(onCom8->PortName(), CString(L"COM8:"));
  EXPECT_EQ(onCom8->OutsideProgress(), nullptr);
  CRadioMabrose behind(L"CMR", 1, 38400);
  std::unique_ptr<CDialog> piped(behind.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* throughReceiver = dynamic_cast<Dlg*>(piped.get());
  ASSERT_NE(throughReceiver, nullptr);
  EXPECT_FALSE(throughReceiver->Direct());
}

namespace {

class MabroseDialogThroughPipes : public dovreltest::DialogBehindReceiver {};

} // namespace

TEST_F(MabroseDialogThroughPipes, ReadsTheActiveModemThroughTheReceiverAndWritesItBack)
{
  auto peer = Attach(dovreltest::MabroseRadio(0));
  CRadioMabrose radio(L"CMR", 1, 38400);
  std::unique_ptr<CDialog> made(radio.GetConfigurationDlg(gps.get(), nullptr, nullptr, false));
  auto* dlg = dynamic_cast<Dlg*>(made.get());
  ASSERT_NE(dlg, nullptr);
  // A direct dialog would look for the radio on a port and not in the pipes, so the test stops
  // here if the type chose that way.
  ASSERT_FALSE(dlg->Direct());
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = 200;
  dlg->SetLinkWaits(waits);
  std::vector<std::wstring> messages;
  dlg->SetMessageSink([&](const CString& text) { messages.emplace_back(text.GetString()); });
  std::wstring channel, rate;
  testsupport::ModalScript script;
  script.Run({[&] {
    channel = dovreltest::SelectedText(*dlg, Dlg::kHopChannel);
    rate = dovreltest::SelectedText(*dlg, Dlg::kLinkRate);
    dovreltest::PressWindow(dlg->SetButton());
  }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(channel, L"10");
  EXPECT_EQ(rate, L"19200");
  const auto heard = peer.Heard();
  // The pieces are joined since they need not end with a line. Set without a change, the dialog
  // sends back what it read. Both rates go out, rlink 3 and extrlink 4, though the rate list shows
  // just the 19200 of FH915 Plus. Reading asks for the protocol before the rates and ends with the
  // channel.
  EXPECT_EQ(std::accumulate(heard.begin(), heard.end(), std::string()),
            "++++\n%%print,modem/dev/swmodemfreqimg\r\n%%print,modem/fh/prot\r\n%%print,modem/fh/loc\r\n"
            "%%print,modem/fh/rlink\r\n%%print,modem/fh/extrlink\r\n%%print,modem/fh/base\r\n"
            "%%set,modem/fh/rlink,3\r\n%%set,modem/fh/extrlink,4\r\n%%set,modem/fh/base,10\r\n"
            "%%set,modem/fh/prot,1\r\n%%set,modem/fh/loc,1\r\n%%set,modem/dev/swmodemfreqimg,0\r\n"
            "\nato\n###i\nANT1\n###o\n");
  EXPECT_FALSE(gps->PipePairOpen());
}

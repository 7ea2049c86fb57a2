// The small UHF radio's configuration dialog on a headless screen against the radio on a
// pseudo-terminal ("COM8:" direct), read and written with real input in its receive and its
// transmit role: the channel list, the protocol rule, the Satel FEC flag, and a radio that does
// not answer.
#include "dovrel/radio/DrelvinUHFComms.h"
#include "dovrel/radio/DrelvinUHFRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/DrelvinRadioPeers.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DrelvinUHFDialogTest : public dlgtest::DialogFixture {
protected:
  // Has to run before DoModal, because the dialog connects to the radio while it opens and may
  // report its first message then. The sink writes into this fixture, so a dialog must not outlive
  // it.
  void Prepare(CRadioSetupDlg& dlg, DWORD readTotal = 150)
  {
    dlg.SetLinkWaits(dovreltest::QuickLinkWaits(readTotal));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  // The sets and the leaving of command mode.
  static std::vector<std::string> UhfWrites(dovreltest::ModemKeyPtyPeer& peer)
  {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test. Prints and escapes drop out, and what remains is in the order sent.
    for (const std::string& command : peer.Heard())
      if (command.rfind("set,", 0) == 0 || command == "ato\r\n")
        out.push_back(command);
    return out;
  }
  // Builds the expected bytes of one set: Set("fec", 1) is "set,modem/uhf/fec,1\r\n".
  static std::string Set(const std::string& key, int value)
  {
    return "set,modem/uhf/" + key + "," + std::to_string(value) + "\r\n";
  }
  // What a dialog showed when it was up.
  struct Shown {
    std::vector<std::wstring> channels, modulations;
    std::wstring channel, protocol, modulation, power, fec, fcs, scrambler;
    bool powerEnabled = false, scramblerEnabled = false;
  };
  // Call this from a script step, while the dialog's windows exist. It copies plain texts and
  // flags, so the checks can wait until DoModal has returned.
  static Shown Look(CWnd& dlg)
  {
    using D = CDrelvinUHFRadioDlg;
    Shown s;
    s.channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, D::kChannel));
    s.modulations = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, D::kModulation));
    s.channel = dovreltest::SelectedText(dlg, D::kChannel);
    s.protocol = dovreltest::SelectedText(dlg, D::kProtocol);
    s.modulation = dovreltest::SelectedText(dlg, D::kModulation);
    s.power = dovreltest::SelectedText(dlg, D::kPower);
    s.fec = dovreltest::SelectedText(dlg, D::kFec);
    s.fcs = dovreltest::SelectedText(dlg, D::kFcs);
    s.scrambler = dovreltest::SelectedText(dlg, D::kScrambler);
    s.powerEnabled = dovreltest::ControlEnabled(dlg, D::kPower);
    s.scramblerEnabled = dovreltest::ControlEnabled(dlg, D::kScrambler);
    return s;
  }

  // Must be declared before com8_, whose initializer takes the slave path from it.
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioDrelvinUHF radio_{L"CMR", 8, 38400};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(DrelvinUHFDialogTest, ReceiveRoleShowsTheReceiveChannelAndWritesNoPower)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio());
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  Prepare(dlg);
  Shown shown;
  // The script has to be set up before DoModal, which does not return until something closes the
  // dialog; here that is the press on the Set button.
  script_.Run({[&] {
    shown = Look(dlg);
    dovreltest::PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(shown.channels, (std::vector<std::wstring>{L"3-450.125MHz-RX 12.5kHz", L"7-438.000MHz-TX 25.0kHz"}));
  EXPECT_EQ(shown.channel, L"3-450.125MHz-RX 12.5kHz");
  EXPECT_EQ(shown.power, L"500 mW"); // read, but the list is locked
  EXPECT_FALSE(shown.powerEnabled);
  EXPECT_EQ(shown.fec, L"On");
  EXPECT_EQ(shown.fcs, L"Slave");
  // TrimTalk: GMSK alone, the scrambler on and locked.
  EXPECT_EQ(shown.protocol, L"TrimTalk");
  EXPECT_EQ(shown.modulations, std::vector<std::wstring>{L"GMSK"});
  EXPECT_EQ(shown.modulation, L"GMSK");
  EXPECT_EQ(shown.scrambler, L"On");
  EXPECT_FALSE(shown.scramblerEnabled);
  EXPECT_TRUE(messages_.empty());
  const auto heard = peer.Heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "print,modem/uhf/chrx\r\n"), heard.end());
  // The receive role reads its channel from "chrx" alone; asking for the transmit channel as well
  // would already break the role rule.
  EXPECT_EQ(std::find(heard.begin(), heard.end(), "print,modem/uhf/chtx\r\n"), heard.end());
  // The order is part of the check. Spacing 1 and channel 3 come from the selected list entry,
  // 12.5 kHz on channel 3, and "slfec" is 1 because protocol 4 is not a Satel one. Neither "chtx"
  // nor "lpower" is sent: the entry is a receive channel and the role is receive.
  EXPECT_EQ(UhfWrites(peer), (std::vector<std::string>{Set("fec", 1), Set("fcsmode", 1), Set("scr", 1), Set("type", 2),
                                                       Set("mprot", 4), Set("slfec", 1), Set("spacing", 1),
                                                       Set("chrx", 3), "ato\r\n"}));
}

TEST_F(DrelvinUHFDialogTest, TransmitRoleShowsTheTransmitChannelAndWritesItTwiceWithThePower)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio());
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  // The role must be set before DoModal, since it decides which channel the dialog selects on
  // opening and whether the power list is unlocked.
  dlg.setIsTXConfig();
  Prepare(dlg);
  Shown shown;
  script_.Run({[&] {
                 shown = Look(dlg);
                 // The new power is typed in one step and Set pressed in the next, so the
                 // selection is made before the values are written.
                 dovreltest::TypeInto(dlg, CDrelvinUHFRadioDlg::kPower, {VK_DOWN}); // 500 -> 250 mW
               },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(shown.channel, L"7-438.000MHz-TX 25.0kHz");
  EXPECT_TRUE(shown.powerEnabled);
  const auto written = UhfWrites(peer);
  // Only the tail is compared, and the iterator arithmetic needs at least five writes to be valid.
  // Entry 7 has 25.0 kHz, which goes out as spacing 0; its number is sent to both channel keys,
  // and 250 mW goes out as 3.
  EXPECT_EQ(std::vector<std::string>(written.end() - 5, written.end()),
            (std::vector<std::string>{Set("spacing", 0), Set("chrx", 7), Set("chtx", 7), Set("lpower", 3), "ato\r\n"}));
}

TEST_F(DrelvinUHFDialogTest, AReceiveRoleTransmitChannelGoesToBothChannelKeys)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio());
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  Prepare(dlg);
  // The step down moves from the receive entry 3 to entry 7, which carries the transmit flag. The
  // flag alone brings in "chtx": with entry 3 the same role writes "chrx" only.
  script_.Run({[&] { dovreltest::TypeInto(dlg, CDrelvinUHFRadioDlg::kChannel, {VK_DOWN}); }, // -> channel 7
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  const auto written = UhfWrites(peer);
  EXPECT_EQ(std::vector<std::string>(written.end() - 4, written.end()),
            (std::vector<std::string>{Set("spacing", 0), Set("chrx", 7), Set("chtx", 7), "ato\r\n"}));
  // The power follows the role and not the entry: a transmit channel chosen in the receive role
  // still sends no "lpower".
  for (const std::string& command : written)
    EXPECT_EQ(command.find("lpower"), std::string::npos) << command;
}

TEST_F(DrelvinUHFDialogTest, SatelFcsTxGoesOutAsSixteenAndReadsBackAsSatel3ASTx)
{
  {
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinUHFRadio());
    CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
    Prepare(dlg);
    Shown shown;
    // "TrimTalk" is item 7 of the protocol list, "Satel FCS Tx" item 16.
    script_.Run({[&] {
                   // Nine steps down lead from item 7 to item 16. An item's place is not its
                   // protocol number: TrimTalk is item 7 but goes out as 4, and only for this
                   // target do both happen to be 16.
                   dovreltest::TypeInto(dlg, CDrelvinUHFRadioDlg::kProtocol,
                                        {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN});
                 },
                 [&] {
                   shown = Look(dlg);
                   dovreltest::PressWindow(dlg.SetButton());
                 }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script_.GaveUp());
    EXPECT_EQ(shown.protocol, L"Satel FCS Tx");
    // Changing the protocol has to refill the modulation list at once and switch the scrambler
    // off. Both were GMSK and On under TrimTalk, so stale contents would show here.
    EXPECT_EQ(shown.modulations, std::vector<std::wstring>{L"4FSK"});
    EXPECT_EQ(shown.scrambler, L"Off");
    EXPECT_FALSE(shown.scramblerEnabled);
    const auto written = UhfWrites(peer);
    // The first six writes carry the results of the protocol rule: scrambler 0, modulation 1 for
    // 4FSK, and "slfec" 0 directly after protocol 16. Fewer than six writes would make the end
    // iterator invalid.
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 6),
              (std::vector<std::string>{Set("fec", 1), Set("fcsmode", 1), Set("scr", 0), Set("type", 1),
                                        Set("mprot", 16), Set("slfec", 0)}));
  }
  auto replies = dovreltest::DrelvinUHFRadio();
  replies["print,modem/uhf/mprot"] = "mprot=16\r\nOK\r\n";
  // The block above has ended the first peer and its dialog, so this one has the line to itself.
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  Prepare(dlg);
  std::wstring protocol;
  testsupport::ModalScript script;
  script.Run({[&] {
    protocol = dovreltest::SelectedText(dlg, CDrelvinUHFRadioDlg::kProtocol);
    dovreltest::PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Two list entries share the number 16, and the radio reports only the number. A choice of
  // "Satel FCS Tx" therefore comes back under another name, though the same value would be written
  // again.
  EXPECT_EQ(protocol, L"Satel 3AS Tx"); // the first entry with 16
  EXPECT_EQ(UhfWrites(peer), std::vector<std::string>{"ato\r\n"}); // Cancel writes nothing
}

TEST_F(DrelvinUHFDialogTest, SatelFecFlagFollowsTheProtocolRead)
{
  struct Case {
    int protocol;
    int slfec;
  };
  // The rows include the lower edge of the upper Satel range: 14 still gives 1 and 15 gives 0.
  // Protocol 2 is the single low number that gives 0.
  const std::vector<Case> cases = {{2, 0},  {15, 0}, {16, 0}, {17, 0}, {18, 0}, {20, 0},
                                   {0, 1},  {1, 1},  {4, 1},  {12, 1}, {14, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    auto replies = dovreltest::DrelvinUHFRadio();
    replies["print,modem/uhf/mprot"] = "mprot=" + std::to_string(c.protocol) + "\r\nOK\r\n";
    // Peer, dialog and script are made anew for every row; the peer of one row must be gone before
    // the next takes the same line.
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
    CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
    Prepare(dlg);
    testsupport::ModalScript script;
    // Nothing is changed before Set is pressed, so the protocol written is the one just read, and
    // the search below can look for that number.
    script.Run({[&] { dovreltest::PressWindow(dlg.SetButton()); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    const auto written = UhfWrites(peer);
    const auto protocol = std::find(written.begin(), written.end(), Set("mprot", c.protocol));
    ASSERT_NE(protocol, written.end());
    // Both checks must be fatal, since the next line reads the command behind the protocol.
    // "slfec" has to follow "mprot" immediately; found further on it would not count.
    ASSERT_NE(protocol + 1, written.end());
    EXPECT_EQ(*(protocol + 1), Set("slfec", c.slfec));
  }
}

TEST_F(DrelvinUHFDialogTest, ProtocolRuleOffersTheModulationsOfItsFamily)
{
  struct Case {
    const char* protocol;
    const char* modulation; // the value read
    std::vector<std::wstring> offered;
    std::wstring selected;
    bool scramblerEnabled;
  };
  // A modulation the family does not offer gives way to the first one it does: 3 under protocol 12
  // ends on GMSK, and 2, which is GMSK, ends on 4FSK under protocol 2 and on DQPSK under protocol
  // 0. A value that is offered is kept, as 1 under protocol 12.
  const std::vector<Case> cases = {
      {"0", "2", {L"DQPSK"}, L"DQPSK", true},
      {"12", "1", {L"GMSK", L"4FSK"}, L"4FSK", true}, // PDL keeps 4FSK
      {"12", "3", {L"GMSK", L"4FSK"}, L"GMSK", true},
      {"2", "2", {L"4FSK"}, L"4FSK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + "/" + c.modulation);
    auto replies = dovreltest::DrelvinUHFRadio();
    replies["print,modem/uhf/mprot"] = std::string("mprot=") + c.protocol + "\r\nOK\r\n";
    replies["print,modem/uhf/type"] = std::string("type=") + c.modulation + "\r\nOK\r\n";
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
    CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
    Prepare(dlg);
    Shown shown;
    testsupport::ModalScript script;
    script.Run({[&] {
      shown = Look(dlg);
      dovreltest::PressWindow(dlg.CancelButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown.modulations, c.offered);
    EXPECT_EQ(shown.modulation, c.selected);
    // The scrambler's lock depends on the family too: it is free under protocols 0 and 12 and
    // locked under 2.
    EXPECT_EQ(shown.scramblerEnabled, c.scramblerEnabled);
  }
}

TEST_F(DrelvinUHFDialogTest, FailedReadsLeaveTheFirstEntryAndFailedSetsAreTold)
{
  auto replies = dovreltest::DrelvinUHFRadio();
  // This reply has no "OK", so the read itself fails. The next one reads correctly as 7 and fails
  // only in finding a list entry; both end on the first entry, "Off".
  replies["print,modem/uhf/fec"] = "ERROR\r\n";
  replies["print,modem/uhf/fcsmode"] = "fcsmode=7\r\nOK\r\n"; // no entry has 7
  replies["set,modem/uhf/mprot"] = "ERROR\r\n";
  replies["set,modem/uhf/chrx"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  Prepare(dlg);
  Shown shown;
  script_.Run({[&] {
    shown = Look(dlg);
    dovreltest::PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown.fec, L"Off");
  EXPECT_EQ(shown.fcs, L"Off");
  const auto heard = peer.Heard();
  // A failed read is asked again until six requests have gone out, whereas a readable value with
  // no list entry is asked for once. A repeat would not change the latter.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "print,modem/uhf/fec\r\n"), 6);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "print,modem/uhf/fcsmode\r\n"), 1);
  // Each failed set adds its own message, in the order of writing, and stops neither the sets
  // behind it nor the closing with IDOK.
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Cannot set Protocol", L"cannot set channel RX"}));
  EXPECT_EQ(UhfWrites(peer).back(), "ato\r\n"); // the sequence went on to the close
}

TEST_F(DrelvinUHFDialogTest, SilentRadioCancelsTheDialogWithItsMessage)
{
  testsupport::SilentDevice silent(line_);
  CDrelvinUHFRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr, false);
  Prepare(dlg, 20);
  // No script is needed because the dialog ends itself when the connect fails. If a radio did
  // answer, nothing here would close the dialog.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(DrelvinUHFDialogTest, RadioTypeOpensItsDialogInTheRoleItIsAskedFor)
{
  for (bool transmit : {false, true}) {
    // The type hands out a bare pointer, and the unique_ptr takes over its deletion. The dialog is
    // never shown, so the null arguments are enough for looking at its role and port.
    std::unique_ptr<CDialog> made(radio_.GetConfigurationDlg(nullptr, nullptr, nullptr, transmit));
    auto* uhf = dynamic_cast<CDrelvinUHFRadioDlg*>(made.get());
    ASSERT_NE(uhf, nullptr);
    EXPECT_EQ(uhf->IsTXConfig(), transmit);
    EXPECT_FALSE(uhf->Direct()); // the type's port is the receiver's modem port
    EXPECT_EQ(uhf->Radio(), &radio_);
  }
}

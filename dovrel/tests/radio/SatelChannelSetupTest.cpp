// The channel-table radios' set-up links (M3-TR49 and Kesmund) and their dialogs against a
// channel-table radio on a pseudo-terminal ("COM8:" direct): command mode "+++"/"---", the
// table read channel by channel, entries cut to their fields, the Vantrel antenna switch after
// the band, and the dialogs on a headless screen with real input.
#include "dovrel/radio/SatelChannelComms.h"
#include "dovrel/radio/SatelChannelRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/RadioPeer.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dovreltest::QuickLinkWaits;

// The antenna switch and the raw exchange, reachable from the test.
class TestM3TR49Comms : public CSatelM3TR49Comms {
public:
  using CSatelM3TR49Comms::CSatelM3TR49Comms;
  using CSatelM3TR49Comms::SendCommand;
};

// Each test owns a fresh line and port name, and starts its own peer before it opens a link,
// because connecting already needs answers from the radio.
class ChannelLinkTest : public ::testing::Test {
protected:
  // The peer parameter is unused. It makes the caller have a running peer before SoftConnect asks
  // for the version. The check is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value, so a failed connection is recorded and the link is still handed back.
  template <class Link = TestM3TR49Comms>
  std::unique_ptr<Link> Connected(dovreltest::RadioPeer&, DWORD total = 300)
  {
    auto link = std::make_unique<Link>(CString(L"COM8:"), &radio_, nullptr);
    link->SetWaits(QuickLinkWaits(total));
    EXPECT_EQ(link->SoftConnect(nullptr), 1);
    return link;
  }
  // Copies what was heard from position `from` onward. The clamp to the list's size gives an empty
  // result instead of an iterator past the end.
  static std::vector<std::string> Since(const std::vector<std::string>& heard, std::size_t from)
  {
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
  }

  // Declaration order matters here: com8_ is built from line_.SlavePath(), so line_ has to come
  // first. Destruction runs the other way, and the port name goes before the line.
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioSatelM3TR49 radio_{L"CMR", 8, 115200};
};

} // namespace

TEST_F(ChannelLinkTest, CommandsGoOutInCommandModeAndTheAntennaFollowsTheBand)
{
  dovreltest::RadioPeer peer(line_, 115200, dovreltest::SatelChannelRadio());
  auto link = Connected(peer);
  // Connecting alone sends these two commands, entering command mode and asking for the version,
  // so later checks count from a position taken after it.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"+++", "SL!V?"}));
  struct Case {
    const char* name;
    std::function<int(TestM3TR49Comms&)> run;
    std::vector<std::string> sent;
  };
  // Each case names the exact commands that one call may send. The table read asks for the count
  // first and then for each channel by a two-digit number from 00, so a count of three ends at 02.
  const std::vector<Case> cases = {
      {"channel", [](TestM3TR49Comms& l) { return l.SetChannel(7); }, {"SL$F=7"}},
      {"FEC", [](TestM3TR49Comms& l) { return l.SetFEC(SatelFEC_On); }, {"SL%F=1"}},
      {"protocol", [](TestM3TR49Comms& l) { return l.SetProt(SatelProt_PDLFST); }, {"SL@S=5"}},
      {"band", [](TestM3TR49Comms& l) { return l.SetBand(3); }, {"SL&M=3"}},
      {"save", [](TestM3TR49Comms& l) { return l.SaveSettings(); }, {"SL**>"}},
      {"table",
       [](TestM3TR49Comms& l) { return l.GetChannels(); },
       {"SL$C?", "SL$L?00", "SL$L?01", "SL$L?02"}},
  };
  for (const Case& c : cases) {
    // The peer keeps one growing list for the whole connection. Noting its size before the call
    // separates this case's commands from those of earlier cases.
    const std::size_t before = peer.Heard().size();
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(Since(peer.Heard(), before), c.sent) << c.name;
  }
  // Band 3 selects ANT1 and band 1 selects ANT2. With -1 no antenna command goes out, but the
  // "###i" and "###o" pair around it is still sent.
  for (auto [band, antenna] : {std::pair{3, "ANT1\n"}, std::pair{1, "ANT2\n"}, std::pair{-1, ""}}) {
    // The first pass takes over the link already open. Its close ends that connection, so the
    // later passes connect anew, and `before` is read afterwards to keep the new "+++" and "SL!V?"
    // out of the comparison.
    auto again = band == 3 ? std::move(link) : Connected(peer);
    const std::size_t before = peer.Heard().size();
    again->CommsCloseSelectVantrelAntenna(band);
    // Command mode has to be left before the raw commands start, so "---" comes first.
    std::vector<std::string> expected{"---", "###i\n"};
    if (*antenna)
      expected.emplace_back(antenna);
    expected.emplace_back("###o\n");
    EXPECT_EQ(Since(peer.Heard(), before), expected) << band;
    // Closed: a second close sends nothing.
    again->CommsCloseSelectVantrelAntenna(band);
    // The size is counted from the same `before`, so one more command from the second close would
    // make it larger than expected.
    EXPECT_EQ(Since(peer.Heard(), before).size(), expected.size()) << band;
  }
}

TEST_F(ChannelLinkTest, TableEntriesTakeTheirFieldsCutToFit)
{
  auto replies = dovreltest::SatelChannelRadio();
  // The count is raised to 8 so that channels 03 to 07, given below, are read as well as the three
  // the peer already has.
  replies["SL$C?"] = "8\r\n";
  replies["SL$L?03"] = "L,03,438.50000,12.5 kHz";                                     // three fields
  // The leading "L" is dropped and the next four fields are stored. The second text keeps 19
  // characters, up to "S", and the third keeps 11, "second fiel". "x" becomes the fourth text,
  // while "y" and "z" have no place.
  replies["SL$L?04"] = "L,04,ABCDEFGHIJKLMNOPQRSTUVWXYZ,second field too long,x,y,z"; // cut, further ignored
  // A reply without a comma does not fail the read: the channel keeps its row with four empty
  // texts.
  replies["SL$L?05"] = "no comma at all";
  replies["SL$L?06"] = "L,06,,,";
  // The fourth text is cut to 11 characters as well, so fourteen 3s become eleven, and the final
  // "4" is a field too many.
  replies["SL$L?07"] = "L,07,1,2,33333333333333,4";
  dovreltest::RadioPeer peer(line_, 115200, replies);
  auto link = Connected(peer);
  ASSERT_EQ(link->GetChannels(), 1);
  EXPECT_EQ(peer.Heard().back(), "SL$L?07");
  const auto& table = link->Channels();
  // The loop below indexes eight rows, so a wrong size has to stop the test here.
  ASSERT_EQ(table.size(), 8u);
  struct Expected {
    const char* first;
    const char* second;
    const char* third;
    const char* fourth;
  };
  const Expected expected[] = {
      {"00", "438.00000", "12.5 kHz", "1 W"},
      {"01", "438.12500", "12.5 kHz", "2 W"},
      {"02", "439.25000", "25 kHz", "5 W"},
      {"03", "438.50000", "12.5 kHz", ""},
      {"04", "ABCDEFGHIJKLMNOPQRS", "second fiel", "x"},
      {"", "", "", ""},
      {"06", "", "", ""},
      {"07", "1", "2", "33333333333"},
  };
  // The index is the channel's position in the read, not a number taken from the reply. Row 5
  // shows it: its texts are empty and its index is still 5.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].index, i);
    EXPECT_STREQ(table[i].firstText, expected[i].first);
    EXPECT_STREQ(table[i].secondText, expected[i].second);
    EXPECT_STREQ(table[i].thirdText, expected[i].third);
    EXPECT_STREQ(table[i].fourthText, expected[i].fourth);
  }
  // The irregular replies are also left as seeds for the fuzzer. Skipping the five characters of
  // "SL$L?" names each seed by its channel, such as "03".
  for (const char* key : {"SL$L?03", "SL$L?04", "SL$L?05", "SL$L?07"})
    testsupport::LeaveFuzzSeed("slchanneltable", std::string(key + 5), replies[key]);
}

TEST_F(ChannelLinkTest, TableWithAChannelMissingOrNoChannelsFails)
{
  // With twelve channels and no answer for 05, the read returns 0 but goes on past the gap and
  // keeps the other 11. With every channel answered it returns 1 and keeps 12. A count of 0 also
  // returns 0, with an empty table.
  for (auto [count, missing, result, kept] :
       {std::tuple{"12\r\n", "SL$L?05", 0, 11u}, std::tuple{"12\r\n", "", 1, 12u},
        std::tuple{"0\r\n", "", 0, 0u}}) {
    auto replies = dovreltest::SatelChannelRadio();
    replies["SL$C?"] = count;
    // The entries for single channels are removed so that the shorter key "SL$L?" set below
    // answers for every channel number.
    for (const char* key : {"SL$L?00", "SL$L?01", "SL$L?02"})
      replies.erase(key);
    replies["SL$L?"] = "L,xx,440.00000,12.5 kHz,1 W";
    // This fuller key takes precedence over the general "SL$L?", which silences just the one
    // channel.
    if (*missing)
      replies[missing] = ""; // no answer
    dovreltest::RadioPeer peer(line_, 115200, replies);
    // The wait is shorter than the default 300 because one case has to sit through a missing
    // answer.
    auto link = Connected(peer, 100);
    EXPECT_EQ(link->GetChannels(), result) << count << missing;
    EXPECT_EQ(link->Channels().size(), kept) << count << missing;
    link->CommsClose();
  }
}

TEST_F(ChannelLinkTest, ReadsRefuseValuesOutsideTheirRange)
{
  struct Case {
    const char* command;
    const char* reply;
    bool accepted;
    int value;
  };
  // The cases sit at the edges of what each read takes. FEC takes 1 but not 2, the protocol 5 but
  // not 6. The band takes 3 but not 2, so its values are a set with a gap and not a range. The
  // channel may be negative, but it has to be a number.
  const Case cases[] = {
      {"SL%F?", "1\r\n", true, 1},   {"SL%F?", "2\r\n", false, 0},    {"SL@S?", "5\r\n", true, 5},
      {"SL@S?", "6\r\n", false, 0},  {"SL&M?", "3\r\n", true, 3},     {"SL&M?", "2\r\n", false, 0},
      {"SL$F?", "-4\r\n", true, -4}, {"SL$F?", "none\r\n", false, 0},
  };
  // The map lives across the loop, so replies from earlier cases stay in it. This does not disturb
  // later cases: connecting asks only for the version, and each case sends one read whose reply
  // has just been set.
  auto replies = dovreltest::SatelChannelRadio();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + c.reply);
    replies[c.command] = c.reply;
    dovreltest::RadioPeer peer(line_, 115200, replies);
    auto link = Connected(peer);
    int value = 0, result = 0;
    // Held as a std::string so that == compares the text; on the const char* member it would
    // compare addresses.
    const std::string command = c.command;
    if (command == "SL%F?") {
      SatelChannel_FEC fec{};
      result = link->GetFEC(fec);
      value = fec;
    } else if (command == "SL@S?") {
      SatelChannel_Prot protocol{};
      result = link->GetProt(protocol);
      value = protocol;
    } else if (command == "SL&M?") {
      SatelM3TR49_Band band{};
      result = link->GetBand(band);
      value = band;
    } else {
      result = link->GetChannel(value);
    }
    EXPECT_EQ(result, c.accepted ? 1 : 0);
    // On a refused reply only the result counts, and nothing is expected of the value left behind.
    if (c.accepted) {
      EXPECT_EQ(value, c.value);
    }
    link->CommsClose();
  }
}

TEST_F(ChannelLinkTest, RawExchangeSeesAnOKBehindNULs)
{
  auto replies = dovreltest::SatelChannelRadio();
  // The length is given because the text starts with a NUL; without it the string would end up
  // empty. The six bytes are two NULs, "OK", a carriage return and a line feed.
  replies["###i\n"] = std::string("\0\0OK\r\n", 6);
  replies["ANT"] = std::string("\0\0\0", 3);
  dovreltest::RadioPeer peer(line_, 115200, replies);
  auto link = Connected(peer);
  EXPECT_EQ(link->SendCommand("###i\n"), 1);
  // The key "ANT" also answers "ANT1\n". A reply did arrive, but three NULs without an OK count as
  // failure.
  EXPECT_EQ(link->SendCommand("ANT1\n"), 0);
  EXPECT_EQ(link->SendCommand("unknown\n"), 0);
  link->CommsClose();
}

TEST_F(ChannelLinkTest, KesmundRadioIsFoundByItsHardwareVersion)
{
  auto replies = dovreltest::SatelChannelRadio();
  // This version carries the radio's name and a software version only, and the search refuses it,
  // so the name alone does not identify the radio.
  replies["SL!V?"] = "Kesmund SW:2.0\r\n";
  {
    // The inner block ends this peer and link before a second peer is started on the same line.
    dovreltest::RadioPeer peer(line_, 115200, replies);
    CSatelTR4Comms link(CString(L"COM8:"), &radio_, nullptr);
    link.SetWaits(QuickLinkWaits(40));
    EXPECT_EQ(link.SoftConnect(nullptr), 0);
    link.CommsClose();
  }
  dovreltest::RadioPeer peer(line_, 115200, dovreltest::SatelChannelRadio());
  auto link = Connected<CSatelTR4Comms>(peer);
  link->CommsClose();
  // This link's close ends with "---": no antenna exchange follows, unlike the other link's close
  // with a band.
  EXPECT_EQ(peer.Heard().back(), "---");
}

// The dialogs on a headless screen.
namespace {

using dovreltest::ControlEnabled;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

// Runs the dialogs modally against a peer. DoModal blocks, so a test hands its steps to script_
// first; they run while the dialog is open, write to the test's locals by reference, and the last
// one closes the dialog.
class ChannelDialogTest : public dlgtest::DialogFixture {
protected:
  void Prepare(CRadioSetupDlg& dlg)
  {
    dlg.SetLinkWaits(QuickLinkWaits(300));
    // Messages are collected here for the test to compare. The lambda holds the fixture's pointer,
    // which is valid as long as the dialog is a local of the test.
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  static std::wstring Label(CWnd& dlg, UINT id)
  {
    CString text;
    dlg.GetDlgItemText(static_cast<int>(id), text);
    return text.GetString();
  }
  // Returns the last n commands, or all of them when fewer were heard. Reads made while the dialog
  // opens come before the writes, so tests compare from the end.
  static std::vector<std::string> Tail(const std::vector<std::string>& heard, std::size_t n)
  {
    return {heard.end() - static_cast<std::ptrdiff_t>(std::min(n, heard.size())), heard.end()};
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioSatelM3TR49 radio_{L"CMR", 8, 115200};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(ChannelDialogTest, UHFRadioShowsItsTableAndSetWritesChannelFECProtocolAndBand)
{
  dovreltest::RadioPeer peer(line_, 115200, dovreltest::SatelChannelRadio());
  CSatelM3TR49RadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> channels;
  std::wstring channel, protocol, fec, band, value1, value2, value1After;
  bool channelEnabled = false;
  // Input and its effect are split over two steps: the first reads the opening state and types,
  // the second sees the label after the channel has changed and then presses Set.
  script_.Run({[&] {
                 channels =
                     dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CSatelChannelRadioDlg::kChannel));
                 channel = SelectedText(dlg, CSatelChannelRadioDlg::kChannel);
                 protocol = SelectedText(dlg, CSatelChannelRadioDlg::kProtocol);
                 fec = SelectedText(dlg, CSatelChannelRadioDlg::kFEC);
                 band = SelectedText(dlg, CSatelChannelRadioDlg::kBand);
                 value1 = Label(dlg, CSatelChannelRadioDlg::kChannelValue);
                 value2 = Label(dlg, CSatelChannelRadioDlg::kChannelValue2);
                 channelEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kChannel);
                 TypeInto(dlg, CSatelChannelRadioDlg::kChannel, {VK_DOWN}); // channel 2
                 TypeInto(dlg, CSatelChannelRadioDlg::kBand, {VK_DOWN});    // "UHF 410-475 MHz"
               },
               [&] {
                 value1After = Label(dlg, CSatelChannelRadioDlg::kChannelValue);
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  // An item is made of the row's index, its first text and its second text. The third and fourth
  // texts appear in the two labels instead, here "12.5 kHz" and "2 W" for channel 1.
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"0,00,438.00000", L"1,01,438.12500", L"2,02,439.25000"}));
  EXPECT_EQ(channel, L"1,01,438.12500");
  EXPECT_EQ(value1, L"12.5 kHz");
  EXPECT_EQ(value2, L"2 W");
  EXPECT_EQ(value1After, L"25 kHz");
  EXPECT_EQ(protocol, L"PDL GMSK");
  EXPECT_EQ(fec, L"On");
  EXPECT_EQ(band, L"(none)"); // the band read does not select an item
  EXPECT_TRUE(channelEnabled);
  EXPECT_TRUE(messages_.empty());
  // Channel and band carry the new choices, while FEC and protocol go back as they were read. The
  // band is also what decides the close: "UHF 410-475 MHz" is written as 1, which gives ANT2.
  EXPECT_EQ(Tail(peer.Heard(), 9), (std::vector<std::string>{"SL$F=2", "SL%F=1", "SL@S=2", "SL&M=1", "SL**>",
                                                             "---", "###i\n", "ANT2\n", "###o\n"}));
}

TEST_F(ChannelDialogTest, SpreadSpectrumRadioWritesOnlyTheBandThenSwitchesTheAntenna)
{
  auto replies = dovreltest::SatelChannelRadio();
  // Band 3 is the reply that puts the dialog into its spread-spectrum form.
  replies["SL&M?"] = "3\r\n";
  dovreltest::RadioPeer peer(line_, 115200, replies);
  CSatelM3TR49RadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  // Each flag starts at the opposite of what is expected, so a script step that never ran cannot
  // pass for a good result.
  bool channelEnabled = true, protocolEnabled = true, fecEnabled = true, captionEnabled = true,
       bandEnabled = false;
  bool spreadSpectrum = false;
  script_.Run({[&] {
                 spreadSpectrum = dlg.SpreadSpectrum();
                 channelEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kChannel);
                 protocolEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kProtocol);
                 fecEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kFEC);
                 captionEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kFECCaption);
                 bandEnabled = ControlEnabled(dlg, CSatelChannelRadioDlg::kBand);
                 // The band combo opens with nothing selected, so the first key reaches the UHF
                 // item and the second this one, which is written as 3.
                 TypeInto(dlg, CSatelChannelRadioDlg::kBand, {VK_DOWN, VK_DOWN}); // "SS 902-928 MHz"
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(spreadSpectrum);
  EXPECT_FALSE(channelEnabled);
  EXPECT_FALSE(protocolEnabled);
  EXPECT_FALSE(fecEnabled);
  EXPECT_FALSE(captionEnabled);
  EXPECT_TRUE(bandEnabled);
  const auto heard = peer.Heard();
  // Reads end in "?" and settings carry "=", so the first "=" marks where Set began. Comparing
  // from there to the end shows that no channel, FEC or protocol was written.
  const auto firstWrite = std::find_if(heard.begin(), heard.end(), [](const std::string& c) {
    return c.find('=') != std::string::npos && c != "SL**>";
  });
  ASSERT_NE(firstWrite, heard.end());
  EXPECT_EQ(std::vector<std::string>(firstWrite, heard.end()),
            (std::vector<std::string>{"SL&M=3", "SL**>", "---", "###i\n", "ANT1\n", "###o\n"}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ChannelDialogTest, SetWithoutABandSendsMinusOneAndNoAntenna)
{
  auto replies = dovreltest::SatelChannelRadio();
  // The key ends at "=", so it answers a band write with whatever value follows.
  replies["SL&M="] = "ERROR\r\n";
  replies["SL$F?"] = "7\r\n"; // beyond the table: nothing selected
  dovreltest::RadioPeer peer(line_, 115200, replies);
  CSatelM3TR49RadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::wstring channel, value1;
  script_.Run({[&] {
    channel = SelectedText(dlg, CSatelChannelRadioDlg::kChannel);
    value1 = Label(dlg, CSatelChannelRadioDlg::kChannelValue);
    PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(channel, L"(none)");
  EXPECT_EQ(value1, L"");
  // The refused band gives one message and stops nothing: the settings are still saved, the link
  // is closed and the dialog ends with IDOK.
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Cannot set freq. band"}));
  EXPECT_EQ(Tail(peer.Heard(), 5), (std::vector<std::string>{"SL&M=-1", "SL**>", "---", "###i\n", "###o\n"}));
}

TEST_F(ChannelDialogTest, KesmundDialogWritesChannelFECAndProtocolThenLeavesCommandMode)
{
  CRadioHalvexKesmund kesmund(L"CMR", 8, 115200);
  dovreltest::RadioPeer peer(line_, 115200, dovreltest::SatelChannelRadio());
  // The radio type creates the dialog and the test owns it. It is declared after the radio and the
  // peer, so it is destroyed before both.
  std::unique_ptr<CDialog> made(kesmund.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* dlg = dynamic_cast<CSatelTR4RadioDlg*>(made.get());
  ASSERT_NE(dlg, nullptr);
  Prepare(*dlg);
  std::wstring title;
  script_.Run({[&] {
                 CString text;
                 dlg->GetWindowText(text);
                 title = text.GetString();
                 TypeInto(*dlg, CSatelChannelRadioDlg::kFEC, {VK_UP}); // "Off"
                 TypeInto(*dlg, CSatelChannelRadioDlg::kProtocol,
                          {VK_UP}); // "PDL 4FSK", one up from "PDL GMSK"
               },
               [&] { PressWindow(dlg->SetButton()); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_EQ(title, L"Kesmund Configuration");
  // The channel was not touched and is written back as 1. "Off" goes out as 0 and "PDL 4FSK" as 1.
  // There is no band write, and nothing follows "---".
  EXPECT_EQ(Tail(peer.Heard(), 5), (std::vector<std::string>{"SL$F=1", "SL%F=0", "SL@S=1", "SL**>", "---"}));
}

TEST_F(ChannelDialogTest, TableThatNeverReadsWholeIsTriedSixTimesAndLeavesTheComboEmpty)
{
  auto replies = dovreltest::SatelChannelRadio();
  replies["SL$C?"] = "4\r\n"; // a fourth channel the radio never answers
  dovreltest::RadioPeer peer(line_, 115200, replies);
  CSatelM3TR49RadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  // Every attempt waits out the channel that never answers, so the wait is cut to 100.
  dlg.SetLinkWaits(QuickLinkWaits(100));
  int items = -1;
  script_.Run({[&] {
    items = dovreltest::DialogCombo(dlg, CSatelChannelRadioDlg::kChannel).GetCount();
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Three rows do arrive on each attempt, but an incomplete table is not shown even in part.
  EXPECT_EQ(items, 0);
  const auto heard = peer.Heard();
  // Each attempt starts over from the count and gets as far as channel 03, hence six of both.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SL$C?"), 6);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SL$L?03"), 6);
}

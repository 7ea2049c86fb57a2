// The Satel 3AS/M3 set-up link and its dialog against a Satel radio on a pseudo-terminal ("COM8:"
// direct): the bytes of every command, the replies each read takes or refuses, the FCS channel
// list, and the dialog on a headless screen read from the radio and written with real input.
#include "dovrel/radio/SatelComms.h"
#include "dovrel/radio/SatelRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/RadioPeer.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using dovreltest::QuickLinkWaits;

// Replaces the real pause in the GSM command sequence, so the test does not have to wait for it.
void NoSatelPause(DWORD) {}

// Gives each test a line and a port name of its own. The peer is left to the test, because its
// replies differ from case to case.
class SatelLinkTest : public ::testing::Test {
protected:
  // Returns the link unconnected, so that each test can call SoftConnect itself and stop with an
  // ASSERT when it fails.
  std::unique_ptr<CSatelComms> Link(DWORD readTotal = 150)
  {
    auto link = std::make_unique<CSatelComms>(CString(L"COM8:"), &radio_, nullptr);
    link->SetWaits(QuickLinkWaits(readTotal));
    link->SetGSMPause(100, &NoSatelPause);
    return link;
  }
  // The commands heard after the connection's own.
  static std::vector<std::string> After(const std::vector<std::string>& heard, std::size_t from)
  {
    // The start is clamped to the size, so a position beyond the list yields no commands.
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
  }

  // com8_ reads line_'s path while it is being built, so line_ has to be declared before it.
  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioSatel3AS radio_{L"CMR", 8, 9600};
};

} // namespace

TEST_F(SatelLinkTest, EveryCommandGoesOutAsTheRadioExpectsIt)
{
  dovreltest::RadioPeer peer(line_, 9600, dovreltest::Satel3ASRadio());
  auto link = Link();
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // These two belong to the connection. The cases below each measure from a size taken just before
  // their own call.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"SL+++", "SL!V?"}));

  struct Case {
    const char* name;
    std::function<int(CSatelComms&)> run;
    std::vector<std::string> sent;
  };
  // Frequencies go out with five decimals, so 438.125 becomes "438.12500". SetGSM takes the
  // character to send: '1' appears after the "=", while 0 leaves nothing there and is preceded by
  // "+++". The channel list asks for the count, here 4, and then for 00 to 03.
  const std::vector<Case> cases = {
      {"frequency", [](CSatelComms& l) { return l.SetFreq(438.125); }, {"SL&F=438.12500"}},
      {"FCS master", [](CSatelComms& l) { return l.SetFCS(Satel_FCSMaster); }, {"SL!M=M"}},
      {"power", [](CSatelComms& l) { return l.SetPower(500); }, {"SL@P=500"}},
      {"save", [](CSatelComms& l) { return l.SaveSettings(); }, {"SL**>"}},
      {"GSM mode 0", [](CSatelComms& l) { return l.SetGSM(0); }, {"+++", "SL@G="}},
      {"GSM mode 1", [](CSatelComms& l) { return l.SetGSM('1'); }, {"SL@G=1"}},
      {"version",
       [](CSatelComms& l) {
         // GetVersion writes into the caller's buffer, so the buffer has the link's own size.
         char reply[CRadioSetupLink::kBufferSize] = {};
         return l.GetVersion(reply);
       },
       {"SL!V?"}},
      {"channels",
       [](CSatelComms& l) {
         std::vector<double> list;
         return l.GetFCSChannels(list);
       },
       {"SL!C?", "SL!F?00", "SL!F?01", "SL!F?02", "SL!F?03"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = peer.Heard().size();
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(After(peer.Heard(), before), c.sent) << c.name;
  }
  link->CommsClose();
  // Closing has a command of its own, which has to be the last thing the radio hears.
  EXPECT_EQ(peer.Heard().back(), "SL++O");
}

TEST_F(SatelLinkTest, ReadsTakeOnlyRepliesThatKeepTheirRule)
{
  struct Case {
    const char* command;
    std::string reply;
    bool accepted;
    double value; // the value read, when accepted
  };
  // An FCS reply is exactly one known letter and a carriage return. A frequency needs "MHz" and a
  // finite number, read from the first nine characters: "438.1250012345" is cut to "438.12500". A
  // power needs a number and "mW", with or without a space between them.
  const std::vector<Case> cases = {
      {"SL!M?", "E\r", true, 'E'},
      {"SL!M?", "M\r", true, 'M'},
      {"SL!M?", "O", false, 0},    // no carriage return
      {"SL!M?", "OK\r", false, 0}, // three characters
      {"SL!M?", "X\r", false, 0},  // no FCS letter
      {"SL&F?", "438.12500 MHz\r\n", true, 438.125},
      {"SL&F?", "438.1250012345 MHz", true, 438.125}, // the first nine characters
      {"SL&F?", "438.12500\r\n", false, 0},           // no "MHz"
      {"SL&F?", "abc MHz\r\n", false, 0},             // no number
      // What the C library reads as no finite number is no frequency either.
      {"SL&F?", "nan MHz\r\n", false, 0},
      {"SL&F?", "-INFINITY MHz\r\n", false, 0},
      {"SL&F?", "1e400 MHz\r\n", false, 0},
      {"SL@P?", "37 mW\r\n", true, 37},
      {"SL@P?", "1000mW", true, 1000},
      {"SL@P?", "mW\r\n", false, 0},
      {"SL@P?", "500 W\r\n", false, 0},
      {"SL!M?", "M\r\n", false, 0}, // a letter and its carriage return, and more after them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " <- " + c.reply);
    auto replies = dovreltest::Satel3ASRadio();
    replies[c.command] = c.reply;
    // Every case gets its own peer and connection, so a refused reply leaves nothing in the line
    // for the next one.
    dovreltest::RadioPeer peer(line_, 9600, replies);
    auto link = Link();
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    int result = 0;
    // One double serves all three reads. The FCS mode has the value of its letter, so it can be
    // compared with 'E' or 'M' directly.
    double value = 0;
    if (std::string(c.command) == "SL!M?") {
      Satel_FCSMode mode = Satel_FCSOff;
      result = link->GetFCS(mode);
      value = mode;
    } else if (std::string(c.command) == "SL&F?") {
      result = link->GetFreq(value);
    } else {
      unsigned long power = 0;
      result = link->GetPower(power);
      value = static_cast<double>(power);
    }
    // A refused reply is judged by the result alone; the value is compared only for accepted ones.
    EXPECT_EQ(result, c.accepted ? 1 : 0);
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
    link->CommsClose();
    // The seed's name is the two characters after "SL" and the case's index, "!M0" for the first
    // case. The index keeps the names apart where several cases share a command. It comes from the
    // address of c, which is why the loop has to take its cases by reference.
    testsupport::LeaveFuzzSeed("slreply", std::string(c.command + 2, 2) + std::to_string(&c - cases.data()),
                               c.reply);
  }
}

TEST_F(SatelLinkTest, ChannelListSkipsFailedChannelsAndKeepsTheOrder)
{
  auto replies = dovreltest::Satel3ASRadio();
  replies.erase("SL!F?00"); // no answer at all
  dovreltest::RadioPeer peer(line_, 9600, replies);
  auto link = Link(100);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // The list starts with an entry of its own to show that the read replaces the contents and does
  // not append to them.
  std::vector<double> channels{1.0};
  // A channel that fails does not fail the whole list: the result stays 1 and the others move up
  // in their order.
  EXPECT_EQ(link->GetFCSChannels(channels), 1);
  EXPECT_EQ(channels, (std::vector<double>{438.125, 439.0}));
}

TEST_F(SatelLinkTest, AChannelAnsweredWithNoFiniteNumberReadsAsOneWithoutANumber)
{
  // A channel answered with no number at all is listed at 0 MHz; one the C library reads as no
  // finite number ("nan", an infinity, beyond a double) is listed so too, not at NaN or infinity.
  auto replies = dovreltest::Satel3ASRadio();
  replies["SL!F?00"] = "abc\r\n";
  replies["SL!F?01"] = "nan\r\n";
  replies["SL!F?02"] = "-INFINITY\r\n";
  replies["SL!F?03"] = "1e400\r\n";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  auto link = Link(100);
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  std::vector<double> channels;
  EXPECT_EQ(link->GetFCSChannels(channels), 1);
  // An answered channel keeps its place even when its text is no number, while one that gives no
  // answer, as in the test before, is left out.
  EXPECT_EQ(channels, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
}

TEST_F(SatelLinkTest, NoChannelsIsAnEmptyListAndAHugeCountIsCutToTwoDigits)
{
  // A channel is asked for with two digits, so 00 to 99 is all that can be named. A count of 250
  // therefore stops after 100 channels.
  for (auto [count, asked] : {std::pair{"0\r\n", 0u}, std::pair{"250\r\n", 100u}}) {
    auto replies = dovreltest::Satel3ASRadio();
    replies["SL!C?"] = count;
    // Without the entries for single channels, the shorter key "SL!F?" below answers for every
    // number.
    for (const char* channel : {"SL!F?00", "SL!F?01", "SL!F?02", "SL!F?03"})
      replies.erase(channel);
    replies["SL!F?"] = "430.00000\r\n";
    dovreltest::RadioPeer peer(line_, 9600, replies);
    auto link = Link(150);
    ASSERT_EQ(link->SoftConnect(nullptr), 1);
    std::vector<double> channels;
    // No channels is a valid answer here and returns 1, unlike the channel-table link, whose
    // GetChannels returns 0 for a count of 0.
    EXPECT_EQ(link->GetFCSChannels(channels), 1);
    EXPECT_EQ(channels.size(), asked) << count;
    // With a count of 0 the count itself is the last question, since no channel is asked for.
    EXPECT_EQ(peer.Heard().back(), asked ? "SL!F?99" : "SL!C?");
    link->CommsClose();
  }
}

TEST_F(SatelLinkTest, RadioWithoutTheModelInItsVersionIsNotFound)
{
  auto replies = dovreltest::Satel3ASRadio();
  // The radio answers, and as a Satel, but with another model than the 3AS the link was made for,
  // so the search ends without a connection.
  replies["SL!V?"] = "Satel 2AS v1.0\r\n";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  CRadioSatel3AS radio(L"CMR", 8, 9600);
  CSatelComms link(CString(L"COM8:"), &radio, nullptr);
  // The search is expected to fail, so short waits keep it from taking long.
  link.SetWaits(QuickLinkWaits(40));
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
  link.CommsClose();
}

// The dialog on a headless screen, its radio on "COM8:".
namespace {

using dovreltest::DialogCombo;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

// Adds the headless screen, the scripted input and a message list to the same line and port. The
// radio object is a member and so outlives the dialogs that hold its pointer.
class SatelDialogTest : public dlgtest::DialogFixture {
protected:
  void Prepare(CRadioSetupDlg& dlg, DWORD readTotal = 150)
  {
    dlg.SetLinkWaits(QuickLinkWaits(readTotal));
    // Message texts are appended in the order they are reported, which lets a test compare the
    // whole list at once.
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioSatel3AS radio_{L"CMR", 8, 9600};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(SatelDialogTest, ShowsTheRadiosSettingsAndMasterStillWritesTheFrequency)
{
  dovreltest::RadioPeer peer(line_, 9600, dovreltest::Satel3ASRadio());
  CSatelRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> frequencies;
  std::wstring fcs, frequency, power;
  bool frequencyEnabledAfter = true;
  bool progressHidden = false;
  // The FCS change is typed in the first step and its effect on the frequency combo is read in the
  // second, once the dialog has handled the key.
  script_.Run({[&] {
                 fcs = SelectedText(dlg, CSatelRadioDlg::kFCS);
                 frequency = SelectedText(dlg, CSatelRadioDlg::kFrequency);
                 power = SelectedText(dlg, CSatelRadioDlg::kPower);
                 frequencies = dlgtest::ComboItems(DialogCombo(dlg, CSatelRadioDlg::kFrequency));
                 progressHidden = !dlg.OwnProgress().IsWindowVisible();
                 TypeInto(dlg, CSatelRadioDlg::kFCS, {VK_DOWN}); // "Off" -> "Master"
               },
               [&] {
                 frequencyEnabledAfter = dovreltest::ControlEnabled(dlg, CSatelRadioDlg::kFrequency);
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(fcs, L"Off");
  // The radio counts four channels, but one of them gives no frequency, so three items are listed.
  EXPECT_EQ(frequencies, (std::vector<std::wstring>{L"437.50000 Mhz", L"438.12500 Mhz", L"439.00000 Mhz"}));
  EXPECT_EQ(frequency, L"438.12500 Mhz");
  EXPECT_EQ(power, L"500 mW");
  EXPECT_TRUE(progressHidden);
  EXPECT_FALSE(frequencyEnabledAfter);
  EXPECT_TRUE(messages_.empty());
  const auto heard = peer.Heard();
  const std::vector<std::string> writes(heard.end() - 5, heard.end());
  // Master disables the frequency combo, yet its selection is still written. Set sends the FCS
  // mode, frequency and power, then saves, and closing the link comes last.
  EXPECT_EQ(writes, (std::vector<std::string>{"SL!M=M", "SL&F=438.12500", "SL@P=500", "SL**>", "SL++O"}));
}

TEST_F(SatelDialogTest, PowerNoItemCarriesKeepsTheFirstAndAnUnlistedFCSLetterSelectsNothing)
{
  auto replies = dovreltest::Satel3ASRadio();
  replies["SL@P?"] = "37 mW\r\n";
  // The link accepts this letter as an FCS mode, but the combo has no item for it.
  replies["SL!M?"] = "E\r";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  CSatelRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::wstring fcs, power;
  bool frequencyEnabled = false;
  script_.Run({[&] {
    fcs = SelectedText(dlg, CSatelRadioDlg::kFCS);
    power = SelectedText(dlg, CSatelRadioDlg::kPower);
    frequencyEnabled = dovreltest::ControlEnabled(dlg, CSatelRadioDlg::kFrequency);
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(fcs, L"(none)");
  // The two combos treat an unlisted value differently: power stays on its first item, although
  // the radio reported 37 mW, while FCS shows no selection.
  EXPECT_EQ(power, L"10 mW");
  EXPECT_TRUE(frequencyEnabled);
  // Cancel wrote nothing and left command mode once, though the link was closed twice.
  const auto heard = peer.Heard();
  // The close command goes out only on the first close; a repeated one stays silent.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SL++O"), 1);
  for (const std::string& command : heard)
    EXPECT_EQ(command.find('='), std::string::npos) << command;
}

TEST_F(SatelDialogTest, SetAfterAFailedConnectionReportsEveryWriteAndStillCloses)
{
  // No radio on the line: every read and write fails.
  testsupport::SilentDevice silent(line_);
  CRadioSatel3AS radio(L"CMR", 8, 115200);
  CSatelRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg, 20);
  script_.Run({[&] {
                 TypeInto(dlg, CSatelRadioDlg::kPower, {VK_DOWN}); // "10 mW"
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Only the power chosen in the script and the save are reported. The FCS mode and the frequency,
  // which the script leaves alone, give no message. The failures do not keep the dialog open
  // either: it ends with IDOK.
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Cannot set power", L"Cannot save settings"}));
}

TEST_F(SatelDialogTest, RadioTypesOpenTheSatelDialogInTheirForm)
{
  CRadioSatel3AS onCom8(L"CMR", 8, 9600), onReceiver(L"CMR", 1, 9600);
  CRadioSatelInternalUHF internal(L"CMR", 8, 9600);
  CRadioHalvexBolvarn bolvarn;
  struct Case {
    CGNSSRadio* radio;
    bool dialog;
    bool direct;
  };
  // Port 8 opens the 3AS directly, while port 1 goes through the receiver. The internal radio is
  // not direct even on port 8, so the port alone does not decide it. The last type offers no
  // dialog at all.
  for (const Case& c : {Case{&onCom8, true, true}, Case{&onReceiver, true, false},
                        Case{&internal, true, false}, Case{&bolvarn, false, false}}) {
    std::unique_ptr<CDialog> dlg(c.radio->GetConfigurationDlg(nullptr, nullptr, nullptr, false));
    ASSERT_EQ(dlg != nullptr, c.dialog);
    // For a type without a dialog, the null pointer checked above is the whole expectation.
    if (!dlg)
      continue;
    auto* satel = dynamic_cast<CSatelRadioDlg*>(dlg.get());
    ASSERT_NE(satel, nullptr);
    EXPECT_EQ(satel->Direct(), c.direct);
    // The dialog refers to the very radio object that made it, so that object has to outlive the
    // dialog.
    EXPECT_EQ(satel->Radio(), c.radio);
    if (c.direct) {
      EXPECT_EQ(satel->PortName(), CString(L"COM8:"));
    }
  }
}

TEST_F(SatelDialogTest, ChannelJustBelowACountOf100HzIsTruncatedAndNotSelected)
{
  auto replies = dovreltest::Satel3ASRadio();
  replies["SL!C?"] = "2\r\n";
  // Frequencies are cut to whole steps of 100 Hz, not rounded: 438.1249999 becomes 438.1249 and is
  // shown as "438.12490". Rounding would have given 438.12500, the frequency the radio reports,
  // and selected it.
  replies["SL!F?00"] = "438.1249999\r\n";
  replies["SL!F?01"] = "ERR\r\n";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  CSatelRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> frequencies;
  std::wstring frequency;
  script_.Run({[&] {
    frequencies = dlgtest::ComboItems(DialogCombo(dlg, CSatelRadioDlg::kFrequency));
    frequency = SelectedText(dlg, CSatelRadioDlg::kFrequency);
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Two channels were counted, but the "ERR" answer gives no item.
  EXPECT_EQ(frequencies, (std::vector<std::wstring>{L"438.12490 Mhz"}));
  EXPECT_EQ(frequency, L"(none)");
}

TEST_F(SatelDialogTest, CallersProgressBarFollowsTheConnectionAndIsClearedAtTheEnd)
{
  dovreltest::RadioPeer peer(line_, 9600, dovreltest::Satel3ASRadio());
  CWnd* host = Open(16503); // any template of the library hosts the bar
  CProgressCtrl outside;
  ASSERT_TRUE(outside.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), host, 4711));
  outside.SetRange(0, 100);
  // Passing a bar makes the dialog report its progress there, so the test can read it from
  // outside.
  CSatelRadioDlg dlg(host, CString(L"COM8:"), &radio_, &outside);
  Prepare(dlg);
  // Starts at -1, a position the bar cannot have with its range of 0 to 100, so a step that never
  // ran would show.
  int duringConnect = -1;
  script_.Run({[&] {
    duringConnect = outside.GetPos();
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The search ended at 100, the reads after the FCS mode set 20; the dialog's end clears it.
  EXPECT_EQ(duringConnect, 20);
  EXPECT_EQ(outside.GetPos(), 0);
  // The bar's window is destroyed explicitly while its host window and the C++ object both still
  // exist.
  outside.DestroyWindow();
}

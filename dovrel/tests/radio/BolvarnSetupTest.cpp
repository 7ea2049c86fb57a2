// The Bolvarn set-up link and dialog against a Bolvarn radio on a pseudo-terminal ("COM8:"
// direct): lines ended "\r\n" without a command mode, the spacing probe of the baud search, the
// replies each read takes or refuses, and the dialog's frequency list on the radio's spacing.
#include "dovrel/radio/BolvarnComms.h"
#include "dovrel/radio/BolvarnRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/RadioPeer.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dovreltest::QuickLinkWaits;

// One pseudo-terminal stands in for the port: the test side of line_ plays the radio while COM8
// resolves to its slave path. com8_ takes that path when it is built, so line_ has to be declared
// before it. The peer is left to the tests, since most of them change its replies first.
class BolvarnLinkTest : public ::testing::Test {
protected:
  // The link comes back unconnected. Its progress sink captures the fixture and appends to tried_,
  // so the link must not outlive the test, and the rates of several links in one test would pile
  // up in the same list.
  std::unique_ptr<CBolvarnComms> Link(DWORD total = 300)
  {
    auto link = std::make_unique<CBolvarnComms>(CString(L"COM8:"), &radio_, nullptr);
    link->SetWaits(QuickLinkWaits(total));
    link->SetProgressSink([this](DWORD baud) { tried_.push_back(baud); });
    return link;
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioHalvexBolvarn radio_{L"CMR", 8, 9600};
  std::vector<DWORD> tried_;
};

} // namespace

TEST_F(BolvarnLinkTest, EveryCommandIsOneLineAndTheCloseSendsNothing)
{
  // Declared before the link, the peer is destroyed after it and can still answer for as long as
  // the link exists.
  dovreltest::RadioPeer peer(line_, 9600, dovreltest::BolvarnRadio());
  auto link = Link();
  ASSERT_EQ(link->SoftConnect(nullptr), 1);
  // A single line is heard for the whole connect: the spacing query both proves the rate and
  // delivers the spacing that GetSavedSpacing hands out afterwards.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"SL&W?\r\n"}));
  EXPECT_EQ(link->GetSavedSpacing(), Bolvarn_12500);
  struct Case {
    const char* name;
    std::function<int(CBolvarnComms&)> run;
    const char* sent;
  };
  // Values go out in the radio's own form: 438.125 is padded to five decimals, 25 W is written as
  // 25000 and the protocol as its number. The reads drop what they fetch, because only the text
  // sent matters here.
  const std::vector<Case> cases = {
      {"frequency", [](CBolvarnComms& l) { return l.SetFreq(438.125); }, "SL&F=438.12500\r\n"},
      {"power", [](CBolvarnComms& l) { return l.SetPower(Bolvarn_25W); }, "SL@P=25000\r\n"},
      {"protocol", [](CBolvarnComms& l) { return l.SetProt(Bolvarn_TrimTalkP); }, "SL@S=3\r\n"},
      {"save", [](CBolvarnComms& l) { return l.SaveSettings(); }, "SL**>\r\n"},
      {"read frequency",
       [](CBolvarnComms& l) {
         double f = 0;
         return l.GetFreq(f);
       },
       "SL&F?\r\n"},
      {"read power",
       [](CBolvarnComms& l) {
         Bolvarn_Power p{};
         return l.GetPower(p);
       },
       "SL@P?\r\n"},
      {"read protocol",
       [](CBolvarnComms& l) {
         Bolvarn_Protocol p{};
         return l.GetProt(p);
       },
       "SL@S?\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(*link), 1) << c.name;
    EXPECT_EQ(peer.Heard().back(), c.sent) << c.name;
  }
  // Counted after the last command, so that an equal count after CommsClose shows that closing put
  // nothing on the line.
  const std::size_t heard = peer.Heard().size();
  link->CommsClose();
  EXPECT_FALSE(link->Connected());
  EXPECT_EQ(peer.Heard().size(), heard);
}

TEST_F(BolvarnLinkTest, ReadsTakeOnlyTheRadiosValues)
{
  // The value is compared only for accepted replies; the 0 in the refused rows is a filler.
  struct Case {
    const char* command;
    std::string reply;
    bool accepted;
    double value;
  };
  // A reply needs its unit, and its number must be one the radio knows: "12.5" without kHz fails,
  // and so does a well-formed "15 kHz". The blank before the unit and the line end may be missing
  // from a spacing, as "25.0kHz" shows. Protocol replies are stricter about their end: "5\r" is
  // taken, "5\r\n" is not.
  const std::vector<Case> cases = {
      {"SL&W?", "12.5 kHz\r\n", true, 12500},
      {"SL&W?", "20 kHz\r\n", true, 20000},
      {"SL&W?", "25.0kHz", true, 25000},
      {"SL&W?", "15 kHz\r\n", false, 0},
      {"SL&W?", "12.5\r\n", false, 0},
      {"SL@P?", "35000 mW\r\n", true, 35000},
      {"SL@P?", "15000 mW\r\n", false, 0},
      {"SL@P?", "10000\r\n", false, 0},
      {"SL@S?", "5\r", true, 5},
      {"SL@S?", "6\r", false, 0},
      {"SL@S?", "5\r\n", false, 0},
      {"SL@S?", "x\r", false, 0},
      {"SL&F?", "438.12500 MHz\r\n", true, 438.125},
      {"SL&F?", "438.125\r\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " <- " + c.reply);
    // A fresh table for each case changes one reply only, so the spacing probe still succeeds when
    // another command is under test.
    auto replies = dovreltest::BolvarnRadio();
    replies[c.command] = c.reply;
    dovreltest::RadioPeer peer(line_, 9600, replies);
    // The spacing is the probe: its read is the connection itself (at the radio's one rate).
    CRadioTarvelloSerial oneRate(L"CMR", 8, 9600);
    // With the fixture's radio, a refused spacing would send the search through five more rates
    // before it failed.
    CBolvarnComms link(CString(L"COM8:"), &oneRate, nullptr);
    link.SetWaits(QuickLinkWaits(200));
    const std::string command = c.command;
    // For a spacing case these two values are already the outcome. For the other commands the
    // connect must succeed first, and both are then overwritten by the read under test.
    int result = link.SoftConnect(nullptr);
    double value = link.GetSavedSpacing();
    if (command != "SL&W?") {
      ASSERT_EQ(result, 1);
      if (command == "SL@P?") {
        Bolvarn_Power power{};
        result = link.GetPower(power);
        // The power enumerators carry milliwatts, so "35000 mW" compares directly with 35000.
        value = power;
      } else if (command == "SL@S?") {
        Bolvarn_Protocol protocol{};
        result = link.GetProt(protocol);
        value = protocol;
      } else {
        result = link.GetFreq(value);
      }
    }
    link.CommsClose();
    EXPECT_EQ(result, c.accepted ? 1 : 0);
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
    // The position of the case in the table numbers its seed, from bolvarn0 to bolvarn13; c has to
    // stay a reference into cases for the subtraction to work.
    testsupport::LeaveFuzzSeed("slreply", "bolvarn" + std::to_string(&c - cases.data()), c.reply);
  }
}

TEST_F(BolvarnLinkTest, RefusedSpacingMovesTheSearchOnToTheNextRate)
{
  auto replies = dovreltest::BolvarnRadio();
  replies["SL&W?"] = "15 kHz\r\n";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  // The short total keeps the test quick, since five of the six rates get no answer at all.
  auto link = Link(40);
  EXPECT_EQ(link->SoftConnect(nullptr), 0);
  // The record's 9600 is tried first, then the remaining rates in rising order without repeating
  // it.
  EXPECT_EQ(tried_, (std::vector<DWORD>{9600, 1200, 2400, 4800, 19200, 38400}));
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"SL&W?\r\n"})); // heard only at its own rate
  link->CommsClose();
}

// The dialog on a headless screen.
namespace {

using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

class BolvarnDialogTest : public dlgtest::DialogFixture {
protected:
  // Has to run before DoModal, because the dialog talks to the radio while it opens. Messages are
  // collected in messages_ and not cleared here.
  void Prepare(CRadioSetupDlg& dlg)
  {
    dlg.SetLinkWaits(QuickLinkWaits(300));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioHalvexBolvarn radio_{L"CMR", 8, 9600};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(BolvarnDialogTest, FrequencyListStepsByTheSpacingAndSetWritesEveryChoice)
{
  struct Case {
    const char* spacing;
    int entries;
    std::wstring second;
  };
  // The list runs from 403 to 473 MHz with both ends included, so 70 MHz in steps of 12.5 kHz
  // gives 5600 + 1 entries, 20 kHz gives 3500 + 1 and 25 kHz gives 2800 + 1.
  for (const Case& c :
       {Case{"12.5 kHz\r\n", 5601, L"403.01250 Mhz"}, Case{"20 kHz\r\n", 3501, L"403.02000 Mhz"},
        Case{"25 kHz\r\n", 2801, L"403.02500 Mhz"}}) {
    SCOPED_TRACE(c.spacing);
    auto replies = dovreltest::BolvarnRadio();
    replies["SL&W?"] = c.spacing;
    dovreltest::RadioPeer peer(line_, 9600, replies);
    CBolvarnRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
    Prepare(dlg);
    messages_.clear();
    std::vector<std::wstring> items;
    std::wstring frequency, power, protocol, powerAfter;
    bool progressVisible = false;
    // The steps run inside DoModal, while the controls exist, and copy what they see into locals
    // that are checked after the dialog has gone. Focus goes to the power combo first so that the
    // injected key reaches it, and the changed selection is read one step later.
    script_.Run({[&] {
                   items = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CBolvarnRadioDlg::kFrequency));
                   frequency = SelectedText(dlg, CBolvarnRadioDlg::kFrequency);
                   power = SelectedText(dlg, CBolvarnRadioDlg::kPower);
                   protocol = SelectedText(dlg, CBolvarnRadioDlg::kProtocol);
                   progressVisible = dlg.OwnProgress().IsWindowVisible() != FALSE;
                   dlg.GetDlgItem(CBolvarnRadioDlg::kPower)->SetFocus();
                 },
                 [&] { platform::gui::InjectKeyPress(VK_DOWN); }, // "35 W"
                 [&] {
                   powerAfter = SelectedText(dlg, CBolvarnRadioDlg::kPower);
                   PressWindow(dlg.SetButton());
                 }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Must stop the test on a mismatch, since the lines below index into items.
    ASSERT_EQ(static_cast<int>(items.size()), c.entries);
    EXPECT_EQ(items.front(), L"403.00000 Mhz");
    EXPECT_EQ(items[1], c.second);
    EXPECT_EQ(items.back(), L"473.00000 Mhz");
    EXPECT_EQ(power, L"25 W");
    EXPECT_EQ(powerAfter, L"35 W");
    EXPECT_EQ(protocol, L"PDL 4FSK");
    EXPECT_TRUE(progressVisible);
    // 438.125 MHz lies on the 12.5 and 25 kHz rasters, not on the 20 kHz one.
    EXPECT_EQ(frequency, std::string(c.spacing) == "20 kHz\r\n" ? L"(none)" : L"438.12500 Mhz");
    const auto heard = peer.Heard();
    std::vector<std::string> writes;
    // Queries carry no '=' and drop out. The save command has none either, so it is matched by its
    // prefix.
    for (const std::string& command : heard)
      if (command.find('=') != std::string::npos || command.rfind("SL**>", 0) == 0)
        writes.push_back(command);
    std::vector<std::string> expected;
    // 438.125 MHz lies 35.125 MHz above the list's start, which is 1756.25 steps of 20 kHz. With
    // nothing selected, Set leaves the frequency out and still writes the rest.
    if (frequency != L"(none)")
      expected.emplace_back("SL&F=438.12500\r\n");
    // The order counts: protocol, then power with the newly chosen 35 W, and the save last so that
    // it covers them.
    expected.insert(expected.end(), {"SL@S=1\r\n", "SL@P=35000\r\n", "SL**>\r\n"});
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(BolvarnDialogTest, RefusedReadsLeaveTheirCombosAndAnOffRasterFrequencyMatchesNothing)
{
  // Two replies are refused for their values. The frequency reply is well formed, but 403.01 falls
  // between the entries 403.0000 and 403.0125.
  auto replies = dovreltest::BolvarnRadio();
  replies["SL@S?"] = "6\r";
  replies["SL@P?"] = "15000 mW\r\n";
  replies["SL&F?"] = "403.01000 MHz\r\n";
  dovreltest::RadioPeer peer(line_, 9600, replies);
  CBolvarnRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::wstring frequency, power, protocol;
  script_.Run({[&] {
    frequency = SelectedText(dlg, CBolvarnRadioDlg::kFrequency);
    power = SelectedText(dlg, CBolvarnRadioDlg::kPower);
    protocol = SelectedText(dlg, CBolvarnRadioDlg::kProtocol);
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(frequency, L"(none)");
  EXPECT_EQ(power, L"(none)");
  EXPECT_EQ(protocol, L"(none)");
  const auto heard = peer.Heard();
  // A refused read is repeated: six queries go out before the dialog gives up and leaves the combo
  // unselected.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SL@S?\r\n"), 6);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SL@P?\r\n"), 6);
}

// The small spread-spectrum radio's configuration dialog on a headless screen against the radio
// on a pseudo-terminal ("COM8:" direct), read from the radio and written with real input: the
// country dialog, the protocol's link rates, the numeric reads, and a radio that does not answer.
#include "dovrel/radio/DrelvinSSComms.h"
#include "dovrel/radio/DrelvinSSRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/DrelvinRadioPeers.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DrelvinSSDialogTest : public dlgtest::DialogFixture {
protected:
  void Prepare(CRadioSetupDlg& dlg, DWORD readTotal = 150)
  {
    dlg.SetLinkWaits(dovreltest::QuickLinkWaits(readTotal));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  // The sets and the leaving of command mode, as the radio's parser reads them.
  static std::vector<std::string> DrelvinSSWrites(dovreltest::ModemKeyPtyPeer& peer)
  {
    std::vector<std::string> out;
    for (const std::string& command : dovreltest::ModemLines(peer.Heard()))
      if (command.rfind("%%set", 0) == 0 || command == "\nato\n")
        out.push_back(command);
    return out;
  }
  // A click in the middle of a control of the active window (a dialog of its own).
  static void PressInActive(UINT id)
  {
    const HWND button = ::GetDlgItem(::GetActiveWindow(), static_cast<int>(id));
    RECT r{};
    ::GetClientRect(button, &r);
    const POINT p = dlgtest::Screen(button, r.right / 2, r.bottom / 2);
    platform::gui::InjectClick(p.x, p.y);
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioDrelvinSS radio_{L"CMR", 8, 38400};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(DrelvinSSDialogTest, ReadsEveryListAndSetWithoutAdvancedWritesNoCountry)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio("10"));
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> modes, channels, rates;
  std::wstring protocol, power, rts, rate, mode, channel, title;
  script_.Run({[&] {
                 modes = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CDrelvinSSRadioDlg::kMode));
                 channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CDrelvinSSRadioDlg::kChannel));
                 rates = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CDrelvinSSRadioDlg::kLinkRate));
                 protocol = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kProtocol);
                 power = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kPower);
                 rts = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kRtsCts);
                 rate = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kLinkRate);
                 mode = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kMode);
                 channel = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kChannel);
                 dovreltest::PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(modes, (std::vector<std::wstring>{L"Off", L"Rover", L"Base", L"Repeater"}));
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"}));
  EXPECT_EQ(rates, (std::vector<std::wstring>{L"3600", L"4800", L"6600", L"9600", L"19200"}));
  EXPECT_EQ(protocol, L"FH915 Plus");
  EXPECT_EQ(power, L"250 mW");
  EXPECT_EQ(rts, L"On");
  EXPECT_EQ(rate, L"9600");
  EXPECT_EQ(mode, L"Rover");
  EXPECT_EQ(channel, L"10"); // "10", not channel 1
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(dlg.CountryIndex(), 1); // read, but not written without "Advanced"
  const auto lines = dovreltest::ModemLines(peer.Heard());
  // "power" is printed three times right before the first set.
  const auto firstSet = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("%%set", 0) == 0; });
  ASSERT_GE(firstSet - lines.begin(), 3);
  EXPECT_EQ(std::vector<std::string>(firstSet - 3, firstSet), std::vector<std::string>(3, "%%print,modem/fh/power\n"));
  EXPECT_EQ(DrelvinSSWrites(peer),
            (std::vector<std::string>{"%%set,modem/fh/rcts,1\n", "%%set,modem/fh/rlink,3\n", "%%set,modem/fh/extrlink,3\n",
                                      "%%set,modem/fh/type,1\n", "%%set,modem/fh/base,10\n", "%%set,modem/fh/prot,1\n",
                                      "%%set,modem/fh/power,1\n", "\nato\n"}));
}

TEST_F(DrelvinSSDialogTest, CountryChosenInTheAdvancedDialogIsWritten)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio());
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::wstring offered;
  script_.Run({[&] { dovreltest::PressWindow(dlg.AdvancedButton()); },
               [&] {
                 // The country dialog is up with the radio's Australia; one down: New Zealand.
                 CComboBox* list = static_cast<CComboBox*>(
                     CWnd::FromHandle(::GetDlgItem(::GetActiveWindow(), CHalvexSS_AdvDlg::kCountry)));
                 CString text;
                 list->GetLBText(list->GetCurSel(), text);
                 offered = text.GetString();
                 list->SetFocus();
                 dlgtest::Pump();
                 dlgtest::Key(VK_DOWN);
               },
               [&] { PressInActive(CRadioSetupDlg::kSet); },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(offered, L"Australia");
  EXPECT_EQ(dlg.CountryIndex(), 2);
  const auto written = DrelvinSSWrites(peer);
  ASSERT_GE(written.size(), 3u);
  // The country goes between the protocol and the power.
  EXPECT_EQ(std::vector<std::string>(written.end() - 4, written.end()),
            (std::vector<std::string>{"%%set,modem/fh/prot,1\n", "%%set,modem/fh/loc,2\n", "%%set,modem/fh/power,1\n",
                                      "\nato\n"}));
}

TEST_F(DrelvinSSDialogTest, CancelledCountryDialogLeavesTheCountryUnwritten)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio());
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  script_.Run({[&] { dovreltest::PressWindow(dlg.AdvancedButton()); },
               [&] {
                 ::SetFocus(::GetDlgItem(::GetActiveWindow(), CHalvexSS_AdvDlg::kCountry));
                 dlgtest::Pump();
                 dlgtest::Key(VK_DOWN);
               },
               [&] { PressInActive(CRadioSetupDlg::kCancel); },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(dlg.CountryIndex(), 1);
  for (const std::string& command : DrelvinSSWrites(peer))
    EXPECT_EQ(command.find("loc"), std::string::npos) << command;
}

TEST_F(DrelvinSSDialogTest, EachProtocolKeepsItsOwnLinkRate)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::DrelvinSSRadio());
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> plainRates;
  std::wstring plainRate, plusRate;
  script_.Run({[&] { dovreltest::TypeInto(dlg, CDrelvinSSRadioDlg::kProtocol, {VK_UP}); }, // -> "FH915"
               [&] {
                 plainRates = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CDrelvinSSRadioDlg::kLinkRate));
                 plainRate = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kLinkRate);
                 dovreltest::TypeInto(dlg, CDrelvinSSRadioDlg::kLinkRate, {VK_DOWN}); // 24000 -> 51000
               },
               [&] { dovreltest::TypeInto(dlg, CDrelvinSSRadioDlg::kProtocol, {VK_DOWN}); }, // -> "FH915 Plus"
               [&] {
                 plusRate = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kLinkRate);
                 dovreltest::TypeInto(dlg, CDrelvinSSRadioDlg::kProtocol, {VK_UP}); // -> "FH915"
               },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(plainRates, (std::vector<std::wstring>{L"9600", L"12000", L"17000", L"24000", L"51000"}));
  EXPECT_EQ(plainRate, L"24000");
  EXPECT_EQ(plusRate, L"9600");
  const auto written = DrelvinSSWrites(peer);
  for (const char* expected : {"%%set,modem/fh/rlink,4\n", "%%set,modem/fh/extrlink,3\n", "%%set,modem/fh/prot,0\n"})
    EXPECT_NE(std::find(written.begin(), written.end(), expected), written.end()) << expected;
}

TEST_F(DrelvinSSDialogTest, NumericRepliesSelectByTheFirstRuleThatMatches)
{
  auto replies = dovreltest::DrelvinSSRadio();
  replies["%%print,modem/fh/power"] = dovreltest::PrintReply("power", "10"); // "0" and "1": 0
  replies["%%print,modem/fh/type"] = dovreltest::PrintReply("type", "Rover"); // no number: left alone
  replies["%%set,modem/fh/rcts"] = "ERROR\r\n";
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::wstring power, mode;
  script_.Run({[&] {
                 power = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kPower);
                 mode = dovreltest::SelectedText(dlg, CDrelvinSSRadioDlg::kMode);
                 dovreltest::PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(power, L"1000 mW");
  EXPECT_EQ(mode, L"(none)");
  const auto lines = dovreltest::ModemLines(peer.Heard());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "%%print,modem/fh/type\n"), 6);
  // The failed set is told and the sequence goes on; the mode never read is not written.
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"cannot set RTS/CTS"});
  const auto written = DrelvinSSWrites(peer);
  for (const std::string& command : written)
    EXPECT_EQ(command.find("/type,"), std::string::npos) << command;
  EXPECT_EQ(written.back(), "\nato\n");
  EXPECT_EQ(written[written.size() - 2], "%%set,modem/fh/power,0\n");
}

TEST_F(DrelvinSSDialogTest, SilentRadioCancelsTheDialogWithItsMessage)
{
  testsupport::SilentDevice silent(line_);
  CDrelvinSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg, 20);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(DrelvinSSDialogTest, RadioTypeOpensItsDialogThroughTheReceiver)
{
  std::unique_ptr<CDialog> made(radio_.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* ss = dynamic_cast<CDrelvinSSRadioDlg*>(made.get());
  ASSERT_NE(ss, nullptr);
  EXPECT_EQ(radio_.GNSSPort(), 4); // the type's only port: never the Bluetooth port 8
  EXPECT_FALSE(ss->Direct());
  EXPECT_EQ(ss->Radio(), &radio_);
}

// The spread-spectrum radio's configuration dialog on a headless screen against a modem on a
// pseudo-terminal ("COM8:" direct), read from the modem and written with real input: an FH915
// and an FH915 Plus with and without a country, and a modem that does not answer.
#include "dovrel/radio/HalvexSSComms.h"
#include "dovrel/radio/HalvexSSRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/ModemKeyRadioPeers.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class HalvexSSDialogTest : public dlgtest::DialogFixture {
protected:
  void Prepare(CRadioSetupDlg& dlg, DWORD readTotal = 150)
  {
    dlg.SetLinkWaits(dovreltest::QuickLinkWaits(readTotal));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  // The commands heard after the connection's ("++++" and "ati").
  std::vector<std::string> Written(dovreltest::ModemKeyPtyPeer& peer)
  {
    std::vector<std::string> out;
    for (const std::string& command : dovreltest::ModemLines(peer.Heard()))
      if (command.rfind("%%set", 0) == 0 || command == "\nato\n")
        out.push_back(command);
    return out;
  }
  static bool Visible(CWnd& dlg, UINT id) { return dlg.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE; }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  CRadioInternalSS radio_{L"CMR", 8, 38400};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(HalvexSSDialogTest, PlainFH915ShowsFiveChannelsAndWritesNoProtocolOrCountry)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(false));
  CHalvexSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> channels, modes;
  std::wstring mode, power, rate, rts, channel;
  bool protocolShown = true, advancedShown = true;
  script_.Run({[&] {
                 channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRadioDlg::kChannel));
                 modes = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRadioDlg::kMode));
                 mode = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kMode);
                 power = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kPower);
                 rate = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kLinkRate);
                 rts = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kRtsCts);
                 channel = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kChannel);
                 protocolShown = Visible(dlg, CHalvexSSRadioDlg::kProtocol);
                 advancedShown = dlg.AdvancedButton()->IsWindowVisible() != FALSE;
                 dovreltest::TypeInto(dlg, CHalvexSSRadioDlg::kChannel, {VK_DOWN}); // 3 -> 4
               },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
  EXPECT_EQ(modes, (std::vector<std::wstring>{L"Off", L"Rover", L"Base"}));
  EXPECT_EQ(mode, L"Rover");
  EXPECT_EQ(power, L"250 mW");
  EXPECT_EQ(rate, L"24000");
  EXPECT_EQ(rts, L"On");
  EXPECT_EQ(channel, L"3");
  EXPECT_FALSE(protocolShown);
  EXPECT_FALSE(advancedShown);
  EXPECT_TRUE(messages_.empty());
  // Neither the protocol nor the country is asked for.
  for (const std::string& command : dovreltest::ModemLines(peer.Heard()))
    EXPECT_TRUE(command.find("prot") == std::string::npos && command.find("loc") == std::string::npos) << command;
  EXPECT_EQ(Written(peer), (std::vector<std::string>{"%%set,modem/fh/rcts,1\n", "%%set,modem/fh/rlink,3\n",
                                                     "%%set,modem/fh/extrlink,3\n", "%%set,modem/fh/type,1\n",
                                                     "%%set,modem/fh/base,4\n", "%%set,modem/fh/power,1\n",
                                                     "\nato\n"}));
}

TEST_F(HalvexSSDialogTest, PlusModemWithCountryFirmwareWritesTheChosenCountry)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(true, "1.10", "10"));
  CHalvexSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  int offered = -1;
  dlg.SetCountryChooser([&](int country) {
    offered = country;
    return 2; // New Zealand
  });
  std::vector<std::wstring> modes, rates;
  std::wstring protocol, channel, rate;
  bool protocolShown = false, advancedShown = false;
  script_.Run({[&] {
                 modes = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRadioDlg::kMode));
                 rates = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRadioDlg::kLinkRate));
                 protocol = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kProtocol);
                 channel = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kChannel);
                 rate = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kLinkRate);
                 protocolShown = Visible(dlg, CHalvexSSRadioDlg::kProtocol);
                 advancedShown = dlg.AdvancedButton()->IsWindowVisible() != FALSE;
                 dovreltest::PressWindow(dlg.AdvancedButton());
               },
               [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(modes, (std::vector<std::wstring>{L"Off", L"Rover", L"Base", L"Repeater"}));
  EXPECT_EQ(rates, (std::vector<std::wstring>{L"3600", L"4800", L"6600", L"9600", L"19200"}));
  EXPECT_EQ(protocol, L"FH915 Plus");
  EXPECT_EQ(channel, L"10"); // "10", not channel 1
  EXPECT_EQ(rate, L"9600");
  EXPECT_TRUE(protocolShown);
  EXPECT_TRUE(advancedShown);
  EXPECT_EQ(offered, 1); // the modem's Australia
  EXPECT_EQ(dlg.CountryIndex(), 2);
  EXPECT_EQ(Written(peer), (std::vector<std::string>{"%%set,modem/fh/rcts,1\n", "%%set,modem/fh/rlink,3\n",
                                                     "%%set,modem/fh/extrlink,3\n", "%%set,modem/fh/type,1\n",
                                                     "%%set,modem/fh/base,10\n", "%%set,modem/fh/prot,1\n",
                                                     "%%set,modem/fh/loc,2\n", "%%set,modem/fh/power,1\n",
                                                     "\nato\n"}));
}

TEST_F(HalvexSSDialogTest, CountryIsLeftAloneWithoutItsFirmwareOrItsRead)
{
  struct Case {
    const char* name;
    std::string firmware;
    bool locAnswers;
  };
  const std::vector<Case> cases = {{"firmware 1.0", "1.00", true}, {"loc never read", "1.10", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replies = dovreltest::SpreadSpectrumModem(true, c.firmware);
    if (!c.locAnswers)
      replies["%%print,modem/fh/loc"] = "ERROR\r\n";
    dovreltest::ModemKeyPtyPeer peer(line_, 38400, replies);
    CHalvexSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
    Prepare(dlg);
    bool advancedShown = true;
    testsupport::ModalScript script;
    script.Run({[&] {
                  advancedShown = dlg.AdvancedButton()->IsWindowVisible() != FALSE;
                  dovreltest::PressWindow(dlg.SetButton());
                }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(advancedShown);
    const auto heard = dovreltest::ModemLines(peer.Heard());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "%%print,modem/fh/loc\n"), c.locAnswers ? 0 : 6);
    for (const std::string& command : Written(peer))
      EXPECT_EQ(command.find("loc"), std::string::npos) << command;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "%%set,modem/fh/prot,1\n"), 1);
  }
}

TEST_F(HalvexSSDialogTest, ChoosingTheProtocolSwapsTheLinkRatesByProtocolNumber)
{
  dovreltest::ModemKeyPtyPeer peer(line_, 38400, dovreltest::SpreadSpectrumModem(true));
  CHalvexSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> rates;
  std::wstring rate;
  script_.Run({[&] { dovreltest::TypeInto(dlg, CHalvexSSRadioDlg::kProtocol, {VK_UP}); }, // -> "FH915"
               [&] {
                 rates = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRadioDlg::kLinkRate));
                 rate = dovreltest::SelectedText(dlg, CHalvexSSRadioDlg::kLinkRate);
                 dovreltest::PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(rates, (std::vector<std::wstring>{L"9600", L"12000", L"17000", L"24000", L"51000"}));
  EXPECT_EQ(rate, L"24000");
  const auto written = Written(peer);
  EXPECT_NE(std::find(written.begin(), written.end(), "%%set,modem/fh/prot,0\n"), written.end());
}

TEST_F(HalvexSSDialogTest, SilentModemCancelsTheDialogWithItsMessage)
{
  testsupport::SilentDevice silent(line_);
  CHalvexSSRadioDlg dlg(nullptr, CString(L"COM8:"), &radio_, nullptr);
  Prepare(dlg, 20);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(HalvexSSDialogTest, RadioTypesOpenTheirDialogsInTheirForm)
{
  std::unique_ptr<CDialog> direct(radio_.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* ss = dynamic_cast<CHalvexSSRadioDlg*>(direct.get());
  ASSERT_NE(ss, nullptr);
  EXPECT_TRUE(ss->Direct());
  EXPECT_EQ(ss->PortName(), CString(L"COM8:"));
  CRadioInternalSS behind(L"CMR", 1, 38400);
  std::unique_ptr<CDialog> piped(behind.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  ASSERT_NE(dynamic_cast<CHalvexSSRadioDlg*>(piped.get()), nullptr);
  EXPECT_FALSE(static_cast<CHalvexSSRadioDlg*>(piped.get())->Direct());
}

TEST_F(HalvexSSDialogTest, DirectPortDialogOpensTheConfigurationOnTheChosenPortAndRate)
{
  CHalvexSSRepeaterDirectDlg dlg(nullptr);
  std::wstring port;
  std::vector<std::wstring> ports, bauds;
  CString opened;
  DWORD rate = 0;
  std::wstring status;
  dlg.SetConfigurationRunner([&](CHalvexSSRadioDlg& configuration) -> INT_PTR {
    opened = configuration.PortName();
    rate = configuration.Radio()->GNSSBaudRate();
    return IDCANCEL;
  });
  script_.Run({[&] {
                 ports = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRepeaterDirectDlg::kPort));
                 bauds = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexSSRepeaterDirectDlg::kBaud));
                 dlg.SendMessage(kRadioConnectProgressMessage, 19200, 0);
                 CString text;
                 dlg.GetDlgItem(CHalvexSSRepeaterDirectDlg::kStatus)->GetWindowText(text);
                 status = text.GetString();
                 dovreltest::TypeInto(dlg, CHalvexSSRepeaterDirectDlg::kPort, {VK_DOWN});
                 dovreltest::TypeInto(dlg, CHalvexSSRepeaterDirectDlg::kBaud, {VK_UP}); // 38400 -> 19200
               },
               [&] { dovreltest::PressWindow(dlg.GetDlgItem(CRadioSetupDlg::kSet)); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(ports, (std::vector<std::wstring>{L"COM1", L"COM2"}));
  EXPECT_EQ(bauds, (std::vector<std::wstring>{L"9600", L"19200", L"38400", L"57600"}));
  EXPECT_EQ(status, L"Connecting to radio at 19200bps");
  EXPECT_EQ(opened, CString(L"COM2:"));
  EXPECT_EQ(rate, 19200u);
  ASSERT_NE(dlg.Radio(), nullptr);
  EXPECT_EQ(dlg.Radio()->Identifier(), CRadioInternalSS::StaticIdentifier());
}

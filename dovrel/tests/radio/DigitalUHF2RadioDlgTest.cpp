// The digital UHF 2 radio's configuration dialog on a headless screen, its radio on "COM8:":
// the lists read from the radio and fixed by the protocol and channel rules, real input on the
// protocol list, the write sequence of "Set", a power the list does not hold, the keep-alive on
// a shortened period, and the radio type opening the dialog in its two forms.
#include "dovrel/radio/DigitalUHF2RadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/DigitalUHF2Peer.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace digital_uhf2_dlg_test {
namespace {

using dovreltest::ControlEnabled;
using dovreltest::DialogCombo;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

using Items = std::vector<std::wstring>;
// The guard times around "DATAMODE", told apart from the other waits by their length.
constexpr DWORD kDataModeGuard = 7;

class DigitalUHF2Dialog : public dlgtest::DialogFixture {
protected:
  void Prepare(CDigitalUHF2RadioDlg& dlg)
  {
    DigitalUHF2Waits waits;
    waits.DataModeGuard = kDataModeGuard;
    waits.Pause = peer_.DataModeGuard(kDataModeGuard);
    waits.ReadInterval = 5;
    waits.ReadPerByte = 0;
    waits.ReadPerCall = 150;
    dlg.SetLinkWaits(waits);
    dlg.SetRateSink([](DWORD) {});
    dlg.SetMessageSink([this](const CString& text, UINT) { messages_.emplace_back(text.GetString()); });
  }
  void Set(const std::string& name, int value)
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    peer_.state->values[name] = value;
  }
  // The lines the radio heard after the first `from`.
  std::vector<std::string> LinesAfter(std::size_t from)
  {
    const auto lines = peer_.Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  dovreltest::DigitalUHF2Peer peer_;
  // The radio on the line, hearing at `rate`.
  std::unique_ptr<testsupport::PtyPeer> Listen(DWORD rate)
  {
    return std::make_unique<testsupport::PtyPeer>(line_, testsupport::LineSettings{rate, 8, 0, 0},
                                                  peer_.Answerer());
  }
  std::unique_ptr<testsupport::PtyPeer> pty_ = Listen(38400);
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(DigitalUHF2Dialog, TrimTalkOnANarrowChannelGives4800AndFixedScramblingAndPDLBringsDisabledBack)
{
  Set("LINK PROT", 7);
  Set("LINK UCHAN", 1); // 12.5 kHz, 27 dBm
  Set("LINK MOD", 5);
  Set("LINK SCRAM", 1);
  Set("LINK FEC", 1);
  Set("LINK PWRW", 200);
  CRadioDigitalUHF2 radio(L"CMR", 8, 38400); // the machine-control box: rover protocols only
  CDigitalUHF2RadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  Items protocols, channels, modulations, scramblings, powers, scramblingsAfter;
  std::wstring protocol, channel, power, rate, scrambling, rateAfter, modulationAfter;
  bool scramblingEnabled = true, rateEnabled = true, scramblingEnabledAfter = false;
  std::size_t before = 0;
  script_.Run({[&] {
                 protocols = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kProtocol));
                 channels = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kChannel));
                 modulations = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kModulation));
                 scramblings = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kScrambling));
                 powers = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kPower));
                 protocol = SelectedText(dlg, CDigitalUHF2RadioDlg::kProtocol);
                 channel = SelectedText(dlg, CDigitalUHF2RadioDlg::kChannel);
                 power = SelectedText(dlg, CDigitalUHF2RadioDlg::kPower);
                 rate = SelectedText(dlg, CDigitalUHF2RadioDlg::kLinkRate);
                 scrambling = SelectedText(dlg, CDigitalUHF2RadioDlg::kScrambling);
                 scramblingEnabled = ControlEnabled(dlg, CDigitalUHF2RadioDlg::kScrambling);
                 rateEnabled = ControlEnabled(dlg, CDigitalUHF2RadioDlg::kLinkRate);
                 TypeInto(dlg, CDigitalUHF2RadioDlg::kProtocol, {VK_DOWN}); // "PDL Rover"
               },
               [&] {
                 scramblingsAfter = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kScrambling));
                 scramblingEnabledAfter = ControlEnabled(dlg, CDigitalUHF2RadioDlg::kScrambling);
                 modulationAfter = SelectedText(dlg, CDigitalUHF2RadioDlg::kModulation);
                 rateAfter = SelectedText(dlg, CDigitalUHF2RadioDlg::kLinkRate);
                 before = peer_.Lines().size();
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(protocols, (Items{L"Satel Rover", L"Satel FCS Rover", L"TrimTalk Rover", L"PDL Rover"}));
  EXPECT_EQ(channels, (Items{L"438.12500MHz 25.0kHz", L"438.25000MHz 12.5kHz"}));
  EXPECT_EQ(protocol, L"TrimTalk Rover");
  EXPECT_EQ(channel, L"438.25000MHz 12.5kHz");
  EXPECT_EQ(modulations, (Items{L"GMSK"}));
  EXPECT_EQ(scramblings, (Items{L"Enabled"}));
  EXPECT_EQ(scrambling, L"Enabled");
  EXPECT_FALSE(scramblingEnabled);
  EXPECT_EQ(rate, L"4800");
  EXPECT_FALSE(rateEnabled);
  EXPECT_EQ(powers, (Items{L"10 mW", L"20 mW", L"50 mW", L"100 mW", L"200 mW", L"500 mW"}));
  EXPECT_EQ(power, L"200 mW");
  EXPECT_EQ(scramblingsAfter, (Items{L"Disabled", L"Enabled"}));
  EXPECT_TRUE(scramblingEnabledAfter);
  EXPECT_EQ(modulationAfter, L"GMSK");
  EXPECT_EQ(rateAfter, L"4800");
  // Direct mode runs the port at the rate it found: no rate change, then the save and data mode.
  EXPECT_EQ(LinesAfter(before),
            (std::vector<std::string>{"LINK UCHAN 1", "LINK PWRW 200", "LINK MOD 5", "LINK FEC 1",
                                      "LINK PROT 12", "LINK SCRAM 1", "SAVE", "DATAMODE"}));
}

TEST_F(DigitalUHF2Dialog, PowerOutsideTheListIsLeftAloneAndSatelFixesItsModulationAndScrambling)
{
  Set("LINK PROT", 15);
  Set("LINK UCHAN", 0); // 25 kHz
  Set("LINK PWRW", 5000);
  Set("LINK SCRAM", 1);
  CRadioDigitalUHF2 radio(L"CMR", 8, 38400, L"Turvane Base");
  CDigitalUHF2RadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  Items protocols, modulations;
  std::wstring power, rate, scrambling;
  bool powerEnabled = true, scramblingEnabled = true;
  std::size_t before = 0;
  script_.Run({[&] {
    protocols = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kProtocol));
    modulations = dlgtest::ComboItems(DialogCombo(dlg, CDigitalUHF2RadioDlg::kModulation));
    power = SelectedText(dlg, CDigitalUHF2RadioDlg::kPower);
    powerEnabled = ControlEnabled(dlg, CDigitalUHF2RadioDlg::kPower);
    rate = SelectedText(dlg, CDigitalUHF2RadioDlg::kLinkRate);
    scrambling = SelectedText(dlg, CDigitalUHF2RadioDlg::kScrambling);
    scramblingEnabled = ControlEnabled(dlg, CDigitalUHF2RadioDlg::kScrambling);
    before = peer_.Lines().size();
    PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.PowerUnlisted());
  EXPECT_EQ(protocols.size(), 7u);
  EXPECT_EQ(power, L"(none)");
  EXPECT_FALSE(powerEnabled);
  EXPECT_EQ(modulations, (Items{L"4FSK"}));
  EXPECT_EQ(rate, L"19200");
  EXPECT_EQ(scrambling, L"Disabled");
  EXPECT_FALSE(scramblingEnabled);
  const auto written = LinesAfter(before);
  EXPECT_EQ(std::count_if(written.begin(), written.end(),
                          [](const std::string& line) { return line.rfind("LINK PWRW", 0) == 0; }),
            0);
  EXPECT_EQ(written, (std::vector<std::string>{"LINK UCHAN 0", "LINK MOD 6", "LINK FEC 0", "LINK PROT 15",
                                               "LINK SCRAM 0", "SAVE", "DATAMODE"}));
}

TEST_F(DigitalUHF2Dialog, KeepAliveRunsOnItsPeriodUntilCancel)
{
  CRadioDigitalUHF2 radio(L"CMR", 8, 38400);
  CDigitalUHF2RadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  EXPECT_EQ(dlg.KeepAlivePeriod(), 10000u);
  Prepare(dlg);
  dlg.SetKeepAlivePeriod(50);
  auto keepAlives = [&] {
    const auto lines = peer_.Lines();
    return std::count(lines.begin(), lines.end(), "AT");
  };
  bool three = false;
  // The step hands the dialog's messages on one at a time until three keep-alives went out.
  testsupport::ModalScript script(100000);
  script.Run({[&] {
    three = testsupport::WaitForQuickly(
        [&] {
          MSG m;
          if (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
          }
          return keepAlives() >= 3;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(1));
    PressWindow(dlg.CancelSetupButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(three);
  const auto lines = peer_.Lines();
  EXPECT_EQ(lines.back(), "DATAMODE");
  // Only queries and keep-alives went out: no setting and no save.
  for (const std::string& line : lines)
    EXPECT_TRUE(line == "SAVE" ? false : !std::isdigit(static_cast<unsigned char>(line.back()))) << line;
}

TEST_F(DigitalUHF2Dialog, SilentRadioFailsTheConnection)
{
  pty_.reset();
  pty_ = Listen(1200); // a rate the radio type does not list
  CRadioDigitalUHF2 radio(L"CMR", 8, 38400);
  CDigitalUHF2RadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  DigitalUHF2Waits waits;
  waits.Pause = [](DWORD) {};
  waits.ReadInterval = 5;
  waits.ReadPerByte = 0;
  waits.ReadPerCall = 5;
  dlg.SetLinkWaits(waits);
  script_.Run({[] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(DigitalUHF2Dialog, RadioTypeOpensTheDialogOnCom8OrThroughTheReceiver)
{
  CRadioDigitalUHF2 onCom8(L"CMR", 8, 38400), onReceiver(L"CMR", 1, 38400);
  for (CGNSSRadio* radio : {static_cast<CGNSSRadio*>(&onCom8), static_cast<CGNSSRadio*>(&onReceiver)}) {
    std::unique_ptr<CDialog> dlg(radio->GetConfigurationDlg(nullptr, nullptr, nullptr, false));
    auto* uhf = dynamic_cast<CDigitalUHF2RadioDlg*>(dlg.get());
    ASSERT_NE(uhf, nullptr);
    EXPECT_EQ(uhf->Radio(), radio);
    EXPECT_EQ(uhf->Direct(), radio == &onCom8);
    if (uhf->Direct()) {
      EXPECT_EQ(uhf->PortName(), CString(L"COM8:"));
    }
  }
}

} // namespace digital_uhf2_dlg_test

// The Arwest UHF set-up dialog on a headless screen with real input, its radio on "COM8:" (a
// radio of the command language on a pseudo-terminal) or behind a port of the receiver
// simulator: the protocols, powers and channels it offers from the record and the channel map,
// the protocol's dependencies, the reads and their messages, and what "Set" writes.
#include "dovrel/radio/ArwestUHFRadioDlg.h"

#include "dovrel/radio/ArwestUHFComms.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/radio/RadioCommandDlgTestSupport.h"
#include "dovrel/tests/support/LinkCommandRadio.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace arwest_dialog_test {

using dovreltest::ControlEnabled;
using dovreltest::DialogCombo;
using dovreltest::LinkCommandRadio;
using dovreltest::LinkCommandRadioOnPty;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;
using Dlg = CArwestUHFRadioDlg;

// A radio with channels 1, 5 and 81, its highest power code 40, on PDL Rover at channel 5.
LinkCommandRadio::Options ArwestRadio(std::map<std::string, std::string> changes = {})
{
  LinkCommandRadio::Options options;
  // A complete set of answers, so a test names only what it changes.
  options.values = {{"LINK PWRB", "27"}, {"LINK PROT", "12"}, {"LINK CHAN", "5"},  {"LINK MOD", "5"},
                    {"LINK FEC", "1"},   {"LINK RTR", "0"},   {"LINK SCRAM", "3"}, {"LINK SPACE", "1"}};
  // An empty value removes the setting, so the radio has no answer for it; other values replace or
  // add one. {"LINK PROT", ""} makes the protocol unreadable, while {"LINK PROT", "0"} makes it
  // readable but wrong.
  for (auto& [name, value] : changes)
    if (value.empty())
      options.values.erase(name);
    else
      options.values[name] = value;
  // Each map line holds channel, frequency in MHz and highest power code. The channel numbers have
  // gaps, so a list position mistaken for a channel number would show.
  options.map = "1,410.00000,40\r\n5,410.02500,40\r\n81,410.50000,40\r\n";
  return options;
}

class ArwestDialogTest : public dovreltest::CommandDialogTest {};

} // namespace arwest_dialog_test

using namespace arwest_dialog_test;

TEST_F(ArwestDialogTest, OffersTheMapsChannelsAndPowersAndWritesInOrder)
{
  LinkCommandRadioOnPty peer(line_, 38400, ArwestRadio());
  // The receiver kind matters here: a base is offered rover and base protocols, a machine control
  // box only the rover ones.
  CRadioArwestUHF radio(L"CMR", 8, 38400, L"Turvane Base");
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> channels, powers, protocols, modulations, rates;
  std::wstring channel, power, protocol, modulation, fec, scrambling, rate;
  // Both flags start opposite to the expected result, so neither check can pass by default.
  bool scramblingEnabled = false, repeaterShown = true;
  script_.Run({[&] {
                 channels = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kChannel));
                 powers = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kPower));
                 protocols = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kProtocol));
                 modulations = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kModulation));
                 rates = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kLinkRate));
                 channel = SelectedText(dlg, Dlg::kChannel);
                 power = SelectedText(dlg, Dlg::kPower);
                 protocol = SelectedText(dlg, Dlg::kProtocol);
                 modulation = SelectedText(dlg, Dlg::kModulation);
                 fec = SelectedText(dlg, Dlg::kFEC);
                 scrambling = SelectedText(dlg, Dlg::kScrambling);
                 rate = SelectedText(dlg, Dlg::kLinkRate);
                 scramblingEnabled = ControlEnabled(dlg, Dlg::kScrambling);
                 repeaterShown = dlg.GetDlgItem(Dlg::kRepeater)->IsWindowVisible() != FALSE;
                 // The selection moves from the second to the third entry, which is channel 81 in
                 // the map.
                 TypeInto(dlg, Dlg::kChannel, {VK_DOWN}); // channel 81
               },
               [&] { TypeInto(dlg, Dlg::kPower, {VK_DOWN}); }, // 500 mW -> 1 W
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script_.GaveUp());
  // The number in front is the position in the list, not the channel: channel 5 is shown as "1
  // 410.02500Mhz". The channel itself appears only in the command, "LINK CHAN 81".
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"0 410.00000Mhz", L"1 410.02500Mhz", L"2 410.50000Mhz"}));
  // Highest power code 40: up to 10 W.
  EXPECT_EQ(powers, (std::vector<std::wstring>{L"10 mW", L"100 mW", L"250 mW", L"500 mW", L"1 W", L"2 W",
                                               L"5 W", L"10 W"}));
  EXPECT_EQ(protocols, (std::vector<std::wstring>{L"Simplex Rover", L"Simplex Base", L"TrimMark Rover",
                                                  L"TrimMark Base", L"PDL Rover", L"PDL Base"}));
  EXPECT_EQ(modulations, (std::vector<std::wstring>{L"GMSK"}));
  EXPECT_EQ(rates, (std::vector<std::wstring>{L"4800", L"9600"}));
  EXPECT_EQ(channel, L"1 410.02500Mhz");
  EXPECT_EQ(power, L"500 mW");
  // Protocol 12 is PDL Rover, and with it come GMSK as the only modulation and a scrambling value
  // that can be chosen.
  EXPECT_EQ(protocol, L"PDL Rover");
  EXPECT_EQ(modulation, L"GMSK");
  EXPECT_EQ(fec, L"Enabled");
  EXPECT_EQ(scrambling, L"3");
  EXPECT_EQ(rate, L"4800");
  EXPECT_TRUE(scramblingEnabled);
  // The repeater box belongs to Simplex Base and stays hidden under PDL Rover.
  EXPECT_FALSE(repeaterShown);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // Found at the port rate: no port-rate move before the save.
  EXPECT_EQ(dovreltest::SettingLines(peer.Radio()),
            (std::vector<std::string>{"++++", "LINK PROT 12", "LINK PWRB 30", "LINK MOD 5", "LINK FEC 1",
                                      "LINK CHAN 81", "LINK SCRAM 3", "LINK RTR 0", "LINK SPACE 1", "SAVE",
                                      "DATAMODE"}));
}

TEST_F(ArwestDialogTest, MachineControlBoxGetsOnlyTheRoverProtocols)
{
  // The radio does answer here, but with a protocol number the dialog has no entry for.
  LinkCommandRadioOnPty peer(line_, 38400, ArwestRadio({{"LINK PROT", "0"}}));
  CRadioArwestUHF radio(L"CMR", 8, 38400, L"Machine Control Box");
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> protocols;
  std::wstring protocol;
  script_.Run({[&] {
    protocols = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kProtocol));
    protocol = SelectedText(dlg, Dlg::kProtocol);
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The base variants are left out, so positions in this list differ from those in the full one:
  // PDL Rover is third here and fifth there.
  EXPECT_EQ(protocols, (std::vector<std::wstring>{L"Simplex Rover", L"TrimMark Rover", L"PDL Rover"}));
  // Protocol 0 is reported and leaves the first entry.
  EXPECT_EQ(protocol, L"Simplex Rover");
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"cannot retrieve correct protocol"}));
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // Cancel wrote nothing.
  EXPECT_EQ(dovreltest::SettingLines(peer.Radio()), (std::vector<std::string>{"++++", "DATAMODE"}));
}

TEST_F(ArwestDialogTest, ProtocolChoiceRebuildsModulationScramblingFecAndLinkRate)
{
  // Simplex Rover with DQPSK and link-space 1: "9600" is the first rate.
  LinkCommandRadioOnPty peer(line_, 38400,
                             ArwestRadio({{"LINK PROT", "1"},
                                          {"LINK MOD", "2"},
                                          {"LINK SPACE", "1"},
                                          {"LINK SCRAM", "9"},
                                          {"LINK FEC", "0"}}));
  // A base record is used so that the Simplex Base and PDL Base entries exist for the steps below.
  CRadioArwestUHF radio(L"CMR", 8, 38400, L"Turvane Base");
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  // One snapshot of all controls that depend on the protocol, so the states after each choice can
  // be compared once the dialog is closed.
  struct Look {
    std::vector<std::wstring> modulations, rates;
    std::wstring modulation, rate, scrambling, fec;
    bool scramblingEnabled = false, fecEnabled = false, repeaterShown = false;
  };
  // Can be called only from a script step, since it reads live controls.
  auto look = [&dlg] {
    Look l;
    l.modulations = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kModulation));
    l.rates = dlgtest::ComboItems(DialogCombo(dlg, Dlg::kLinkRate));
    l.modulation = SelectedText(dlg, Dlg::kModulation);
    l.rate = SelectedText(dlg, Dlg::kLinkRate);
    l.scrambling = SelectedText(dlg, Dlg::kScrambling);
    l.fec = SelectedText(dlg, Dlg::kFEC);
    l.scramblingEnabled = ControlEnabled(dlg, Dlg::kScrambling);
    l.fecEnabled = ControlEnabled(dlg, Dlg::kFEC);
    l.repeaterShown = dlg.GetDlgItem(Dlg::kRepeater)->IsWindowVisible() != FALSE;
    return l;
  };
  // Named after the state each one captures; dbpsk is still Simplex Base, with only the modulation
  // changed.
  Look rover, base, pdl, dbpsk;
  // Each step first records the result of the key typed in the step before, then types the next
  // one. The order of the steps is therefore part of the test.
  script_.Run({[&] {
                 rover = look();
                 TypeInto(dlg, Dlg::kProtocol, {VK_DOWN}); // Simplex Base
               },
               [&] {
                 base = look();
                 TypeInto(dlg, Dlg::kModulation, {VK_UP}); // DBPSK
               },
               [&] {
                 dbpsk = look();
                 // The last entry of the full list is PDL Base, so this jumps there from Simplex
                 // Base.
                 TypeInto(dlg, Dlg::kProtocol, {VK_END}); // PDL Base
               },
               [&] {
                 pdl = look();
                 PressWindow(dlg.CancelButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rover.modulations, (std::vector<std::wstring>{L"DBPSK", L"DQPSK"}));
  EXPECT_EQ(rover.modulation, L"DQPSK");
  // The rates depend on the modulation: DQPSK offers 9600 and 19200, DBPSK half of each.
  // Link-space 1 is the first entry of whichever list applies.
  EXPECT_EQ(rover.rates, (std::vector<std::wstring>{L"9600", L"19200"}));
  EXPECT_EQ(rover.rate, L"9600");
  // The radio reported scrambling 9 and FEC 0, but Simplex fixes both: scrambling shows "None",
  // FEC shows "Enabled", and neither can be changed.
  EXPECT_EQ(rover.scrambling, L"None");
  EXPECT_FALSE(rover.scramblingEnabled);
  EXPECT_EQ(rover.fec, L"Enabled");
  EXPECT_FALSE(rover.fecEnabled);
  EXPECT_FALSE(rover.repeaterShown);
  // Going from Simplex Rover to Simplex Base brings up the repeater box and keeps the modulation.
  EXPECT_TRUE(base.repeaterShown);
  EXPECT_EQ(base.modulation, L"DQPSK");
  EXPECT_EQ(dbpsk.rates, (std::vector<std::wstring>{L"4800", L"9600"}));
  EXPECT_EQ(dbpsk.rate, L"4800"); // the position is kept
  EXPECT_EQ(pdl.modulations, (std::vector<std::wstring>{L"GMSK"}));
  EXPECT_EQ(pdl.rates, (std::vector<std::wstring>{L"4800", L"9600"}));
  // Leaving Simplex frees scrambling and FEC again, while the repeater box disappears although
  // this is also a base protocol.
  EXPECT_TRUE(pdl.scramblingEnabled);
  EXPECT_TRUE(pdl.fecEnabled);
  EXPECT_FALSE(pdl.repeaterShown);
}

TEST_F(ArwestDialogTest, SimplexBaseWithRepeaterAndUnreadValues)
{
  // No protocol, channel or power answer; the repeater flag is set.
  LinkCommandRadioOnPty peer(
      line_, 38400,
      ArwestRadio({{"LINK PROT", ""}, {"LINK CHAN", ""}, {"LINK PWRB", ""}, {"LINK RTR", "1"}}));
  CRadioArwestUHF radio(L"CMR", 8, 38400, L"Turvane Base");
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg, 40);
  std::wstring channel, power, protocol;
  bool checked = false;
  script_.Run({[&] {
                 channel = SelectedText(dlg, Dlg::kChannel);
                 power = SelectedText(dlg, Dlg::kPower);
                 protocol = SelectedText(dlg, Dlg::kProtocol);
                 // With no protocol read, the selection stands on the first entry, Simplex Rover,
                 // so one step down is Simplex Base.
                 TypeInto(dlg, Dlg::kProtocol, {VK_DOWN}); // Simplex Base
               },
               [&] {
                 // Read only after the change to Simplex Base, where the box is shown: the flag
                 // read from the radio has to survive the change of protocol.
                 checked = dlg.IsDlgButtonChecked(Dlg::kRepeater) == BST_CHECKED;
                 PressWindow(dlg.SetButton());
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(protocol, L"Simplex Rover");
  EXPECT_EQ(power, L"10 mW");
  EXPECT_EQ(channel, L"(none)"); // channels are listed, none is selected
  EXPECT_TRUE(checked);
  // The unread power brings no message of its own; it just leaves the first entry, 10 mW,
  // selected.
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"cannot retrieve protocol", L"Cannot set Channel"}));
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  const auto settings = dovreltest::SettingLines(peer.Radio());
  // No "LINK CHAN" line appears, because no channel is selected. The radio's modulation 5 is GMSK,
  // which Simplex does not offer, so 2, DQPSK, is written. The first power entry goes out as code
  // 10.
  EXPECT_EQ(settings,
            (std::vector<std::string>{"++++", "LINK PROT 2", "LINK PWRB 10", "LINK MOD 2", "LINK FEC 1",
                                      "LINK SCRAM 0", "LINK RTR 1", "LINK SPACE 1", "SAVE", "DATAMODE"}));
}

TEST_F(ArwestDialogTest, RadioFoundAtAnotherRateIsMovedBeforeTheSave)
{
  CRadioArwestUHF radio(L"CMR", 8, 38400, L"Turvane Base");
  auto options = ArwestRadio();
  // The radio listens at 9600 while the record asks for 38400, so the dialog must search the rates
  // to find it.
  auto peer = std::make_unique<LinkCommandRadioOnPty>(line_, 9600, options);
  Dlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg, 100);
  script_.Run({[&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  const auto settings = dovreltest::SettingLines(peer->Radio());
  // Guards the call of back(), which is undefined on an empty list, and asks for at least one
  // command before the move.
  ASSERT_GE(settings.size(), 2u);
  // The move is the radio's last command at 9600; the save and the return go out at 38400.
  EXPECT_EQ(settings.back(), "MPORT RATE 7");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ArwestDialogTest, RadioTypeOpensTheArwestDialog)
{
  // Port 1 belongs to the receiver, so the dialog must not be direct, even though no receiver is
  // passed in.
  CRadioArwestUHF onReceiver(L"CMR", 1);
  std::unique_ptr<CDialog> dlg(onReceiver.GetConfigurationDlg(nullptr, nullptr, nullptr, false));
  auto* arwest = dynamic_cast<Dlg*>(dlg.get());
  ASSERT_NE(arwest, nullptr);
  EXPECT_FALSE(arwest->Direct());
  EXPECT_EQ(arwest->Radio(), &onReceiver);
  CRadioArwestGPRS gprs;
  // The temporary unique_ptr would delete a dialog if one came back by mistake.
  EXPECT_EQ(std::unique_ptr<CDialog>(gprs.GetConfigurationDlg(nullptr, nullptr, nullptr, false)), nullptr);
  // Channels start at 410 MHz and are 0.00625 MHz apart: channel 81 is 80 steps up, 410 + 0.5 =
  // 410.5. This agrees with the map, where channel 5 is at 410.025.
  EXPECT_DOUBLE_EQ(Dlg::ChannelFrequency(1), 410.0);
  EXPECT_NEAR(Dlg::ChannelFrequency(81), 410.5, 1e-9);
}

// Through the receiver: the dialog attaches to it, finds the radio behind its port and writes.
class ArwestDialogThroughReceiver : public radiotest::ReceiverPipeFixture {
protected:
  void SetUp() override
  {
    // The display has to be there before a test opens its dialog.
    platform::gui::UseHeadlessDisplay(800, 600);
    Connect();
    // What the receiver passes to its port b goes to the simulated radio, and the radio's answer
    // goes back the same way.
    sim->AttachPortPeer("/dev/ser/b", [this](const std::string& bytes) { return radio.Answer(bytes); });
  }
  LinkCommandRadio radio{ArwestRadio()};
  testsupport::ModalScript script;
};

TEST_F(ArwestDialogThroughReceiver, SetsTheRadioBehindTheReceiverPort)
{
  CRadioArwestUHF record(L"CMR", 1, 38400, L"Turvane Base");
  Dlg dlg(nullptr, gps.get(), &record, nullptr);
  // Starts from the channel's own waits and changes only some of them. A dialog without a channel
  // falls back to default waits, so the pointer is not dereferenced when null.
  auto waits = dlg.Channel() ? dlg.Channel()->Waits() : RadioCommandWaits{};
  waits.EscapeAfter = waits.EscapeRetry = 20;
  waits.EscapePipeBefore = 60; // the receiver's stream reader (20 ms reads) lets go of the link first
  waits.DataModeGuard = waits.SavePoll = waits.MapWait = waits.CommandWait = 10;
  waits.MapPipeRead = waits.SavePipeRead = 300;
  waits.PipeReply = waits.EscapePipeReply = 1500;
  waits.SearchEnd = 0;
  // Has to come before DoModal, because the search for the radio runs inside it.
  dlg.SetChannelWaits(waits);
  std::vector<std::wstring> messages;
  dlg.SetMessageSink([&](const CString& text) { messages.emplace_back(text.GetString()); });
  std::wstring channel;
  script.Run({[&] {
                channel = SelectedText(dlg, Dlg::kChannel);
                // From the second entry, channel 5, up to the first, channel 1.
                TypeInto(dlg, Dlg::kChannel, {VK_UP}); // channel 1
              },
              [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(channel, L"1 410.02500Mhz");
  // The streamed text is evaluated only when the check fails, and then the list is not empty, so
  // front() is valid.
  EXPECT_TRUE(messages.empty()) << CStringA(messages.front().c_str()).GetString();
  // Asks the radio for its stored value, which shows that the command passed through the receiver
  // and was accepted.
  EXPECT_EQ(radio.Value("LINK CHAN"), "1");
  EXPECT_FALSE(radio.CommandMode());
  // The receiver's link to the port must be released once the dialog is done.
  EXPECT_FALSE(gps->PipePairOpen());
  // Only the end is compared, since the port also heard the search and the settings. The save is
  // followed by an empty line and then by the return to data mode.
  EXPECT_TRUE(sim->PeerInput("/dev/ser/b").ends_with("SAVE\r\n\r\nDATAMODE\r\n"));
}

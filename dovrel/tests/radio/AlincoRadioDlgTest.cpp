// The Alinco set-up dialogs on a headless screen with real input, their radio on "COM8:" (a
// radio of the command language on a pseudo-terminal): what they offer and select after the
// connect, what "Set" writes in which order, the keep-alive, the failed connect, and the radio
// types that open them.
#include "dovrel/radio/AlincoRadioDlg.h"

#include "dovrel/radio/AlincoComms.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/RadioCommandDlgTestSupport.h"
#include "dovrel/tests/support/LinkCommandRadio.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace alinco_dialog_test {

using dovreltest::DialogCombo;
using dovreltest::LinkCommandRadio;
using dovreltest::LinkCommandRadioOnPty;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

// Only the stored answers are set and the other options keep their defaults. A setting left out of
// the map is one the test gives no answer for.
LinkCommandRadio::Options AlincoRadio(std::map<std::string, std::string> values)
{
  LinkCommandRadio::Options options;
  options.values = std::move(values);
  return options;
}

class AlincoDialogTest : public dovreltest::CommandDialogTest {};

} // namespace alinco_dialog_test

using namespace alinco_dialog_test;

TEST_F(AlincoDialogTest, AnalogOffersTwentyChannelsAndWritesTheChosenOne)
{
  // The radio stores the channel with two digits and the power as a code: "07" is selected as "7",
  // and 27 as "500 mW".
  LinkCommandRadioOnPty peer(line_, 38400, AlincoRadio({{"LINK CHAN", "07"}, {"LINK PWRB", "27"}}));
  CRadioAlincoAnalog radio(L"CMR", 8);
  CAlincoAnalogRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> channels, powers;
  std::wstring channel, power;
  // Starts with the value the test does not expect, so the check fails if the step never runs.
  bool progressHidden = false;
  // The steps run while DoModal holds the thread. The first copies what the controls show into
  // locals, because the controls can no longer be read once the dialog has closed; the checks
  // follow afterwards.
  script_.Run({[&] {
                 channels = dlgtest::ComboItems(DialogCombo(dlg, CAlincoRadioDlg::kChannel));
                 powers = dlgtest::ComboItems(DialogCombo(dlg, CAlincoRadioDlg::kPower));
                 channel = SelectedText(dlg, CAlincoRadioDlg::kChannel);
                 power = SelectedText(dlg, CAlincoRadioDlg::kPower);
                 progressHidden = !dlg.OwnProgress().IsWindowVisible();
                 // The new channel is not checked in the combo but in what the radio is sent:
                 // "LINK CHAN 08", padded to two digits again.
                 TypeInto(dlg, CAlincoRadioDlg::kChannel, {VK_DOWN}); // 7 -> 8
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Checked apart from the result of DoModal, so that a script that stopped early is not taken for
  // a finished one.
  EXPECT_FALSE(script_.GaveUp());
  ASSERT_EQ(channels.size(), 20u);
  EXPECT_EQ(channels.front(), L"1");
  EXPECT_EQ(channels.back(), L"20");
  EXPECT_EQ(powers, (std::vector<std::wstring>{L"10 mW", L"100 mW", L"500 mW", L"1 W"}));
  EXPECT_EQ(channel, L"7");
  EXPECT_EQ(power, L"500 mW");
  EXPECT_TRUE(progressHidden);
  EXPECT_TRUE(messages_.empty());
  // The machine-control-box record writes protocol 12, and the port rate code 7.
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // The whole list is compared, so an extra, missing or misplaced command fails. Power was not
  // touched and goes back as the 27 that was read. The settings stand between the escape and the
  // save, and the closing "++++" leaves command mode.
  EXPECT_EQ(dovreltest::SettingLines(peer.Radio()),
            (std::vector<std::string>{"++++", "LINK CHAN 08", "LINK PWRB 27", "LINK PROT 12", "MPORT RATE 7",
                                      "SAVE", "++++"}));
}

TEST_F(AlincoDialogTest, DigitalOffersThirtyChannelsAndWritesProtocol13ForOtherReceivers)
{
  LinkCommandRadioOnPty peer(line_, 38400,
                             AlincoRadio({{"LINK CHAN", "30"},
                                          {"LINK PWRB", "10"}, // accepted, but not offered here
                                          {"LINK UCODE", "007"},
                                          {"LINK SCAN", "01"}}));
  // The last argument names the receiver kind. A rover that is no machine control box makes the
  // dialog write protocol 13 below.
  CRadioAlincoDigital radio(L"CMR", 8, 38400, L"Turvane Rover");
  CAlincoDigitalRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> channels, powers, codes;
  std::wstring channel, power, code, search;
  // Starts as true, so the later check for a hidden buffer combo cannot pass without the step
  // having run.
  bool bufferShown = true;
  script_.Run({[&] {
                 channels = dlgtest::ComboItems(DialogCombo(dlg, CAlincoRadioDlg::kChannel));
                 powers = dlgtest::ComboItems(DialogCombo(dlg, CAlincoRadioDlg::kPower));
                 codes = dlgtest::ComboItems(DialogCombo(dlg, CAlincoDigitalRadioDlg::kUserCode));
                 channel = SelectedText(dlg, CAlincoRadioDlg::kChannel);
                 power = SelectedText(dlg, CAlincoRadioDlg::kPower);
                 code = SelectedText(dlg, CAlincoDigitalRadioDlg::kUserCode);
                 search = SelectedText(dlg, CAlincoDigitalRadioDlg::kSearch);
                 bufferShown = dlg.GetDlgItem(CAlincoDigitalRadioDlg::kBuffer)->IsWindowVisible() != FALSE;
                 // Code 10 has no entry in this dialog, so the selection stands on the first one,
                 // 100 mW. One step down gives 500 mW, which is written as code 27.
                 TypeInto(dlg, CAlincoRadioDlg::kPower, {VK_DOWN}); // 100 mW -> 500 mW
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(dlg.Radio2());
  ASSERT_EQ(channels.size(), 30u);
  EXPECT_EQ(channels.back(), L"30");
  EXPECT_EQ(powers, (std::vector<std::wstring>{L"100 mW", L"500 mW", L"1 W"}));
  // User codes run from 0 to 511, hence 512 entries. They are shown and written with three digits,
  // as "007".
  ASSERT_EQ(codes.size(), 512u);
  EXPECT_EQ(codes.back(), L"511");
  EXPECT_EQ(channel, L"30");
  EXPECT_EQ(power, L"100 mW");
  EXPECT_EQ(code, L"007");
  EXPECT_EQ(search, L"Enabled");
  EXPECT_FALSE(bufferShown);
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // Channel, search and user code go back as they were read; only the power differs. This form
  // also writes "LINK FLOW 01", which the analog dialog does not send.
  EXPECT_EQ(
      dovreltest::SettingLines(peer.Radio()),
      (std::vector<std::string>{"++++", "LINK CHAN 30", "LINK PWRB 27", "LINK SCAN 01", "LINK UCODE 007",
                                "LINK FLOW 01", "LINK PROT 13", "MPORT RATE 7", "SAVE", "++++"}));
}

TEST_F(AlincoDialogTest, Radio2ShowsItsBufferAndPowersAndSetsNoPortRate)
{
  // This radio keeps its power under "LINK PWR" with codes of its own: 2 is 200 mW here. The
  // highest user code, 511, is used to reach the end of that list.
  LinkCommandRadioOnPty peer(line_, 38400,
                             AlincoRadio({{"LINK CHAN", "03"},
                                          {"LINK PWR", "2"},
                                          {"LINK BUFFSIZE", "1024"},
                                          {"LINK UCODE", "511"},
                                          {"LINK SCAN", "00"}}));
  // No receiver kind is given here, and the protocol written at the end is 12.
  CRadioAlinco2 radio(L"CMR", 8, 38400);
  CAlincoDigitalRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  std::vector<std::wstring> powers, buffers;
  std::wstring power, buffer, code, search;
  bool bufferShown = false;
  script_.Run({[&] {
                 powers = dlgtest::ComboItems(DialogCombo(dlg, CAlincoRadioDlg::kPower));
                 buffers = dlgtest::ComboItems(DialogCombo(dlg, CAlincoDigitalRadioDlg::kBuffer));
                 power = SelectedText(dlg, CAlincoRadioDlg::kPower);
                 buffer = SelectedText(dlg, CAlincoDigitalRadioDlg::kBuffer);
                 code = SelectedText(dlg, CAlincoDigitalRadioDlg::kUserCode);
                 search = SelectedText(dlg, CAlincoDigitalRadioDlg::kSearch);
                 bufferShown = dlg.GetDlgItem(CAlincoDigitalRadioDlg::kBuffer)->IsWindowVisible() != FALSE;
                 // The buffer list has just two entries with 1024 as the second, so one step up
                 // selects 512 and "LINK BUFFSIZE 512" is expected.
                 TypeInto(dlg, CAlincoDigitalRadioDlg::kBuffer, {VK_UP}); // 1024 -> 512
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The same dialog class serves both digital radios; the record passed in decides which form it
  // takes.
  EXPECT_TRUE(dlg.Radio2());
  EXPECT_EQ(powers, (std::vector<std::wstring>{L"100 mW", L"200 mW", L"500 mW"}));
  EXPECT_EQ(buffers, (std::vector<std::wstring>{L"512", L"1024"}));
  EXPECT_TRUE(bufferShown);
  EXPECT_EQ(power, L"200 mW");
  EXPECT_EQ(buffer, L"1024");
  EXPECT_EQ(code, L"511");
  EXPECT_EQ(search, L"Disabled");
  // The escape ends with CR LF; no "LINK PWRB" and no port rate.
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // Power 2 and user code 511 return unchanged, and search "Disabled" goes out as "00". The
  // protocol is followed directly by the save.
  EXPECT_EQ(
      dovreltest::SettingLines(peer.Radio()),
      (std::vector<std::string>{"++++\r\n", "LINK CHAN 03", "LINK PWR 2", "LINK BUFFSIZE 512", "LINK SCAN 00",
                                "LINK UCODE 511", "LINK FLOW 01", "LINK PROT 12", "SAVE", "++++"}));
}

TEST_F(AlincoDialogTest, UnansweredValuesLeaveTheFirstEntriesAndAnUnknownBufferIsNotWritten)
{
  // Power 45 is no Alinco power code; the buffer size is never answered.
  LinkCommandRadioOnPty peer(line_, 38400, AlincoRadio({{"LINK PWRB", "45"}, {"LINK PWR", "9"}}));
  // Both records talk to the same simulated radio, one dialog after the other. The inner block
  // ends the first dialog before the second one opens the port.
  CRadioAlincoAnalog analogRadio(L"CMR", 8);
  CRadioAlinco2 radio2(L"CMR", 8, 38400);
  {
    CAlincoAnalogRadioDlg dlg(nullptr, CString(L"COM8:"), &analogRadio, nullptr);
    Prepare(dlg, 40);
    std::wstring channel, power;
    script_.Run({[&] {
      channel = SelectedText(dlg, CAlincoRadioDlg::kChannel);
      power = SelectedText(dlg, CAlincoRadioDlg::kPower);
      // Cancel is pressed in the same step that reads the selections, so nothing is chosen and the
      // dialog has no reason to write.
      PressWindow(dlg.CancelButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Without a usable answer the combos stay on their first entries, channel 1 and 10 mW.
    EXPECT_EQ(channel, L"1");
    EXPECT_EQ(power, L"10 mW");
    // Six tries of each query, nothing written, and the radio back in data mode.
    EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
    const auto heard = peer.Radio().Heard();
    // A query is the bare name, while a write carries a value, so only queries are counted. The
    // power query was answered with 45 and still came six times: an unknown code is retried just
    // like silence.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "LINK PWRB"), 6);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "LINK CHAN"), 6);
    EXPECT_EQ(heard.back(), "++++");
  }
  CAlincoDigitalRadioDlg dlg(nullptr, CString(L"COM8:"), &radio2, nullptr);
  Prepare(dlg, 40);
  std::wstring buffer, power;
  script_.Run({[&] {
                 buffer = SelectedText(dlg, CAlincoDigitalRadioDlg::kBuffer);
                 power = SelectedText(dlg, CAlincoRadioDlg::kPower);
               },
               [&] { PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  // "(none)" stands for a combo without a selection. Unlike the power, which falls back to 100 mW,
  // an unread buffer size selects nothing.
  EXPECT_EQ(buffer, L"(none)");
  EXPECT_EQ(power, L"100 mW");
  // The prefix "LINK BUFFSIZE" is 13 characters long, so a write with whatever size is caught.
  for (const std::string& line : dovreltest::SettingLines(peer.Radio()))
    EXPECT_NE(line.compare(0, 13, "LINK BUFFSIZE"), 0) << line;
  EXPECT_TRUE(messages_.empty());
}

TEST_F(AlincoDialogTest, KeepAliveRunsOnItsClockWhileTheUserChooses)
{
  LinkCommandRadioOnPty peer(line_, 38400, AlincoRadio({{"LINK CHAN", "01"}, {"LINK PWRB", "10"}}));
  CRadioAlincoAnalog radio(L"CMR", 8);
  CAlincoAnalogRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg);
  // Set before DoModal, so that the period is in force when the dialog starts.
  dlg.SetKeepAlivePeriod(20);
  bool kept = false;
  script_.Run({[&] {
    // This step keeps the dialog's thread busy, so the condition has to pump messages itself;
    // without that the dialog could not act on its clock during the wait.
    kept = testsupport::WaitForQuickly(
        [&] {
          dlgtest::Pump();
          const auto heard = peer.Radio().Heard();
          // A keep-alive reaches the radio as an empty line. Three of them show that it repeats
          // and is not a single leftover line end.
          return std::count(heard.begin(), heard.end(), "") >= 3;
        },
        std::chrono::seconds(10));
    // Pressed whether or not the wait succeeded, so DoModal returns and a missing keep-alive ends
    // as a failed check, not as a hang.
    PressWindow(dlg.CancelButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(kept);
  // Cancel returned the radio to data mode.
  EXPECT_TRUE(dovreltest::ReturnedToDataMode(peer.Radio()));
  EXPECT_EQ(peer.Radio().Heard().back(), "++++");
}

TEST_F(AlincoDialogTest, SilentRadioReportsTheFailedConnectAndCancels)
{
  // The device holds the other end of the line but never answers, so the connect runs out of
  // tries.
  testsupport::SilentDevice silent(line_);
  CRadioAlincoAnalog radio(L"CMR", 8);
  CAlincoAnalogRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
  Prepare(dlg, 20);
  // No script is started: the dialog has to close by itself with IDCANCEL after the failed
  // connect.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(messages_, (std::vector<std::wstring>{L"Failed to connect to radio !"}));
}

TEST_F(AlincoDialogTest, AirProtocolFollowsTheReceiverKind)
{
  struct Case {
    const wchar_t* gnss;
    int protocol;
  };
  // Base and rover both give 13; only the machine control box gives 12. The name decides, not the
  // role.
  for (const Case& c :
       {Case{L"Machine Control Box", 12}, Case{L"Turvane Base", 13}, Case{L"Dremo Rover", 13}}) {
    CRadioAlincoDigital radio(L"CMR", 8, 38400, c.gnss);
    // The dialog is never shown and no radio is attached: the protocol follows from the record
    // alone.
    CAlincoDigitalRadioDlg dlg(nullptr, CString(L"COM8:"), &radio, nullptr);
    EXPECT_EQ(dlg.AirProtocol(), c.protocol) << CStringA(c.gnss).GetString();
  }
}

TEST_F(AlincoDialogTest, RadioTypesOpenTheirAlincoDialogInTheirForm)
{
  // The Alinco types list no port 8 of their own: they always open through the receiver.
  CRadioAlincoAnalog analogOnCom8(L"CMR", 8), analog(L"CMR", 2);
  CRadioAlincoDigital digital(L"CMR", 2);
  CRadioAlinco2 radio2(L"CMR", 8);
  CRadioAlincoExternal external;
  struct Case {
    CGNSSRadio* radio;
    int kind; // 0 none, 1 analog, 2 digital
  };
  // The external type is the one that has no set-up dialog, so a null pointer is the expected
  // result for it.
  for (const Case& c :
       {Case{&analogOnCom8, 1}, Case{&analog, 1}, Case{&digital, 2}, Case{&radio2, 2}, Case{&external, 0}}) {
    // The caller owns the returned dialog, and the unique_ptr deletes it at the end of each round.
    std::unique_ptr<CDialog> dlg(c.radio->GetConfigurationDlg(nullptr, nullptr, nullptr, false));
    // An assertion and not an expectation, because the checks below dereference the dialog.
    ASSERT_EQ(dlg != nullptr, c.kind != 0);
    if (!dlg)
      continue;
    auto* command = dynamic_cast<CRadioCommandDlg*>(dlg.get());
    ASSERT_NE(command, nullptr);
    // Both casts are checked for each type, so a dialog of the wrong form fails twice: once for
    // what it is and once for what it is not.
    EXPECT_EQ(dynamic_cast<CAlincoAnalogRadioDlg*>(dlg.get()) != nullptr, c.kind == 1);
    EXPECT_EQ(dynamic_cast<CAlincoDigitalRadioDlg*>(dlg.get()) != nullptr, c.kind == 2);
    // Port 8 means the radio hangs directly on the computer's port. That holds for analogOnCom8
    // and radio2; analog and digital sit on port 2 and are reached through the receiver.
    const bool direct = c.radio->GNSSPort() == 8;
    EXPECT_EQ(command->Direct(), direct);
    EXPECT_EQ(command->Radio(), c.radio);
    if (direct) {
      EXPECT_EQ(command->PortName(), CString(L"COM8:"));
    }
  }
}

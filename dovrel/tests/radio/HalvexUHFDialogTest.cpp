// The internal UHF radio's configuration dialog and its GSM dialog on a headless screen against
// a radio behind the receiver simulator's pipes, read from the radio and written with real
// input: the two pages, the machine-control box's single page, the PDL protocol and the GSM
// settings with a PIN of four digits.
#include "dovrel/radio/HalvexUHFComms.h"
#include "dovrel/radio/HalvexUHFRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/support/radio/ModemKeyPipeFixture.h"
#include "dovrel/tests/support/radio/ModemKeyRadioPeers.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The dialogs reach the simulated radio through gps, the receiver simulator of the base fixture.
// They use radio_ by pointer and messages_ through the message sink, so both have to outlive the
// dialog.
class UHFDialogThroughPipes : public dovreltest::RadioBehindReceiver {
protected:
  void SetUp() override
  {
    // The receiver type decides the layout: a rover gives the dialog two tabs, while the
    // machine-control box tested below gets one.
    radio_.SetGNSSType(GNSSRAD_TURVANE_ROVER);
    RadioBehindReceiver::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
  }
  void TearDown() override
  {
    dlgtest::Pump();
    platform::gui::ResetInputState();
    RadioBehindReceiver::TearDown();
  }
  // Call this before DoModal, because the link is opened while the dialog runs. The sink collects
  // the dialog's messages as text, so a test can check both their wording and that none came.
  void Ready(CRadioSetupDlg& dlg)
  {
    RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
    waits.PipeReply = 200;
    dlg.SetLinkWaits(waits);
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }
  // The sets the radio heard, pieces joined, one per line.
  static std::vector<std::string> Sets(const dovreltest::SlPipePeer& peer)
  {
    // The radio may hear one command in several pieces, so the pieces are joined before the
    // search; a set split across two of them would be missed otherwise.
    std::string all;
    for (const std::string& piece : peer.Heard())
      all += piece;
    std::vector<std::string> sets;
    // The length keeps the line feed in the entry: a set that starts at 5 with its line feed at 28
    // takes 28 - 5 + 1 = 24 characters.
    for (std::size_t at = all.find("%%set,"); at != std::string::npos; at = all.find("%%set,", at + 1))
      sets.push_back(all.substr(at, all.find('\n', at) - at + 1));
    return sets;
  }

  CRadioInternalUHF radio_{L"CMR", 1, 38400};
  std::vector<std::wstring> messages_;
};

} // namespace

TEST_F(UHFDialogThroughPipes, ReadsBothPagesAndWritesEverySetting)
{
  auto peer = Attach(dovreltest::InternalUHFRadio());
  CHalvexUHFRadioDlg dlg(nullptr, gps.get(), &radio_, nullptr);
  Ready(dlg);
  std::vector<std::wstring> channels;
  std::wstring protocol, channel, power, rate, modulation, mode, noise, timeout;
  int tabs = 0;
  // The flags start at the opposite of what is expected, so a script step that never ran fails the
  // checks.
  bool noiseEnabled = false, fcsShownOnRadioPage = true, fcsShownOnFcsPage = false;
  testsupport::ModalScript script;
  // DoModal blocks until the dialog ends, so the script is handed over first and its steps run
  // inside the modal loop. The steps store what they see, and the comparisons follow once the
  // dialog has closed.
  script.Run({[&] {
                channels = dlgtest::ComboItems(dovreltest::DialogCombo(dlg, CHalvexUHFRadioDlg::kChannel));
                protocol = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kProtocol);
                channel = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kChannel);
                power = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kPower);
                rate = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kLinkRate);
                modulation = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kModulation);
                mode = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kFcsMode);
                noise = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kFcsNoise);
                timeout = dovreltest::SelectedText(dlg, CHalvexUHFRadioDlg::kFcsTimeout);
                tabs = dlg.TabCount();
                fcsShownOnRadioPage = dlg.GetDlgItem(CHalvexUHFRadioDlg::kFcsMode)->IsWindowVisible() != FALSE;
                dlg.ShowPage(1);
                fcsShownOnFcsPage = dlg.GetDlgItem(CHalvexUHFRadioDlg::kFcsMode)->IsWindowVisible() != FALSE;
                noiseEnabled = dovreltest::ControlEnabled(dlg, CHalvexUHFRadioDlg::kFcsNoise);
                dlg.ShowPage(0);
                dovreltest::TypeInto(dlg, CHalvexUHFRadioDlg::kChannel, {VK_UP}); // 12 -> 7
              },
              [&] { dovreltest::PressWindow(dlg.SetButton()); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"0", L"3", L"7", L"12"}));
  EXPECT_EQ(protocol, L"Halvex");
  EXPECT_EQ(channel, L"12");
  EXPECT_EQ(power, L"500 mW");
  EXPECT_EQ(rate, L"19200");
  EXPECT_EQ(modulation, L"GMSK");
  EXPECT_EQ(mode, L"Master");
  EXPECT_EQ(noise, L"85 dBm");
  EXPECT_EQ(timeout, L"30");
  EXPECT_EQ(tabs, 2);
  EXPECT_FALSE(fcsShownOnRadioPage);
  EXPECT_TRUE(fcsShownOnFcsPage);
  EXPECT_TRUE(noiseEnabled);
  EXPECT_TRUE(messages_.empty());
  // Pressing Set writes all the settings, though just the channel was changed. List choices go out
  // as codes, such as 2 for 500 mW and 1 for 19200, while the timeout goes out as the number
  // shown, 30. The one channel choice is sent twice, to chrx and to chtx, after the other
  // settings.
  EXPECT_EQ(Sets(peer), (std::vector<std::string>{
                            "%%set,modem/uhf/mprot,0\n", "%%set,modem/uhf/lpower,2\n", "%%set,modem/uhf/rlink,1\n",
                            "%%set,modem/uhf/type,2\n", "%%set,modem/uhf/fcsmode,2\n",
                            "%%set,modem/uhf/fcsnoisedb,2\n", "%%set,modem/uhf/fcstimeout,30\n",
                            "%%set,modem/uhf/chrx,7\n", "%%set,modem/uhf/chtx,7\n"}));
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(UHFDialogThroughPipes, ControlBoxAndPdlRadiosWriteTheirFcsMode)
{
  struct Case {
    const char* name;
    bool controlBox;
    const char* protocol;
    int tabs;
    std::vector<std::string> fcs; // the FCS sets
  };
  // The simulated radio's FCS mode is Master, which the first test writes back as 2. On the
  // control box it goes out as 1, with noise and timeout still following; under PDL it goes out as
  // 0 and the noise and timeout sets are left out.
  const std::vector<Case> cases = {
      {"control box", true, "Qelv", 1,
       {"%%set,modem/uhf/fcsmode,1\n", "%%set,modem/uhf/fcsnoisedb,2\n", "%%set,modem/uhf/fcstimeout,30\n"}},
      {"PDL", false, "PDL", 2, {"%%set,modem/uhf/fcsmode,0\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replies = dovreltest::InternalUHFRadio();
    replies["%%print,modem/uhf/mprot"] = dovreltest::PrintReply("mprot", c.protocol);
    auto peer = Attach(replies);
    CRadioInternalUHF radio(L"CMR", 1, 38400);
    radio.SetGNSSType(c.controlBox ? GNSSRAD_MACHINE_CONTROL_BOX : GNSSRAD_TURVANE_ROVER);
    CHalvexUHFRadioDlg dlg(nullptr, gps.get(), &radio, nullptr);
    Ready(dlg);
    int tabs = 0;
    bool modeEnabled = true;
    testsupport::ModalScript script;
    script.Run({[&] {
      tabs = dlg.TabCount();
      dlg.ShowPage(1);
      modeEnabled = dovreltest::ControlEnabled(dlg, CHalvexUHFRadioDlg::kFcsMode);
      dlg.ShowPage(0);
      dovreltest::PressWindow(dlg.SetButton());
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(tabs, c.tabs);
    // PDL locks the mode list; the control box leaves it enabled even though its dialog has a
    // single tab.
    EXPECT_EQ(modeEnabled, std::string(c.protocol) != "PDL");
    std::vector<std::string> fcs;
    for (const std::string& set : Sets(peer))
      if (set.find("/fcs") != std::string::npos)
        fcs.push_back(set);
    EXPECT_EQ(fcs, c.fcs);
  }
}

TEST_F(UHFDialogThroughPipes, GsmSettingsAreReadIntoTheGsmDialogAndWrittenBack)
{
  auto peer = Attach(dovreltest::InternalUHFRadio());
  CHalvexUHFRadioDlg dlg(nullptr, gps.get(), &radio_, nullptr);
  Ready(dlg);
  std::string dial, pin;
  int mode = -1;
  int sendTime = -1;
  // The runner stands in for the GSM dialog's own modal loop. It is handed the dialog with the
  // radio's values already in its fields, changes them as a user would, and returns IDOK so that
  // the caller writes them.
  dlg.SetGsmRunner([&](CHalvexUHF_GSMSetupDialog& gsm) -> INT_PTR {
    dial = gsm.m_dial;
    pin = gsm.m_pin;
    mode = gsm.m_mode;
    sendTime = gsm.m_sendTime;
    std::strcpy(gsm.m_pin, "1234");
    std::strcpy(gsm.m_dial, "5550100");
    gsm.m_mode = 2;
    gsm.m_sendTime = 45;
    return IDOK;
  });
  testsupport::ModalScript script;
  std::size_t before = 0;
  script.Run({[&] {
                // Sets sent up to here are counted so that the comparison below covers what the
                // GSM button caused.
                before = Sets(peer).size();
                dovreltest::PressWindow(dlg.GsmButton());
              },
              [&] { dovreltest::PressWindow(dlg.CancelButton()); }});
  // The outer dialog is cancelled, yet the GSM values have gone out: they are written when the GSM
  // dialog ends with IDOK and do not wait for Set.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(dial, "0123456789");
  EXPECT_EQ(pin, "4711");
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(sendTime, 20);
  const auto sets = Sets(peer);
  EXPECT_EQ(std::vector<std::string>(sets.begin() + static_cast<std::ptrdiff_t>(before), sets.end()),
            (std::vector<std::string>{"%%set,modem/uhf/gsmdial,5550100\n", "%%set,modem/uhf/gsmpin,1234\n",
                                      "%%set,modem/uhf/gsmsndtime,45\n", "%%set,modem/uhf/gsmmode,2\n"}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(UHFDialogThroughPipes, RadioTypeOpensTheDialogThroughTheReceiver)
{
  // The dialog is created but not run, so no radio has to be attached. The unique_ptr owns the
  // returned dialog and deletes it.
  std::unique_ptr<CDialog> made(radio_.GetConfigurationDlg(gps.get(), nullptr, nullptr, false));
  auto* dlg = dynamic_cast<CHalvexUHFRadioDlg*>(made.get());
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->Direct());
  EXPECT_EQ(dlg->Receiver(), gps.get());
}

namespace {

class GsmDialogTest : public dlgtest::DialogFixture {};

} // namespace

TEST_F(GsmDialogTest, PinMustBeFourDigitsAndIsMasked)
{
  struct Case {
    std::vector<int> keys;
    bool accepted;
  };
  // Four keys are not enough when one is a letter: 1, 2, A, 4 holds three digits and is refused
  // like 1, 2, 3.
  const std::vector<Case> cases = {
      {{'1', '2', 'A', '4'}, false},
      {{'1', '2', '3'}, false},
      {{'1', '2', '3', '4'}, true},
      {{'9', '8', '7', '6', '5'}, true}, // the edit keeps four
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    CHalvexUHF_GSMSetupDialog gsm(nullptr);
    // Fields filled before DoModal are what the lists open on: mode 3 shows as Direct and send
    // time 7 as 7.
    std::strcpy(gsm.m_dial, "0123");
    gsm.m_mode = 3;
    gsm.m_sendTime = 7;
    std::vector<std::wstring> refusals;
    gsm.SetMessageSink([&](const CString& text) { refusals.emplace_back(text.GetString()); });
    bool masked = false;
    std::wstring mode, sendTime;
    testsupport::ModalScript script;
    std::vector<std::function<void()>> steps = {
        [&] {
          masked = (gsm.GetDlgItem(CHalvexUHF_GSMSetupDialog::kPin)->GetStyle() & ES_PASSWORD) != 0;
          mode = dovreltest::SelectedText(gsm, CHalvexUHF_GSMSetupDialog::kMode);
          sendTime = dovreltest::SelectedText(gsm, CHalvexUHF_GSMSetupDialog::kSendTime);
          gsm.GetDlgItem(CHalvexUHF_GSMSetupDialog::kPin)->SetFocus();
          dlgtest::Pump();
          for (int key : c.keys)
            dlgtest::Key(key);
        },
        [&] { dovreltest::PressWindow(gsm.GetDlgItem(CRadioSetupDlg::kSet)); }};
    // A refused PIN keeps the dialog open after Set, so those cases need a further step that
    // presses Cancel; without it the modal loop would not end by itself.
    if (!c.accepted)
      steps.push_back([&] { dovreltest::PressWindow(gsm.GetDlgItem(CRadioSetupDlg::kCancel)); });
    script.Run(steps);
    EXPECT_EQ(gsm.DoModal(), c.accepted ? IDOK : IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_TRUE(masked);
    EXPECT_EQ(mode, L"Direct");
    EXPECT_EQ(sendTime, L"7");
    if (c.accepted) {
      EXPECT_TRUE(refusals.empty());
      // Five typed digits end up as four here as well. The dial number passes through the dialog
      // unchanged.
      EXPECT_EQ(std::strlen(gsm.m_pin), 4u);
      EXPECT_EQ(std::string(gsm.m_dial), "0123");
    } else {
      EXPECT_EQ(refusals, (std::vector<std::wstring>{L"GSM PIN must be exactly 4 digits"}));
    }
  }
}

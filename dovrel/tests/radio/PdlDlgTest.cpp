// The PDL radio's configuration dialog on a headless screen, its radio on a port of the receiver
// simulator reached through the receiver's pipes: opened on the radio's channel, a channel
// chosen with the keyboard, the advanced settings on their two tabs with "Set defaults", and
// "Set" writing them before the programming; Cancel resets, a receiver without its link fails
// the connection, and the radio type opens the dialog.
#include "dovrel/radio/PdlDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/support/PdlPeer.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pdl_dlg_test {
namespace {

using dovreltest::ControlEnabled;
using dovreltest::PressWindow;
using dovreltest::SelectedText;
using dovreltest::TypeInto;

// No pauses and short answer limits, so a dialog that opens, programs and closes does not hold up
// the test.
PdlWaits QuickWaits()
{
  PdlWaits waits;
  waits.Pause = [](DWORD) {};
  waits.Answer = 100;
  waits.ProgramAnswer = 100;
  return waits;
}

std::wstring Text(CWnd& dlg, UINT id)
{
  CString text;
  dlg.GetDlgItem(static_cast<int>(id))->GetWindowText(text);
  return text.GetString();
}

// IsWindowVisible also depends on the parent windows, so this tells something about a tab page
// only while its dialog is on screen.
bool Visible(CWnd& dlg, UINT id)
{
  return dlg.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE;
}

// Runs the dialog against the simulated radio on /dev/ser/b. DoModal blocks, so a test hands
// script_ the steps to take while the dialog is up and checks the stored results once it has
// returned.
class PdlDialog : public radiotest::ReceiverPipeFixture {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    // Keys and mouse state belong to the whole process, so they are cleared both here and in
    // TearDown; otherwise one test's input could reach the next one's dialog.
    platform::gui::ResetInputState();
    Connect();
    peer_.state->portRate = [this] { return PortRate("/dev/ser/b"); };
    sim->AttachPortPeer("/dev/ser/b", peer_);
  }
  void TearDown() override
  {
    ::ReleaseCapture();
    // Messages still queued are handled before the input state is reset and before the base
    // fixture takes the receiver down.
    dlgtest::Pump();
    platform::gui::ResetInputState();
    ReceiverPipeFixture::TearDown();
  }
  // Has to be called before DoModal, because the dialog connects to the radio as it opens. The
  // message sink collects the texts, so a failure can be checked and no message box has to be
  // answered.
  void Prepare(CPDLDlg& dlg)
  {
    dlg.SetLinkWaits(QuickWaits());
    dlg.SetLinkSinks([](DWORD) {}, [this](const char* text, UINT) { notices_.emplace_back(text); });
    dlg.SetMessageSink(
        [this](const CString& text, UINT icon) { messages_.emplace_back(text.GetString(), icon); });
  }
  // The commands the radio heard after the first `from`.
  std::vector<int> CommandsAfter(std::size_t from)
  {
    const auto commands = peer_.Commands();
    // `from` is capped at the list's length, so a count that is too large gives an empty list and
    // not an iterator past the end.
    return {commands.begin() + static_cast<std::ptrdiff_t>(std::min(from, commands.size())), commands.end()};
  }
  // Stores one three-byte word; the caller chooses receive or transmit through the address.
  void StoreWord(unsigned address, BYTE b0, BYTE b1, BYTE b2)
  {
    std::lock_guard<std::mutex> hold(peer_.state->lock);
    peer_.state->memory[address] = b0;
    peer_.state->memory[address + 1] = b1;
    peer_.state->memory[address + 2] = b2;
  }

  dovreltest::PdlPeer peer_;
  testsupport::ModalScript script_;
  std::vector<std::string> notices_;
  std::vector<std::pair<std::wstring, UINT>> messages_;
};

} // namespace

// Follows the settings through both dialogs: the values stored in the radio are shown, replaced by
// the defaults on screen, accepted with OK, and written to the radio when the main dialog's Set is
// pressed.
TEST_F(PdlDialog, AdvancedTabsAndDefaultsAreWrittenOnSetBeforeTheRadioIsProgrammed)
{
  peer_.With([&](auto& s) { s.registers[4] = 13; });
  // The receive word of channel 13 starts at 0x010B + 6 x 13 = 0x0159.
  StoreWord(CPDLComms::FrequencyAddress(13, false, 0), 0x02, 0x88, 0x60); // 464.550 MHz
  // Advanced settings unlike the defaults.
  const std::pair<int, BYTE> stored[] = {{42, 3}, {12, 0}, {21, 7},  {16, 9}, {8, 6}, {23, 0},
                                         {6, 4},  {10, 0}, {14, 20}, {85, 0}, {44, 1}};
  for (auto [command, value] : stored)
    peer_.With([&](auto& s) { s.registers[command] = value; });
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  CPDLDlg dlg(nullptr, gps.get(), &radio, nullptr);
  Prepare(dlg);
  std::wstring channel, frequency, chosenFrequency, title;
  std::wstring protocolBefore, squelchAfterDefaults, remoteAfterDefaults, linkAfterDefaults;
  // The flags start with the opposite of what is expected, as does parityEnabled below, so a step
  // that never ran fails the test.
  bool firstTabShown = false, secondTabHidden = false, secondTabShown = false, firstTabHidden = false;
  bool parityEnabled = true;
  std::size_t before = 0;
  // The steps capture the locals by reference and only record what they see. The comparisons come
  // after DoModal, when a failure can no longer leave the dialog open.
  std::vector<std::function<void()>> steps = {[&] {
    channel = SelectedText(dlg, CPDLDlg::kChannel);
    frequency = Text(dlg, CPDLDlg::kFrequency);
    CString t;
    dlg.GetWindowText(t);
    title = t.GetString();
  }};
  // Down to channel 15, whose receive word was never written: one key a step, each read first.
  for (int key = 0; key < 2; ++key)
    steps.push_back([&] { TypeInto(dlg, CPDLDlg::kChannel, {VK_DOWN}); });
  // Kept apart from the list above so that the two key steps can be added between them, taking the
  // channel from 13 to 15.
  const std::vector<std::function<void()>> rest = {
      [&] {
        // The word of channel 15 is all zero, which is shown as 0.000 and not as the receive
        // offset below zero.
        chosenFrequency = Text(dlg, CPDLDlg::kFrequency);
        PressWindow(dlg.GetDlgItem(static_cast<int>(CPDLDlg::kAdvanced)));
      },
      [&] {
        // The advanced dialog exists only while it is open, so each step asks for it again. A
        // failed ASSERT leaves just the step it stands in, not the test.
        CPDLAdvDlg* adv = dlg.AdvancedDialog();
        ASSERT_NE(adv, nullptr);
        protocolBefore = SelectedText(*adv, CPDLAdvDlg::kProtocol);
        // With stored protocol 6, shown as TrimTalk, the parity combo must be disabled.
        parityEnabled = ControlEnabled(*adv, CPDLAdvDlg::kParity);
        firstTabShown = Visible(*adv, CPDLAdvDlg::kProtocol) && Visible(*adv, CPDLAdvDlg::kModulation);
        secondTabHidden = !Visible(*adv, CPDLAdvDlg::kSquelch) && !Visible(*adv, CPDLAdvDlg::kRemote);
        RECT tab{};
        adv->Tabs().GetItemRect(1, &tab);
        // Clicks the middle of the second tab, taken from the tab's own rectangle, so the test
        // does not depend on the width of the labels.
        dlgtest::Click(adv->Tabs().m_hWnd, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
      },
      [&] {
        CPDLAdvDlg* adv = dlg.AdvancedDialog();
        ASSERT_NE(adv, nullptr);
        secondTabShown = Visible(*adv, CPDLAdvDlg::kSquelch) && Visible(*adv, CPDLAdvDlg::kRemote);
        firstTabHidden = !Visible(*adv, CPDLAdvDlg::kProtocol);
        PressWindow(adv->DefaultsButton());
      },
      [&] {
        CPDLAdvDlg* adv = dlg.AdvancedDialog();
        ASSERT_NE(adv, nullptr);
        // These differ from the stored values: squelch goes from 3 to 1, the remote address from 7
        // to 255 and the link rate from 4 to 3.
        squelchAfterDefaults = SelectedText(*adv, CPDLAdvDlg::kSquelch);
        remoteAfterDefaults = SelectedText(*adv, CPDLAdvDlg::kRemote);
        linkAfterDefaults = SelectedText(*adv, CPDLAdvDlg::kLinkRate);
        PressWindow(adv->OkButton());
      },
      [&] {
        // Counted after the advanced dialog's OK, so the eleven setting writes found later must
        // come from Set.
        before = peer_.Frames().size();
        PressWindow(dlg.SetButton());
      }};
  steps.insert(steps.end(), rest.begin(), rest.end());
  script_.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Shows that the dialog was ended by the steps and not by the script giving up.
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(title, L"PDL configuration");
  EXPECT_EQ(channel, L"13");
  EXPECT_EQ(frequency, L"464.550 Mhz");
  EXPECT_EQ(chosenFrequency, L"0.000 Mhz");
  EXPECT_EQ(protocolBefore, L"TrimTalk");
  EXPECT_FALSE(parityEnabled);
  EXPECT_TRUE(firstTabShown);
  EXPECT_TRUE(secondTabHidden);
  EXPECT_TRUE(secondTabShown);
  EXPECT_TRUE(firstTabHidden);
  EXPECT_EQ(squelchAfterDefaults, L"Moderate");
  EXPECT_EQ(remoteAfterDefaults, L"255");
  EXPECT_EQ(linkAfterDefaults, L"9600");
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(notices_.empty());
  // Channel, the advanced writes (protocol first), then program and reset; no rate change.
  EXPECT_EQ(CommandsAfter(before), (std::vector<int>{3, 7, 43, 11, 15, 20, 22, 9, 13, 84, 5, 41, 30, 29}));
  // Read command and value, looked up in the radio itself: what the dialog showed must also have
  // arrived. Entry 4 is the channel chosen with the keys.
  const std::pair<int, BYTE> defaults[] = {{4, 15}, {42, 1}, {12, 1}, {21, 255}, {16, 0}, {8, 0},
                                           {23, 0}, {6, 3},  {10, 1}, {14, 5},   {85, 1}, {44, 0}};
  for (auto [command, value] : defaults)
    EXPECT_EQ(peer_.With([&](auto& s) { return s.registers[command]; }), value) << command;
  EXPECT_FALSE(gps->PipePairOpen());
}

// Opening asks for the rate (2), the channel (4) and the three bytes of its frequency word (33).
// Cancel adds just the reset, 29.
TEST_F(PdlDialog, CancelResetsTheRadioAndSetWithoutAdvancedWritesNoneOfThem)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  {
    // The inner scope destroys the first dialog before the second one connects to the same radio.
    CPDLDlg dlg(nullptr, gps.get(), &radio, nullptr);
    Prepare(dlg);
    script_.Run({[&] { PressWindow(dlg.CancelSetupButton()); }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(peer_.Commands(), (std::vector<int>{2, 4, 33, 33, 33, 29}));
  }
  CPDLDlg dlg(nullptr, gps.get(), &radio, nullptr);
  Prepare(dlg);
  std::size_t before = 0;
  script_.Run({[&] {
    // Counted once the second dialog is up, so its own reads at opening are not among the commands
    // compared.
    before = peer_.Frames().size();
    PressWindow(dlg.SetButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The advanced dialog was never opened, so Set sends the channel, then program and reset, with
  // none of the eleven setting writes.
  EXPECT_EQ(CommandsAfter(before), (std::vector<int>{3, 30, 29}));
}

// The caller owns the dialog it gets back, hence the unique_ptr. The dialog is never run here; the
// test looks at its type and at the radio it was given.
TEST_F(PdlDialog, RadioTypeOpensTheDialogThroughTheReceiver)
{
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  std::unique_ptr<CDialog> dlg(radio.GetConfigurationDlg(gps.get(), nullptr, nullptr, false));
  auto* pdl = dynamic_cast<CPDLDlg*>(dlg.get());
  ASSERT_NE(pdl, nullptr);
  EXPECT_EQ(pdl->Radio(), &radio);
}

namespace {

// Needs no simulator, since the receiver in its test is never connected.
class PdlDialogWithoutLink : public dlgtest::DialogFixture {};

} // namespace

TEST_F(PdlDialogWithoutLink, ReceiverWithoutItsLinkFailsTheConnection)
{
  auto file = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver receiver(*file);
  receiver.connected_ = false;
  CRadioPacificCrestPDL radio(L"CMR", 1, 38400);
  CPDLDlg dlg(nullptr, &receiver, &radio, nullptr);
  std::vector<std::pair<std::wstring, UINT>> messages;
  dlg.SetMessageSink([&](const CString& text, UINT icon) { messages.emplace_back(text.GetString(), icon); });
  testsupport::ModalScript script;
  // The step does nothing, so the IDCANCEL has to come from the dialog closing itself after the
  // failed connection.
  script.Run({[] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(messages, (std::vector<std::pair<std::wstring, UINT>>{
                          {L"Failed to connect to radio !", MB_ICONEXCLAMATION}}));
}

} // namespace pdl_dlg_test

// The SL-command set-up links and a set-up dialog in pass-through mode: the radio sits on a port
// of the receiver simulator (on loopback TCP), reached through the pair of pipes the link opens
// between the receiver's own port and the radio's.
#include "dovrel/radio/BolvarnComms.h"
#include "dovrel/radio/SatelChannelComms.h"
#include "dovrel/radio/SatelComms.h"
#include "dovrel/radio/SatelRadioDlg.h"

#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/radio/SetupDialogTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// PipeReply bounds the wait for a radio's answer through the pipes. It is generous here because
// the radios of most tests do answer; the silent-radio test lowers it to 20.
RadioSetupLinkWaits PipeWaits()
{
  RadioSetupLinkWaits waits = dovreltest::QuickLinkWaits();
  waits.PipeReply = 1000;
  return waits;
}

// Connects a receiver to the simulator before each test and puts scripted radios on its port B.
// The radios in these tests are made with port 1, which the receiver addresses as /dev/ser/b.
class SetupThroughPipes : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  // The pipes' pauses cut short: the simulator's ports echo at once.
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    GPSWaits waits = gnsstest::FastWaits();
    waits.PipeEchoPause = 1;
    waits.PipeDrain = 20;
    waits.PipeDrainRead = 5;
    waits.PipeAnswerStep = 1; // an unanswered exchange ends at its own time-out
    receiver.SetWaits(waits);
  }
  // The radio on the receiver's port B.
  dovreltest::SlPipePeer Attach(dovreltest::SlReplies replies)
  {
    // The tests read Heard() from the returned object, so it has to see what the simulator
    // delivers to the peer attached here.
    dovreltest::SlPipePeer peer(std::move(replies));
    sim->AttachPortPeer("/dev/ser/b", peer);
    return peer;
  }
};

} // namespace

TEST_F(SetupThroughPipes, SatelRadioIsFoundWrittenAndLeftThroughThePipes)
{
  auto peer = Attach(dovreltest::Satel3ASRadio());
  CRadioSatel3AS radio(L"CMR", 1, 38400);
  CSatelComms link(nullptr, gps.get(), &radio);
  link.SetWaits(PipeWaits());
  std::vector<DWORD> tried;
  link.SetProgressSink([&](DWORD baud) { tried.push_back(baud); });
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  // The radio answers at its configured rate, so one rate is reported. The next check shows that
  // this rate was also set on the receiver's port and not merely announced.
  EXPECT_EQ(tried, (std::vector<DWORD>{38400}));
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/b/rate,38400"), 1u);
  // The frequency goes out with five decimals: 438.125 is heard as "SL&F=438.12500".
  EXPECT_EQ(link.SetFreq(438.125), 1);
  Satel_FCSMode mode{};
  EXPECT_EQ(link.GetFCS(mode), 1);
  EXPECT_EQ(mode, Satel_FCSOff);
  EXPECT_EQ(link.SaveSettings(), 1);
  // Closing comes before the check of what was heard, since it is the close that sends the final
  // "SL++O". The checks after it show that the command port has stopped echoing and the pipe pair
  // is gone.
  link.CommsClose();
  EXPECT_EQ(peer.Heard(),
            (std::vector<std::string>{"SL+++", "SL!V?", "SL&F=438.12500", "SL!M?", "SL**>", "SL++O"}));
  EXPECT_EQ(sim->CommandPortEcho(), "");
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(SetupThroughPipes, M3TR49SwitchesTheAntennaThroughThePipesOnClosing)
{
  auto peer = Attach(dovreltest::SatelChannelRadio());
  CRadioSatelM3TR49 radio(L"CMR", 1, 115200);
  CSatelM3TR49Comms link(nullptr, gps.get(), &radio);
  link.SetWaits(PipeWaits());
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  EXPECT_EQ(link.GetChannels(), 1);
  EXPECT_EQ(link.Channels().size(), 3u);
  // Closing with a band first switches the antenna: for SatelBand_SS the radio must hear "ANT1"
  // between "###i" and "###o", while the pipes are still open.
  link.CommsCloseSelectVantrelAntenna(SatelBand_SS);
  const auto heard = peer.Heard();
  // The check below steps back four entries from the end, which needs at least four to exist, so a
  // shorter list stops the test here.
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(heard.end() - 4, heard.end()),
            (std::vector<std::string>{"---", "###i\n", "ANT1\n", "###o\n"}));
  EXPECT_FALSE(gps->PipePairOpen());
}

TEST_F(SetupThroughPipes, BolvarnLinesEndInCarriageReturnAndLineFeed)
{
  auto peer = Attach(dovreltest::BolvarnRadio());
  CRadioHalvexBolvarn radio(L"CMR", 1, 38400);
  CBolvarnComms link(nullptr, gps.get(), &radio);
  link.SetWaits(PipeWaits());
  ASSERT_EQ(link.SoftConnect(nullptr), 1);
  Bolvarn_Power power{};
  EXPECT_EQ(link.GetPower(power), 1);
  EXPECT_EQ(power, Bolvarn_25W);
  EXPECT_EQ(link.SetProt(Bolvarn_PDLFST), 1);
  link.CommsClose();
  // One line each for the connect's probe, GetPower and SetProt. Nothing follows them, so this
  // link's close sends the radio no command.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"SL&W?\r\n", "SL@P?\r\n", "SL@S=5\r\n"}));
}

TEST_F(SetupThroughPipes, SilentRadioIsSearchedAtEveryRateAndThePipesAreReleased)
{
  // A receiver's pipe read waits out a whole second of silence: a radio of two rates, probed by
  // one exchange each.
  CRadioSatelM3UHF radio(L"CMR", 1, 38400);
  CBolvarnComms link(nullptr, gps.get(), &radio);
  RadioSetupLinkWaits waits = PipeWaits();
  waits.PipeReply = 20;
  link.SetWaits(waits);
  std::vector<DWORD> tried;
  link.SetProgressSink([&](DWORD baud) { tried.push_back(baud); });
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
  EXPECT_EQ(tried, (std::vector<DWORD>{38400, 115200}));
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/b/rate,115200"), 1u);
  link.CommsClose();
  EXPECT_FALSE(gps->PipePairOpen());
  EXPECT_EQ(sim->CommandPortEcho(), "");
}

TEST_F(SetupThroughPipes, ConnectWhosePipeToTheRadioIsRefusedLeavesTheRadiosPortAsItWas)
{
  auto peer = Attach(dovreltest::BolvarnRadio());
  // The pipe from the radio's port opens; the one to it does not: the receiver refuses to tell
  // its own port's input mode, which the pipe gives back when it closes.
  sim->FailText("print,/par" + gps->Port() + "/imode");
  CRadioHalvexBolvarn radio(L"CMR", 1, 38400);
  CBolvarnComms link(nullptr, gps.get(), &radio);
  link.SetWaits(PipeWaits());
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
  // The first pipe was already open when the second was refused, so a failed connect has to undo
  // it. Otherwise the radio's output would keep running into the receiver's command port.
  EXPECT_EQ(sim->EchoOf("/dev/ser/b"), "") << "the radio's port still echoes to the receiver's own";
  EXPECT_EQ(sim->CommandPortEcho(), "");
  EXPECT_FALSE(gps->PipePairOpen());
  // Closing after a failed connect must find nothing left to undo and must not disturb the port
  // again.
  link.CommsClose();
  EXPECT_EQ(sim->EchoOf("/dev/ser/b"), "");
}

namespace {

// Adds a headless screen to the connected receiver. The input state is reset before and after a
// test so that keys or clicks left by one dialog do not reach the next.
class DialogThroughPipes : public SetupThroughPipes {
protected:
  void SetUp() override
  {
    SetupThroughPipes::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
  }
  void TearDown() override
  {
    // Messages still queued are handled while the receiver and the simulator exist, before the
    // base class takes them down.
    dlgtest::Pump();
    platform::gui::ResetInputState();
    SetupThroughPipes::TearDown();
  }
};

} // namespace

TEST_F(DialogThroughPipes, RadioTypesDialogReadsAndWritesThroughTheReceiver)
{
  auto peer = Attach(dovreltest::Satel3ASRadio());
  CRadioSatelM3UHF radio(L"CMR", 1, 38400);
  // The caller owns the dialog that GetConfigurationDlg returns, so it goes straight into a
  // unique_ptr; dlg is a view of the same object.
  std::unique_ptr<CDialog> made(radio.GetConfigurationDlg(gps.get(), nullptr, nullptr, false));
  auto* dlg = dynamic_cast<CSatelRadioDlg*>(made.get());
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->Direct());
  dlg->SetLinkWaits(PipeWaits());
  std::vector<std::wstring> messages;
  dlg->SetMessageSink([&](const CString& text) { messages.emplace_back(text.GetString()); });
  testsupport::ModalScript script;
  std::wstring frequency;
  // The frequency is read before the key changes it, which shows what the dialog got from the
  // radio. Pressing Set is a separate step, so the key is handled first.
  script.Run({[&] {
                frequency = dovreltest::SelectedText(*dlg, CSatelRadioDlg::kFrequency);
                dovreltest::TypeInto(*dlg, CSatelRadioDlg::kFrequency, {VK_DOWN}); // 439.00000
              },
              [&] { dovreltest::PressWindow(dlg->SetButton()); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(frequency, L"438.12500 Mhz");
  EXPECT_TRUE(messages.empty());
  const auto heard = peer.Heard();
  ASSERT_GE(heard.size(), 5u);
  // Set writes the mode, the frequency and the power, then saves, and the command mode is left
  // last. Earlier entries belong to the connect and the reading and are not compared.
  EXPECT_EQ(std::vector<std::string>(heard.end() - 5, heard.end()),
            (std::vector<std::string>{"SL!M=O", "SL&F=439.00000", "SL@P=500", "SL**>", "SL++O"}));
  EXPECT_FALSE(gps->PipePairOpen());
}

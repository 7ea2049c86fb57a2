// A radio behind port B of the receiver simulator (on loopback TCP), reached through the pipes
// a set-up link opens: the fixture connects the receiver with the pipes' pauses cut short and
// attaches the radio's reply table to the port.
#pragma once

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"
#include "pemrin/tests/DialogTestSupport.h"

namespace dovreltest {

class RadioBehindReceiver : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  // The simulator's ports echo at once.
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    GPSWaits waits = gnsstest::FastWaits();
    waits.PipeEchoPause = 1;
    waits.PipeDrain = 20;
    waits.PipeDrainRead = 5;
    waits.PipeAnswerStep = 1; // an unanswered exchange ends at its own time-out
    // Stream reads of 2 ms: opening or closing a pipe pair waits for the read in progress.
    waits.Read = 2;
    // What an exchange left on the link is there before the next one purges, since the
    // simulator answers at once: each purge looks for a millisecond of a clean link.
    waits.PipePurgeRead = 1;
    receiver.SetWaits(waits);
    if (CCommsAbstractionLayer* link = receiver.Comms()) {
      CommsWaits linkWaits = FastLinkWaits();
      linkWaits.PurgeReadTimeout = 1;
      link->SetWaits(linkWaits);
    }
  }
  SlPipePeer Attach(SlReplies replies)
  {
    SlPipePeer peer(std::move(replies));
    sim->AttachPortPeer("/dev/ser/b", peer);
    return peer;
  }
};

// The same for a set-up dialog driven on the headless screen: the screen and the input state
// are fresh for each test, and what the dialog left in the queue is handled before the receiver
// goes.
class DialogBehindReceiver : public RadioBehindReceiver {
protected:
  void SetUp() override
  {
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
};

} // namespace dovreltest

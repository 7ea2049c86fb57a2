// A radio behind port B of the receiver simulator (on loopback TCP), reached through the pipes
// a set-up link opens: the fixture connects the receiver with the pipes' pauses cut short and
// attaches the radio's reply table to the port.
#pragma once

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/radio/SlRadioPeers.h"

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
    receiver.SetWaits(waits);
  }
  SlPipePeer Attach(SlReplies replies)
  {
    SlPipePeer peer(std::move(replies));
    sim->AttachPortPeer("/dev/ser/b", peer);
    return peer;
  }
};

} // namespace dovreltest

// A receiver driver connected to the receiver simulator on loopback TCP with its pipe waits cut
// short, for the set-up links that reach a radio through the receiver's pipes; and the rate the
// receiver last set on one of its ports, which a radio peer on that port hears at.
#pragma once

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/radio/RadioTestSupport.h"

#include <string>

namespace radiotest {

// The receiver's waits with its pipes' pauses cut short and its stream reads 2 ms long.
inline GPSWaits PipeWaits()
{
  GPSWaits waits = gnsstest::FastWaits();
  waits.PipeEchoPause = 0;
  waits.PipeDrain = 20;
  waits.PipeDrainRead = 5;
  waits.PipeClosePause = 0;
  waits.Read = 2;
  // The simulator answers at once: what an exchange left on the link is there before the next
  // purge looks, which then ends after a millisecond of a clean link.
  waits.PipePurgeRead = 1;
  waits.PipeAnswerStep = 1; // an unanswered exchange ends at its own time-out
  return waits;
}

class ReceiverPipeFixture : public gnsstest::ReceiverOnTcp {
protected:
  void Prepare(gnsstest::TestGPS& gps) override
  {
    gps.SetWaits(PipeWaits());
    // The transport's own purge before each exchange: a millisecond of a clean link too.
    if (CCommsAbstractionLayer* link = gps.Comms()) {
      CommsWaits waits = FastLinkWaits();
      waits.PurgeReadTimeout = 1;
      link->SetWaits(waits);
    }
  }
  DWORD PortRate(const std::string& port)
  {
    DWORD rate = 0;
    const std::string key = "set,/par" + port + "/rate,";
    for (const std::string& line : sim->Commands())
      if (const std::size_t at = line.find(key); at != std::string::npos)
        rate = static_cast<DWORD>(std::stoul(line.substr(at + key.size())));
    return rate;
  }
};

// A pass-through link of class Link whose receiver has lost its own link: the connect ends at
// once, before any rate is tried or a pipe opened.
template <class Link, class Radio> void ExpectConnectEndsAtOnceWithTheReceiverDown()
{
  auto file = EmptyMachineFile();
  RecordingReceiver receiver(*file);
  receiver.connected_ = false;
  Radio radio(L"CMR", 1, 38400);
  Link link(nullptr, &receiver, &radio);
  std::vector<DWORD> tried;
  link.SetProgressSink([&](DWORD baud) { tried.push_back(baud); });
  EXPECT_EQ(link.SoftConnect(nullptr), 0);
  EXPECT_TRUE(tried.empty());
}

} // namespace radiotest

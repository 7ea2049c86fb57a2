// A driver wired to an emulated box on loopback UDP, on a clock whose tick count the test moves;
// for the tests of the driver and of the machines and dialogs that drive the box.
#pragma once

#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/support/kordel/KordelBox.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace kordeltest {

// Ticks move only when the test says; waits are the driver's own (set to milliseconds).
class TestClock : public CSensorClock {
public:
  DWORD TickCount() const override { return m_tick.load(); }
  void Advance(DWORD ms) { m_tick.fetch_add(ms); }

private:
  std::atomic<DWORD> m_tick{100000};
};

inline KordelTiming FastTiming(const CSensorClock* clock)
{
  KordelTiming t;
  t.clock = clock;
  t.requestWindow = 50;
  t.retryPause = 1;
  t.readTimeOut = 100; // each read ends when bytes come or the driver closes its transport
  t.idlePause = 1;
  t.openAckWait = 100; // the box's own: the opening waits a second in all for its answer
  t.packetThrottle = 0;
  t.machineOptionsWait = 2000;
  CommsWaits transport;
  transport.PurgeReadTimeout = 2; // the handshake's purge of a fresh box's link finds nothing
  transport.UdpOpenRetryPause = 1;
  t.transportWaits = transport;
  return t;
}

inline KordelTiming WithOptionsWait(KordelTiming timing, DWORD machineOptionsWait)
{
  timing.machineOptionsWait = machineOptionsWait;
  return timing;
}

// The driver's state has no signal of its own: it is looked at again after 100 µs, then after
// pauses doubling up to a millisecond (a cheap look). Most of these waits are one round trip over
// a loopback or pseudo-terminal link, well under a millisecond: a fixed millisecond's pause made
// the tests' exchanges wait mostly for the pause.
inline bool Await(const std::function<bool()>& condition)
{
  return testsupport::WaitForQuickly(condition, std::chrono::seconds(10), std::chrono::milliseconds(1));
}

struct Rig {
  // `machineOptionsWait`: how long the driver waits for the box's machine-options answer.
  explicit Rig(LinkKind kind = LinkKind::Udp, DWORD machineOptionsWait = 2000)
      : link(MakeBoxLink(kind)), driver(nullptr, WithOptionsWait(FastTiming(&clock), machineOptionsWait))
  {
    XMLKordel record;
    record.Comms = link->Comms();
    driver.SetParameters(record);
  }
  bool Open()
  {
    driver.OpenComms();
    // The handshake ends with the stream request, which the box signals; the driver is open by then.
    const bool ok = link->Box().AwaitCount(0x11, 1) && Await([&] { return driver.CommsIsOpen(); });
    if (!ok)
      Dump();
    return ok;
  }
  // On a failure: what the driver traced and what the box received.
  void Dump()
  {
    for (const std::string& line : driver.Traces())
      std::fprintf(stderr, "trace: %s\n", line.c_str());
    for (const Received& r : link->Box().Commands())
      std::fprintf(stderr, "box got %02X (%zu bytes)\n", r.id, r.data.size());
  }
  KordelBox& box() { return link->Box(); }

  TestClock clock;
  std::unique_ptr<KordelBoxLink> link;
  CKordel driver;
};

} // namespace kordeltest

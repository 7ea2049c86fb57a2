// What the comms tests share: how long a test waits for a peer before it fails, and the
// transport waits of a test.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/CommsWaits.h"

#include <chrono>

inline constexpr std::chrono::seconds kCommsPatience{10};

// A transport's waits in a test: an input purge waits a few milliseconds for the next bytes
// instead of 300, and a refused login is tried again at once.
inline CommsWaits FastLinkWaits()
{
  CommsWaits waits;
  waits.PurgeReadTimeout = 3;
  waits.LoginRetryPause = 1;
  return waits;
}

// Gives the transport of a device under test (when it has one) the test's waits.
inline void ShortenLinkWaits(CCommsAbstractionLayer* link)
{
  if (link)
    link->SetWaits(FastLinkWaits());
}

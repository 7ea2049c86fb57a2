// Fuzz target for the correction relay's datagram checks: any datagram, of any length, handed to
// a relay with no output open. Nothing may be read outside the datagram and nothing may fault;
// a dropped datagram never moves the last sequence number back.
//
// Input: the datagram as it arrives. Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves
// the relay tests' datagrams in corpus/cmrrelay.
#include "dovrel/gnss/CMRClientSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CCMRClientSocket relay;
  const std::uint64_t before = relay.LastSequence();
  // The datagram in a buffer of its own size, so that a read past its end is caught.
  const std::vector<std::uint8_t> datagram(data, data + size);
  const int result = relay.ProcessCMR(datagram.empty() ? nullptr : datagram.data(), datagram.size());
  if (result != 1) // with nowhere to relay to, every datagram is dropped
    __builtin_trap();
  if (relay.LastSequence() < before)
    __builtin_trap();
  return 0;
}

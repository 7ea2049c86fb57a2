// Fuzz target for the correction relay's datagram checks: any datagram, of any length, handed to
// a relay with no output open. Nothing may be read outside the datagram and nothing may fault.
// Each input gets a relay of its own: a relay kept across inputs would remember the highest
// sequence number seen and drop every later input at its sequence rule, before the frame checks.
// The same datagram handed over a second time is always dropped and leaves the last sequence
// number where the first left it.
//
// Input: the datagram as it arrives. Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves
// the relay tests' datagrams in corpus/cmrrelay.
#include "dovrel/gnss/CMRClientSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CCMRClientSocket relay;
  // The datagram in a buffer of its own size, so that a read past its end is caught.
  const std::vector<std::uint8_t> datagram(data, data + size);
  const std::uint8_t* bytes = datagram.empty() ? nullptr : datagram.data();
  if (relay.ProcessCMR(bytes, datagram.size()) != 1) // with nowhere to relay to, every datagram is dropped
    __builtin_trap();
  const std::uint64_t after = relay.LastSequence();
  if (relay.ProcessCMR(bytes, datagram.size()) != 1 || relay.LastSequence() != after)
    __builtin_trap();
  return 0;
}

// Peer replies from the network ("peers"): any text must fill the table or report false; nothing
// leaves as an exception.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves corpus/peer_fuzz.
#include "runtime_client/Connections.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  rcfuzz::FuzzClient client(std::string(reinterpret_cast<const char*>(data), size));
  McLib::PeerConnections peers(&client);
  peers.Refresh();
  for (const McLib::PeerConnection& p : peers.Connections())
    peers.ConnectedPeers(p.first);
  return 0;
}

// Hands arbitrary datagrams to the external UDP data interface's request parser as its receive
// thread does (no socket, no threads), with the machine's data set between them, and checks what
// the interface must keep: the request list and the send queue within their bounds and every
// request naming at least one packet; each request is then sent as the send thread would.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/externaludprequest_fuzz),
// seeded with the requests the interface's tests build, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_tests` leaves in corpus/externaludprequest.
#include "dovrel/comms/ExternalSurfaceMinerData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzedMiner : public CExternalSurfaceMinerData {
public:
  explicit FuzzedMiner(const ExternalUDPDataSettings& settings) : CExternalSurfaceMinerData(1, settings) {}
  void Feed(const std::uint8_t* data, std::size_t size)
  {
    std::vector<unsigned char> datagram(data, data + size);
    ParseDatagram(0x0100007F, datagram.data(), datagram.size());
  }
  // Sends every request as the send thread would (the transport is not open: nothing leaves).
  void SendAll()
  {
    std::vector<ExternalUDPDataPacket> requests = Requests();
    std::lock_guard hold(m_lock);
    for (ExternalUDPDataPacket& request : requests)
      SendPacket(request);
  }
};

ExternalUDPDataSettings Settings()
{
  ExternalUDPDataSettings settings;
  settings.LocalPort = 9; // never opened
  settings.RequestLimit = 8;
  settings.QueueLimit = 8;
  return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const ExternalUDPDataSettings settings = Settings();
  FuzzedMiner miner(settings);
  // The input is cut into datagrams at each 0xFF 0xFF pair, so one input holds several.
  std::size_t begin = 0;
  for (std::size_t at = 0; at <= size; ++at) {
    const bool end = at == size || (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF);
    if (!end)
      continue;
    const std::size_t length = at - begin;
    if (length <= CExternalUDPDataInterface::kDatagramLimit)
      miner.Feed(data + begin, length);
    miner.SetMachinePosition(begin, at, size);
    miner.SetImplementHeading(static_cast<double>(at) / 7.0);
    miner.SetMachineSpeed(-static_cast<double>(begin) / 3.0);
    miner.SetDepthOfCutLeft(static_cast<unsigned short>(at), 1, 2);
    miner.SetDepthOfCutRight(static_cast<unsigned short>(begin), 3, 4);
    miner.SetDepthOfCutCentre(static_cast<unsigned short>(size), 5, 6);
    if (miner.RequestCount() > settings.RequestLimit || miner.QueuedCount() > settings.QueueLimit)
      __builtin_trap();
    for (const ExternalUDPDataPacket& request : miner.Requests())
      if (request.Packets.empty())
        __builtin_trap();
    miner.SendAll();
    begin = at + 2;
    ++at;
  }
  return 0;
}

// Fuzz target for the tunnel's packet decoder: any byte string, fed whole and in uneven pieces,
// with and without data packets taken whole from the bytes, must be decoded into packets or
// refused with a runtime error, and all ways must agree.
//
// Built by `make fuzz` (build-fuzz/bin/packetdecoder_fuzz) and run by scripts/fuzz-campaign, seeded
// with the packets in fuzz/seeds/packetdecoder/ (no test leaves the tunnel's byte stream).
#include "MultiStream/PacketCodec.h"
#include "MultiStream/RefCount.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decodes data in pieces of step bytes; returns a summary of the packets and whether it failed.
// With whole, data packets that arrive whole in a piece are offered to the owner first, who
// takes those of even stream ids.
std::string Decode(const std::uint8_t* data, std::size_t size, std::size_t step, bool whole)
{
  using namespace multi_stream;
  DecoderProtocol decoder;
  std::string summary;
  if (whole)
    decoder.dataArrived = [&summary](std::uint32_t id, const unsigned char* payload, std::uint16_t length) {
      if (id % 2)
        return false;
      summary += std::to_string(kData) + ":" + std::to_string(id);
      summary.append(reinterpret_cast<const char*>(payload), length);
      summary += ';';
      return true;
    };
  decoder.receiveBuffer = [](std::uint32_t, std::uint16_t length, ScatterGather& sg) {
    // Payloads wrap around a small ring, as a stream's receive ring can.
    Ptr<BufferStorage> ring(new BufferStorage(length + 7));
    const std::uint32_t first = length / 2;
    sg.first.Set(ring.get(), 7 + (length - first), first);
    sg.second.Set(ring.get(), 0, length - first);
  };
  decoder.packetReceived = [&summary](Packet* p) {
    summary += std::to_string(p->command) + ":" + std::to_string(p->streamId);
    if (p->command == kData) {
      auto& d = static_cast<PacketData*>(p)->data;
      summary.append(reinterpret_cast<const char*>(d.first.data), d.first.length);
      summary.append(reinterpret_cast<const char*>(d.second.data), d.second.length);
    } else if (p->command == kConnect) {
      summary += static_cast<PacketConnect*>(p)->request;
    } else if (p->command == kAccept) {
      summary += static_cast<PacketAccept*>(p)->response;
    }
    summary += ';';
  };
  try {
    for (std::size_t at = 0; at < size;) {
      const std::size_t n = std::min(step, size - at);
      bool stopped = false;
      if (decoder.Decode(data + at, static_cast<std::uint32_t>(n), stopped) != n || stopped)
        __builtin_trap();
      at += n;
    }
  } catch (const std::runtime_error&) {
    summary += "!";
  }
  return summary;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string whole = Decode(data, size, size ? size : 1, false);
  const std::size_t step = size ? 1 + data[0] % 13 : 1;
  if (Decode(data, size, step, false) != whole)
    __builtin_trap();
  // Packets taken whole from the received bytes are the packets decoding gives.
  if (Decode(data, size, size ? size : 1, true) != whole || Decode(data, size, step * 37, true) != whole)
    __builtin_trap();
  return 0;
}

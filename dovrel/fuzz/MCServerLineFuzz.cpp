// Fuzz target for the lines of the total station's radio modem: any bytes are cut into lines at
// CR LF (or at the modem's line limit), as the server's read thread cuts them, and sorted into
// the channel queues and the general queue, which are then read empty. Nothing may fault,
// whatever the modem sends; the first byte chooses which channels have queues.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/mcserverline_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the lines `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves in
// corpus/mcserverline.
#include "dovrel/comms/KorvelmMCServer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  CKorvelmMCServer server(XMLComms{});
  for (int channel = 0; channel < 8; ++channel)
    if (data[0] & (1u << channel))
      server.ClearChannel(channel + (data[0] & 0x3));
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const bool end = at > start && bytes[at - 1] == '\r' && bytes[at] == '\n';
    if (end || at + 1 - start == CKorvelmMCServer::kLineLimit || at + 1 == bytes.size()) {
      server.DispatchLine(bytes.substr(start, at + 1 - start));
      start = at + 1;
    }
  }
  unsigned char buffer[512];
  int channel = 0;
  while (server.ReadAnyChannel(buffer, sizeof buffer, channel) > 0) {
  }
  server.GeneralQueueSize();
  return 0;
}

// Fuzz target for the lines of the total station's radio modem: any bytes are cut into lines at
// CR LF (or at the modem's line limit), as the server's read thread cuts them from its blocks
// (however the blocks fall, the same lines), and sorted into the channel queues and the general
// queue, which are then read empty. Nothing may fault, whatever the modem sends; the first byte
// chooses which channels have queues.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/mcserverline_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the lines `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves in
// corpus/mcserverline.
#include "dovrel/comms/KorvelmMCServer.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  CKorvelmMCServer server(XMLComms{});
  for (int channel = 0; channel < 8; ++channel)
    if (data[0] & (1u << channel))
      server.ClearChannel(channel + (data[0] & 0x3));
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The lines as the read thread cuts them from its blocks, the blocks of sizes the input gives;
  // they must be the lines of the bytes cut whole.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const bool end = at > start && bytes[at - 1] == '\r' && bytes[at] == '\n';
    if (end || at + 1 - start == CKorvelmMCServer::kLineLimit || at + 1 == bytes.size()) {
      lines.push_back(bytes.substr(start, at + 1 - start));
      start = at + 1;
    }
  }
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  std::vector<std::string> cut;
  std::string line;
  size_t from = 0, turn = 0;
  while (from < bytes.size()) {
    const size_t block = std::min<size_t>(bytes.size() - from, 1u + data[turn++ % size] % 97u);
    size_t at = from;
    while (at < from + block) {
      bool ended = false;
      const size_t take = CKorvelmMCServer::LineSpan(raw + at, from + block - at, line.size(),
                                                     line.empty() ? 0 : static_cast<unsigned char>(line.back()), ended);
      if (take > from + block - at)
        std::abort();
      line.append(bytes.substr(at, take));
      at += take;
      if (ended || line.size() == CKorvelmMCServer::kLineLimit) {
        cut.push_back(std::move(line));
        line.clear();
      }
    }
    from += block;
  }
  if (!line.empty())
    cut.push_back(std::move(line));
  if (cut.size() != lines.size() || !std::equal(cut.begin(), cut.end(), lines.begin()))
    std::abort();
  for (std::string_view l : lines)
    server.DispatchLine(l);
  unsigned char buffer[512];
  int channel = 0;
  while (server.ReadAnyChannel(buffer, sizeof buffer, channel) > 0) {
  }
  server.GeneralQueueSize();
  return 0;
}

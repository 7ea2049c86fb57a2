// Fuzz target for the outside simulator link's packet reader: any bytes, taken as the link's
// receive buffer, are parsed as the listener parses them (the answer is dropped from the front
// until the reader waits for more). The reader may not fault, hang or read past the buffer; it
// never answers more bytes than the buffer holds, and a stored surface grid holds exactly the
// points its two dimensions give.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/dotspacket_fuzz -max_total_time=600 corpus/ rigvane/fuzz/seeds/dotspacket
// with more seeds from the packets `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/dotspacket.
#include "rigvane/dozers/DOTS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

class FuzzedLink : public CDOTS {
public:
  FuzzedLink() : CDOTS(nullptr, Settings()) {}
  using CDOTS::ParsePacket;

private:
  static DOTSSettings Settings()
  {
    DOTSSettings s;
    s.Listen = false;
    // Small enough that a fuzzed grid stays quick to read.
    s.MaxSurfacePayload = 1u << 20;
    return s;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static FuzzedLink link;
  std::deque<unsigned char> buffer(data, data + size);
  while (!buffer.empty()) {
    const int drop = link.ParsePacket(buffer);
    if (drop < 0 || static_cast<std::size_t>(drop) > buffer.size())
      std::abort();
    if (drop == 0)
      break;
    buffer.erase(buffer.begin(), buffer.begin() + drop);
  }
  CString t1, t2;
  bool flag = false;
  float v[8];
  unsigned long d1 = 0, d2 = 0;
  std::vector<float> g1, g2;
  link.GetSurfaceData(t1, t2, flag, v[0], v[1], v[2], v[3], v[4], v[5], d1, d2, v[6], v[7], g1, g2);
  if (d1 > CDOTS::kMaxGridDimension || d2 > CDOTS::kMaxGridDimension || g1.size() != d1 * d2 ||
      g2.size() != g1.size())
    std::abort();
  return 0;
}

// Reads arbitrary bytes as the S-Net RS-232 line brings them, in pieces of the sizes the input's
// first byte chooses, and checks the frame reader: every frame it gives is a whole frame with
// its four markers that builds back to the same 28 bytes, and the frames and dropped bytes
// account for no more bytes than came.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/snetserialframe_fuzz),
// seeded with the streams the S-Net tests build, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_can_tests` leaves in corpus/snetserialframe.
#include "dovrel/can/SNetSerialFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::size_t piece = 1 + data[0] % 40;
  snet_serial::SNetSerialFrameReader reader;
  std::vector<snet_serial::Packets> frames;
  for (std::size_t at = 1; at < size; at += piece) {
    const std::size_t n = at + piece <= size ? piece : size - at;
    reader.Feed(data + at, n, frames);
  }
  for (const snet_serial::Packets& p : frames) {
    const snet_serial::Frame built = snet_serial::MakeFrame(p.left.data(), p.right.data(), p.steering.data());
    if (snet_serial::ParseFrame(built.data(), built.size()) != p)
      __builtin_trap();
  }
  if (frames.size() * snet_serial::kFrameSize + reader.Dropped() > size - 1)
    __builtin_trap();
  return 0;
}

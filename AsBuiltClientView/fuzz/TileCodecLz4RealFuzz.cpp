// Decodes arbitrary bytes as an "SLZF" tile blob (32-bit real cells coded against predictions, then
// LZ4) into tiles of 1, 1024 and 16384 cells. Damaged blobs fail with the codec's runtime error or
// the stream exception; nothing may read or write outside the buffers (the bytes behind the
// destination are checked).
//
// Built by `make fuzz` (build-fuzz/bin/tilecodeclz4real_fuzz), seeded with the blobs
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-slzf.
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "RPC/StreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using Codec = asbuilt_client_view::SurfaceCacheCodecLz4Real<float, 1>;
  Codec codec(Codec::kFourCC, 4096);
  constexpr std::size_t kCanary = 64;
  for (std::size_t cells : {std::size_t(1), std::size_t(1024), std::size_t(16384)}) {
    std::vector<unsigned char> destination(4 * cells + kCanary, 0xA5);
    try {
      codec.Decode(data, size, destination.data(), 4 * cells);
    } catch (const std::runtime_error&) {
    } catch (const serial::StreamBuffer<unsigned char>::StreamException&) {
    }
    for (std::size_t i = 4 * cells; i < destination.size(); ++i)
      if (destination[i] != 0xA5)
        std::abort();
  }
  return 0;
}

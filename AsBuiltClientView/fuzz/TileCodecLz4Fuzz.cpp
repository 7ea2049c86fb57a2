// Decodes arbitrary bytes as an "SLZ4" tile blob into a destination as long as the blob's block
// lengths claim (at most 1 MB) and into a tile of 65536 bytes. Decoding may fail, but must never
// read past the blob or write past the destination (the bytes behind it are checked).
//
// Built by `make fuzz` (build-fuzz/bin/tilecodeclz4_fuzz), seeded with the blobs
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-slz4.
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kCanary = 64;

void DecodeInto(asbuilt_client_view::SurfaceCacheCodecLz4& codec, const std::uint8_t* data, std::size_t size,
                std::size_t destinationBytes)
{
  std::vector<unsigned char> destination(destinationBytes + kCanary, 0xA5);
  try {
    codec.Decode(data, size, destination.data(), destinationBytes);
  } catch (const std::runtime_error&) {
  }
  for (std::size_t i = destinationBytes; i < destination.size(); ++i)
    if (destination[i] != 0xA5)
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  asbuilt_client_view::SurfaceCacheCodecLz4 codec(asbuilt_client_view::SurfaceCacheCodecLz4::kFourCC, 4096);
  std::size_t claimed = 0;
  if (size >= 6) {
    const std::size_t blocks = data[4] | (std::size_t(data[5]) << 8);
    for (std::size_t b = 0; b < blocks && 6 + 2 * b + 1 < size; ++b)
      claimed += data[6 + 2 * b] | (std::size_t(data[7 + 2 * b]) << 8);
  }
  DecodeInto(codec, data, size, claimed < (1u << 20) ? claimed : (1u << 20));
  DecodeInto(codec, data, size, 65536);
  return 0;
}

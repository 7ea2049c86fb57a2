// Decodes arbitrary bytes as an "SLZF" tile blob (32-bit real cells coded against predictions, then
// LZ4) into tiles of 1, 1024 and 16384 cells. Damaged blobs fail with the codec's runtime error or
// the stream exception; nothing may read or write outside the buffers (the bytes behind the
// destination are checked). Each way the processor allows of working out the values gives the
// same cells and error.
//
// Built by `make fuzz` (build-fuzz/bin/tilecodeclz4real_fuzz), seeded with the blobs
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-slzf.
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltCore/CodecPredictReal32.h"
#include "RPC/StreamBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Codec = asbuilt_client_view::SurfaceCacheCodecLz4Real<float, 1>;

struct Outcome {
  std::vector<unsigned char> destination;
  int error = 0; // 0 none, 1 runtime error, 2 stream exception
  std::string what;
  bool operator==(const Outcome&) const = default;
};

Outcome Decode(const std::uint8_t* data, std::size_t size, std::size_t cells)
{
  constexpr std::size_t kCanary = 64;
  Codec codec(Codec::kFourCC, 4096);
  Outcome outcome;
  outcome.destination.assign(4 * cells + kCanary, 0xA5);
  try {
    codec.Decode(data, size, outcome.destination.data(), 4 * cells);
  } catch (const std::runtime_error& error) {
    outcome.error = 1;
    outcome.what = error.what();
  } catch (const serial::StreamBuffer<unsigned char>::StreamException&) {
    outcome.error = 2;
  }
  for (std::size_t i = 4 * cells; i < outcome.destination.size(); ++i)
    if (outcome.destination[i] != 0xA5)
      std::abort();
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using asbuilt_core::CodecPredictReal32;
  for (std::size_t cells : {std::size_t(1), std::size_t(1024), std::size_t(16384)}) {
    // The values are worked out the way the processor allows, eight or four at a time, and one
    // after the other: each way gives the same cells and the same error.
    const Outcome asUsed = Decode(data, size, cells);
    const bool wide = CodecPredictReal32::UseWideVectors(!CodecPredictReal32::UsesWideVectors());
    const Outcome otherWidth = Decode(data, size, cells);
    CodecPredictReal32::UseWideVectors(wide);
    const bool shuffle = CodecPredictReal32::UseByteShuffle(!CodecPredictReal32::UsesByteShuffle());
    const Outcome otherRead = Decode(data, size, cells);
    CodecPredictReal32::UseByteShuffle(shuffle);
    if (!(otherWidth == asUsed) || !(otherRead == asUsed))
      std::abort();
  }
  return 0;
}

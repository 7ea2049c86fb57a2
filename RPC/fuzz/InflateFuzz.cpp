// Fuzz target for the inflating read stream: any byte string must inflate or end with the
// stream's exception, read whole or in small pieces alike.
//
// Built by `make fuzz` (build-fuzz/bin/inflate_fuzz) and run by scripts/fuzz-campaign, seeded with
// the deflated streams in fuzz/seeds/inflate/ (no test leaves them).
#include "RPC/StreamBufferInflate.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads up to 1 MiB of inflated bytes in pieces of step; returns them and whether reading ended
// with the stream's exception.
std::pair<std::string, bool> Inflate(const std::uint8_t* data, std::size_t size, std::size_t step)
{
  serial::StreamBufferReadMemory<unsigned char> source(data, data + size);
  std::string out;
  try {
    serial::StreamBufferInflate inflate(source);
    char piece[4096];
    while (out.size() < (1u << 20)) {
      inflate.Read(piece, step);
      out.append(piece, step);
    }
  } catch (const serial::StreamBuffer<unsigned char>::StreamException&) {
    return {out, true};
  }
  return {out, false};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  auto ones = Inflate(data, size, 1);
  auto big = Inflate(data, size, 4096);
  // Whole pieces read by the large reads are a prefix of what the byte reads gave.
  if (ones.first.compare(0, big.first.size(), big.first) != 0)
    __builtin_trap();
  return 0;
}

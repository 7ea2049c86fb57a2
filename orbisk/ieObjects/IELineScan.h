// The line scan the text readers share: how many bytes come before a line end (CR or LF), and
// whether one of them needs decoding (NUL or 128 to 255), found eight bytes at a time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ielines {

// What a byte is to the line scan: plain (1 to 127 but CR and LF), a line end, or one that
// needs decoding (NUL and 128 to 255).
constexpr unsigned char kPlain = 0, kDecoded = 1, kLineEnd = 2;
constexpr auto kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int b = 0; b < 256; ++b)
    kinds[static_cast<std::size_t>(b)] = b == '\r' || b == '\n' ? kLineEnd : b == 0 || b >= 0x80 ? kDecoded : kPlain;
  return kinds;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// Non-zero when one of the eight bytes of `w` is zero.
inline std::uint64_t HasZeroByte(std::uint64_t w)
{
  return (w - kOnes) & ~w & kHighs;
}

// Whether none of the `count` bytes needs decoding (each is 1 to 127), eight at a time.
inline bool AllPlain(const unsigned char* bytes, std::size_t count)
{
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    if ((w & kHighs) | HasZeroByte(w))
      return false;
  }
  for (; i < count; ++i)
    if (bytes[i] == 0 || bytes[i] >= 0x80)
      return false;
  return true;
}

// Counts the bytes before the first line end among the `available` (all of them when none is);
// true when one of those needs decoding.
inline bool ScanLine(const unsigned char* run, int available, int& count)
{
  count = 0;
  // Eight bytes at a time while none of them is a line end or needs decoding. The lowest marker
  // bit of each mask is exact (later ones may be false), so on a little-endian machine a word
  // whose line end comes before any byte to decode ends the scan at once.
  auto hasZero = HasZeroByte;
  while (count + 8 <= available) {
    std::uint64_t w;
    std::memcpy(&w, run + count, 8);
    const std::uint64_t decoded = (w & kHighs) | hasZero(w);
    const std::uint64_t ends = hasZero(w ^ (kOnes * '\r')) | hasZero(w ^ (kOnes * '\n'));
    if (decoded | ends) {
      if constexpr (std::endian::native == std::endian::little) {
        if (ends != 0 && (decoded == 0 || std::countr_zero(ends) < std::countr_zero(decoded))) {
          count += std::countr_zero(ends) / 8;
          return false;
        }
      }
      break;
    }
    count += 8;
  }
  unsigned char decode = 0;
  while (count < available) {
    const unsigned char kind = kByteKinds[run[count]];
    if (kind == kLineEnd)
      break;
    decode |= kind;
    ++count;
  }
  return decode != 0;
}

} // namespace ielines

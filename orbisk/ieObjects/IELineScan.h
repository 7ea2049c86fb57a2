// The line scan the text readers share: how many bytes come before a line end (CR or LF), and
// whether one of them needs decoding (NUL or 128 to 255), found eight bytes at a time.
#pragma once

#include <array>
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

// Counts the bytes before the first line end among the `available` (all of them when none is);
// true when one of those needs decoding.
inline bool ScanLine(const unsigned char* run, int available, int& count)
{
  count = 0;
  // Eight bytes at a time while none of them is a line end or needs decoding.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto hasZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  while (count + 8 <= available) {
    std::uint64_t w;
    std::memcpy(&w, run + count, 8);
    if ((w & kHighs) | hasZero(w) | hasZero(w ^ (kOnes * '\r')) | hasZero(w ^ (kOnes * '\n')))
      break;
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

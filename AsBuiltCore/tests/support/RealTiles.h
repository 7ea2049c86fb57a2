// Tiles of 32-bit real cells for the codec tests, made from integer arithmetic alone (no library
// functions), so that every machine makes the same bits: 0 a gentle surface, 1 the surface with
// noise, 2 a sparse one (empty cells around islands), 3 values around exponent boundaries and of
// both signs, 4 the surface with NaNs, infinities, denormals and other awkward patterns mixed in,
// 5 random mantissas at the largest and smallest exponents, 6 values just under 128 (or -128), whose
// mantissas a damaged step carries past 23 bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace asbuilt_test {

constexpr int kRealTileKinds = 7;

inline std::uint32_t Mix(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
  std::uint32_t h = x * 0x9E3779B1u ^ (y + seed) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  return h ^ (h >> 13);
}

inline std::vector<std::uint32_t> MakeRealTile(int kind, std::uint32_t width, std::uint32_t height)
{
  static const std::uint32_t awkward[] = {
      0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001,
      0x7F800001, 0x7FBFFFFF, 0x7FFFFFFE, 0xFFFFFFFF, 0x7FFFFFFF, 0x3F800000, 0x00800000, 0x7F7FFFFF};
  static const float centres[] = {128.0f, 2.0f, -1.0f, 0.0f, 1024.0f};
  static const std::uint32_t exponents[] = {252, 253, 254, 1, 0, 251};
  std::vector<std::uint32_t> cells(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const float fx = float(x), fy = float(y);
      const float surface = 120.0f + 0.013f * fx - 0.007f * fy + 0.00002f * fx * fy;
      const std::uint32_t h = Mix(x, y, std::uint32_t(kind));
      std::uint32_t bits = std::bit_cast<std::uint32_t>(surface);
      switch (kind) {
      case 1:
        bits = std::bit_cast<std::uint32_t>(surface + float(int(h % 2001) - 1000) * 0.00002f);
        break;
      case 2: {
        const int dx = int(x) - 128, dy = int(y) - 100;
        if (!(dx * dx + dy * dy < 3600 || (x / 16 + y / 16) % 5 == 0))
          bits = 0x7FFFFFFF;
        break;
      }
      case 3:
        bits = std::bit_cast<std::uint32_t>(centres[(x / 32 + y / 32) % 5] +
                                            float(int(h % 201) - 100) * 0.0005f + 0.0001f * fx);
        break;
      case 4:
        if (h % 5 == 0)
          bits = awkward[(h >> 8) % 16];
        break;
      case 5:
        bits =
            (exponents[(x / 8 + y / 8) % 6] << 23) | ((h >> 9) & 0x7FFFFF) | (h % 7 == 0 ? 0x80000000u : 0u);
        break;
      case 6:
        bits = (0x42FFFFFFu - h % 200) | ((y / 32) % 2 ? 0x80000000u : 0u);
        break;
      default:
        break;
      }
      cells[std::size_t(y) * width + x] = bits;
    }
  return cells;
}

// A seeded tile for randomised round trips: a plane of bit patterns in a random binade (its slopes
// in units of the last place, so that steps take one, two or three bytes and the plane may run
// across powers of two), crossed on every row by runs of noise, empty cells, denormals and single
// edge values (NaN payloads, infinities, zeros, the largest finite values, the no-height value).
inline std::vector<std::uint32_t> MakeRunTile(std::uint32_t seed, std::uint32_t width, std::uint32_t height)
{
  static const std::uint32_t edges[] = {
      0x7FC00000, 0xFFC00001, 0x7F800001, 0x7FBFFFFF, 0xFFFFFFFE, 0x7F800000, 0xFF800000, 0x00000001,
      0x807FFFFF, 0x00400000, 0x00000000, 0x80000000, 0x7F7FFFFF, 0xFF7FFFFF, 0x00800000, 0x7FFFFFFF};
  static const std::uint32_t binades[] = {1, 60, 127, 133, 200, 252, 254};
  std::uint32_t drawn = 0;
  auto next = [&] { return Mix(drawn++, seed, 0x5EEDu); };
  auto signedUlps = [&](std::uint32_t bits) { return std::int64_t(next() % (1u << bits)) - (1 << bits) / 2; };
  const std::int64_t base =
      std::int64_t((next() % 2) << 31 | binades[next() % 7] << 23 | (next() & 0x7FFFFF));
  const std::int64_t dx = signedUlps(next() % 20), dy = signedUlps(next() % 20);
  std::vector<std::uint32_t> cells(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width;) {
      const std::uint32_t kind = next() % 16, length = std::min(1 + next() % 40, width - x);
      const std::uint32_t noise = next() % 24;
      for (std::uint32_t end = x + length; x < end; ++x) {
        const std::uint32_t plane = std::uint32_t(base + dx * x + dy * y);
        std::uint32_t& cell = cells[std::size_t(y) * width + x];
        switch (kind) {
        case 0:
          cell = 0x7FFFFFFF;
          break;
        case 1:
          cell = (next() % 2) << 31 | (next() & 0x7FFFFF);
          break;
        case 2:
          cell = edges[next() % 16];
          end = x + 1;
          break;
        case 3:
        case 4:
          cell = std::uint32_t(plane + signedUlps(noise));
          break;
        default:
          cell = plane;
        }
      }
    }
  }
  return cells;
}

// FNV-1a of a byte string: pins long coded streams in a test.
inline std::uint64_t Fnv1a(const unsigned char* bytes, std::size_t size)
{
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

} // namespace asbuilt_test

/*
 * Halves a raster by reducing each 2 x 2 group of cells to one. Each sampler handles one component
 * of two neighbouring rows and supplies just the rule for combining four values, while a shared
 * loop does the addressing. The rules differ in how they treat empty values, which is why
 * components of the same type can have different samplers. The registry ties each rule to a FourCC
 * and type.
 */
#include "AsBuiltCore/InterleavedRasterDownSample.h"

#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace asbuilt_core {

namespace {

// Calls reduce(a, b, c, d) for each 2 x 2 group and stores its result.
template <typename T, typename Reduce>
void ForEachQuad(unsigned char* destination, const unsigned char* row0, const unsigned char* row1,
                 std::uint32_t stride, std::uint32_t count, Reduce reduce)
{
  // Gives half of count, rounded up: 5 cells make 3 results. The destination uses the same stride
  // as the source, so both have the same cell layout.
  for (std::uint32_t i = 0; 2 * i < count; ++i) {
    const std::size_t left = std::size_t(2 * i) * stride;
    // An odd last column has no right neighbour, so its left cell is used twice instead of reading
    // past the row. With 5 cells the third group reads cell 4 as both left and right.
    const std::size_t right = 2 * i + 1 < count ? left + stride : left;
    StoreValue<T>(destination + std::size_t(i) * stride,
                  reduce(LoadValue<T>(row0 + left), LoadValue<T>(row0 + right), LoadValue<T>(row1 + left),
                         LoadValue<T>(row1 + right)));
  }
}

} // namespace

namespace downsample {

void SamplerHeightReal32::Sample(unsigned char* destination, const unsigned char* row0,
                                 const unsigned char* row1, std::uint32_t stride, std::uint32_t count) const
{
  // Loaded as integers so that the no-height marker can be compared bit for bit.
  ForEachQuad<std::uint32_t>(destination, row0, row1, stride, count, [](auto a, auto b, auto c, auto d) {
    float sum = 0.0f, valid = 0.0f;
    for (std::uint32_t bits : {a, b, c, d})
      if (bits != kNoHeightBits) {
        // Empty cells are left out of both sum and divisor, so they do not pull the mean: 10, 12,
        // none and 14 give 36 / 3 = 12.
        sum = sum + std::bit_cast<float>(bits);
        valid = valid + 1.0f;
      }
    // Only a group with no height at all stays empty; the test also avoids 0 / 0.
    return valid == 0.0f ? kNoHeightBits : std::bit_cast<std::uint32_t>(sum / valid);
  });
}

void SamplerAvgReal32::Sample(unsigned char* destination, const unsigned char* row0,
                              const unsigned char* row1, std::uint32_t stride, std::uint32_t count) const
{
  // All four values count, zeros included: 0, 0, 4 and 8 give 3. The additions run in a fixed
  // order, as float sums depend on it.
  ForEachQuad<float>(destination, row0, row1, stride, count,
                     [](float a, float b, float c, float d) { return (((a + b) + c) + d) * 0.25f; });
}

void SamplerUInt16::Sample(unsigned char* destination, const unsigned char* row0, const unsigned char* row1,
                           std::uint32_t stride, std::uint32_t count) const
{
  ForEachQuad<std::uint16_t>(destination, row0, row1, stride, count, [](auto a, auto b, auto c, auto d) {
    // Summed in unsigned, as four 16-bit values can exceed 65535.
    unsigned sum = 0, n = 0;
    // Zero means no value here and is skipped. The division drops the fraction: 10, 0, 20 and 31
    // give 61 / 3 = 20.
    for (unsigned v : {a, b, c, d})
      if (v) {
        sum += v;
        ++n;
      }
    return std::uint16_t(n ? sum / n : 0);
  });
}

void SamplerPassCountUInt16::Sample(unsigned char* destination, const unsigned char* row0,
                                    const unsigned char* row1, std::uint32_t stride,
                                    std::uint32_t count) const
{
  ForEachQuad<std::uint16_t>(destination, row0, row1, stride, count, [](auto a, auto b, auto c, auto d) {
    // Zero doubles as "none found yet", so the result is the smallest non-zero count, or 0 if all
    // four are zero: 0, 5, 3 and 0 give 3.
    std::uint16_t smallest = 0;
    for (std::uint16_t v : {a, b, c, d})
      if (v && (!smallest || v < smallest))
        smallest = v;
    return smallest;
  });
}

void SamplerFlagsUInt16::Sample(unsigned char* destination, const unsigned char* row0,
                                const unsigned char* row1, std::uint32_t stride, std::uint32_t count) const
{
  // Flags are not averaged or merged: the left cell of row0 stands for the group, even when it is
  // zero and the others are not.
  ForEachQuad<std::uint16_t>(destination, row0, row1, stride, count,
                             [](auto a, auto, auto, auto) { return a; });
}

void SamplerTimeUInt32::Sample(unsigned char* destination, const unsigned char* row0,
                               const unsigned char* row1, std::uint32_t stride, std::uint32_t count) const
{
  ForEachQuad<std::uint32_t>(destination, row0, row1, stride, count, [](auto a, auto b, auto c, auto d) {
    // The largest value wins, so a zero shows up only when all four are zero.
    return std::max({a, b, c, d});
  });
}

void SamplerAlphaUInt8::Sample(unsigned char* destination, const unsigned char* row0,
                               const unsigned char* row1, std::uint32_t stride, std::uint32_t count) const
{
  ForEachQuad<std::uint8_t>(destination, row0, row1, stride, count, [](auto a, auto b, auto c, auto d) {
    // Widened before adding, since four bytes sum to as much as 1020. Zeros count and the fraction
    // is dropped: 255, 255, 0 and 0 give 127.
    return std::uint8_t((unsigned(a) + b + c + d) >> 2);
  });
}

} // namespace downsample

InterleavedRasterDownSample::Registry& SamplerRegistry()
{
  static InterleavedRasterDownSample::Registry registry;
  return registry;
}

void RegisterSamplers(InterleavedRasterDownSample::Registry& registry)
{
  // Static because the registry keeps their addresses after this function returns.
  static const downsample::SamplerHeightReal32 height;
  static const downsample::SamplerAvgReal32 average;
  static const downsample::SamplerUInt16 mean;
  static const downsample::SamplerPassCountUInt16 passes;
  static const downsample::SamplerFlagsUInt16 flags;
  static const downsample::SamplerTimeUInt32 time;
  static const downsample::SamplerAlphaUInt8 alpha;
  registry.push_back({&height, FourCC("hght"), kReal32, 1});
  registry.push_back({&average, FourCC("tcut"), kReal32, 1});
  registry.push_back({&average, FourCC("tfil"), kReal32, 1});
  registry.push_back({&time, FourCC("time"), kUInt32, 1});
  registry.push_back({&passes, FourCC("pass"), kUInt16, 1});
  // These share the mean that skips zeros; pass counts and flags have the same type but need their
  // own rules, so the FourCC has to be part of the entry.
  for (std::uint32_t code : {FourCC("dsty"), FourCC("temp"), FourCC("vibf"), FourCC("viba")})
    registry.push_back({&mean, code, kUInt16, 1});
  registry.push_back({&flags, FourCC("flag"), kUInt16, 1});
  registry.push_back({&mean, FourCC("spdm"), kUInt16, 1});
  registry.push_back({&alpha, FourCC("alph"), kUInt8, 1});
}

} // namespace asbuilt_core

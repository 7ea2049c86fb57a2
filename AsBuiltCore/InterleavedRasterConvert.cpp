/*
 * Copies components between cells of different layouts, one plan entry at a time over a run of
 * cells. Apply adds each entry's offsets to the two base pointers and hands over the plan's
 * strides; the converter then walks the cells by itself. Destination bytes that no entry covers
 * are left unchanged.
 */
#include "AsBuiltCore/InterleavedRasterConvert.h"

#include "AsBuiltCore/StreamIo.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace asbuilt_core {

void InterleavedRasterConvert::Apply(const InterleavedRasterConvert& plan, unsigned char* destination,
                                     const unsigned char* source, std::uint32_t count)
{
  for (std::uint32_t i = 0; i < plan.entryCount; ++i) {
    const PlanEntry& entry = plan.entries[i];
    entry.converter->Convert(destination + entry.destinationOffset, source + entry.sourceOffset, entry.value0,
                             entry.value1, plan.destinationStride, plan.sourceStride, count);
  }
}

void ConverterQuantizeHgtReal32ToUInt16::Convert(unsigned char* destination, const unsigned char* source,
                                                 std::uint32_t, std::uint32_t,
                                                 std::uint32_t destinationStride, std::uint32_t sourceStride,
                                                 std::uint32_t count) const
{
  // The range is fixed, so the scale is the same for every cell and raster.
  const float minimum = 0.0f, maximum = 100.0f;
  const float scale = 1.0f / (maximum - minimum);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, source + std::size_t(i) * sourceStride, 4);
    std::uint16_t quantized = 0;
    // Compared as bits: the marker is a NaN pattern, and a NaN compares unequal even to itself.
    if (bits != kNoHeightBits) {
      float t = (std::bit_cast<float>(bits) - minimum) * scale;
      // Clamping keeps the result in 1 .. 65535: heights below 0 give 1 and heights above 100 give
      // 65535.
      if (t < 0.0f)
        t = 0.0f;
      if (t > 1.0f)
        t = 1.0f;
      float scaled = t * 65534.0f;
      // The added 1 keeps 0 free for no height. Height 0 gives 1, height 50 gives 32767 + 1 =
      // 32768, and height 100 gives 65534 + 1 = 65535.
      quantized = static_cast<std::uint16_t>(std::nearbyint(scaled) + 1.0f);
    }
    std::memcpy(destination + std::size_t(i) * destinationStride, &quantized, 2);
  }
}

template <typename T>
void ConverterCopy<T>::Convert(unsigned char* destination, const unsigned char* source, std::uint32_t,
                               std::uint32_t, std::uint32_t destinationStride, std::uint32_t sourceStride,
                               std::uint32_t count) const
{
  // Moves bytes without reading them as a number, so a height's no-height pattern arrives
  // unchanged.
  for (std::uint32_t i = 0; i < count; ++i)
    std::memcpy(destination + std::size_t(i) * destinationStride, source + std::size_t(i) * sourceStride,
                sizeof(T));
}

template class ConverterCopy<float>;
template class ConverterCopy<std::uint16_t>;
template class ConverterCopy<std::uint8_t>;

InterleavedRasterConvert::Registry& ConverterRegistry()
{
  static InterleavedRasterConvert::Registry registry;
  return registry;
}

void RegisterConverters(InterleavedRasterConvert::Registry& registry)
{
  static const ConverterQuantizeHgtReal32ToUInt16 quantize;
  static const ConverterReal32Real32 real32;
  static const ConverterUInt16UInt16 uint16;
  static const ConverterUInt8UInt8 uint8;
  // The four entries have different type pairs, so a height with 32-bit reals on both sides fits
  // the plain copy and not the quantizer.
  registry.push_back({&quantize, FourCC("hght"), kUInt16, 1, kReal32, 1});
  registry.push_back({&real32, 0, kReal32, 1, kReal32, 1});
  registry.push_back({&uint16, 0, kUInt16, 1, kUInt16, 1});
  registry.push_back({&uint8, 0, kUInt8, 1, kUInt8, 1});
}

} // namespace asbuilt_core

// Converters: one component of a cell copied into a cell of another layout, unchanged or, for
// heights, quantized to 16 bits.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <cstdint>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterConvert {
public:
  class Converter {
  public:
    virtual ~Converter() = default;
    // value0 and value1 are the plan entry's two values; no converter reads them.
    virtual void Convert(unsigned char* destination, const unsigned char* source, std::uint32_t value0,
                         std::uint32_t value1, std::uint32_t destinationStride, std::uint32_t sourceStride,
                         std::uint32_t count) const = 0;
  };
  struct Entry {
    const Converter* converter;
    std::uint32_t fourcc; // 0: any component
    std::uint32_t destinationType, destinationCount, sourceType, sourceCount;
  };
  using Registry = std::vector<Entry>;
  struct PlanEntry {
    std::uint32_t destinationOffset, sourceOffset, value0, value1;
    const Converter* converter;
  };

  // Runs every plan entry over count cells.
  static void Apply(const InterleavedRasterConvert& plan, unsigned char* destination,
                    const unsigned char* source, std::uint32_t count);

  std::uint32_t destinationStride = 0;
  std::uint32_t sourceStride = 0;
  PlanEntry entries[InterleavedCellDescription::kMaxElements] = {};
  std::uint32_t entryCount = 0;
};

// Heights over 0 .. 100 onto 1 .. 65535; no height gives 0.
class ConverterQuantizeHgtReal32ToUInt16 : public InterleavedRasterConvert::Converter {
public:
  void Convert(unsigned char*, const unsigned char*, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint32_t) const override;
};

template <typename T> class ConverterCopy : public InterleavedRasterConvert::Converter {
public:
  void Convert(unsigned char*, const unsigned char*, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint32_t) const override;
};
using ConverterReal32Real32 = ConverterCopy<float>;
using ConverterUInt16UInt16 = ConverterCopy<std::uint16_t>;
using ConverterUInt8UInt8 = ConverterCopy<std::uint8_t>;

InterleavedRasterConvert::Registry& ConverterRegistry();
void RegisterConverters(InterleavedRasterConvert::Registry& registry);

} // namespace asbuilt_core

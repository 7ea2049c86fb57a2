/*
 * Merges two rasters into a destination cell by cell, and measures how much one raster differs
 * from another. Each merge function walks a bit mask through one shared helper and touches a
 * single component of the masked cells. The statistics samplers visit every cell and add to a
 * record the caller owns, so totals build up over several calls. Both families are published as
 * raw pointers in process-wide registries, which stay empty until the matching Register function
 * has run.
 */
#include "AsBuiltCore/InterleavedRasterFixedFunction.h"

#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/StreamIo.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace asbuilt_core {

namespace {

// Calls apply(cell offset) for every masked cell of the whole groups of eight.
template <typename Apply>
void ForMaskedCells(const unsigned char* mask, std::uint32_t count, std::uint32_t stride, Apply apply)
{
  // With count 20 there are two whole groups, so cells 16 to 19 are never visited. A mask byte 1
  // of 0x40 selects group 1, bit 1, which is cell 9 at offset 9 * stride.
  for (std::uint32_t group = 0; group < count / 8; ++group)
    for (std::uint32_t bit = 0; bit < 8; ++bit)
      if (mask[group] & (0x80 >> bit))
        apply(std::size_t(group * 8 + bit) * stride);
}

// Compares bits, not values: a NaN with any other bit pattern counts as a value here and carries
// through the sum.
bool EmptyDestination(float value)
{
  return std::bit_cast<std::uint32_t>(value) == kNoHeightBits;
}

// Unlike the float overload, every NaN counts as empty, whatever its bits.
bool EmptyDestination(double value)
{
  return std::isnan(value);
}

} // namespace

template <typename T, int Type>
void Src1<T, Type>::Apply(const unsigned char*, const unsigned char* source1, const unsigned char* mask,
                          unsigned char* destination, std::uint32_t count, std::uint32_t stride) const
{
  // One offset serves source and destination, so both must have the same stride and point at the
  // same component of their first cell. Cells outside the mask keep their old value.
  ForMaskedCells(mask, count, stride,
                 [&](std::size_t at) { StoreValue<T>(destination + at, LoadValue<T>(source1 + at)); });
}

template <typename T, int Type>
void IncDest<T, Type>::Apply(const unsigned char*, const unsigned char*, const unsigned char* mask,
                             unsigned char* destination, std::uint32_t count, std::uint32_t stride) const
{
  ForMaskedCells(mask, count, stride, [&](std::size_t at) {
    // The addition is done in int and cut back to T, so 65535 becomes 0 for a 16-bit count.
    StoreValue<T>(destination + at, T(LoadValue<T>(destination + at) + 1));
  });
}

template <typename T, int Type>
void AccDiff<T, Type>::Apply(const unsigned char* source0, const unsigned char* source1,
                             const unsigned char* mask, unsigned char* destination, std::uint32_t count,
                             std::uint32_t stride) const
{
  // With source 0 at 10.0 and source 1 at 10.5, a destination of 0.25 becomes 0.75, while an empty
  // one becomes 0.5. Adding to the empty marker instead would not give a usable total.
  ForMaskedCells(mask, count, stride, [&](std::size_t at) {
    const T difference = T(LoadValue<T>(source1 + at) - LoadValue<T>(source0 + at));
    const T current = LoadValue<T>(destination + at);
    StoreValue<T>(destination + at, EmptyDestination(current) ? difference : T(current + difference));
  });
}

// The template bodies are in this source file, so other translation units can link only to
// combinations instantiated here. A new type needs its own line as well as a registry entry.
template class Src1<unsigned char, 0>;
template class Src1<unsigned short, 1>;
template class Src1<unsigned int, 2>;
template class Src1<unsigned long long, 3>;
template class Src1<float, 4>;
template class Src1<double, 5>;
template class IncDest<unsigned short, 1>;
template class AccDiff<float, 4>;
template class AccDiff<double, 5>;

InterleavedRasterFixedFunction::Registry& FixedFunctionRegistry()
{
  static InterleavedRasterFixedFunction::Registry registry;
  return registry;
}

void RegisterFixedFunctions(InterleavedRasterFixedFunction::Registry& registry)
{
  // The registry keeps only pointers, so the function objects are static to outlive this call.
  // Calling again appends the same entries a second time.
  static const Src1<unsigned char, 0> src1UInt8;
  static const Src1<unsigned short, 1> src1UInt16;
  static const Src1<unsigned int, 2> src1UInt32;
  static const Src1<unsigned long long, 3> src1UInt64;
  static const Src1<float, 4> src1Real32;
  static const Src1<double, 5> src1Real64;
  static const IncDest<unsigned short, 1> incUInt16;
  static const AccDiff<float, 4> accReal32;
  static const AccDiff<double, 5> accReal64;
  registry.push_back({&src1UInt8, kUInt8, 0, "src1"});
  registry.push_back({&src1UInt16, kUInt16, 0, "src1"});
  registry.push_back({&src1UInt32, kUInt32, 0, "src1"});
  registry.push_back({&src1UInt64, kUInt64, 0, "src1"});
  registry.push_back({&src1Real32, kReal32, 0, "src1"});
  registry.push_back({&src1Real64, kReal64, 0, "src1"});
  // Shares its type with the 16-bit "src1" entry, so type alone does not identify a function; the
  // expression tells them apart.
  registry.push_back({&incUInt16, kUInt16, 0, "++dst"});
  registry.push_back({&accReal32, kReal32, 0, "dst+(src1-src0)"});
  registry.push_back({&accReal64, kReal64, 0, "dst+(src1-src0)"});
}

void SampleHeightReal32::Sample(const unsigned char* first, const unsigned char* second, const void*,
                                std::uint32_t stride, std::uint32_t count,
                                InterleavedRasterStatistics::Record& record) const
{
  float decrease = 0, increase = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Loaded as integers so that the no-height pattern is compared exactly; the bits become floats
    // only once both cells are known to hold a height.
    const std::uint32_t a = LoadValue<std::uint32_t>(first + std::size_t(i) * stride);
    const std::uint32_t b = LoadValue<std::uint32_t>(second + std::size_t(i) * stride);
    if (a == kNoHeightBits || b == kNoHeightBits)
      continue;
    const float d = std::bit_cast<float>(b) - std::bit_cast<float>(a);
    // A rise from 2.0 to 2.5 adds 0.5 to increase, and a fall from 2.0 to 1.25 adds 0.75 to
    // decrease, so both totals stay non-negative. A zero or NaN difference adds to neither.
    if (d > 0)
      increase += d;
    else if (d < 0)
      decrease += -d;
  }
  record.decrease += decrease;
  record.increase += increase;
}

void SamplePassCountUInt16::Sample(const unsigned char* first, const unsigned char* second, const void*,
                                   std::uint32_t stride, std::uint32_t count,
                                   InterleavedRasterStatistics::Record& record) const
{
  // Counted as an integer, each unequal pair adding 1, and converted to float once at the end. A
  // count of 0 is compared like any other value.
  std::uint32_t changed = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    changed += LoadValue<std::uint16_t>(first + std::size_t(i) * stride) !=
               LoadValue<std::uint16_t>(second + std::size_t(i) * stride);
  record.passChanges += float(changed);
}

InterleavedRasterStatistics::Registry& StatisticsSamplerRegistry()
{
  static InterleavedRasterStatistics::Registry registry;
  return registry;
}

void RegisterStatisticsSamplers(InterleavedRasterStatistics::Registry& registry)
{
  static const SampleHeightReal32 height;
  static const SamplePassCountUInt16 passes;
  // Type comes before FourCC here, the reverse of InterleavedRasterDownSample::Entry. Both fields
  // are 32-bit integers, so swapped arguments would still compile.
  registry.push_back({&height, kReal32, FourCC("hght")});
  registry.push_back({&passes, kUInt16, FourCC("pass")});
}

} // namespace asbuilt_core

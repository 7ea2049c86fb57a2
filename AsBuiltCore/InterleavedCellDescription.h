// Layout of one cell of an interleaved as-built raster: which components sit at which byte offset,
// and the component types with their sizes and names.
#pragma once

#include <cstdint>
#include <string>

namespace asbuilt_core {

enum ComponentType : std::uint32_t {
  kUInt8 = 0,
  kUInt16 = 1,
  kUInt32 = 2,
  kUInt64 = 3,
  kReal32 = 4,
  kReal64 = 5,
};

// Byte size and name of a type code; other codes throw "unknown component type".
std::uint32_t ComponentTypeSize(std::uint32_t type);
const char* ComponentTypeName(std::uint32_t type);
// Exact names only; any other text throws.
std::uint32_t ComponentTypeFromName(const std::string& name);

// The bits of a 32-bit real height that holds no height.
constexpr std::uint32_t kNoHeightBits = 0x7FFFFFFF;

struct InterleavedCellDescription {
  // One quantity of the cell; also its 16-byte wire form (four uint32 in this order).
  struct CellElement {
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
    std::uint32_t fourcc = 0;
    bool operator==(const CellElement&) const = default;
  };

  static constexpr std::uint32_t kMaxElements = 12;

  const CellElement* elements = nullptr; // not owned
  std::uint32_t elementCount = 0;
  std::uint32_t stride = 0;

  // Same stride and the same elements, all four fields, in the same order.
  static bool Equals(const InterleavedCellDescription& a, const InterleavedCellDescription& b);
  // Every element of a has one in b of the same FourCC, type and count; offsets, order and stride
  // are ignored.
  static bool HasSameElements(const InterleavedCellDescription& a, const InterleavedCellDescription& b);
};

// The first entry of a kernel registry (entries with fourcc and type) made for an element, or null.
template <typename Registry>
const typename Registry::value_type* FindRegistryEntry(const Registry& registry,
                                                       const InterleavedCellDescription::CellElement& element)
{
  for (const auto& entry : registry)
    if (entry.fourcc == element.fourcc && entry.type == element.type)
      return &entry;
  return nullptr;
}

struct InterleavedRaster {
  // Fills each element's offset and the cell stride. Sorting orders the elements by size, largest
  // first; unsorted, each offset is aligned to its own size. The stride is a multiple of the
  // largest size.
  static void ComputeLayout(std::uint32_t count, InterleavedCellDescription::CellElement* elements, bool sort,
                            std::uint32_t& stride);
};

} // namespace asbuilt_core

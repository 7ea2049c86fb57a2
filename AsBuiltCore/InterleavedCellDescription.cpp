/*
 * Computes where each component of a cell lies and compares such layouts. Type codes index one
 * table of sizes and names, which the layout code reads through a checked lookup, so an unknown
 * code ends in an exception and never in a wrong offset.
 */
#include "AsBuiltCore/InterleavedCellDescription.h"

#include <algorithm>
#include <stdexcept>

namespace asbuilt_core {

namespace {

struct TypeInfo {
  std::uint32_t size;
  const char* name;
};

// Indexed by ComponentType: the order must match the enum's values.
constexpr TypeInfo kTypes[] = {{1, "uint8"},  {2, "uint16"}, {4, "uint32"},
                               {8, "uint64"}, {4, "real32"}, {8, "real64"}};

const TypeInfo& Info(std::uint32_t type)
{
  if (type >= std::size(kTypes))
    throw std::runtime_error("unknown component type");
  return kTypes[type];
}

} // namespace

std::uint32_t ComponentTypeSize(std::uint32_t type)
{
  return Info(type).size;
}

const char* ComponentTypeName(std::uint32_t type)
{
  return Info(type).name;
}

std::uint32_t ComponentTypeFromName(const std::string& name)
{
  for (std::uint32_t type = 0; type < std::size(kTypes); ++type)
    if (name == kTypes[type].name)
      return type;
  throw std::runtime_error("function must be one of uint8, uint16, uint32, uint64, real32, real64");
}

bool InterleavedCellDescription::Equals(const InterleavedCellDescription& a,
                                        const InterleavedCellDescription& b)
{
  // The counts are compared before the elements, so std::equal never runs past the end of b.
  return a.stride == b.stride && a.elementCount == b.elementCount &&
         std::equal(a.elements, a.elements + a.elementCount, b.elements);
}

bool InterleavedCellDescription::HasSameElements(const InterleavedCellDescription& a,
                                                 const InterleavedCellDescription& b)
{
  // Equal counts are required, so b cannot carry an extra element unnoticed when a's FourCCs are
  // distinct.
  if (a.elementCount != b.elementCount)
    return false;
  for (std::uint32_t i = 0; i < a.elementCount; ++i) {
    const CellElement& element = a.elements[i];
    const CellElement* end = b.elements + b.elementCount;
    const CellElement* match = std::find_if(
        b.elements, end, [&](const CellElement& other) { return other.fourcc == element.fourcc; });
    if (match == end || match->type != element.type || match->count != element.count)
      return false;
  }
  return true;
}

void InterleavedRaster::ComputeLayout(std::uint32_t count, InterleavedCellDescription::CellElement* elements,
                                      bool sort, std::uint32_t& stride)
{
  // The sort is stable: elements of equal size keep the caller's order, which makes the layout
  // repeatable.
  if (sort)
    std::stable_sort(elements, elements + count, [](const auto& a, const auto& b) {
      return ComponentTypeSize(a.type) > ComponentTypeSize(b.type);
    });
  std::uint32_t offset = 0;
  std::uint32_t alignment = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = ComponentTypeSize(elements[i].type);
    alignment = std::max(alignment, size);
    // Sorted elements need no rounding: sizes are powers of two in falling order, so each offset
    // is already a multiple of the next size. Unsorted uint8, real32, uint16 get offsets 0, 4 and
    // 8.
    if (!sort)
      offset = (offset + size - 1) / size * size;
    elements[i].offset = offset;
    offset += size * elements[i].count;
  }
  // Rounded up so that the elements stay aligned in the following cells too. The unsorted example
  // ends at 10 and gets stride 12; sorted it ends at 7 and gets 8. No elements give stride 0.
  stride = (offset + alignment - 1) / alignment * alignment;
}

} // namespace asbuilt_core

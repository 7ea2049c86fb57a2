/*
 * Turns a cell description into a small plan of initializers, then uses that plan to reset whole
 * buffers of cells. Planning does the registry lookup and bounds checks once, so applying the plan
 * needs neither. The registry has to be filled first: with an empty one planning still succeeds,
 * but the plan then only zeroes cells.
 */
#include "AsBuiltCore/InterleavedRasterInitialize.h"

#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace asbuilt_core {

// Appends at plan.entryCount without clearing it, so the caller passes an emptied plan. On failure
// the entries added so far remain.
bool InterleavedRasterInitialize::Prepare(const Registry& registry, InterleavedRasterInitialize& plan,
                                          const InterleavedCellDescription& description)
{
  plan.stride = description.stride;
  for (std::uint32_t i = 0; i < description.elementCount; ++i) {
    const auto& element = description.elements[i];
    const Entry* found = FindRegistryEntry(registry, element);
    if (!found)
      continue;
    if (plan.entryCount == InterleavedCellDescription::kMaxElements) {
      VELMORA_LOG(RasterInitializeLogger(), Poco::Message::PRIO_ERROR,
                  "AsBuiltCore/InterleavedRasterInitialize", "too many cell elements");
      return false;
    }
    // An initializer writes the element's values into every cell, and the first value even of an
    // element that counts none: they must lie inside it.
    if (std::uint64_t(element.offset) +
            std::max<std::uint64_t>(element.count, 1) * ComponentTypeSize(element.type) >
        description.stride)
      return false;
    plan.entries[plan.entryCount++] = {element.offset, element.count, found->initializer};
  }
  return true;
}

void InterleavedRasterInitialize::Apply(const InterleavedRasterInitialize& plan, void* buffer,
                                        std::size_t cells)
{
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Zeroing comes first because it covers whole cells and would wipe out what the initializers
  // write. The buffer must hold cells * stride bytes.
  std::memset(bytes, 0, cells * plan.stride);
  for (std::uint32_t i = 0; i < plan.entryCount; ++i) {
    const PlanEntry& entry = plan.entries[i];
    entry.initializer->Initialize(bytes + entry.offset, entry.count, plan.stride, cells);
  }
}

void InitializeHeightReal32::Initialize(unsigned char* element, std::uint32_t, std::uint32_t stride,
                                        std::size_t cells) const
{
  // Copied bytewise, so the height needs no particular alignment in the cell. The element count is
  // ignored, which is why Prepare reserves room for one value even when the count is 0.
  for (std::size_t i = 0; i < cells; ++i)
    std::memcpy(element + i * stride, &kNoHeightBits, sizeof kNoHeightBits);
}

InterleavedRasterInitialize::Registry& InitializerRegistry()
{
  static InterleavedRasterInitialize::Registry registry;
  return registry;
}

void RegisterInitializers(InterleavedRasterInitialize::Registry& registry)
{
  static const InitializeHeightReal32 height;
  registry.push_back({&height, kReal32, FourCC("hght")});
}

void InitializeRaster(const InterleavedCellDescription& description, InterleavedRasterInitialize& plan)
{
  // A reused plan would otherwise keep its earlier entries, since Prepare only appends.
  plan = InterleavedRasterInitialize();
  if (!InterleavedRasterInitialize::Prepare(InitializerRegistry(), plan, description))
    throw std::runtime_error("failed to initialize InterleavedRasterInitialize");
}

} // namespace asbuilt_core

// Sets a raster's cells to their no-data values: every byte 0, then each component that has a
// registered initializer (heights: the no-height bits) set by it.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterInitialize {
public:
  class Initializer {
  public:
    virtual ~Initializer() = default;
    // element: the element's first value in the first cell.
    virtual void Initialize(unsigned char* element, std::uint32_t count, std::uint32_t stride,
                            std::size_t cells) const = 0;
  };
  struct Entry {
    const Initializer* initializer;
    std::uint32_t type;
    std::uint32_t fourcc;
  };
  using Registry = std::vector<Entry>;
  struct PlanEntry {
    std::uint32_t offset;
    std::uint32_t count;
    const Initializer* initializer;
  };

  // Builds the plan from the first registry entry of each element's FourCC and type; elements
  // without one are left at 0. False when more than 12 elements have one, or one leaves the cell.
  static bool Prepare(const Registry& registry, InterleavedRasterInitialize& plan,
                      const InterleavedCellDescription& description);
  static void Apply(const InterleavedRasterInitialize& plan, void* buffer, std::size_t cells);

  std::uint32_t stride = 0;
  PlanEntry entries[InterleavedCellDescription::kMaxElements] = {};
  std::uint32_t entryCount = 0;
};

// "hght" (real32): the no-height bits in the first value of every cell.
class InitializeHeightReal32 : public InterleavedRasterInitialize::Initializer {
public:
  void Initialize(unsigned char* element, std::uint32_t count, std::uint32_t stride,
                  std::size_t cells) const override;
};

// The process-wide initializer registry, filled by Initialize.
InterleavedRasterInitialize::Registry& InitializerRegistry();
void RegisterInitializers(InterleavedRasterInitialize::Registry& registry);
// Empties the plan and prepares it from the global registry; failure throws "failed to initialize
// InterleavedRasterInitialize".
void InitializeRaster(const InterleavedCellDescription& description, InterleavedRasterInitialize& plan);

} // namespace asbuilt_core

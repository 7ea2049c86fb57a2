// The tile codec a layer surface is stored with, by the component type of its single cell element;
// published once at start-up and read-only afterwards.
#pragma once

#include <cstdint>
#include <map>

namespace asbuilt_client_view {

// Component type -> codec FourCC (uint16: "SLZ4", real32: "SLZF" once published).
std::map<std::uint32_t, std::uint32_t>& CodecByComponentType();

// The codec FourCC for a surface of these elements: that of the type of a single element, 0 (no
// codec) for any other layout or a type without an entry.
std::uint32_t CodecForElements(std::uint32_t elementCount, std::uint32_t singleElementType);

} // namespace asbuilt_client_view

// The 16-byte identifier of the site protocol (sites, machines, clients, events).
//
// It has the layout of a platform GUID and is copied byte for byte, never byte-swapped: on the
// wire and in files its 16 bytes lie in the order they lie in memory.
#pragma once

#include <cstdint>

namespace qelv_vesk {

struct VeskGuid_t {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(VeskGuid_t) == 16, "a site identifier is 16 bytes");

} // namespace qelv_vesk

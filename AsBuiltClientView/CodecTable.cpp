/*
 * Holds one process-wide map, created on first use. Lookups use find, so a type without an entry
 * adds none and gives 0.
 */
#include "AsBuiltClientView/CodecTable.h"

namespace asbuilt_client_view {

std::map<std::uint32_t, std::uint32_t>& CodecByComponentType()
{
  static std::map<std::uint32_t, std::uint32_t> table;
  return table;
}

std::uint32_t CodecForElements(std::uint32_t elementCount, std::uint32_t singleElementType)
{
  if (elementCount != 1)
    return 0;
  const auto& table = CodecByComponentType();
  auto found = table.find(singleElementType);
  return found == table.end() ? 0 : found->second;
}

} // namespace asbuilt_client_view

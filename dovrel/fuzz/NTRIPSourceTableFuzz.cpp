// Fuzz target for the reader of NTRIP source tables: any received block must parse without a
// fault, and every mount point it yields must have a terminated name that fits its field and a
// known format code.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves the tests' blocks in corpus/ntrip-table.
#include "dovrel/comms/NTRIPSourceTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  std::vector<CGPSNTRIPMountPoint> mountPoints;
  ParseNTRIPSourceTableBlock(block, mountPoints);
  for (const CGPSNTRIPMountPoint& mountPoint : mountPoints) {
    if (std::memchr(mountPoint.Name, 0, sizeof mountPoint.Name) == nullptr || mountPoint.Format > 3 ||
        mountPoint.NMEARequired > 1 || mountPoint.NetworkSolution > 1)
      __builtin_trap();
  }
  // Each mount point comes from its own "STR;" record.
  std::size_t records = 0;
  for (std::size_t at = block.find("STR;"); at != std::string_view::npos; at = block.find("STR;", at + 1))
    ++records;
  if (mountPoints.size() > records)
    __builtin_trap();
  return 0;
}

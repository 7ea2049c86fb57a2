// The machine position record: what a machine program hands to the site client for each
// position it reports, and what the client list keeps per client as its latest position.
//
// The record is 144 bytes with natural alignment; callers of other libraries rely on its
// layout (the 64-bit time stamp at byte 8, the material id at byte 36), so the field order is
// fixed and checked below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelv_vesk {

struct VeskMachinePosition {
  std::uint32_t clientId;
  std::uint64_t timeStamp; // milliseconds since 1970-01-01 UTC; orders updates of one client
  std::uint32_t statusFlags;
  std::uint32_t logFlags;
  std::uint32_t delayId;
  std::uint32_t operatorId;
  std::uint32_t activityId;
  std::uint32_t materialId;
  std::uint32_t assignedTaskId;
  double easting;
  double northing;
  double elevation;
  float machineValues[9];
  double poiEasting;
  double poiNorthing;
  double poiElevation;
  std::int32_t finalValue;
};

static_assert(sizeof(VeskMachinePosition) == 144, "the position record is 144 bytes");
static_assert(offsetof(VeskMachinePosition, timeStamp) == 8, "time stamp at byte 8");
static_assert(offsetof(VeskMachinePosition, materialId) == 36, "material id at byte 36");
static_assert(offsetof(VeskMachinePosition, easting) == 48, "coordinates at byte 48");

} // namespace qelv_vesk

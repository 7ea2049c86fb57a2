// Reading what an NTRIP caster sends: its answer to a mount-point request, and the "STR" records
// of its source table.
#pragma once

#include "dovrel/comms/GPSNTRIPMountPoint.h"

#include <cstddef>
#include <string_view>
#include <vector>

// What a caster's answer to a mount-point request says.
enum class NTRIPAnswer {
  Other,       // neither of the two
  Approved,    // "ICY": the stream follows
  SourceTable, // "SOURCETABLE": the mount point was refused
};

NTRIPAnswer ClassifyCasterAnswer(std::string_view answer);

// The format code of a source-table format field (or, failing that, of a mount-point name):
// the first of "CMR+" 2, "CMR" 0, "RTCM 2"/"RTCM2" 1, "RTCM 3"/"RTCM3"/"MSM" 3 that the text
// contains; -1 for none.
int NTRIPFormatCode(std::string_view text);

// The bounds of one source table, generous for the largest casters: its bytes and its mount points.
constexpr size_t kMaxSourceTableBytes = size_t{16} << 20;
constexpr size_t kMaxSourceTableEntries = 20000;

// Appends the mount points of the "STR;" records of one received block, up to `maxEntries` in
// `mountPoints`. A record cut off by the block's end is skipped with the rest of the block; one
// whose name does not fit a mount point's name field is skipped. False when a record was left
// out because the list was full.
bool ParseNTRIPSourceTableBlock(std::string_view block, std::vector<CGPSNTRIPMountPoint>& mountPoints,
                                size_t maxEntries = kMaxSourceTableEntries);

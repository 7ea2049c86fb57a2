// CGPSNTRIPMountPoint: one mount point of an NTRIP caster's source table, as the correction
// client reads it and the receivers and the corrections dialog use it.
#pragma once

#include "platform/base/WinTypes.h"

struct CGPSNTRIPMountPoint {
  static constexpr int kNameSize = 102;

  char Name[kNameSize] = {};
  // 0 CMR, 1 RTCM 2, 2 CMR+, 3 RTCM 3.
  WORD Format = 0;
  // Two values the source table does not set: 1 when made.
  WORD Reserved1 = 1;
  WORD Reserved2 = 1;
  // The caster computes a network solution (virtual reference station).
  BYTE NetworkSolution = 0;
  // The caster needs the receiver's position (GGA sentences).
  BYTE NMEARequired = 0;
};

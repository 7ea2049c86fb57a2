// The soil compactor's and the dual-drum roller's one receiver: its kind and its motion limits.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/mfc/Afx.h"

class CPathCalc;
class CPositionSensor;
class CXMLMachineFile;

namespace compactor_receiver {

// The receiver's and the path estimator's motion limits.
struct MotionLimits {
  double firstVelocity;
  double secondVelocity;
  double receiverTolerance;
  double machineTolerance;
};
inline constexpr MotionLimits kSbasLimits{1000.0, 1000.0, 0.15, 1.5};
inline constexpr MotionLimits kCodeDifferentialLimits{1000.0, 1000.0, 0.15, 0.75};
inline constexpr MotionLimits kOtherLimits{15.0, 3.0, 0.015, 0.6};

// The receiver at 100 ms updates and 20 regressions, the machine's path estimator at 6.
void Apply(const MotionLimits& limits, CPositionSensor& receiver, CPathCalc& path);

// The receiver of `type` named `name`: the SBAS or code-differential receiver with its own
// button, the pzGPS receiver where `pzGPS` allows it, else the plain one; `limits` gets its row
// (the pzGPS receiver takes the plain one's).
CPositionSensor* Make(const CString& type, const CString& name, CXMLMachineFile& file, HANDLE positionEvent,
                      bool pzGPS, MotionLimits& limits);

} // namespace compactor_receiver

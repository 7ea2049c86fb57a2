// The soil compactor's and the dual-drum roller's one receiver: its motion limits by kind.
#pragma once

#include "platform/base/WinTypes.h"

class CPathCalc;
class CPositionSensor;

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

} // namespace compactor_receiver

// The compactors' receiver: its choice by type and its motion limits.
#include "rigvane/compactors/CompactorReceiver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/PathCalc.h"

namespace compactor_receiver {

CPositionSensor* Make(const CString& type, const CString& name, CXMLMachineFile& file, HANDLE positionEvent,
                      bool pzGPS, MotionLimits& limits)
{
  limits = kOtherLimits;
  if (type == CHalvexSBASGPS::StaticIdentifier()) {
    limits = kSbasLimits;
    return new CHalvexSBASGPS(name, file, positionEvent, &CHalvexSBASGPS::CreateButton);
  }
  if (type == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    limits = kCodeDifferentialLimits;
    return new CHalvexCodeDifferentialGPS(name, file, positionEvent,
                                          &CHalvexCodeDifferentialGPS::CreateButton);
  }
  if (pzGPS && type == CpzGPS::StaticIdentifier())
    return new CpzGPS(name, file, positionEvent);
  return new CGPS(name, file, positionEvent);
}

void Apply(const MotionLimits& limits, CPositionSensor& receiver, CPathCalc& path)
{
  constexpr DWORD kUpdateRateMs = 100;
  constexpr int kReceiverRegressionCount = 20;
  constexpr int kPathRegressionCount = 6;
  receiver.SetMotionParameters(limits.firstVelocity, limits.secondVelocity, kUpdateRateMs,
                               kReceiverRegressionCount, limits.receiverTolerance);
  path.SetMaxExpectedVelocities(limits.firstVelocity, limits.secondVelocity);
  path.SetExpectedUpdateRate(kUpdateRateMs);
  path.SetMaxRegressionCount(kPathRegressionCount);
  path.SetMinPosTolerance(limits.machineTolerance);
}

} // namespace compactor_receiver

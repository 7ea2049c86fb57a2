// CExcavator: what the diagnostics tabs read of the running machine.
#include "dovrel/implement/ExcavatorAttachment.h"
#include "rigvane/excavators/Excavator.h"

void CExcavator::ReadArmBetweenPasses(ExcavatorArmReadout& out)
{
  // The angles, the frame and the record are the event thread's (and a reload's): read while no
  // pass runs.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  out.bearing = Bearing();
  out.compassRawHeading = CompassRawHeading();
  out.angles = ArmAngles();
  out.laserOffsetRaw = m_hobriskLaserOffsetRaw;
  out.laserOffsetPlumb = m_hobriskLaserOffsetPlumb;
  out.record = m_excavator;
}

void CExcavator::ReadJointsBetweenPasses(ExcavatorJointReadout& out)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  GetPivotPoints(out.frame[0], out.frame[1], out.frame[2], false);
  GetPivotPoints(out.grid[0], out.grid[1], out.grid[2], true);
  out.edgeKnown = m_attachment && m_attachment->MidEdge(out.frame[3], false);
  if (m_attachment)
    out.edgeKnown = m_attachment->MidEdge(out.grid[3], true) && out.edgeKnown;
  out.angles = ArmAngles();
}

void CExcavator::ReadCalibrationBetweenPasses(ExcavatorCalibrationReadout& out, bool slew)
{
  // The pivot follows the body frame at once, the mid edge only once the pass has moved the
  // attachment's points: read apart from a pass they could be those of two poses.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CalculateBoomPivotToBucket(out.horizontal, out.vertical, out.slope);
  if (slew) {
    int* n = out.slewInts;
    double* d = out.slewValues;
    GetSlewData(n[0], n[1], n[2], n[3], n[4], d[0], d[1], d[2], d[3], d[4]);
  }
}

ExcavatorPoseAngles CExcavator::ArmAngles() const
{
  return {m_mainSlope,
          m_crossSlope,
          m_excavatorBoomAngle,
          m_excavatorSecondaryBoomAngle,
          m_excavatorStickAngle,
          m_excavatorAttachmentAngle,
          m_excavatorAttachmentRoll};
}

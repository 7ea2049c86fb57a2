// The dual paver's per-side answers: which side is a thickness or averaging side in the current
// control mode, each side's cut/fill, the right side's grade offset, bump and survey, the view
// points, the position sensor of a point of interest and the averaging diagnostics.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The audio report of a set-point change.
constexpr int kSetPointChangeReport = 2;

bool ModeIn(unsigned mode, std::initializer_list<unsigned> modes)
{
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace

bool CDualPaver::ThicknessOnLeft()
{
  return ModeIn(m_currentCombination, {13023, 14062, 14064, 14065, 14519, 14520, 14521, 14524, 14526, 14527});
}

bool CDualPaver::ThicknessOnRight()
{
  return ModeIn(m_currentCombination, {13014, 13022, 14006, 14065, 14519, 14520, 14521, 14522, 14523, 14525});
}

bool CDualPaver::AverageOnLeft() { return ModeIn(m_currentCombination, {14519, 14520, 14524, 14526, 14527}); }

bool CDualPaver::AverageOnRight() { return ModeIn(m_currentCombination, {14519, 14521, 14522, 14523, 14525}); }

CPositionSensor* CDualPaver::GetPositionSensorForPOI(const CString& implement, const CString& point)
{
  (void)implement;
  if (point == kImplementRight) {
    if (m_rightpzGPS)
      return m_rightpzGPS;
    if (m_secondaryLPS)
      return m_secondaryLPS;
  }
  return m_primarySensor;
}

void CDualPaver::GetQuolvernDiagnosticsData(bool left, double values[41], int& count, int& missing, double& average)
{
  CSingleLock hold(&m_drawLock, TRUE);
  const DualPaverAverage& record = left ? m_leftAverage : m_rightAverage;
  std::copy(record.values.begin(), record.values.end(), values);
  count = record.count;
  missing = record.missing;
  average = record.average;
}

// ---- Cut/fill, grade offset, bump and survey ----

bool CDualPaver::HasSecondarySensor() const
{
  return m_secondarySensor && m_secondarySensor != static_cast<CPositionSensor*>(m_noPositionSensor);
}

bool CDualPaver::RightSideOwnElevation()
{
  // The screed keeps no fixed-slope side of its own: no side is held to the fixed slope.
  return m_screed && Elevation3DOnRight() && HasSecondarySensor();
}

double CDualPaver::SideCutFill(bool right)
{
  if (!m_screed)
    return right ? CMachine::RightCutFill() : CMachine::LeftCutFill();
  const bool machineSide = right ? (Slope3DOnRight() || Slope2DOnRight() || Elevation2DOnRight() || ThicknessOnRight())
                                 : (Slope3DOnLeft() || Slope2DOnLeft() || Elevation2DOnLeft() || ThicknessOnLeft());
  if (machineSide)
    return right ? CMachine::RightCutFill() : CMachine::LeftCutFill();
  if (right && !HasSecondarySensor())
    return GEO_UNSET;
  CString reason;
  CPositionSensor* sensor = right ? m_secondarySensor : m_primarySensor;
  if (!sensor->PositionDataValid(reason, true))
    return GEO_UNSET;
  // The machine file names no auxiliary slope sensor type and the screed no fixed-slope side:
  // the side's own elevation error is its cut/fill.
  return right ? m_screed->GetRightElevation() : m_screed->GetLeftElevation();
}

double CDualPaver::LeftCutFill() { return SideCutFill(false); }

double CDualPaver::RightCutFill() { return SideCutFill(true); }

double CDualPaver::RightGradeElevationOffset()
{
  if (!m_screed || Elevation2DOnRight() || ThicknessOnRight() || (SlopeOnRight() && m_currentCombination != 13005) ||
      !HasSecondarySensor())
    return CMachine::RightGradeElevationOffset();
  return m_secondarySensor->AdditionalElevationOffset();
}

void CDualPaver::RightElevationSetpointBump(int clicks)
{
  if (!RightSideOwnElevation()) {
    CMachine::RightElevationSetpointBump(clicks);
    return;
  }
  // The event pass reads the offsets changed here.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const double offset = clicks * GradeSetPointIncrement();
  m_secondarySensor->SetElevationOffset(m_secondarySensor->AdditionalElevationOffset() + offset);
  MatchPSElevationOffsetsOnImplement(m_secondarySensor, offset);
  CAudioReporter::Instance()->Announce(kSetPointChangeReport, 0, false, false);
}

void CDualPaver::RightElevationSurvey()
{
  if (!RightSideOwnElevation()) {
    CMachine::RightElevationSurvey();
    return;
  }
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    const double elevation = m_screed->GetElevation(static_cast<SensorMountPoint>(m_secondarySensor->MountPosition()));
    m_secondarySensor->SetElevationOffset(m_secondarySensor->AdditionalElevationOffset() - elevation);
  }
  SaveXML(true);
  _successbeep();
}

// ---- View points and the screed's frames ----

void CDualPaver::GetViewPoints(CGeoPoint& centre, CGeoPoint& poi, CGeoPoint& section)
{
  CGeoPoint plan, profile;
  CMachine::GetViewPoints(plan, profile, section);
  if (!m_screed) {
    centre = plan;
    poi = profile;
    return;
  }
  CGeoPoint left, right;
  m_screed->LeftEdge(left, true, false);
  m_screed->RightEdge(right, true, false);
  centre.SetGrid((left.Northing() + right.Northing()) / 2.0, (left.Easting() + right.Easting()) / 2.0,
                 (left.Elevation() + right.Elevation()) / 2.0);
  m_screed->GetPrimaryPOI(poi, true);
}

CGeo7PTrans* CDualPaver::GetTransForPOI(CString name)
{
  return m_screed ? m_screed->GetTransForPOI(name) : CMachine::GetTransForPOI(name);
}

double CDualPaver::ImplementSlope(CGeoPoint& from, CGeoPoint& to)
{
  double slope = 0.0;
  if (m_screed && m_screed->GetCrossSlope(slope))
    return slope;
  return CMachine::ImplementSlope(from, to);
}

DualPaverAverage CDualPaver::LeftAverageRecord()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_leftAverage;
}

DualPaverAverage CDualPaver::RightAverageRecord()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_rightAverage;
}

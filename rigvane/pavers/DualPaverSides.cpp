// The dual paver's per-side answers: which side is a thickness or averaging side in the current
// control mode, the position sensor of a point of interest and the averaging diagnostics.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <initializer_list>

namespace {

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

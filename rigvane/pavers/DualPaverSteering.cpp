// The dual paver's steering pieces that stand on their own: the reversing test after the
// heading, the station of an insert point corrected by its offset and the dowel-bar inserter's
// walk over the insert points (which bar packet goes out at which station).
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/SteeringControlInterface.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

bool CDualPaver::IsReversingTravel(double heading, double travel)
{
  if (heading == GEO_UNSET || travel == GEO_UNSET)
    return false;
  double divergence = std::fmod(std::fabs(heading - travel), 2.0 * kPi);
  if (divergence > kPi)
    divergence = 2.0 * kPi - divergence;
  return divergence > kPi / 2.0;
}

void CDualPaver::CalcHeading(double minimumMove)
{
  CMachine::CalcHeading(minimumMove);
  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  const bool reversing = IsReversingTravel(heading, m_path.Bearing());
  SetDirection(reversing);
  if (m_steeringControl)
    m_steeringControl->SetReversing(reversing);
}

double CDualPaver::InserterStationingFor(int index, bool againstStationing) const
{
  if (index < 0 || index >= static_cast<int>(m_insertPoints.size()))
    return GEO_UNSET;
  const InserterPoint& point = m_insertPoints[index];
  double offset = point.code < m_insertOffsets.size() ? m_insertOffsets[point.code] : 0.0;
  if (offset == GEO_UNSET)
    offset = 0.0;
  return againstStationing ? point.station + offset : point.station - offset;
}

double CDualPaver::InserterStationing(int index) { return InserterStationingFor(index, m_insertAgainst); }

void CDualPaver::InserterStep(double station, bool againstStationing, const std::function<void(std::uint8_t)>& send)
{
  const int n = static_cast<int>(m_insertPoints.size());
  if (n == 0)
    return;
  InserterWalk& w = m_inserter;
  m_insertAgainst = againstStationing;
  const auto p = [&](int i) { return InserterStationingFor(i, againstStationing); };
  if (againstStationing) {
    if (w.firstPass) {
      w.index = n;
      w.sent = n;
    }
    while (w.index < n - 1 && p(w.index) < station) {
      ++w.index;
      w.sent = w.index;
    }
    while (w.index >= 1 && p(w.index - 1) > station) {
      --w.index;
      if (w.firstPass)
        w.sent = w.index;
    }
    w.distance = w.index > 0 && w.index <= n ? station - p(w.index - 1) : GEO_UNSET;
    if (w.index < w.sent) {
      if (!w.firstPass)
        send(m_insertPoints[w.index].code);
      w.sent = w.index;
    }
  } else {
    if (w.index >= 0) {
      while (w.index >= 0 && p(w.index) > station) {
        --w.index;
        w.sent = w.index;
      }
    }
    while (w.index < n - 1 && p(w.index + 1) < station)
      ++w.index;
    if (w.index >= n) {
      w.index = -1;
      w.sent = -1;
    }
    w.distance = w.index >= -1 && w.index < n - 1 ? p(w.index + 1) - station : GEO_UNSET;
    if (w.index > w.sent) {
      if (!w.firstPass)
        send(m_insertPoints[w.index].code);
      w.sent = w.index;
    }
  }
  w.firstPass = false;
}

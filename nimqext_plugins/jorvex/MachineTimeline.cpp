/*
 * Turns one machine's time-ordered records into total, idle and condition times. Process asks
 * Moved whether the machine left its last position, then adds the interval since the previous
 * record to the totals that apply. A record without a usable point breaks the time line, and the
 * next usable one only restarts it. The caller reads Totals before ResetMachine clears them, and
 * calls ResetRun before a new run.
 */
#include "nimqext_plugins/jorvex/MachineTimeline.h"

#include "pemrin/SensorMountPoint.h"

#include <cmath>
#include <string>

namespace mst_rpt {

namespace {

// The tolerance rows, tested top down: the bits that must be set, the bits of which one must be
// set (0: none asked), the bits that must be clear.
struct ToleranceRow {
  std::uint32_t required;
  std::uint32_t anyOf;
  std::uint32_t clear;
  double tolerance;
};

// Order matters: the first match wins, so flags with both kRtkFixed and kRtkFloat give 0.1. The
// plain kGnssPosition row would match everything the four above it match, and so must follow them.
constexpr ToleranceRow kToleranceRows[] = {
    {kGnssPosition, kRtkFixed, 0, 0.1},
    {kGnssPosition, kRtkFloat, 0, 0.5},
    {kGnssPosition, kDifferential, 0, 2.0},
    {kGnssPosition, kAutonomous, 0, 10.0},
    {kGnssPosition, 0, 0, 0.01},
    {0, kLocalPositioningA | kLocalPositioningB, kGnssPosition, 0.05},
};
constexpr double kDefaultTolerance = 0.01;

bool HoldsCondition(const Nimbrel::cQueryResult& record, int condition)
{
  switch (condition) {
  case kConditionRtkFixed:
    return (record.logFlags & kRtkFixed) != 0;
  case kConditionPrecisionEnhanced:
    return (record.logFlags & kPrecisionGnss) != 0;
  default:
    // Covers kConditionAutomatic, the one condition read from veskFlags instead of logFlags.
    return (record.veskFlags & kAutomaticControl) != 0;
  }
}

// The coordinate of a point index of the record; null when the record has none there.
const Nimbrel::cCoordinate* CoordinateAt(const Nimbrel::cQueryResult& record, long index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= record.coordinates.size())
    return nullptr;
  return &record.coordinates[static_cast<std::size_t>(index)];
}

} // namespace

double MovementTolerance(std::uint32_t flags)
{
  for (const ToleranceRow& row : kToleranceRows)
    if ((flags & row.required) == row.required && (row.anyOf == 0 || (flags & row.anyOf) != 0) &&
        (flags & row.clear) == 0)
      return row.tolerance;
  return kDefaultTolerance;
}

bool WithinBox(const Nimbrel::cCoordinate& point, const Nimbrel::cCoordinate& previous, double tolerance)
{
  // Each axis is tested alone and the limit itself is inside: with tolerance 0.1, a shift of 0.08
  // both east and north is within the box although the straight distance is about 0.113.
  return std::fabs(point.easting - previous.easting) <= tolerance &&
         std::fabs(point.northing - previous.northing) <= tolerance &&
         std::fabs(point.elevation - previous.elevation) <= tolerance;
}

// Compares with the last record's points, not with where a standstill began. At tolerance 0.1,
// steady steps of 0.06 therefore never count as movement, however far they add up.
bool MachineTimeline::Moved(const Nimbrel::cQueryResult& record, bool& usable)
{
  static const std::wstring leftName(IdentifierFromSensorMountPoint(SMP_IMPLEMENT_LEFT).GetString());
  static const std::wstring rightName(IdentifierFromSensorMountPoint(SMP_IMPLEMENT_RIGHT).GetString());
  long left = -1, right = -1;
  // The search runs to the end, so the last point of a repeated name is used.
  for (std::size_t i = 0; i < record.pointsOfInterest.size(); ++i) {
    const std::wstring& name = record.pointsOfInterest[i].name;
    if (name == leftName)
      left = static_cast<long>(i);
    else if (name == rightName)
      right = static_cast<long>(i);
  }
  const double tolerance = MovementTolerance(record.logFlags);
  const Nimbrel::cCoordinate* leftPoint = CoordinateAt(record, left);
  const Nimbrel::cCoordinate* rightPoint = CoordinateAt(record, right);
  usable = true;
  // A tip named in a list longer than the coordinates has no position: the record falls back
  // to its primary point.
  if (leftPoint && rightPoint) {
    const bool moved = !(WithinBox(*leftPoint, m_previous[0], tolerance) &&
                         WithinBox(*rightPoint, m_previous[1], tolerance));
    m_previous[0] = *leftPoint;
    m_previous[1] = *rightPoint;
    return moved;
  }
  const Nimbrel::cCoordinate* primary = CoordinateAt(record, record.primaryIndex);
  if (!primary) {
    usable = false;
    return false;
  }
  // Slot 0 also holds the left tip, so a primary point following a record with both tips is
  // compared with that tip.
  const bool moved = !WithinBox(*primary, m_previous[0], tolerance);
  m_previous[0] = *primary;
  return moved;
}

bool MachineTimeline::Process(const Nimbrel::cQueryResult& record, RunStatistics& statistics)
{
  ++statistics.totalPositions;
  bool usable = false;
  const bool moved = Moved(record, usable);
  if (!usable) {
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropInvalidPoints;
    // The time up to the next usable record will be left out, as nobody knows what the machine did
    // meanwhile.
    m_restart = true;
    return false;
  }
  ++statistics.validPositions;
  if (m_totals.firstTime == 0)
    m_totals.firstTime = record.time;
  // Only lastTime advances, so the gap adds nothing while earlier totals stay. With records at
  // 1000, 2000, a dropped 3000, then 4000 and 5000, totalTime is 1000 + 1000 = 2000.
  if (m_restart) {
    m_state = IdleState::Moving;
    for (bool& held : m_heldBefore)
      held = false;
    m_restart = false;
    m_totals.lastTime = record.time;
    return false;
  }
  // Records come in time order; one out of order adds no time rather than a wrapped interval.
  const std::int64_t previous = m_totals.lastTime;
  const std::uint64_t dt = record.time > previous ? static_cast<std::uint64_t>(record.time - previous) : 0;
  m_totals.totalTime += dt;

  if (moved) {
    m_state = IdleState::Moving;
  } else if (m_state == IdleState::Idle) {
    m_totals.idleTime += dt;
  } else {
    if (m_state == IdleState::Moving) {
      // The machine has stood since the previous record, so the standstill starts there.
      m_candidateStart = previous;
      m_state = IdleState::Candidate;
    }
    const std::int64_t standing = record.time - m_candidateStart;
    // A negative span must be refused before the cast, which would make it huge and pass the
    // trigger. With trigger 5000, a start at 1000 and standing records at 4000 and 7000, the spans
    // are 3000 and 6000: the second adds all 6000 at once, and later standing records add their
    // own interval.
    if (standing >= 0 && static_cast<std::uint64_t>(standing) >= m_idleTrigger) {
      m_state = IdleState::Idle;
      m_totals.idleTime += static_cast<std::uint64_t>(standing);
    }
  }

  for (int c = 0; c < kConditions; ++c) {
    const bool holds = HoldsCondition(record, c);
    // An interval counts only when the condition holds at both of its ends.
    if (holds && m_heldBefore[c])
      m_totals.conditionTime[c] += dt;
    m_heldBefore[c] = holds;
  }
  m_totals.lastTime = record.time;
  return true;
}

void MachineTimeline::ResetMachine()
{
  m_totals = MachineTotals();
  m_state = IdleState::Moving;
  m_candidateStart = 0;
  for (bool& held : m_heldBefore)
    held = false;
  // Keeps the time between two machines' records out of the next machine's totals.
  m_restart = true;
}

void MachineTimeline::ResetRun()
{
  // The idle trigger survives this call, and the run's counts belong to the caller, who clears
  // them separately.
  ResetMachine();
  m_previous[0] = {0, 0, 0};
  m_previous[1] = {1, 1, 1};
}

} // namespace mst_rpt

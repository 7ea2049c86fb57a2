/*
 * Turns one recorded machine state into at most one update of the base updater and books the
 * outcome in the run's statistics. ProcessGridRecord picks the geometry, the implement's edge or a
 * single point, and calls UpdateEdge or UpdatePoint. During that call the begin hooks put the
 * filter's verdict in m_status, and the write and skip hooks count cells. The returned status then
 * decides which position counter and which drop bit change. m_record ties the two halves together:
 * it has to be set before the update, because the filter reads the record's flag words through it.
 */
#include "nimqext_plugins/lumbrak/TarvelloLumbrakr.h"

#include "nimbrel/Records.h"
#include "pemrin/SensorMountPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace grd_upd {

namespace {

// An ordinate this close to zero is no position.
constexpr double kZeroOrdinate = 1e-8;

bool UsablePoint(const Nimbrel::cCoordinate& c)
{
  // One ordinate near zero is enough to refuse the point, so (1005, 2002, 0) is unusable although
  // its plan position is fine. The comparisons are also false for NaN, which refuses it as well.
  return std::fabs(c.easting) >= kZeroOrdinate && std::fabs(c.northing) >= kZeroOrdinate &&
         std::fabs(c.elevation) >= kZeroOrdinate;
}

// The updater's axes: x east, y elevation, z north.
Nimbrel::guLumbrakr::Vector UpdaterPoint(const Nimbrel::cCoordinate& c)
{
  return Nimbrel::guLumbrakr::Vector(c.easting, c.elevation, c.northing);
}

// The positions of the record's implement tips (the last point of each name wins); false unless
// both are named and have a coordinate.
bool FindTips(const Nimbrel::cQueryResult& record, const Nimbrel::cCoordinate*& left,
              const Nimbrel::cCoordinate*& right)
{
  static const CString leftName = IdentifierFromSensorMountPoint(SMP_IMPLEMENT_LEFT);
  static const CString rightName = IdentifierFromSensorMountPoint(SMP_IMPLEMENT_RIGHT);
  // The results point into record.coordinates and are valid only as long as that list is
  // unchanged. When the function returns false, one of them may still be set.
  left = right = nullptr;
  // Names beyond the list of coordinates have no position.
  const std::size_t n = std::min(record.pointsOfInterest.size(), record.coordinates.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::wstring& name = record.pointsOfInterest[i].name;
    if (name == leftName.GetString())
      left = &record.coordinates[i];
    else if (name == rightName.GetString())
      right = &record.coordinates[i];
  }
  return left && right;
}

// A required bit the record lacks, or an excluded bit it has.
bool FailsBit(std::uint32_t bit, std::uint32_t required, std::uint32_t excluded, std::uint32_t word)
{
  // A bit in neither mask passes whatever the word holds; a bit in both masks fails every record.
  return ((required & bit) && !(word & bit)) || ((excluded & bit) && (word & bit));
}

} // namespace

TarvelloLumbrakr::TarvelloLumbrakr()
{
  m_modeFlags = kInitialElevationFlags;
}

int TarvelloLumbrakr::Reset()
{
  guLumbrakr::Reset();
  m_statistics = UpdateStatistics();
  return 0;
}

int TarvelloLumbrakr::PassesFlagFilter() const
{
  if (!m_record)
    return 0;
  const std::uint32_t status = m_record->veskFlags;
  const std::uint32_t positioning = m_record->logFlags;
  // The first failed test wins. A record that lacks a required RTK bit and is also reversing
  // against the filter returns 33 only, so only that drop reason is recorded.
  if (FailsBit(kRtkFixed, m_filter.required[1], m_filter.excluded[1], positioning))
    return kFailedRtkFixed;
  if (FailsBit(kAsBuiltRecording, m_filter.required[0], m_filter.excluded[0], status))
    return kFailedAsBuilt;
  if (FailsBit(kReversing, m_filter.required[0], m_filter.excluded[0], status))
    return kFailedReversing;
  return 0;
}

void TarvelloLumbrakr::StageCheck(int phase)
{
  // Zero is written on a pass too, so the refusal of an earlier record does not stick.
  m_status = phase == 0 ? PassesFlagFilter() : 0;
}

void TarvelloLumbrakr::OnBeginEdgeUpdate(int phase, const Line&)
{
  StageCheck(phase);
}

void TarvelloLumbrakr::OnBeginPointUpdate(int phase, const Vector&)
{
  StageCheck(phase);
}

void TarvelloLumbrakr::WriteCell(int column, int row, float elevation, std::uint32_t flags,
                                 std::uint32_t passCount, std::uint64_t time, float elevationChange)
{
  guLumbrakr::WriteCell(column, row, elevation, flags, passCount, time, elevationChange);
  // Counts writes, not distinct cells: a cell painted twice in a run adds two.
  ++m_statistics.updatedCells;
}

void TarvelloLumbrakr::OnCellSkipped(int, int, int reason)
{
  ++m_statistics.droppedCells;
  switch (reason) {
  case kNotLower:
    m_statistics.dropReasons |= kDropElevationHigher;
    break;
  case kNotHigher:
    m_statistics.dropReasons |= kDropElevationLower;
    break;
  case kNotNewer:
    m_statistics.dropReasons |= kDropOutdated;
    break;
  default:
    break;
  }
}

int ProcessGridRecord(const Nimbrel::cQueryResult& record, TarvelloLumbrakr& updater)
{
  UpdateStatistics& statistics = updater.m_statistics;
  ++statistics.totalPositions;
  updater.m_record = &record;
  const std::uint64_t time = static_cast<std::uint64_t>(record.time);

  // Stays in force when neither branch below reaches the updater.
  int status = kInvalidPoints;
  const Nimbrel::cCoordinate* left = nullptr;
  const Nimbrel::cCoordinate* right = nullptr;
  if (FindTips(record, left, right)) {
    // A record with both tips named never falls back to its primary point, even if a tip is
    // unusable.
    if (UsablePoint(*left) && UsablePoint(*right))
      status = updater.UpdateEdge(UpdaterPoint(*left), UpdaterPoint(*right), record.roll, record.pitch,
                                  record.heading, time);
  } else if (record.primaryIndex >= 0 &&
             static_cast<std::size_t>(record.primaryIndex) < record.coordinates.size()) {
    const Nimbrel::cCoordinate& primary = record.coordinates[static_cast<std::size_t>(record.primaryIndex)];
    if (UsablePoint(primary))
      status = updater.UpdatePoint(UpdaterPoint(primary), record.roll, record.pitch, record.heading, time);
  }
  // The updater was not called, so m_status would otherwise still show the previous record's
  // outcome.
  if (status == kInvalidPoints)
    updater.m_status = kInvalidPoints;

  switch (status) {
  case Nimbrel::guLumbrakr::kSwept:
  case Nimbrel::guLumbrakr::kFirstPosition:
    ++statistics.validPositions;
    break;
  case Nimbrel::guLumbrakr::kEdgeEndsCoincide:
  case kInvalidPoints:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropInvalidPoints;
    break;
  case Nimbrel::guLumbrakr::kStepTooLong:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropDistanceTooLarge;
    break;
  case Nimbrel::guLumbrakr::kOutsideGrid:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropOutsidePerimeter;
    break;
  case kFailedRtkFixed:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropRtkFixed;
    break;
  case kFailedAsBuilt:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropAsBuilt;
    break;
  case kFailedReversing:
    ++statistics.droppedPositions;
    statistics.dropReasons |= kDropReversing;
    break;
  // These records count in the total only, so valid plus dropped can be less than the total.
  default: // no grid, no movement
    break;
  }
  // The record is the caller's and lives only for this call.
  updater.m_record = nullptr;
  return status;
}

} // namespace grd_upd

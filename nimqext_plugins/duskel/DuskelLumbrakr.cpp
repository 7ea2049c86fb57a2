/*
 * Turns query results, taken one by one in time order, into grid cells marked on grade and into
 * the report's time and position totals. ProcessGradingResult sets the step's time and validity,
 * then passes the implement's two tips to UpdateEdge, whose overridden hooks read that state to
 * sort the step by speed, judge it against the surface and write cells. The status that comes back
 * decides which totals the step adds to. CountOnGradeCells reads the marks back from the finished
 * grid.
 */
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"

#include "nimbrel/Records.h"
#include "nimqext_plugins/common/ImplementTips.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>

namespace gra_rpt {

DuskelLumbrakr::DuskelLumbrakr(GradingReport* report) : m_report(report) {}

int DuskelLumbrakr::Reset()
{
  // Beyond the base's own state only the position counts and drop reasons are cleared; the time
  // totals stay as they are.
  guLumbrakr::Reset();
  if (m_report) {
    GradingTotals& totals = m_report->totals;
    totals.totalPositions = 0;
    totals.validPositions = 0;
    totals.droppedPositions = 0;
    totals.dropReasons = 0;
  }
  return 0;
}

double DuskelLumbrakr::MinimumMovement()
{
  // The first matching flag wins, from the finest fix to the coarsest, and a GNSS position goes
  // before local positioning. With no result the flags are 0 and the last default of 0.1 applies.
  const std::uint32_t flags = m_result ? m_result->logFlags : 0;
  if (flags & kGnssPosition) {
    if (flags & kRtkFixed)
      return 0.1;
    if (flags & kRtkFloat)
      return 0.5;
    if (flags & kDifferential)
      return 2.0;
    if (flags & kAutonomous)
      return 10.0;
    return 0.1;
  }
  if (flags & (kLocalPositioningA | kLocalPositioningB))
    return 0.05;
  return 0.1;
}

void DuskelLumbrakr::OnBeginEdgeUpdate(int phase, const Line& edge)
{
  // After too long a gap the two edges do not belong to one movement, so neither speed nor grade
  // is worked out.
  if (!m_stepValid) {
    // Kept as the reference of the next step; ProcessGradingResult clears the reset the non-zero
    // status leads to.
    m_status = kFirstPosition;
    m_previousEdge = edge;
    return;
  }
  if (phase == 0) {
    m_status = 0;
    return;
  }
  // Reversing steps count in neither speed range.
  if (!(m_result && (m_result->veskFlags & kReversing)))
    AddSpeedRange(edge);
  // Decided once for the whole edge: ComputeCellElevation marks the cells with the answer and
  // AddTimes splits the time by it.
  DecideOnGrade(edge);
  m_status = 0;
}

// The mean of the squared speeds of the left end, the middle and the right end of the edge,
// worked out in single precision as the report always has, against the trigger (no square root).
void DuskelLumbrakr::AddSpeedRange(const Line& edge)
{
  if (!m_report)
    return;
  const float s = static_cast<float>(static_cast<double>(m_dt) / 1000.0);
  const float t = s * s;
  const Vector previousMiddle = (m_previousEdge.start + m_previousEdge.end) * 0.5;
  const Vector middle = (edge.start + edge.end) * 0.5;
  const float dl = static_cast<float>(m_previousEdge.start.getDistanceFromSQ(edge.start));
  const float dm = static_cast<float>(previousMiddle.getDistanceFromSQ(middle));
  const float dr = static_cast<float>(m_previousEdge.end.getDistanceFromSQ(edge.end));
  // These are squared speeds: with 500 ms, t is 0.25, and a squared distance of 1 gives 4. A step
  // of 0 ms divides by zero, but then m_dt adds nothing to either range.
  float v = dl / t;
  v = v + dm / t;
  v = v + dr / t;
  v = v / 3.0f;
  GradingTotals& totals = m_report->totals;
  if (m_report->parameters.speedRangeDivide > v)
    totals.speedRange1Time += m_dt;
  else
    totals.speedRange2Time += m_dt;
}

void DuskelLumbrakr::DecideOnGrade(const Line& edge)
{
  m_onGrade = false;
  if (!m_report || !m_report->surface)
    return;
  const GradingParameters& p = m_report->parameters;
  const Vector points[3] = {edge.start, (edge.start + edge.end) * 0.5, edge.end};
  for (const Vector& point : points) {
    CGeoPoint at;
    // A Vector holds easting, elevation and northing as X, Y and Z, while SetGrid takes the
    // northing first.
    at.SetGrid(point.Z, point.X, point.Y);
    const double e = m_report->surface->Elevation(at);
    if (e != kNoSurfaceElevation && std::fabs(point.Y - (e + p.elevationOffset)) <= p.onGradeTolerance) {
      m_onGrade = true;
      return;
    }
  }
}

bool DuskelLumbrakr::ComputeCellElevation(CellProxy& cell, const Vector&, const Plane&)
{
  cell.elevation = 0.0;
  // The time slot carries the on-grade mark instead of a time; WriteCell treats its time argument
  // as flags accordingly.
  cell.time = m_onGrade ? 1u : 0u;
  return true;
}

void DuskelLumbrakr::WriteCell(int column, int row, float elevation, std::uint32_t, std::uint32_t passCount,
                               std::uint64_t time, float)
{
  if (!m_grid)
    return;
  // The mark is combined with the stored one, so a cell once on grade stays so when a later pass
  // is off grade (1 | 0 = 1). Elevation and pass count are simply overwritten.
  std::uint64_t flags = time;
  std::uint64_t stored = 0;
  if (m_grid->GetCellData(column, row, nullptr, nullptr, nullptr, &stored, nullptr))
    flags |= stored;
  m_grid->SetCellData(column, row, &elevation, nullptr, &passCount, &flags, nullptr);
}

void DuskelLumbrakr::OnCellSkipped(int, int, int) {}

std::wstring DuskelLumbrakr::ExitCodeText(int)
{
  return L"Unspecified exit code";
}

// Time totals of a valid step with status 0 (painted) or 3 (no movement).
void DuskelLumbrakr::AddTimes(std::uint32_t veskFlags, std::uint64_t time)
{
  GradingTotals& totals = m_report->totals;
  totals.totalTime += m_dt;
  if (m_status == kNoMovement) {
    if (m_idleState == kMoving) {
      m_idleState = kWaiting;
      // The standstill began at the previous result, so the current step belongs to it.
      m_idleStart = m_previousTime;
    }
    if (m_idleState == kWaiting) {
      // Waiting time counts only once it reaches the trigger, and then in full. With a trigger of
      // 3000 ms and steps of 1000, the first two add nothing, the third adds 3000 and each later
      // one its own 1000. Moving before that discards the wait.
      const std::uint64_t still = time - m_idleStart;
      if (still >= m_report->parameters.idleTriggerMs) {
        totals.idleTime += still;
        m_idleState = kIdle;
      }
    } else {
      totals.idleTime += m_dt;
    }
    return;
  }
  m_idleState = kMoving;
  if (veskFlags & kAutomaticControl)
    totals.automaticTime += m_dt;
  // Within and outside share out the painted time between them; automatic and reverse time overlap
  // both.
  if (m_onGrade)
    totals.withinToleranceTime += m_dt;
  else
    totals.outsideToleranceTime += m_dt;
  if (veskFlags & kReversing)
    totals.reverseTime += m_dt;
}

void ProcessGradingResult(const Nimbrel::cQueryResult& result, DuskelLumbrakr& updater)
{
  using Vector = Nimbrel::guLumbrakr::Vector;
  const std::uint64_t time = static_cast<std::uint64_t>(result.time);
  updater.m_result = &result;
  // The subtraction is unsigned, so a result slightly earlier than the last wraps to a huge step
  // and is rejected like a long gap.
  updater.m_dt = time - updater.m_previousTime;
  updater.m_stepValid = updater.m_dt < kMaximumStepMs;

  int status = kNoImplementPoints;
  const ImplementTips tips = FindImplementTips(result, TipNames::Every);
  if (tips.Found() && IsUsablePosition(*tips.left) && IsUsablePosition(*tips.right)) {
    const Nimbrel::cCoordinate& l = *tips.left;
    const Nimbrel::cCoordinate& r = *tips.right;
    status = updater.UpdateEdge(Vector(l.easting, l.elevation, l.northing),
                                Vector(r.easting, r.elevation, r.northing), result.roll, result.pitch,
                                result.heading, time);
    if (!updater.m_stepValid && status == Nimbrel::guLumbrakr::kFirstPosition)
      updater.m_resetPending = false;
  }
  // Stored before AddTimes runs, which reads m_status to tell standing still from painting.
  updater.m_status = status;

  GradingReport* report = updater.m_report;
  if (report) {
    // A gap adds no time and ends any standstill, so idle time is never counted across it.
    if (!updater.m_stepValid)
      updater.m_idleState = DuskelLumbrakr::kMoving;
    else if (status == Nimbrel::guLumbrakr::kSwept || status == Nimbrel::guLumbrakr::kNoMovement)
      updater.AddTimes(result.veskFlags, time);

    GradingTotals& totals = report->totals;
    ++totals.totalPositions;
    // A first position is valid although it adds no time. Each result is either valid or dropped,
    // so the two counts add up to the total.
    if (status == Nimbrel::guLumbrakr::kSwept || status == Nimbrel::guLumbrakr::kNoMovement ||
        status == Nimbrel::guLumbrakr::kFirstPosition) {
      ++totals.validPositions;
    } else {
      ++totals.droppedPositions;
      if (status == Nimbrel::guLumbrakr::kEdgeEndsCoincide || status == kNoImplementPoints)
        totals.dropReasons |= kDropInvalidPoints;
      else if (status == Nimbrel::guLumbrakr::kStepTooLong)
        totals.dropReasons |= kDropDistanceTooLarge;
    }
  }
  // Moved on only now, because AddTimes takes the old value as the start of a standstill.
  updater.m_previousTime = time;
  // The result is the caller's and lives only for this call: no pointer to it is kept.
  updater.m_result = nullptr;
}

// Adds to the histogram without clearing it; its size, set by the caller, is the highest pass
// count with a bin of its own.
std::uint64_t CountOnGradeCells(const guSparseGrid::Store& store, std::vector<std::uint64_t>& histogram)
{
  std::uint64_t onGrade = 0;
  for (const auto& [key, block] : store) {
    for (const guSparseGrid::Cell* cell : *block) {
      if (!cell || cell->value == 0)
        continue;
      ++onGrade;
      // Bin k - 1 holds the cells with k passes. With 4 bins, a cell with 6 passes raises the
      // returned total but no bin.
      const std::int32_t k = cell->passes;
      if (k >= 1 && static_cast<std::size_t>(k) <= histogram.size())
        ++histogram[static_cast<std::size_t>(k - 1)];
    }
  }
  return onGrade;
}

} // namespace gra_rpt

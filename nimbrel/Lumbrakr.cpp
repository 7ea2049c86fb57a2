#include "nimbrel/Lumbrakr.h"

#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/PlanPredicates.h"

#include <matrix4.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace Nimbrel {

namespace {

using Vector = guLumbrakr::Vector;

// The value an empty cell reads as (the largest float).
constexpr float kNoElevation = 3.4028235e38f;

// A grid index from a coordinate worked out in double: values beyond the int range become its
// ends and NaN the lowest, so every one lies outside any grid instead of being an undefined
// conversion.
int ToIndex(double v)
{
  if (!(v == v))
    return INT_MIN;
  if (v >= 2147483647.0)
    return INT_MAX;
  if (v <= -2147483648.0)
    return INT_MIN;
  return static_cast<int>(v);
}

// World positions turned about the grid origin by the grid orientation: their x and z are then
// along the grid's columns and rows. The same arithmetic as the vector's own rotateXZBy, with the
// cosine and sine worked out once per update instead of once per position.
struct GridFrame {
  GridFrame(const Vector& o, double orientationDegrees) : origin(o)
  {
    const double radians = orientationDegrees * irr::core::DEGTORAD64;
    cs = std::cos(radians);
    sn = std::sin(radians);
  }
  Vector operator()(const Vector& world) const
  {
    const double x = world.X - origin.X, z = world.Z - origin.Z;
    return Vector(x * cs - z * sn + origin.X, world.Y, x * sn + z * cs + origin.Z);
  }
  Vector origin;
  double cs, sn;
};

// The plan rectangle spanned by points.
struct Rect {
  double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;

  // A point off every plan position (NaN or infinite in x or z) makes the whole rectangle NaN:
  // no index box is found for it.
  void Span(std::initializer_list<Vector> points)
  {
    bool first = true;
    for (const Vector& p : points) {
      if (!std::isfinite(p.X) || !std::isfinite(p.Z)) {
        left = bottom = right = top = std::numeric_limits<double>::quiet_NaN();
        return;
      }
      if (first) {
        left = right = p.X;
        bottom = top = p.Z;
        first = false;
        continue;
      }
      left = std::min(left, p.X);
      right = std::max(right, p.X);
      bottom = std::min(bottom, p.Z);
      top = std::max(top, p.Z);
    }
  }
  bool Meets(const plan::Square& s) const
  {
    return s.top >= bottom && s.bottom <= top && s.left <= right && s.right >= left;
  }
};

// An update that only moves the reference: it becomes value, with that status.
template <class T> int NewReference(T& reference, const T& value, int status, int& statusMember)
{
  reference = value;
  statusMember = status;
  return status;
}

} // namespace

guLumbrakr::guLumbrakr() : m_held(new CellArray), m_current(new CellArray) {}

guLumbrakr::~guLumbrakr()
{
  delete m_held;
  delete m_current;
  m_pending.clear();
}

void guLumbrakr::SetGrid(guIGrid* grid)
{
  if (grid != m_grid)
    Reset();
  m_grid = grid;
}

int guLumbrakr::Reset()
{
  m_resetPending = true;
  m_previousPosition = Vector(0.0, 0.0, 0.0);
  m_previousEdge = Line();
  m_pending.set_used(0);
  m_held->set_used(0);
  m_current->set_used(0);
  return 0;
}

double guLumbrakr::MinimumMovement()
{
  return 0.1;
}

void guLumbrakr::OnBeginEdgeUpdate(int, const Line&)
{
  m_status = 0;
}

void guLumbrakr::OnBeginPointUpdate(int, const Vector&)
{
  m_status = 0;
}

bool guLumbrakr::ComputeCellElevation(CellProxy& cell, const Vector& centre, const Plane& plane)
{
  Vector at;
  if (!plane.getIntersectionWithLine(Vector(centre.X, 0.0, centre.Z), Vector(0.0, 1.0, 0.0), at))
    return false;
  // A plane from non-finite angles, or an elevation beyond single precision, is no elevation:
  // the cell is dropped rather than stored.
  const float elevation = static_cast<float>(at.Y);
  if (!std::isfinite(elevation))
    return false;
  cell.elevation = elevation;
  return true;
}

void guLumbrakr::WriteCell(int column, int row, float elevation, std::uint32_t, std::uint32_t passCount,
                           std::uint64_t time, float elevationChange)
{
  if (m_grid)
    m_grid->SetCellData(column, row, &elevation, &elevationChange, &passCount, &time, nullptr);
}

void guLumbrakr::OnCellSkipped(int, int, int) {}

std::wstring guLumbrakr::ExitCodeText(int)
{
  return L"Unspecified exit code";
}

bool guLumbrakr::FindIndexBox(const Vector& origin, double left, double bottom, double right, double top,
                              IndexBox& box)
{
  if (!std::isfinite(left) || !std::isfinite(bottom) || !std::isfinite(right) || !std::isfinite(top))
    return false;
  const double interval = m_grid->Interval();
  const int firstColumn = m_grid->FirstColumn(), columnLimit = m_grid->ColumnLimit();
  const int firstRow = m_grid->FirstRow(), rowLimit = m_grid->RowLimit();
  const double xs[2] = {left, right};
  const double zs[2] = {bottom, top};
  int minColumn = INT_MAX, maxColumn = INT_MIN, minRow = INT_MAX, maxRow = INT_MIN;
  bool touches = false;
  for (double x : xs) {
    for (double z : zs) {
      const int column = ToIndex(std::floor((x - origin.X) / interval));
      const int row = ToIndex(std::floor((z - origin.Z) / interval));
      minColumn = std::min(minColumn, column);
      maxColumn = std::max(maxColumn, column);
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
      if (firstColumn <= column && column < columnLimit && firstRow <= row && row < rowLimit)
        touches = true;
    }
  }
  if (!touches)
    return false;
  box.firstColumn = std::max(minColumn, firstColumn);
  box.lastColumn = std::min(maxColumn, columnLimit - 1);
  box.firstRow = std::max(minRow, firstRow);
  box.lastRow = std::min(maxRow, rowLimit - 1);
  return true;
}

// The machine's rotation: heading about the vertical (relative to the grid), then pitch about the
// sideways axis, then roll about the forward axis. sideways and forward get its first and third
// rows.
void guLumbrakr::MachineAxes(double roll, double pitch, double heading, Vector* sideways, Vector* forward)
{
  irr::core::CMatrix4<double> m;
  irr::core::CMatrix4<double> r;
  r.setRotationRadians(Vector(0.0, heading - m_grid->Orientation(), 0.0));
  m *= r;
  r.makeIdentity();
  r.setRotationRadians(Vector(-pitch, 0.0, 0.0));
  m *= r;
  r.makeIdentity();
  r.setRotationRadians(Vector(0.0, 0.0, roll));
  m *= r;
  *sideways = Vector(m[0], m[1], m[2]);
  *forward = Vector(m[8], m[9], m[10]);
}

bool guLumbrakr::Vetoed()
{
  if (m_status == 0)
    return false;
  m_resetPending = true;
  return true;
}

int guLumbrakr::Outside()
{
  m_resetPending = true;
  m_status = kOutsideGrid;
  return m_status;
}

// Visits the cells of the box, columns outer and rows inner, both ascending; where tells for a
// cell square whether the machine is over it now (current), passed over it (pending) or missed it.
template <class Where>
void guLumbrakr::SweepBox(const IndexBox& box, const Vector& origin, std::uint64_t time, const Plane& plane,
                          Where where)
{
  const double interval = m_grid->Interval();
  const double half = interval / 2.0;
  for (int column = box.firstColumn; column <= box.lastColumn; ++column) {
    for (int row = box.firstRow; row <= box.lastRow; ++row) {
      const double x = interval * column + origin.X;
      const double z = interval * row + origin.Z;
      const plan::Square square{x, z, x + interval, z + interval};
      const SweepTarget target = where(square);
      if (target == kNowhere)
        continue;
      CellProxy cell{column, row, 1u, time, 0.0};
      if (ComputeCellElevation(cell, Vector(x + half, 0.0, z + half), plane))
        (target == kCurrent ? *m_current : m_pending).push_back(cell);
    }
  }
}

int guLumbrakr::UpdatePoint(const Vector& position, double roll, double pitch, double heading,
                            std::uint64_t time)
{
  if (!m_grid) {
    m_status = kNoGrid;
    return m_status;
  }
  if (position.equals(m_previousPosition, MinimumMovement())) {
    m_status = kNoMovement;
    return m_status;
  }
  OnBeginPointUpdate(0, position);
  if (Vetoed())
    return m_status;
  if (m_resetPending) {
    m_resetPending = false;
    return NewReference(m_previousPosition, position, kFirstPosition, m_status);
  }
  if (m_previousPosition.getDistanceFromSQ(position) > m_maximumStep * m_maximumStep)
    return NewReference(m_previousPosition, position, kStepTooLong, m_status);
  OnBeginPointUpdate(1, position);
  if (Vetoed())
    return m_status;

  const Vector origin(m_grid->OriginX(), 0.0, m_grid->OriginY());
  const GridFrame frame(origin, m_grid->OrientationDegrees());
  const Vector c = frame(position);
  const Vector s = frame(m_previousPosition);
  Rect swept;
  swept.Span({s, c});
  IndexBox box;
  if (!FindIndexBox(origin, swept.left, swept.bottom, swept.right, swept.top, box))
    return Outside();

  Vector sideways, forward;
  MachineAxes(roll, pitch, heading, &sideways, &forward);
  Plane plane;
  plane.setPlane(c - sideways, c + forward, c + sideways);

  SweepBox(box, origin, time, plane, [&](const plan::Square& square) {
    if (!swept.Meets(square))
      return kNowhere;
    if (plan::PointInSquare(c, square))
      return kCurrent;
    return plan::SegmentMeetsSquare(s, c, square) ? kPending : kNowhere;
  });

  MergeAndCommit();
  m_previousPosition = position;
  return m_status;
}

int guLumbrakr::UpdateEdge(const Vector& left, const Vector& right, double roll, double pitch, double heading,
                           std::uint64_t time)
{
  if (!m_grid) {
    m_status = kNoGrid;
    return m_status;
  }
  if (left.equals(right, plan::kCornerTolerance)) {
    m_resetPending = true;
    m_status = kEdgeEndsCoincide;
    return m_status;
  }
  const double movement = MinimumMovement();
  if (left.equals(m_previousEdge.start, movement) && right.equals(m_previousEdge.end, movement)) {
    m_status = kNoMovement;
    return m_status;
  }
  const Line edge(left, right);
  OnBeginEdgeUpdate(0, edge);
  if (Vetoed())
    return m_status;
  if (m_resetPending) {
    m_resetPending = false;
    return NewReference(m_previousEdge, edge, kFirstPosition, m_status);
  }
  const double maxSq = m_maximumStep * m_maximumStep;
  if (m_previousEdge.start.getDistanceFromSQ(left) > maxSq ||
      m_previousEdge.end.getDistanceFromSQ(right) > maxSq)
    return NewReference(m_previousEdge, edge, kStepTooLong, m_status);
  OnBeginEdgeUpdate(1, edge);
  if (Vetoed())
    return m_status;

  const Vector origin(m_grid->OriginX(), 0.0, m_grid->OriginY());
  const GridFrame frame(origin, m_grid->OrientationDegrees());
  const Vector l = frame(left);
  const Vector rt = frame(right);
  const Vector pl = frame(m_previousEdge.start);
  const Vector pr = frame(m_previousEdge.end);

  // The area swept since the previous edge: a bow tie when the new edge's line crosses the old
  // edge (the edge turned about a point of it), else the quadrilateral split along Rt-PL.
  Triangle& t1 = m_sweep[0];
  Triangle& t2 = m_sweep[1];
  Vector crossing;
  if (plan::LineMeetsSegment(l, rt, pl, pr, &crossing)) {
    t1.set(pl, crossing, l);
    t2.set(pr, crossing, rt);
  } else {
    t1.set(l, rt, pl);
    t2.set(pl, rt, pr);
  }
  const auto samePlanPoint = [](const Vector& a, const Vector& b) {
    return irr::core::equals(a.X, b.X, plan::kCornerTolerance) &&
           irr::core::equals(a.Z, b.Z, plan::kCornerTolerance);
  };
  if (!samePlanPoint(t1.pointB, t1.pointA) && !samePlanPoint(t1.pointC, t1.pointA) &&
      t1.isFrontFacing(Vector(0.0, 1.0, 0.0))) {
    std::swap(t1.pointA, t1.pointC);
    std::swap(t2.pointA, t2.pointC);
  }

  Rect swept;
  swept.Span({l, rt, pl, pr});
  IndexBox box;
  if (!FindIndexBox(origin, swept.left, swept.bottom, swept.right, swept.top, box))
    return Outside();

  Vector sideways, forward;
  MachineAxes(roll, pitch, heading, &sideways, &forward);
  Plane plane;
  plane.setPlane(l, (l + rt) * 0.5 + forward, rt);

  Rect bounds1, bounds2;
  bounds1.Span({t1.pointA, t1.pointB, t1.pointC});
  bounds2.Span({t2.pointA, t2.pointB, t2.pointC});
  SweepBox(box, origin, time, plane, [&](const plan::Square& square) {
    if (!bounds1.Meets(square) && !bounds2.Meets(square))
      return kNowhere;
    if (plan::SegmentMeetsSquare(l, rt, square))
      return kCurrent;
    return plan::TriangleMeetsSquare(t1, square) || plan::TriangleMeetsSquare(t2, square) ? kPending
                                                                                          : kNowhere;
  });

  MergeAndCommit();
  m_previousEdge = edge;
  return m_status;
}

void guLumbrakr::MergeAndCommit()
{
  const auto find = [](CellArray& cells, const CellProxy& cell) -> CellProxy* {
    for (irr::u32 i = 0; i < cells.size(); ++i)
      if (cells[i].column == cell.column && cells[i].row == cell.row)
        return &cells[i];
    return nullptr;
  };
  // A cell still under the machine carries its samples on; one it has left is written now.
  for (irr::u32 i = 0; i < m_held->size(); ++i) {
    const CellProxy held = (*m_held)[i];
    CellProxy* entry = find(*m_current, held);
    if (!entry)
      entry = find(m_pending, held);
    if (entry) {
      const std::uint32_t n = held.sampleCount + 1;
      entry->sampleCount = n;
      entry->elevation = (n - 1.0) / n * held.elevation + entry->elevation / n;
    } else {
      m_pending.push_back(held);
    }
  }
  m_held->set_used(0);
  std::swap(m_held, m_current);

  for (irr::u32 i = 0; i < m_pending.size(); ++i) {
    const CellProxy cell = m_pending[i];
    float stored = kNoElevation;
    float change = 0.0f;
    std::uint32_t passCount = 0;
    std::uint64_t storedTime = 0;
    const bool read =
        m_grid->GetCellData(cell.column, cell.row, &stored, &change, &passCount, &storedTime, nullptr);
    const float elevation = static_cast<float>(cell.elevation);
    const bool hasElevation = read && stored != kNoElevation;
    if (hasElevation)
      change = elevation - stored;
    ++passCount;

    bool write = true;
    int reason = kNotLower;
    if (m_modeFlags & kKeepHighest) {
      if (hasElevation && !(stored < elevation)) {
        write = false;
        reason = kNotHigher;
      }
    } else if (m_modeFlags & kKeepLowest) {
      if (hasElevation && !(stored > elevation)) {
        write = false;
        reason = kNotLower;
      }
    }
    if ((m_modeFlags & kNewerOnly) && !(storedTime < cell.time)) {
      write = false;
      reason = kNotNewer;
    }
    if (write)
      WriteCell(cell.column, cell.row, elevation, 0u, passCount, cell.time, change);
    else
      OnCellSkipped(cell.column, cell.row, reason);
  }
  m_pending.set_used(0);
}

} // namespace Nimbrel

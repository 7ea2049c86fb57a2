/*
 * Turns one dozer's positions into changes of a production grid and sums per period and grid. The
 * caller fills the previous and current position, updates the footprint it wants, may test whether
 * it touches a grid, and then calls ApplyToPushGrid, which uses the stored corners as they are.
 * Depending on the flags, that call either pushes the footprint into the nodes and counts
 * movement, or counts idle time. The sums go into m_calcData, which ResetCalcData must have sized
 * first, since Cell raises an exception for an index outside it.
 */
#include "velmora/production/DozerData.h"

#include "rigvane/machine/Machine.h"
#include "velmora/AppSettings.h"
#include "velmora/production/DozerPushGrid.h"
#include "zentha/Geodesy.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>

CDozerData::CDozerData(int dozerId)
{
  m_dimensions.number = dozerId;
}

CDozerData::~CDozerData()
{
  // The table is a plain struct that does not free itself; copying is deleted, so the storage has
  // one owner.
  FreeCalcDataTable(m_calcData);
}

void CDozerData::SetVirtualMachine(std::unique_ptr<CMachine> machine)
{
  m_virtualMachine = std::move(machine);
}

bool CDozerData::LoadDimensions(double rehandleTolerance, const CAppSettings& settings)
{
  // Stored before the lookup, so the tolerance applies even to a dozer that is not in the list.
  m_rehandleTolerance = rehandleTolerance;
  if (!settings.FindDozerDimensions(m_dimensions.number, m_dimensions))
    return false;
  const auto& d = m_dimensions.dimensions;
  m_length = d[3] + d[4];
  m_halfWidth = (d[1] + d[2]) * 0.5;
  return true;
}

void CDozerData::ResetCalcData(int grids, int periods)
{
  // Periods are the rows and grids the columns, the reverse of this method's parameter order.
  ResizeCalcDataTable(m_calcData, periods, grids);
}

// --- Footprints ---

void CDozerData::UpdateBodyFootprint()
{
  // The reference point is the middle of the front edge. At (100, 200) with heading 0, no pitch or
  // roll, half width 2.5 and length 6, the front corners are (97.5, 200) and (102.5, 200) and the
  // rear ones lie at northing 194. Positive roll lifts the right side; positive pitch lowers the
  // rear.
  tDozerData& r = m_current;
  const double w = m_halfWidth;
  const double L = m_length;
  const double wc = w * std::cos(r.roll);
  const double Lc = L * std::cos(r.pitch);
  const double sinH = std::sin(r.heading), cosH = std::cos(r.heading);
  double(&f)[5][3] = r.bodyFootprint;
  f[0][0] = r.easting - wc * cosH;
  f[0][1] = r.northing + wc * sinH;
  f[0][2] = r.elevation - w * std::sin(r.roll);
  f[1][0] = r.easting + wc * cosH;
  f[1][1] = r.northing - wc * sinH;
  f[1][2] = r.elevation + w * std::sin(r.roll);
  const double backE = -Lc * sinH, backN = -Lc * cosH, backZ = -L * std::sin(r.pitch);
  f[2][0] = f[1][0] + backE;
  f[2][1] = f[1][1] + backN;
  f[2][2] = f[1][2] + backZ;
  f[3][0] = f[0][0] + backE;
  f[3][1] = f[0][1] + backN;
  f[3][2] = f[0][2] + backZ;
  f[4][0] = r.easting;
  f[4][1] = r.northing;
  f[4][2] = r.elevation;
}

// Spans the blade edge from the previous position to the current one. Both edges take the current
// heading and roll, so the shape is a parallelogram and its four corners share one plane.
void CDozerData::UpdateSweptFootprint()
{
  const tDozerData& r = m_current;
  const tDozerData& p = m_previous;
  const double w = m_halfWidth;
  const double wc = w * std::cos(r.roll);
  const double across = wc * std::cos(r.heading), along = wc * std::sin(r.heading);
  const double lift = w * std::sin(r.roll);
  double(&f)[4][3] = m_current.sweptFootprint;
  f[0][0] = r.easting - across;
  f[0][1] = r.northing + along;
  f[0][2] = r.elevation - lift;
  f[1][0] = r.easting + across;
  f[1][1] = r.northing - along;
  f[1][2] = r.elevation + lift;
  f[2][0] = p.easting + across;
  f[2][1] = p.northing - along;
  f[2][2] = p.elevation + lift;
  f[3][0] = p.easting - across;
  f[3][1] = p.northing + along;
  f[3][2] = p.elevation - lift;
}

bool CDozerData::FootprintTouches(const CDozerPushGrid& grid, const double (*corners)[3]) const
{
  for (int k = 0; k < 4; ++k) {
    // Corners are stored easting first, while geo_nee takes northing first. Elevation plays no
    // part in the test.
    const geo_nee corner{corners[k][1], corners[k][0], 0.0};
    if (geo_point_in_poly(4, grid.Outline(), &corner))
      return true;
  }
  return false;
}

bool CDozerData::BodyFootprintTouches(const CDozerPushGrid& grid) const
{
  return FootprintTouches(grid, m_current.bodyFootprint);
}

bool CDozerData::SweptFootprintTouches(const CDozerPushGrid& grid) const
{
  return FootprintTouches(grid, m_current.sweptFootprint);
}

// --- Applying a position ---

void CDozerData::ApplyToPushGrid(CDozerPushGrid& grid, int period, bool swept, int gridIndex)
{
  const std::uint32_t flags = m_current.flags;
  if (flags & (dozerflag::kPush | dozerflag::kPushVolumes)) {
    const double(*source)[3] = swept ? m_current.sweptFootprint : m_current.bodyFootprint;
    const double e0 = grid.OriginX(), n0 = grid.OriginY();
    const double c = grid.InverseRotationCosine(), s = grid.InverseRotationSine();
    const double k = grid.ReciprocalCellSize();
    double nodes[4][3];
    // Moves each corner to the grid's origin, rotates it and scales it to node units; the
    // elevation is not scaled. Without rotation and with a cell size of 2, a corner 10 east of the
    // origin gets column 5.0.
    for (int q = 0; q < 4; ++q) {
      const double de = source[q][0] - e0, dn = source[q][1] - n0;
      nodes[q][0] = (de * c - dn * s) * k;
      nodes[q][1] = (dn * c + de * s) * k;
      nodes[q][2] = source[q][2];
    }
    PushCells(grid, nodes, period, gridIndex);
  } else {
    AddIdleTime(period, gridIndex);
  }
  // Counted in both branches, whether or not the position was pushed.
  if (flags & dozerflag::kRunStart)
    ++Cell(period, gridIndex).runStarts;
}

// With t = 0.1 and F = 4, a node flagged 5 becomes 7 at Y = -0.25 and returns to 5 at Y = -0.05,
// both against the same reference. At Y = 0.02 it stays 5, but the reference moves to the blade. F
// = 12 mirrors this, with the reference moving when Y is negative. The caller must check write
// before using flags, which is filled in even when nothing changes.
CDozerData::NodeClass CDozerData::ClassifyNode(std::uint32_t G, double Y, double t)
{
  NodeClass n;
  const std::uint32_t F = G & (kPushCellPivotLine | kPushCellPivotSide);
  auto to = [&](std::uint32_t flags, bool when) {
    n.flags = flags;
    n.write = when;
  };
  if (Y == 0.0)
    return n;
  if (F == 12) {
    if (Y > t)
      to(13, G != 13);
    else if (Y > 0)
      to(15, G == 13);
    else {
      to(15, G != 15);
      n.resetReference = true;
    }
  } else if (F == 4) {
    if (Y > 0) {
      to(5, G != 5);
      n.resetReference = true;
    } else if (-Y > t)
      to(7, G != 7);
    else
      to(5, G == 7);
  } else {
    if (Y > 0) {
      to(F + 1, G != F + 1);
      n.resetReference = true;
    } else if (-Y > t)
      to(F + 3, G != F + 3);
  }
  return n;
}

namespace {

// The footprint's node window on one axis: from ceil(lowest) - 1 to ceil(highest) - 1, inside
// 0 ... count - 1. The ends are held next to the grid before they become node numbers, so a
// footprint reaching past the int range keeps its part over the grid; one without a number
// has an empty window.
void Window(double lowest, double highest, int count, int& first, int& last)
{
  if (std::isnan(lowest) || std::isnan(highest)) {
    first = count;
    last = std::max(count - 1, 0);
    return;
  }
  // Ends of 3.2 and 5.7 give nodes 3 to 5. A footprint past the far side gives first = count and
  // an empty window; one wholly before the grid still visits node 0, where the polygon test
  // decides.
  const auto node = [count](double end) {
    return static_cast<int>(std::clamp(std::ceil(end) - 1.0, -1.0, static_cast<double>(count)));
  };
  first = std::max(node(lowest), 0);
  last = node(highest);
  if (last >= count)
    last = count - 1;
  if (last < 0)
    last = 0;
}

} // namespace

void CDozerData::PushCells(CDozerPushGrid& grid, const double (&q)[4][3], int period, int gridIndex)
{
  const std::uint32_t flags = m_current.flags;
  // A raised blade changes no node, but the window is still walked and the movement still counted.
  const bool shapes = !(flags & dozerflag::kBladeRaised);
  double minX = q[0][0], maxX = q[0][0], minY = q[0][1], maxY = q[0][1];
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, q[k][0]);
    maxX = std::max(maxX, q[k][0]);
    minY = std::min(minY, q[k][1]);
    maxY = std::max(maxY, q[k][1]);
  }
  int i0, i1, j0, j1;
  Window(minX, maxX, grid.NCols(), i0, i1);
  Window(minY, maxY, grid.NRows(), j0, j1);

  // The blade's plane through the first three corners.
  const double ux = q[1][0] - q[0][0], uy = q[1][1] - q[0][1], uz = q[1][2] - q[0][2];
  const double vx = q[2][0] - q[0][0], vy = q[2][1] - q[0][1], vz = q[2][2] - q[0][2];
  // A, B and C are the cross product of two edges. C is 0 when the three corners lie on one line
  // in plan, as in a swept footprint without movement; the first corner's elevation then serves
  // for every node.
  const double A = uy * vz - uz * vy, B = uz * vx - ux * vz, C = ux * vy - uy * vx;
  const double D = A * q[0][0] + B * q[0][1] + C * q[0][2];
  auto plane = [&](int i, int j) { return C != 0.0 ? (D - A * i - B * j) / C : q[0][2]; };

  grid.ClearWrittenDifferences();
  grid.NoteDifferenceWindow(i0, i1, j0, j1);
  const geo_nee outline[4] = {{q[0][1], q[0][0], 0}, {q[1][1], q[1][0], 0}, {q[2][1], q[2][0], 0}, {q[3][1], q[3][0], 0}};
  PushGridArray& reference = grid.ReferenceElevations();
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      double before = grid.GridElevation(i, j);
      const geo_nee node{double(j), double(i), 0.0};
      const bool inside = shapes && geo_point_in_poly(4, outline, &node) != 0;
      const float z = static_cast<float>(plane(i, j));
      if (inside) {
        WritePushCell(grid, i, j, z);
        // A node without an elevation starts at the blade's height, so this first contact gives no
        // difference from before and leaves the classification nothing to change.
        if (before == GEO_UNSET) {
          grid.StartElevations()[i][j] = z;
          grid.PeriodStartElevations()[i][j] = z;
          reference[i][j] = z;
          before = z;
        }
      }
      const double after = grid.GridElevation(i, j);
      if (after == GEO_UNSET || before == GEO_UNSET)
        continue;
      grid.SetDifference(i, j, after - before);
      if (!inside)
        continue;
      const NodeClass n = ClassifyNode(grid.GridFlags(i, j), double(z) - reference[i][j], m_rehandleTolerance);
      if (n.write) {
        WritePushCell(grid, i, j, z, &n.flags);
        grid.AddChangedCell(i, j);
      }
      // Moved only after the node has been classified against the old reference.
      if (n.resetReference)
        reference[i][j] = z;
    }

  if (flags & dozerflag::kPushVolumes) {
    // Runs after the loop has set the differences. The window grows by one node on the low side
    // where there is one: i0 = 3 starts at 2, while 0 stays 0.
    const PushVolumes v = grid.WindowVolumes(i0 > 0 ? i0 - 1 : i0, i1, j0 > 0 ? j0 - 1 : j0, j1);
    tCalcData& cell = Cell(period, gridIndex);
    cell.cutPivotSide += v.cutPivotSide;
    cell.fillPivotSide += v.fillPivotSide;
    cell.cutOtherSide += v.cutOtherSide;
    cell.fillOtherSide += v.fillOtherSide;
  }
  AddMovement(period, gridIndex);
}

// --- Times and movement ---

void CDozerData::AddIdleTime(int period, int gridIndex)
{
  m_current.flags |= dozerflag::kProcessed;
  if (m_current.flags & (dozerflag::kDelay | dozerflag::kNoTime))
    return;
  const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_current.time - m_previous.time));
  // Widened before negating, because the lowest 32-bit value has no positive counterpart. A
  // backward step counts by its size, and the division drops part seconds: 1999 ms adds 1.
  const std::int64_t magnitude = step < 0 ? -std::int64_t(step) : std::int64_t(step);
  Cell(period, gridIndex).staticSeconds += magnitude / 1000;
}

void CDozerData::AddMovement(int period, int gridIndex)
{
  tDozerData& r = m_current;
  if (r.flags & (dozerflag::kDelay | dozerflag::kNoTime)) {
    r.flags |= dozerflag::kProcessed;
    return;
  }
  // Rounded to the nearest second, unlike idle time: 1499 ms gives 1 and 1500 gives 2. A backward
  // step gives 0.
  const std::uint64_t dt = r.time >= m_previous.time
                               ? (static_cast<std::uint64_t>(r.time - m_previous.time) + 500) / 1000
                               : 0;
  tCalcData& cell = Cell(period, gridIndex);
  if (!(r.flags & dozerflag::kMoved)) {
    r.flags |= dozerflag::kProcessed;
    cell.staticSeconds += static_cast<std::int64_t>(dt);
    return;
  }
  // Movement after a gap adds nothing and leaves the position without kProcessed.
  if (!(r.flags & dozerflag::kContinuous))
    return;
  // Counted before the speed check, so a step refused below is still a sample.
  ++cell.moveSamples;
  const geo_nee from{m_previous.northing, m_previous.easting, m_previous.elevation};
  const geo_nee to{r.northing, r.easting, r.elevation};
  const double d = geo_slope_dist(from, to);
  // A step of 50 m in 2 s is 25 m/s and is dropped, also without kProcessed. A dt of 0 is taken as
  // one second, which avoids dividing by zero.
  if (d / double(dt == 0 ? 1 : dt) > kMaxSpeed)
    return;
  r.flags |= dozerflag::kProcessed;
  if (r.flags & dozerflag::kProduction) {
    cell.productionMoveSeconds += static_cast<std::int64_t>(dt);
    cell.productionMoveDistance += d;
  } else {
    cell.otherMoveSeconds += static_cast<std::int64_t>(dt);
    cell.otherMoveDistance += d;
  }
}

/*
 * Measures cut and fill on an elevation grid by splitting each cell square into two triangles and
 * integrating the height differences over them, divided between the two sides of a pivot line. A
 * run starts with PrepareRun; each period then goes through StartPeriod, the elevation changes,
 * AddDozerPeriod per dozer and ClosePeriod, and ComputeTotals compares the end with the start.
 * Triangle volumes are raw until the swell factor is applied. The side of each cell is read from
 * the grid flags into a table, which has to be refreshed when the flags change.
 */
#include "velmora/production/DozerPushGrid.h"

#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/dialogs/GridCompare.h"
#include "zentha/Geodesy.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

// Reads the cell first and writes the other values back, so that only the elevation changes, and
// the flags when given; a null flags pointer keeps the old ones.
void WritePushCell(CGeoZGrid& grid, int i, int j, float elevation, const std::uint32_t* flags)
{
  std::uint32_t kept = 0, value = 0;
  float attribute = FLT_MAX;
  grid.GetValue(i, j, nullptr, &kept, &value, nullptr, &attribute);
  grid.SetValue(i, j, &elevation, flags ? flags : &kept, &value, nullptr, &attribute);
}

// --- PushGridArray ---

void PushGridArray::Resize(int x, int y, double value)
{
  if (x <= 0 || y <= 0) {
    m_x = m_y = 0;
    m_values.clear();
    m_runs.clear();
    return;
  }
  m_x = x;
  m_y = y;
  m_values.assign(static_cast<std::size_t>(x) * static_cast<std::size_t>(y), value);
  // The values lie column by column, and each run points at the first row of its column. The
  // pointers are rebuilt after every assign because it may move the storage.
  m_runs.resize(static_cast<std::size_t>(x));
  for (int i = 0; i < x; ++i)
    m_runs[static_cast<std::size_t>(i)] = m_values.data() + static_cast<std::ptrdiff_t>(i) * y;
}

void PushGridArray::Fill(double value)
{
  std::fill(m_values.begin(), m_values.end(), value);
}

// --- Construction ---

CDozerPushGrid::CDozerPushGrid(const CGeoZGrid& source) : CGeoZGrid(source)
{
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  // The elevation grids carry no swell of their own: a push grid starts at none (factor 1) until
  // the query's swell is set.
  SetSwellPercentage(0.0);
  // The angles fold the rotation into -90 ... 90 degrees through the arc sine. The sines and
  // cosines come from the rotation itself, so that a grid turned further than a right angle
  // still maps plan positions onto its own cells (within +-90 degrees they are the same values).
  const double r = Orientation();
  m_rotationSine = std::sin(kTwoPi - r);
  // For a rotation of 120 degrees the sine is -0.866 and this angle folds to -60, whose cosine is
  // 0.5, while the true cosine is -0.5; hence the cosines below use r.
  m_rotationAngle = std::asin(m_rotationSine);
  m_rotationCosine = std::cos(r);
  m_inverseSine = std::sin(r);
  m_inverseAngle = std::asin(std::sin(kTwoPi - m_rotationAngle));
  m_inverseCosine = std::cos(r);
  const double w = Interval();
  m_reciprocalCellSize = w != 0.0 ? 1.0 / w : 0.0;
  // The area of one of the two right triangles a cell square is split into; AddTriangle relies on
  // it.
  m_halfCellArea = w * w / 2.0;
  const int x = NCols();
  const int y = NRows();
  m_start.Resize(x, y, GEO_UNSET);
  m_periodStart.Resize(x, y, GEO_UNSET);
  m_reference.Resize(x, y, GEO_UNSET);
  // One column and one row more than the grid, because the triangles of the last cells have
  // corners at i + 1 and j + 1.
  m_differences.Resize(x + 1, y + 1);
}

CDozerPushGrid::~CDozerPushGrid()
{
  FreeCalcDataTable(m_periods);
}

// A negative percentage is ignored and the old factor stays. The factor turns loose volume into
// unswollen volume: 25 percent gives 100 / 125 = 0.8.
void CDozerPushGrid::SetSwellPercentage(double s)
{
  if (s < 0.0)
    return;
  m_swellPercentage = s;
  m_volumeFactor = 100.0 / (s + 100.0);
}

void CDozerPushGrid::StoreOutline()
{
  const int x = NCols() - 1;
  const int y = NRows() - 1;
  const int cells[4][2] = {{0, 0}, {x, 0}, {x, y}, {0, y}};
  for (int k = 0; k < 4; ++k) {
    double east = 0.0;
    double north = 0.0;
    CalcCellOriginWorld(cells[k][0], cells[k][1], east, north);
    m_outline[k] = geo_nee{north, east, 0.0};
  }
}

// The caller owns the returned grid. Null means that a road was given but its line could not be
// set; the user has then been told.
CDozerPushGrid* CDozerPushGrid::CreateFromGrid(const CGeoZGrid& grid, CGeoRoad* road)
{
  CWaitCursor wait;
  auto* push = new CDozerPushGrid(grid);
  push->StoreOutline();
  if (road && !SetPivotLine(*push, *road)) {
    AfxMessageBox(L"Pivot line not imported", MB_ICONWARNING);
    delete push;
    return nullptr;
  }
  // Needed for a grid without a road, whose sides come from the flags copied from the source.
  push->ReadPivotSides();
  return push;
}

bool CDozerPushGrid::SameGeometry(const CGeoZGrid& a, const CGeoZGrid& b)
{
  // Exact comparison is intended for grids of one definition: a difference in the last digit
  // already counts as another geometry.
  return a.OriginY() == b.OriginY() && a.OriginX() == b.OriginX() && a.Orientation() == b.Orientation() &&
         a.Interval() == b.Interval() && a.NCols() == b.NCols() && a.NRows() == b.NRows();
}

// One cell is enough to test, since SetPivotLine gives the pivot line flag to every cell.
bool CDozerPushGrid::InPivotMode()
{
  return NCols() >= 1 && NRows() >= 1 && (GridFlags(0, 0) & kPushCellPivotLine) != 0;
}

// --- The volume of one triangle ---

namespace {

// The area of a triangle from its sides; 0 where rounding makes the sides fail to close.
double HeronArea(double p, double q, double r)
{
  const double s = (p + q + r) / 2.0;
  const double product = s * (s - p) * (s - q) * (s - r);
  return product > 0.0 ? std::sqrt(product) : 0.0;
}

// One corner positive, the others not: the positive part and the negative part of the prism
// (the negative part as a negative number), from the sub-triangles the zero line cuts off.
CDozerPushGrid::Prism OnePositiveCorner(double a, double b, double c, double w, double A)
{
  CDozerPushGrid::Prism p;
  if (a > 0.0) {
    if (b != 0.0 && c != 0.0) {
      // B is the distance from a to the zero point on the leg towards b. S is the positive
      // triangle at a, T the one between that zero point, b and c, and A - S - T the remaining
      // one, which touches only c.
      const double B = w * a / (a - b);
      const double S = B * (w * a / (a - c)) / 2.0;
      const double T = w * (w - B) / 2.0;
      p.fill = a * S / 3.0;
      p.cut = -(c * (A - S - T) + T * (c + b)) / 3.0;
    } else {
      // With one corner at zero, the zero line runs from that corner to the opposite side and
      // leaves just two triangles; n is the negative corner.
      const double n = b == 0.0 ? c : b;
      const double B = w * a / (a - n);
      p.fill = a * (w * B / 2.0) / 3.0;
      p.cut = n * (A - w * B / 2.0) / -3.0;
    }
  } else if (b > 0.0) {
    if (a == 0.0) {
      const double T = w * (w * b / (b - c)) / 2.0;
      p.fill = b * T / 3.0;
      p.cut = c * (A - T) / -3.0;
    } else if (c == 0.0) {
      const double T = w * (w * b / (b - a)) / 2.0;
      p.fill = b * T / 3.0;
      p.cut = a * (A - T) / -3.0;
    } else {
      const double B = w * b / (b - a);
      const double C = w * b / (b - c);
      p.fill = b * (B * C / 2.0) / 3.0;
      // The negative part is a quadrilateral, cut into G, with corners at both zero points and c,
      // and a rest with corners at a, c and the zero point on the leg towards a. G's sides are
      // known directly, hence the area from sides.
      const double G = HeronArea(std::sqrt(B * B + C * C), std::sqrt(w * w + B * B), w - C);
      p.cut = (-(G * c) - (A - B * C / 2.0 - G) * (c + a)) / 3.0;
    }
  } else {
    if (b == 0.0) {
      const double T = w * (c * w / (c - a)) / 2.0;
      p.fill = c * T / 3.0;
      p.cut = a * (A - T) / -3.0;
    } else if (a != 0.0) {
      const double B = w * c / (c - b);
      const double S = B * (w * c / (c - a)) / 2.0;
      const double T = w * (w - B) / 2.0;
      p.fill = c * S / 3.0;
      p.cut = (-(T * (a + b)) - a * (A - S - T)) / 3.0;
    } else {
      const double B = c * w / (c - b);
      p.fill = c * (w * B / 2.0) / 3.0;
      p.cut = b * (A - w * B / 2.0) / -3.0;
    }
  }
  return p;
}

} // namespace

// Corners of one sign, zeros included, need no split. Past those tests there is at least one
// positive and one negative corner, which keeps the divisors in OnePositiveCorner away from zero.
CDozerPushGrid::Prism CDozerPushGrid::TrianglePrism(double a, double b, double c, double w, double area)
{
  Prism p;
  if (a == 0.0 && b == 0.0 && c == 0.0)
    return p;
  if (a >= 0.0 && b >= 0.0 && c >= 0.0) {
    p.fill = area * (a + b + c) / 3.0;
    return p;
  }
  if (a <= 0.0 && b <= 0.0 && c <= 0.0) {
    p.cut = area * (a + b + c) / -3.0;
    return p;
  }
  const int positives = (a > 0.0) + (b > 0.0) + (c > 0.0);
  if (positives == 2) {
    // The mirror case: one corner negative. Solved as its negation, fill and cut swapped.
    const Prism m = OnePositiveCorner(-a, -b, -c, w, area);
    p.fill = m.cut;
    p.cut = m.fill;
    return p;
  }
  return OnePositiveCorner(a, b, c, w, area);
}

// --- Volumes ---

void CDozerPushGrid::ReadPivotSides()
{
  const int x = NCols();
  const int y = NRows();
  m_pivotSide.assign(static_cast<std::size_t>(std::max(x, 0)) * static_cast<std::size_t>(std::max(y, 0)), 0);
  for (int i = 0; i < x; ++i)
    for (int j = 0; j < y; ++j)
      m_pivotSide[static_cast<std::size_t>(i) * y + j] = (GridFlags(i, j) & kPushCellPivotSide) ? 1 : 0;
}

// Returns 0 to 3. Corners one step beyond the last column or row take the side of the nearest
// cell, which needs a grid of at least one cell.
int CDozerPushGrid::PivotCorners(int i0, int j0, int i1, int j1, int i2, int j2) const
{
  const int x = NCols();
  const int y = NRows();
  auto side = [&](int i, int j) {
    i = std::clamp(i, 0, x - 1);
    j = std::clamp(j, 0, y - 1);
    return int(m_pivotSide[static_cast<std::size_t>(i) * y + j]);
  };
  return side(i0, j0) + side(i1, j1) + side(i2, j2);
}

void CDozerPushGrid::AddTriangle(PushVolumes& sums, double a, double b, double c, int corners) const
{
  const Prism p = TrianglePrism(a, b, c, Interval(), m_halfCellArea);
  // A triangle on the pivot line is shared by its corner count, not cut along the line: with two
  // corners on the pivot side, a fill of 9 gives 6 there and 3 to the other side.
  const double pivotShare = corners / 3.0;
  sums.cutPivotSide += p.cut * pivotShare;
  sums.fillPivotSide += p.fill * pivotShare;
  sums.cutOtherSide += p.cut * (1.0 - pivotShare);
  sums.fillOtherSide += p.fill * (1.0 - pivotShare);
}

// The window is clipped to the grid, and an empty one gives zero volumes. The result carries no
// swell factor.
PushVolumes CDozerPushGrid::VolumesOver(const PushGridArray& d, int firstI, int lastI, int firstJ, int lastJ)
{
  PushVolumes sums;
  if (NCols() < 1 || NRows() < 1)
    return sums;
  if (m_pivotSide.size() != static_cast<std::size_t>(NCols()) * static_cast<std::size_t>(NRows()))
    ReadPivotSides();
  firstI = std::max(firstI, 0);
  firstJ = std::max(firstJ, 0);
  lastI = std::min(lastI, NCols() - 1);
  lastJ = std::min(lastJ, NRows() - 1);
  for (int i = firstI; i <= lastI; ++i)
    for (int j = firstJ; j <= lastJ; ++j) {
      // Both triangles share the diagonal from (i, j) to (i + 1, j + 1). The right-angled corner
      // must be passed second, as TrianglePrism expects.
      AddTriangle(sums, d.At(i, j), d.At(i, j + 1), d.At(i + 1, j + 1),
                  PivotCorners(i, j, i, j + 1, i + 1, j + 1));
      AddTriangle(sums, d.At(i + 1, j + 1), d.At(i + 1, j), d.At(i, j),
                  PivotCorners(i + 1, j + 1, i + 1, j, i, j));
    }
  return sums;
}

PushVolumes CDozerPushGrid::Volumes(const PushGridArray& differences)
{
  return VolumesOver(differences, 0, NCols() - 1, 0, NRows() - 1);
}

// The window names squares by their low corner. A difference at (i, j) also shapes the squares at
// i - 1 and j - 1, so the window must start one cell earlier to count it whole.
PushVolumes CDozerPushGrid::WindowVolumes(int firstI, int lastI, int firstJ, int lastJ)
{
  return VolumesOver(m_differences, firstI, lastI, firstJ, lastJ);
}

namespace {
PushVolumes Scaled(PushVolumes v, double factor)
{
  v.cutPivotSide *= factor;
  v.fillPivotSide *= factor;
  v.cutOtherSide *= factor;
  v.fillOtherSide *= factor;
  return v;
}
} // namespace

// Clears just the noted window when all writes stayed inside it, which spares a pass over the
// whole array for each blade step. Otherwise everything is cleared.
void CDozerPushGrid::ClearWrittenDifferences()
{
  if (!m_differencesWindowed) {
    m_differences.Fill(0.0);
  } else {
    for (int i = std::max(m_written.firstI, 0); i <= m_written.lastI && i < m_differences.X(); ++i)
      for (int j = std::max(m_written.firstJ, 0); j <= m_written.lastJ && j < m_differences.Y(); ++j)
        m_differences[i][j] = 0.0;
  }
  m_differencesWindowed = true;
  // An empty window, so that a write made before NoteDifferenceWindow counts as outside and forces
  // a full clear next time.
  m_written = Window{0, -1, 0, -1};
}

void CDozerPushGrid::SetDifference(int i, int j, double value)
{
  if (i < 0 || j < 0 || i >= m_differences.X() || j >= m_differences.Y())
    AfxThrowInvalidArgException();
  if (i < m_written.firstI || i > m_written.lastI || j < m_written.firstJ || j > m_written.lastJ)
    m_differencesWindowed = false;
  m_differences[i][j] = value;
}

// Belongs after ClearWrittenDifferences and before the writes, because SetDifference checks each
// write against the window in force at that moment.
void CDozerPushGrid::NoteDifferenceWindow(int firstI, int lastI, int firstJ, int lastJ)
{
  m_written = Window{firstI, lastI, firstJ, lastJ};
}

// --- Comparison ---

PushVolumes CDozerPushGrid::ComparisonVolumes(CGeoZGrid& other)
{
  PushGridArray d;
  d.Resize(NCols(), NRows());
  for (int i = 0; i < NCols(); ++i)
    for (int j = 0; j < NRows(); ++j) {
      const double mine = GridElevation(i, j);
      const double theirs = other.GridElevation(i, j);
      // Cells are paired by index, so both grids must share one geometry. A cell unset in either
      // grid is skipped, and fill means that the other grid is higher.
      if (mine != GEO_UNSET && theirs != GEO_UNSET)
        d[i][j] = theirs - mine;
    }
  PushVolumes v = Volumes(d);
  if (InPivotMode())
    return Scaled(v, m_volumeFactor);
  // Without a pivot line only this pair needs the factor; the pivot-side pair is zero when no cell
  // carries the side flag.
  v.cutOtherSide *= m_volumeFactor;
  v.fillOtherSide *= m_volumeFactor;
  return v;
}

void CDozerPushGrid::CompareWithGrid(CGeoZGrid& other, CWnd* parent)
{
  const PushVolumes v = ComparisonVolumes(other);
  CGridCompare dialog(parent);
  dialog.m_currentName = Name();
  dialog.m_comparedName = other.Name();
  dialog.m_cutBefore = v.cutPivotSide;
  dialog.m_fillBefore = v.fillPivotSide;
  dialog.m_cutAfter = v.cutOtherSide;
  dialog.m_fillAfter = v.fillOtherSide;
  dialog.DoModal();
}

// --- Changed cells ---

void CDozerPushGrid::AddChangedCell(int i, int j)
{
  if (i < 0 || j < 0 || i >= NCols() || j >= NRows())
    AfxThrowInvalidArgException();
  const std::pair<int, int> cell{i, j};
  // Adding and taking share this lock, so a cell reported while another thread takes the list
  // lands in either that batch or the next.
  std::lock_guard<std::mutex> lock(m_changedLock);
  if (std::find(m_changedCells.begin(), m_changedCells.end(), cell) == m_changedCells.end())
    m_changedCells.push_back(cell);
}

std::vector<std::pair<int, int>> CDozerPushGrid::TakeChangedCells()
{
  std::lock_guard<std::mutex> lock(m_changedLock);
  return std::exchange(m_changedCells, {});
}

// --- A run ---

void CDozerPushGrid::CopyElevations(PushGridArray& into)
{
  into.Resize(NCols(), NRows(), GEO_UNSET);
  for (int i = 0; i < NCols(); ++i)
    for (int j = 0; j < NRows(); ++j)
      into[i][j] = GridElevation(i, j);
}

PushGridArray CDozerPushGrid::DifferencesFrom(const PushGridArray& base)
{
  PushGridArray d;
  d.Resize(NCols(), NRows());
  for (int i = 0; i < NCols(); ++i)
    for (int j = 0; j < NRows(); ++j) {
      const double now = GridElevation(i, j);
      const double then = base.At(i, j);
      // Skipping unset cells keeps the marker value from entering the volumes as a height. A
      // positive difference is raised ground, hence fill.
      if (now != GEO_UNSET && then != GEO_UNSET && i < base.X() && j < base.Y())
        d[i][j] = now - then;
    }
  return d;
}

// Must run before the first elevation change, since the copies taken here are what ComputeTotals
// measures against. Each period gets two entries: 0 for the sum of the dozers, 1 for the same
// figures with the volumes of the grid itself.
void CDozerPushGrid::PrepareRun(int periods)
{
  m_totals = PushVolumes{};
  CopyElevations(m_start);
  CopyElevations(m_reference);
  ResizeCalcDataTable(m_periods, periods, 2);
  ReadPivotSides();
}

void CDozerPushGrid::StartPeriod()
{
  CopyElevations(m_periodStart);
}

// Scales the dozer's own record in place as well as adding it, so it may run only once per dozer
// and period: at a factor of 0.8, 100 becomes 80, and a second call would make it 64.
void CDozerPushGrid::AddDozerPeriod(int period, tCalcData& dozer)
{
  dozer.cutPivotSide *= m_volumeFactor;
  dozer.cutOtherSide *= m_volumeFactor;
  dozer.fillPivotSide *= m_volumeFactor;
  dozer.fillOtherSide *= m_volumeFactor;
  tCalcData& sum = *GridCellAt(m_periods, period, 0);
  sum.moveSamples += dozer.moveSamples;
  sum.runStarts += dozer.runStarts;
  sum.productionMoveSeconds += dozer.productionMoveSeconds;
  sum.otherMoveSeconds += dozer.otherMoveSeconds;
  sum.staticSeconds += dozer.staticSeconds;
  sum.productionMoveDistance += dozer.productionMoveDistance;
  sum.otherMoveDistance += dozer.otherMoveDistance;
  sum.cutPivotSide += dozer.cutPivotSide;
  sum.cutOtherSide += dozer.cutOtherSide;
  sum.fillPivotSide += dozer.fillPivotSide;
  sum.fillOtherSide += dozer.fillOtherSide;
}

// Call it after every AddDozerPeriod of the period, because entry 0 is copied here. The volumes
// are then replaced by the net change of the surface: a spot cut by 0.5 and refilled by 0.5 counts
// in the dozers' sums but not here.
void CDozerPushGrid::ClosePeriod(int period)
{
  tCalcData& withGrid = *GridCellAt(m_periods, period, 1);
  withGrid = *GridCellAt(m_periods, period, 0);
  const PushVolumes v = Scaled(Volumes(DifferencesFrom(m_periodStart)), m_volumeFactor);
  withGrid.cutPivotSide = v.cutPivotSide;
  withGrid.cutOtherSide = v.cutOtherSide;
  withGrid.fillPivotSide = v.fillPivotSide;
  withGrid.fillOtherSide = v.fillOtherSide;
}

// Measured from the start of the run, so material moved back and forth between periods cancels out
// and the totals can be below the sum of the periods.
void CDozerPushGrid::ComputeTotals()
{
  m_totals = Scaled(Volumes(DifferencesFrom(m_start)), m_volumeFactor);
}

// --- The pivot line ---

namespace {

struct Crossing {
  geo_nee point;
  int edge;
  std::size_t segment; // the line's segment k runs from point k - 1 to point k
};

// The crossing of segment p0-p1 with q0-q1, when their lines are not parallel and it lies on both.
bool SegmentsCross(const geo_nee& p0, const geo_nee& p1, const geo_nee& q0, const geo_nee& q1, geo_nee& at)
{
  const double de1 = p1.east - p0.east, dn1 = p1.north - p0.north;
  const double de2 = q1.east - q0.east, dn2 = q1.north - q0.north;
  // Near zero for parallel lines and also for a segment without length, both of which count as no
  // crossing.
  const double det = de1 * dn2 - dn1 * de2;
  if (std::fabs(det) < 5e-11)
    return false;
  const double qe = q0.east - p0.east, qn = q0.north - p0.north;
  // t and u are the fractions along the two segments. From east 0 to 10 at north 0, crossed at
  // east 4 by a segment from north -5 to 5, det is 100, t is 0.4 and u is 0.5.
  const double t = (qe * dn2 - qn * de2) / det;
  const double u = (qe * dn1 - qn * de1) / det;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
    return false;
  at = geo_nee{p0.north + t * dn1, p0.east + t * de1, 0.0};
  return true;
}

// Moves `end` away from `from`, along the direction from `from` to `end`, by `length`.
void Extend(geo_nee& end, const geo_nee& from, double length)
{
  const double angle = std::atan2(end.north - from.north, end.east - from.east);
  end.east += length * std::cos(angle);
  end.north += length * std::sin(angle);
}

} // namespace

// Builds a polygon from the line and part of a boundary around the grid, then marks the cells
// inside it as the pivot side. When it returns false no cell has been changed.
bool CDozerPushGrid::SetPivotLine(CGeoZGrid& grid, CGeoRoad& road)
{
  std::vector<geo_nee> line;
  CGeoRoadIterator iterator(&road);
  iterator.GenerateCenterlinePoints(line, 0.2, false, nullptr, nullptr);

  const int x = grid.NCols();
  const int y = grid.NRows();
  const double w = grid.Interval();
  geo_nee boundary[4];
  // The boundary lies outside all cell origins, so none of them falls on its edge in the polygon
  // test.
  const int corners[4][2] = {{-1, -1}, {x + 1, -1}, {x + 1, y + 1}, {-1, y + 1}};
  for (int k = 0; k < 4; ++k) {
    double east = 0.0;
    double north = 0.0;
    grid.CalcCellOriginWorld(corners[k][0], corners[k][1], east, north);
    boundary[k] = geo_nee{north, east, 0.0};
  }

  // An end inside the boundary is carried out past it. The length is at least the boundary's
  // diagonal, so a line ending anywhere inside reaches the boundary whatever the grid's shape.
  if (line.size() >= 2) {
    // On a grid of 100 by 1 cells the first length is only 99 cells, while the diagonal is about
    // 102, so the larger of the two is taken.
    const double diagonal = std::hypot(double(x + 2), double(y + 2)) * w;
    const double length = std::max(double(x + y - 2) * w, diagonal + w);
    if (geo_point_in_poly(4, boundary, &line.front()))
      Extend(line.front(), line[1], length);
    if (geo_point_in_poly(4, boundary, &line.back()))
      Extend(line.back(), line[line.size() - 2], length);
  }

  std::vector<Crossing> crossings;
  for (std::size_t k = 1; k < line.size(); ++k)
    for (int e = 0; e < 4; ++e) {
      geo_nee at{};
      // Edge e runs from corner e - 1 to corner e, with edge 0 starting at corner 3. Crossings are
      // collected segment by segment, so the first and last belong to the outermost crossing
      // segments.
      if (SegmentsCross(line[k - 1], line[k], boundary[(e + 3) % 4], boundary[e], at))
        crossings.push_back({at, e, k});
    }
  if (crossings.size() < 2) {
    AfxMessageBox(L"Pivot Line Does Not Intercept Grid! Create New Pivot Line", MB_ICONWARNING);
    return false;
  }

  const Crossing& first = crossings.front();
  const Crossing& last = crossings.back();
  std::vector<geo_nee> polygon{first.point};
  // Leaving edge e passes corner e. From edge 0 to edge 2 this adds corners 0 and 1, which puts
  // the low rows on the pivot side.
  for (int e = first.edge; e != last.edge; e = (e + 1) % 4)
    polygon.push_back(boundary[e]);
  polygon.push_back(last.point);
  // Closes the polygon back along the line. For crossings on segments 3 and 6 it adds points 5, 4
  // and 3; when both are on one segment it adds none. The signed counter lets the loop end below
  // zero.
  for (std::ptrdiff_t k = std::ptrdiff_t(last.segment) - 1; k >= std::ptrdiff_t(first.segment); --k)
    polygon.push_back(line[static_cast<std::size_t>(k)]);
  polygon.push_back(first.point);

  for (int i = 0; i < x; ++i)
    for (int j = 0; j < y; ++j) {
      double east = 0.0;
      double north = 0.0;
      grid.CalcCellOriginWorld(i, j, east, north);
      const geo_nee place{north, east, 0.0};
      const bool pivotSide = geo_point_in_poly(int(polygon.size()), polygon.data(), &place) != 0;
      // These flags replace all earlier ones of the cell instead of being added to them.
      const std::uint32_t flags = pivotSide ? (kPushCellPivotLine | kPushCellPivotSide) : kPushCellPivotLine;
      const double z = grid.GridElevation(i, j);
      const float elevation = z == GEO_UNSET ? FLT_MAX : float(z);
      WritePushCell(grid, i, j, elevation, &flags);
    }
  // The flags have just changed, so a push grid's side table must follow; a plain grid has no such
  // table.
  if (auto* push = dynamic_cast<CDozerPushGrid*>(&grid))
    push->ReadPivotSides();
  return true;
}

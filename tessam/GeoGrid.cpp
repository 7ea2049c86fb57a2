// The grid surface: geometry, cell store, row and column tables.
#include "tessam/GeoGrid.h"

#include "zentha/EpochTime.h"
#include "zentha/Geodesy.h"
#include "zentha/Sparse2DArray.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Lays out the grid from its origin, orientation and intervals, and keeps a sparse cell store in
// step with one table entry per row and per column. SetGrid clears the old state, then derives the
// axis sines and cosines, the store, the perimeter and the tables, in an order where later steps
// use earlier results. SetData adds and removes single cells and updates the store, the data count
// and both tables together. The position methods add a row start and a column offset from those
// tables. Locked methods call others that lock again, so the surface lock has to be re-entrant.
constexpr int kTileSize = 32;
constexpr int kChunkRecords = 128;

// The index pair is chosen so that min and max work from the first cell on. With 50 columns a row
// starts as {50, -1}; data in column 7 makes it {7, 7}. A loop from first to last over an empty
// entry runs zero times.
CGeoGrid::TableEntry EmptyEntry(std::int32_t none)
{
  return CGeoGrid::TableEntry{none, -1, 0.0, 0.0, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
}

} // namespace

// --- Cell references ---

bool CGeoGridCellReferences::Insert(const CGeoGridCellReference& ref)
{
  // The lower bound is both the only place where an equal reference can be and the place that
  // keeps the list ordered: (2,5) goes between (1,9) and (3,0).
  auto at = std::lower_bound(m_refs.begin(), m_refs.end(), ref);
  if (at != m_refs.end() && *at == ref)
    return false;
  m_refs.insert(at, ref);
  return true;
}

// The binary search depends on other being ordered, which Insert maintains. The result takes its
// references in this list's order, so it is ordered as well and can be appended to without Insert.
CGeoGridCellReferences CGeoGridCellReferences::operator-(const CGeoGridCellReferences& other) const
{
  CGeoGridCellReferences out;
  for (const CGeoGridCellReference& r : m_refs)
    if (!std::binary_search(other.m_refs.begin(), other.m_refs.end(), r))
      out.m_refs.push_back(r);
  return out;
}

// --- Construction ---

CGeoGrid::CGeoGrid() : m_created(_currentjavatime())
{
  // Reset leaves the field codes alone, so the constructors have to give them their first values.
  std::fill(std::begin(m_fields), std::end(m_fields), std::int32_t(gd3def_None));
  CGeoGrid::Reset();
}

CGeoGrid::CGeoGrid(double originEast, double originNorth, double orientation, double interval, std::int32_t nCols,
                   std::int32_t nRows, std::int32_t fieldCount, const std::int32_t* fieldTypes, double scalarY,
                   double staggerX)
    : CGeoGrid()
{
  SetGrid(originEast, originNorth, orientation, interval, nCols, nRows, fieldCount, fieldTypes, scalarY, staggerX);
}

// The members must be in a valid empty state before the assignment runs, because it resets this
// grid first.
CGeoGrid::CGeoGrid(const CGeoGrid& other) : CGeoSurfaceImpl(), m_created(_currentjavatime())
{
  std::fill(std::begin(m_fields), std::end(m_fields), std::int32_t(gd3def_None));
  CGeoGrid::Reset();
  *this = other;
}

CGeoGrid::~CGeoGrid()
{
  CGeoGrid::Reset();
}

CGeoGrid& CGeoGrid::operator=(const CGeoGrid& other)
{
  if (&other == this)
    return *this;
  auto& source = const_cast<CGeoGrid&>(other);
  // Both locks are held for the whole copy, so neither grid can be changed by another locked
  // method halfway through.
  PairLock both(*this, source);
  Reset();
  SetName(source.Name());
  SetDescription(source.Description());
  // Allocates an empty store with the same record size and recomputes perimeter and tables. It
  // also resets the counts and times, so the members below can only be copied after it.
  SetGrid(other.m_origin.east, other.m_origin.north, other.m_orientation, other.m_interval, other.m_nCols,
          other.m_nRows, other.m_fieldCount, other.m_fields, other.m_scalarY, other.m_staggerX);
  if (other.m_cells && m_cells)
    *m_cells = *other.m_cells;
  m_dataCount = other.m_dataCount;
  // Copying the tables whole brings over the first and last data indices and the fringe values,
  // which SetGrid has just set to their empty state.
  m_rows = other.m_rows;
  m_cols = other.m_cols;
  m_created = other.m_created;
  m_lastCellUpdate = other.m_lastCellUpdate;
  m_maxExtent = other.m_maxExtent;
  m_minExtent = other.m_minExtent;
  m_centreOffsetEast = other.m_centreOffsetEast;
  m_centreOffsetNorth = other.m_centreOffsetNorth;
  m_modified = 1;
  return *this;
}

// Drops cells, tables and geometry but not the creation time, which ReadSource depends on: it sets
// that time and then reaches this method again through SetGrid.
void CGeoGrid::Reset()
{
  AutoLock lock(*this);
  m_cells.reset();
  m_rows.clear();
  // Clearing a vector keeps its capacity; shrinking asks for the memory to be given back as well.
  m_rows.shrink_to_fit();
  m_cols.clear();
  m_cols.shrink_to_fit();
  m_nCols = m_nRows = 0;
  m_perimeter.Reset();
  m_origin = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_orientation = GEO_UNSET;
  m_interval = GEO_UNSET;
  m_scalarY = 1.0;
  m_staggerX = 0.0;
  m_fieldCount = 0;
  m_recordSize = 0;
  m_dataCount = 0;
  m_lastCellUpdate = 0;
  m_modified = 0;
  m_centreOffsetEast = m_centreOffsetNorth = 0.0;
}

bool CGeoGrid::SetGrid(double originEast, double originNorth, double orientation, double interval,
                       std::int32_t nCols, std::int32_t nRows, std::int32_t fieldCount,
                       const std::int32_t* fieldTypes, double scalarY, double staggerX)
{
  // Runs before the arguments are checked, so a refused call does not leave the former grid in
  // place.
  Reset();
  // The cell store is sparse, so a grid may hold more cells than a GD3 file numbers (Write
  // refuses such a grid); only the cells with data take memory.
  if (nCols < 0 || nRows < 0 || nCols > GD3_MAX_DIMENSION || nRows > GD3_MAX_DIMENSION || fieldCount < 0 ||
      fieldCount > GD3_MAX_FIELDS)
    return false;
  AutoLock lock(*this);
  m_origin = geo_nee{originNorth, originEast, 0.0};
  m_nRows = nRows;
  m_nCols = nCols;
  m_orientation = orientation;
  m_fieldCount = fieldCount;
  m_interval = interval;
  m_scalarY = scalarY;
  m_staggerX = staggerX;
  // Slots past fieldCount are filled too, so no code of an earlier layout remains. Null fieldTypes
  // gives unused codes in all slots, while the record size still follows fieldCount.
  for (int i = 0; i < GD3_MAX_FIELDS; ++i)
    m_fields[i] = i < fieldCount && fieldTypes ? fieldTypes[i] : std::int32_t(gd3def_None);
  m_recordSize = 4 * fieldCount;
  // Has to come before the extents and the tables, which are both computed from the sine and
  // cosine set here.
  ComputeAxes();
  try {
    m_cells = std::make_unique<qelv_util::Sparse2DArray>(m_recordSize, kTileSize, kChunkRecords);
    ComputeExtentsAndPerimeter(false);
    ComputeTables(true);
  } catch (const std::bad_alloc&) {
    // A failed allocation may leave the store without its tables; resetting returns to the
    // consistent empty state.
    Reset();
    return false;
  }
  m_modified = 1;
  return true;
}

void CGeoGrid::ComputeAxes()
{
  m_sinO = std::sin(m_orientation);
  m_cosO = std::cos(m_orientation);
  m_axisSteps[0] = m_interval * m_sinO;
  m_axisSteps[1] = m_interval * m_cosO;
  m_axisSteps[2] = m_staggerX * m_sinO;
  m_axisSteps[3] = m_staggerX * m_cosO;
  // From a cell's corner to its centre: half an interval along X and half a Y interval along Y.
  const double bearing = geo_normalised_bearing(m_orientation + std::atan2(1.0, m_scalarY));
  // With interval 10, Y scalar 2 and orientation 0 the diagonal half is 0.5 * sqrt(400 + 100) =
  // 11.18 at a bearing of atan2(1, 2) = 26.57 degrees, which gives offsets of 5 east and 10 north.
  const double length = 0.5 * std::sqrt(m_interval * m_interval * m_scalarY * m_scalarY + m_interval * m_interval);
  m_centreOffsetEast = length * std::sin(bearing);
  m_centreOffsetNorth = length * std::cos(bearing);
}

void CGeoGrid::ComputeExtentsAndPerimeter(bool keepElevations)
{
  // The start values lie beyond real coordinates, so the first corner replaces them. The elevation
  // range comes from the data and not from the corners, so it is carried over when asked.
  const double top = keepElevations ? m_maxExtent.elev : -1e308;
  const double bottom = keepElevations ? m_minExtent.elev : 1e308;
  m_maxExtent = geo_nee{-1e308, -1e308, top};
  m_minExtent = geo_nee{1e308, 1e308, bottom};
  const double along = m_nRows * m_interval * m_scalarY;
  const double across = m_nCols * m_interval;
  // Corners P0 ... P3: offsets along the orientation and to its right.
  const double a[4] = {0, along, along, 0};
  const double r[4] = {0, 0, across, across};
  geo_nee corners[4];
  for (int i = 0; i < 4; ++i) {
    // The Y axis is (sin, cos) in east and north, and the X axis, 90 degrees clockwise, is (cos,
    // -sin). With orientation 0, 10 rows and 20 columns of interval 5, P2 lies 50 north and 100
    // east of the origin.
    corners[i] = geo_nee{m_origin.north + a[i] * m_cosO - r[i] * m_sinO,
                         m_origin.east + a[i] * m_sinO + r[i] * m_cosO, 0.0};
    if (corners[i].north > m_maxExtent.north)
      m_maxExtent.north = corners[i].north;
    if (corners[i].east > m_maxExtent.east)
      m_maxExtent.east = corners[i].east;
    if (corners[i].north < m_minExtent.north)
      m_minExtent.north = corners[i].north;
    if (corners[i].east < m_minExtent.east)
      m_minExtent.east = corners[i].east;
  }
  m_perimeter.Set(corners, 4, 1);
}

// Without resetIndices only the positions are recomputed and the data indices and fringe values
// stay. The tables must then already have one entry per row and column.
void CGeoGrid::ComputeTables(bool resetIndices)
{
  if (resetIndices) {
    m_rows.assign(static_cast<std::size_t>(m_nRows), EmptyEntry(m_nCols));
    m_cols.assign(static_cast<std::size_t>(m_nCols), EmptyEntry(m_nRows));
  }
  for (std::int32_t r = 0; r < m_nRows; ++r) {
    TableEntry& e = m_rows[static_cast<std::size_t>(r)];
    e.east = m_origin.east + r * m_interval * m_sinO * m_scalarY;
    e.north = m_origin.north + r * m_interval * m_cosO * m_scalarY;
    // Odd rows move by the stagger along the X axis, hence the cosine for east and the negative
    // sine for north.
    if (r & 1) {
      e.east += m_staggerX * m_cosO;
      e.north -= m_staggerX * m_sinO;
    }
  }
  for (std::int32_t c = 0; c < m_nCols; ++c) {
    TableEntry& e = m_cols[static_cast<std::size_t>(c)];
    e.east = c * m_interval * m_cosO;
    e.north = -c * m_interval * m_sinO;
  }
}

// Unlike Reset this keeps the geometry: each entry is rewritten with its own position and only the
// indices and fringe values return to empty.
void CGeoGrid::Empty()
{
  AutoLock lock(*this);
  if (m_dataCount != 0 && m_cells) {
    m_cells->RemoveAll();
    for (TableEntry& e : m_rows)
      e = TableEntry{m_nCols, -1, e.east, e.north, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    for (TableEntry& e : m_cols)
      e = TableEntry{m_nRows, -1, e.east, e.north, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    m_dataCount = 0;
  }
  m_modified = 1;
}

// --- Cells ---

bool CGeoGrid::GetData(int column, int row, void* record)
{
  if (!m_cells || column < 0 || row < 0 || column >= m_nCols || row >= m_nRows)
    return false;
  AutoLock lock(*this);
  // The store is tested again under the lock, because a Reset on another thread may have destroyed
  // it since the first test.
  const void* stored = m_cells ? m_cells->Find(column, row) : nullptr;
  if (!stored)
    return false;
  // A null record turns the call into a test of whether the cell has data.
  if (record && m_recordSize > 0)
    std::memcpy(record, stored, static_cast<std::size_t>(m_recordSize));
  return true;
}

// Expects the cell to be gone from the store already. With data in columns 3, 5 and 7, removing 3
// walks up to 5 and makes the entry {5, 7}; removing 7 instead walks down and gives {3, 5}. A cell
// between the two ends changes nothing.
void CGeoGrid::NarrowEntry(std::vector<TableEntry>& table, int index, int removed, bool alongRow)
{
  TableEntry& e = table[static_cast<std::size_t>(index)];
  auto has = [&](int k) {
    return alongRow ? m_cells->Find(k, index) != nullptr : m_cells->Find(index, k) != nullptr;
  };
  int k = removed;
  if (removed == e.first && removed < e.last) {
    while (k < e.last && !has(k))
      ++k;
    e.first = k;
  }
  if (k == e.last && k > e.first) {
    while (k > e.first && !has(k))
      --k;
    e.last = k;
  }
}

bool CGeoGrid::SetData(int column, int row, const void* record)
{
  if (!m_cells || column < 0 || row < 0 || column >= m_nCols || row >= m_nRows)
    return false;
  AutoLock lock(*this);
  if (!m_cells)
    return false;
  // Has to be asked before the insertion, as afterwards a new cell and an overwritten one look the
  // same. Only a new one raises the count and widens the tables.
  const bool had = m_cells->Find(column, row) != nullptr;
  if (record) {
    if (!m_cells->Insert(column, row, record))
      return false;
    if (!had) {
      ++m_dataCount;
      TableEntry& re = m_rows[static_cast<std::size_t>(row)];
      re.first = std::min(re.first, column);
      re.last = std::max(re.last, column);
      TableEntry& ce = m_cols[static_cast<std::size_t>(column)];
      ce.first = std::min(ce.first, row);
      ce.last = std::max(ce.last, row);
    }
  } else {
    if (had) {
      m_cells->Remove(column, row);
      --m_dataCount;
    }
    NarrowEntry(m_rows, row, column, true);
    NarrowEntry(m_cols, column, row, false);
  }
  // Tenths of a second after the creation, counted on the full millisecond times (on their low
  // 32 bits the count would wrap 49.7 days after it); the creation itself when the clock was set
  // back before it.
  const std::uint64_t now = _currentjavatime();
  m_lastCellUpdate = now > m_created ? static_cast<std::uint32_t>((now - m_created) / 100u) : 0u;
  m_modified = 1;
  return true;
}

void* CGeoGrid::Data(int column, int row)
{
  return m_cells ? m_cells->Find(column, row) : nullptr;
}

bool CGeoGrid::IsSelectionDirty()
{
  return m_cells ? m_cells->IsSelectionDirty() : false;
}

void CGeoGrid::SetSelectionDirty(bool dirty)
{
  if (m_cells)
    m_cells->SetSelectionDirty(dirty);
}

void CGeoGrid::IterateAllActiveCells(CellCallback callback, void* context)
{
  AutoLock lock(*this);
  if (m_cells && callback)
    m_cells->IterateAll(callback, context);
}

void CGeoGrid::IterateAllSelectedCells(CellCallback callback, void* context)
{
  AutoLock lock(*this);
  if (m_cells && callback)
    m_cells->IterateSelected(callback, context);
}

// --- Geometry ---

double CGeoGrid::GridEasting(int column, int row)
{
  // Column and row must be in range, as nothing is checked here. With origin east 1000,
  // orientation 0 and interval 10, cell (3, 2) gives 1000 from the row plus 30 from the column.
  // The stagger is already part of the row start.
  return m_rows[static_cast<std::size_t>(row)].east + m_cols[static_cast<std::size_t>(column)].east;
}

double CGeoGrid::GridNorthing(int column, int row)
{
  return m_rows[static_cast<std::size_t>(row)].north + m_cols[static_cast<std::size_t>(column)].north;
}

double CGeoGrid::GridCellCentreEasting(int column, int row)
{
  return GridEasting(column, row) + m_centreOffsetEast;
}

double CGeoGrid::GridCellCentreNorthing(int column, int row)
{
  return GridNorthing(column, row) + m_centreOffsetNorth;
}

void CGeoGrid::CalcCellOriginWorld(int column, int row, double& east, double& north) const
{
  east = m_origin.east + column * m_interval * m_cosO + row * m_interval * m_sinO;
  north = m_origin.north - column * m_interval * m_sinO + row * m_interval * m_cosO;
}

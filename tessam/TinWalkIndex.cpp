#include "tessam/TinWalkIndex.h"

#include "tessam/GeoTIN.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Twice the signed plan area of (a, b, c): positive when c lies left of a→b (east, north axes).
double Orient(const geo_nee& a, const geo_nee& b, const geo_nee& c)
{
  return (b.east - a.east) * (c.north - a.north) - (b.north - a.north) * (c.east - a.east);
}

// A side of the outline, directed with its triangle on the left.
struct Side {
  std::uint32_t from, to;
};

// Sides of the outline that come closer than rounding can tell apart count as touching.
constexpr double kTouch = 1e-12;

// True when two outline sides share any point other than one common end: crossing, touching, or
// running along one another.
bool Meet(const CGeoTIN& tin, const Side& s, const Side& t)
{
  const geo_nee& a = tin.NthPoint(s.from)->nee;
  const geo_nee& b = tin.NthPoint(s.to)->nee;
  const geo_nee& c = tin.NthPoint(t.from)->nee;
  const geo_nee& d = tin.NthPoint(t.to)->nee;
  const int shared = (s.from == t.from) + (s.from == t.to) + (s.to == t.from) + (s.to == t.to);
  if (shared >= 2)
    return true;
  if (shared == 1) {
    // Sides with a common end meet elsewhere only when they run the same way from it.
    const geo_nee& v = (s.from == t.from || s.from == t.to) ? a : b;
    const geo_nee& x = &v == &a ? b : a;
    const geo_nee& y = (t.from == s.from || t.from == s.to) ? d : c;
    const double o = Orient(v, x, y);
    const double dx = x.east - v.east, dy = x.north - v.north, ex = y.east - v.east, ey = y.north - v.north;
    return std::fabs(o) <= kTouch * std::hypot(dx, dy) * std::hypot(ex, ey) && dx * ex + dy * ey > 0;
  }
  if (std::max(a.east, b.east) < std::min(c.east, d.east) ||
      std::max(c.east, d.east) < std::min(a.east, b.east) ||
      std::max(a.north, b.north) < std::min(c.north, d.north) ||
      std::max(c.north, d.north) < std::min(a.north, b.north))
    return false;
  const double scale =
      std::hypot(b.east - a.east, b.north - a.north) * std::hypot(d.east - c.east, d.north - c.north);
  auto sign = [&](double o) { return std::fabs(o) <= kTouch * scale ? 0 : o > 0 ? 1 : -1; };
  const int d1 = sign(Orient(a, b, c)), d2 = sign(Orient(a, b, d));
  const int d3 = sign(Orient(c, d, a)), d4 = sign(Orient(c, d, b));
  return !(d1 * d2 > 0 || d3 * d4 > 0);
}

// Passes over the triangles read their corners and edges, scattered over the point and edge
// tables: those of the triangle kAhead places on are fetched into the cache meanwhile.
constexpr std::uint32_t kAhead = 16;

void FetchAhead(const CGeoTIN& tin, std::uint32_t t)
{
  const std::uint32_t ahead = t + kAhead;
  if (ahead >= tin.NumberOfTriangles())
    return;
  const geotin_Triangle* tri = tin.NthTriangle(ahead);
  for (int k = 0; k < 3; ++k) {
    if (tri->point[k] < tin.NumberOfPoints())
      __builtin_prefetch(tin.NthPoint(tri->point[k]));
    if (tri->edge[k] < tin.NumberOfEdges())
      __builtin_prefetch(tin.NthEdge(tri->edge[k]));
  }
}

// Records are laid out in tiles of kTile × kTile cells.
constexpr std::uint32_t kTile = 16;

std::atomic<std::uint64_t> g_serials{0};

} // namespace

TinWalkIndex::TinWalkIndex(const CGeoTIN& tin, double west, double south, double east, double north)
    : m_west(west), m_south(south), m_east(east), m_north(north),
      m_serial(g_serials.fetch_add(1, std::memory_order_relaxed) + 1)
{
  const double width = east - west, height = north - south;
  if (!(width >= 0 && height >= 0 && std::isfinite(width) && std::isfinite(height)))
    return;
  const std::uint32_t triangles = tin.NumberOfTriangles();
  const std::uint32_t points = tin.NumberOfPoints();
  const double cells = std::clamp(triangles / 2.0, 1.0, double(1u << 24));
  double columns = 1, rows = 1;
  if (width > 0 && height > 0) {
    columns = std::clamp(std::round(std::sqrt(cells * width / height)), 1.0, cells);
    rows = std::clamp(std::round(cells / columns), 1.0, cells);
  } else if (width > 0) {
    columns = cells;
  } else if (height > 0) {
    rows = cells;
  }
  m_columns = static_cast<std::uint32_t>(columns);
  m_rows = static_cast<std::uint32_t>(rows);
  m_scaleEast = width > 0 ? columns / width : 0.0;
  m_scaleNorth = height > 0 ? rows / height : 0.0;
  m_cells.assign(std::size_t(m_columns) * m_rows, GEOTIN_NONE);
  std::vector<float> nearest(m_cells.size());
  std::vector<std::uint32_t> cellOf(triangles, GEOTIN_NONE);
  bool any = false;
  for (std::uint32_t i = 0; i < triangles; ++i) {
    FetchAhead(tin, i);
    const geotin_Triangle* t = tin.NthTriangle(i);
    if ((t->flags & GEOTIN_TRI_DELETED) || t->point[0] >= points || t->point[1] >= points ||
        t->point[2] >= points)
      continue;
    const geo_nee& a = tin.NthPoint(t->point[0])->nee;
    const geo_nee& b = tin.NthPoint(t->point[1])->nee;
    const geo_nee& c = tin.NthPoint(t->point[2])->nee;
    const double x = (a.east + b.east + c.east) / 3.0, y = (a.north + b.north + c.north) / 3.0;
    std::size_t cell;
    if (!CellOf(x, y, cell))
      continue;
    const double dx = (x - west) * m_scaleEast - (double(cell % m_columns) + 0.5);
    const double dy = (y - south) * m_scaleNorth - (double(cell / m_columns) + 0.5);
    const float distance = static_cast<float>(dx * dx + dy * dy);
    cellOf[i] = static_cast<std::uint32_t>(cell);
    if (m_cells[cell] == GEOTIN_NONE || distance < nearest[cell]) {
      m_cells[cell] = i;
      nearest[cell] = distance;
    }
    any = true;
  }
  if (!any) {
    decltype(m_cells)().swap(m_cells);
    return;
  }
  // Empty cells take the nearest filled cell of their row westward, else eastward; empty rows take
  // the nearest filled row southward, else northward. A start a few triangles off costs the walk a
  // few steps.
  auto rowAt = [&](std::uint32_t r) { return m_cells.begin() + std::ptrdiff_t(r) * m_columns; };
  std::vector<bool> filledRow(m_rows, false);
  for (std::uint32_t r = 0; r < m_rows; ++r) {
    std::uint32_t last = GEOTIN_NONE;
    for (auto it = rowAt(r); it != rowAt(r) + m_columns; ++it)
      *it = *it != GEOTIN_NONE ? (last = *it) : last;
    for (auto it = rowAt(r) + m_columns; it != rowAt(r);) {
      --it;
      *it = *it != GEOTIN_NONE ? (last = *it) : last;
    }
    filledRow[r] = last != GEOTIN_NONE;
  }
  std::uint32_t source = GEOTIN_NONE;
  for (std::uint32_t r = 0; r < m_rows; ++r)
    if (filledRow[r])
      source = r;
    else if (source != GEOTIN_NONE)
      std::copy(rowAt(source), rowAt(source) + m_columns, rowAt(r));
  source = GEOTIN_NONE;
  for (std::uint32_t r = m_rows; r-- > 0;)
    if (filledRow[r])
      source = r;
    else if (source != GEOTIN_NONE && rowAt(r)[0] == GEOTIN_NONE)
      std::copy(rowAt(source), rowAt(source) + m_columns, rowAt(r));
  MakeRecords(tin, cellOf);
  m_neverOverlap = ProveNoOverlap(tin);
}

void TinWalkIndex::MakeRecords(const CGeoTIN& tin, const std::vector<std::uint32_t>& cellOf)
{
  const std::uint32_t triangles = tin.NumberOfTriangles();
  const std::uint32_t edges = tin.NumberOfEdges();
  // Records go by cell, the cells by tile (tiles row by row, cells row by row within a tile), the
  // triangles of one cell in their own order: a counting sort over the cells' places.
  const std::uint32_t tileColumns = (m_columns + kTile - 1) / kTile;
  const std::uint32_t tileRows = (m_rows + kTile - 1) / kTile;
  auto place = [&](std::uint32_t cell) {
    const std::uint32_t column = cell % m_columns, row = cell / m_columns;
    return (std::size_t(row / kTile) * tileColumns + column / kTile) * (kTile * kTile) +
           (row % kTile) * kTile + column % kTile;
  };
  std::vector<std::uint32_t> start(std::size_t(tileColumns) * tileRows * kTile * kTile + 1, 0);
  std::uint32_t count = 0;
  for (std::uint32_t t = 0; t < triangles; ++t)
    if (cellOf[t] != GEOTIN_NONE) {
      ++start[place(cellOf[t]) + 1];
      ++count;
    }
  for (std::size_t i = 1; i < start.size(); ++i)
    start[i] += start[i - 1];
  m_records.resize(count);
  std::vector<std::uint32_t> recordOf(triangles, GEOTIN_NONE);
  for (std::uint32_t t = 0; t < triangles; ++t)
    if (cellOf[t] != GEOTIN_NONE)
      recordOf[t] = start[place(cellOf[t])]++;
  // The sides are linked as a walk over the TIN's own tables would cross them: through the edge
  // record the triangle names for the side, when it joins the side's corners and lists the
  // triangle, to the other triangle it lists.
  for (std::uint32_t t = 0; t < triangles; ++t) {
    FetchAhead(tin, t);
    if (t + kAhead < triangles && recordOf[t + kAhead] != GEOTIN_NONE)
      __builtin_prefetch(&m_records[recordOf[t + kAhead]], 1);
    const std::uint32_t r = recordOf[t];
    if (r == GEOTIN_NONE)
      continue;
    const geotin_Triangle* tri = tin.NthTriangle(t);
    Record& record = m_records[r];
    for (int k = 0; k < 3; ++k) {
      const geo_nee& c = tin.NthPoint(tri->point[k])->nee;
      record.east[k] = c.east;
      record.north[k] = c.north;
    }
    record.triangle = t;
    record.point0 = tri->point[0];
    record.links = 0;
    for (int k = 0; k < 3; ++k) {
      std::int64_t link = kNoLink;
      const std::uint32_t e = tri->edge[k];
      if (e < edges) {
        const geotin_Edge* edge = tin.NthEdge(e);
        const std::uint32_t from = tri->point[k], to = tri->point[(k + 1) % 3];
        const std::uint32_t next = edge->triangle0 == t   ? edge->triangle1
                                   : edge->triangle1 == t ? edge->triangle0
                                                          : GEOTIN_NONE;
        if (((edge->point0 == from && edge->point1 == to) || (edge->point0 == to && edge->point1 == from)) &&
            next < triangles && recordOf[next] != GEOTIN_NONE && next != t) {
          const std::int64_t distance = std::int64_t(recordOf[next]) - r;
          if (distance > kNoLink && distance < -std::int64_t(kNoLink))
            link = distance;
        }
      }
      record.links |= (std::uint64_t(link) & 0x1FFFFF) << (21 * k);
    }
  }
  for (std::uint32_t& seed : m_cells)
    seed = seed < triangles ? recordOf[seed] : GEOTIN_NONE;
}

bool TinWalkIndex::ColumnRowOf(double east, double north, std::uint32_t& column, std::uint32_t& row) const
{
  if (m_cells.empty() || !(east >= m_west && east <= m_east && north >= m_south && north <= m_north))
    return false;
  column = std::min(static_cast<std::uint32_t>((east - m_west) * m_scaleEast), m_columns - 1);
  row = std::min(static_cast<std::uint32_t>((north - m_south) * m_scaleNorth), m_rows - 1);
  return true;
}

bool TinWalkIndex::CellOf(double east, double north, std::size_t& cell) const
{
  std::uint32_t column, row;
  if (!ColumnRowOf(east, north, column, row))
    return false;
  cell = std::size_t(row) * m_columns + column;
  return true;
}

std::uint32_t TinWalkIndex::TileOf(double east, double north) const
{
  std::uint32_t column, row;
  if (!ColumnRowOf(east, north, column, row))
    return TileCount();
  const std::uint32_t tileColumns = (m_columns + kTile - 1) / kTile;
  return row / kTile * tileColumns + column / kTile;
}

std::uint32_t TinWalkIndex::TileCount() const
{
  return m_cells.empty() ? 0 : (m_columns + kTile - 1) / kTile * ((m_rows + kTile - 1) / kTile);
}

const std::uint32_t* TinWalkIndex::StartRecordCell(double east, double north) const
{
  std::size_t cell;
  return CellOf(east, north, cell) ? &m_cells[cell] : nullptr;
}

std::uint32_t TinWalkIndex::StartRecordNear(double east, double north) const
{
  const std::uint32_t* cell = StartRecordCell(east, north);
  return cell ? *cell : GEOTIN_NONE;
}

std::uint32_t TinWalkIndex::StartNear(double east, double north) const
{
  const std::uint32_t r = StartRecordNear(east, north);
  return r < m_records.size() ? m_records[r].triangle : GEOTIN_NONE;
}

bool TinWalkIndex::ProveNoOverlap(const CGeoTIN& tin) const
{
  const std::uint32_t triangles = tin.NumberOfTriangles();
  const std::uint32_t points = tin.NumberOfPoints();
  const std::uint32_t edges = tin.NumberOfEdges();
  auto usable = [&](std::uint32_t t) {
    if (t >= triangles)
      return false;
    const geotin_Triangle* tri = tin.NthTriangle(t);
    return !(tri->flags & GEOTIN_TRI_DELETED) && tri->point[0] < points && tri->point[1] < points &&
           tri->point[2] < points;
  };
  auto at = [&](std::uint32_t p) -> const geo_nee& { return tin.NthPoint(p)->nee; };

  // Every usable triangle turns the same way; each side names an edge record joining its corners
  // and listing the triangle. A side shared with a usable triangle must be that triangle's side
  // through the same record, the two on opposite sides of it; the other sides make the outline.
  // Per edge record: how many usable triangles came through it, and whether as shared or outline.
  constexpr std::uint8_t kShared = 0x10, kOutline = 0x20;
  std::vector<std::uint8_t> seen(edges, 0);
  std::vector<Side> outline;
  double turn = 0;
  for (std::uint32_t t = 0; t < triangles; ++t) {
    FetchAhead(tin, t);
    if (!usable(t))
      continue;
    const geotin_Triangle* tri = tin.NthTriangle(t);
    const std::uint32_t* v = tri->point;
    const double area = Orient(at(v[0]), at(v[1]), at(v[2]));
    if (!(area > 0 || area < 0))
      return false;
    if (turn == 0)
      turn = area > 0 ? 1 : -1;
    else if ((area > 0) != (turn > 0))
      return false;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t from = v[k], to = v[(k + 1) % 3], e = tri->edge[k];
      if (e >= edges)
        return false;
      const geotin_Edge* edge = tin.NthEdge(e);
      if (!((edge->point0 == from && edge->point1 == to) || (edge->point0 == to && edge->point1 == from)))
        return false;
      if (edge->triangle0 != t && edge->triangle1 != t)
        return false;
      const std::uint32_t other = edge->triangle0 == t ? edge->triangle1 : edge->triangle0;
      ++seen[e];
      if (other == t || !usable(other)) {
        seen[e] |= kOutline;
        outline.push_back(turn > 0 ? Side{from, to} : Side{to, from});
        continue;
      }
      seen[e] |= kShared;
      if (other < t)
        continue; // the pair was compared from the other triangle
      const std::uint32_t* w = tin.NthTriangle(other)->point;
      int third = -1, matched = 0;
      for (int j = 0; j < 3; ++j) {
        if (w[j] == from || w[j] == to)
          ++matched;
        else
          third = j;
      }
      if (matched != 2 || third < 0)
        return false;
      const double mine = Orient(at(from), at(to), at(v[(k + 2) % 3]));
      const double theirs = Orient(at(from), at(to), at(w[third]));
      if (!((mine > 0 && theirs < 0) || (mine < 0 && theirs > 0)))
        return false;
    }
  }
  if (turn == 0)
    return false;
  for (std::uint8_t s : seen)
    if (s && !((s == (kShared | 2)) || (s == (kOutline | 1))))
      return false;

  // The outline falls into loops when each corner starts and ends exactly one outline side.
  const std::size_t count = outline.size();
  std::vector<std::uint32_t> byFrom(count), byTo(count);
  for (std::uint32_t i = 0; i < count; ++i)
    byFrom[i] = byTo[i] = i;
  std::sort(byFrom.begin(), byFrom.end(),
            [&](std::uint32_t a, std::uint32_t b) { return outline[a].from < outline[b].from; });
  std::sort(byTo.begin(), byTo.end(),
            [&](std::uint32_t a, std::uint32_t b) { return outline[a].to < outline[b].to; });
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (outline[byFrom[i]].from == outline[byFrom[i - 1]].from ||
                  outline[byTo[i]].to == outline[byTo[i - 1]].to))
      return false;
    if (outline[byFrom[i]].from != outline[byTo[i]].to)
      return false; // the sets of starts and ends differ: an open outline
  }
  auto next = [&](std::uint32_t i) {
    const std::uint32_t to = outline[i].to;
    return *std::lower_bound(byFrom.begin(), byFrom.end(), to,
                             [&](std::uint32_t a, std::uint32_t value) { return outline[a].from < value; });
  };
  // Loops running the triangles' way (positive area once directed so) are outer outlines.
  std::vector<std::uint32_t> loopOf(count, GEOTIN_NONE);
  std::vector<std::uint32_t> outers; // the first side of each outer loop
  for (std::uint32_t i = 0; i < count; ++i) {
    if (loopOf[i] != GEOTIN_NONE)
      continue;
    // The area is summed about the loop's first corner: products of site coordinates themselves
    // (millions of metres) round off more than the whole area of a small loop.
    const geo_nee& o = at(outline[i].from);
    double twiceArea = 0;
    std::uint32_t j = i;
    do {
      loopOf[j] = i;
      const geo_nee& a = at(outline[j].from);
      const geo_nee& b = at(outline[j].to);
      twiceArea += (a.east - o.east) * (b.north - o.north) - (b.east - o.east) * (a.north - o.north);
      j = next(j);
    } while (j != i);
    if (twiceArea > 0)
      outers.push_back(i);
  }

  // No two outline sides meet but at a common corner: sides are compared with the others filed in
  // the grid cells their boxes cover. An outline too long or too crowded for that is left unproven.
  std::vector<std::pair<std::size_t, std::uint32_t>> filed;
  for (std::uint32_t i = 0; i < count; ++i) {
    const geo_nee& a = at(outline[i].from);
    const geo_nee& b = at(outline[i].to);
    std::size_t lo, hi;
    if (!CellOf(std::min(a.east, b.east), std::min(a.north, b.north), lo) ||
        !CellOf(std::max(a.east, b.east), std::max(a.north, b.north), hi))
      return false;
    for (std::size_t row = lo / m_columns; row <= hi / m_columns; ++row)
      for (std::size_t column = lo % m_columns; column <= hi % m_columns; ++column) {
        filed.emplace_back(row * m_columns + column, i);
        if (filed.size() > 8 * count + m_cells.size())
          return false;
      }
  }
  std::sort(filed.begin(), filed.end());
  std::size_t comparisons = 0;
  for (std::size_t first = 0, end; first < filed.size(); first = end) {
    for (end = first + 1; end < filed.size() && filed[end].first == filed[first].first; ++end) {
    }
    comparisons += (end - first) * (end - first);
    if (comparisons > 64 * filed.size() + 1024)
      return false;
    for (std::size_t i = first; i < end; ++i)
      for (std::size_t j = i + 1; j < end; ++j)
        if (Meet(tin, outline[filed[i].second], outline[filed[j].second]))
          return false;
  }

  // Outer outlines never lie inside one another (an island in a hole is left unproven).
  if (outers.size() > 64)
    return false;
  for (std::uint32_t inner : outers) {
    const geo_nee& p = at(outline[inner].from);
    for (std::uint32_t outer : outers) {
      if (outer == inner)
        continue;
      bool inside = false;
      std::uint32_t j = outer;
      do {
        const geo_nee& a = at(outline[j].from);
        const geo_nee& b = at(outline[j].to);
        if ((a.north <= p.north) != (b.north <= p.north) &&
            p.east < a.east + (b.east - a.east) * (p.north - a.north) / (b.north - a.north))
          inside = !inside;
        j = next(j);
      } while (j != outer);
      if (inside)
        return false;
    }
  }
  return true;
}

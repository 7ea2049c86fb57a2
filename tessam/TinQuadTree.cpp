#include "tessam/TinQuadTree.h"

#include "tessam/GeoTIN.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTriangles = 0;
constexpr int kEdges = 1;
constexpr int kContours = 2;
constexpr double kMaxCells = 4.0 * 1024 * 1024;
} // namespace

TinQuadTree::TinQuadTree(int bucketTarget) : m_bucketTarget(std::max(bucketTarget, 1)) {}

void TinQuadTree::Reset(CGeoTIN* tin)
{
  m_tin = tin;
  for (Layer& l : m_layers)
    l = Layer();
  InvalidateSelections();
}

void TinQuadTree::AddTriangle(std::uint32_t index)
{
  if (!m_tin || index >= m_tin->NumberOfTriangles())
    return;
  const geotin_Triangle* t = m_tin->NthTriangle(index);
  if ((t->flags & GEOTIN_TRI_DELETED) || t->point[0] == GEOTIN_NONE)
    return;
  m_layers[kTriangles].items.push_back(index);
  m_layers[kTriangles].dirty = true;
  InvalidateSelections();
}

void TinQuadTree::AddEdge(std::uint32_t index)
{
  if (!m_tin || index >= m_tin->NumberOfEdges())
    return;
  m_layers[kEdges].items.push_back(index);
  m_layers[kEdges].dirty = true;
  InvalidateSelections();
}

void TinQuadTree::AddContourSegment(std::uint32_t handle)
{
  m_layers[kContours].items.push_back(handle);
  m_layers[kContours].dirty = true;
  InvalidateSelections();
}

void TinQuadTree::RemoveContourSegments()
{
  m_layers[kContours] = Layer();
  InvalidateSelections();
}

void TinQuadTree::Compact()
{
  for (int kind = 0; kind < 3; ++kind)
    if (m_layers[kind].dirty)
      Build(kind);
}

void TinQuadTree::Clone(CGeoTIN* target, const TinQuadTree& source)
{
  m_tin = target;
  m_bucketTarget = source.m_bucketTarget;
  for (int kind = 0; kind < 3; ++kind)
    m_layers[kind] = source.m_layers[kind];
  InvalidateSelections();
}

bool TinQuadTree::ItemBox(int kind, std::uint32_t item, Box& box) const
{
  if (!m_tin)
    return false;
  auto widen = [&box](const geo_nee& p) {
    box.west = std::min(box.west, p.east);
    box.east = std::max(box.east, p.east);
    box.south = std::min(box.south, p.north);
    box.north = std::max(box.north, p.north);
  };
  box = Box{1e308, 1e308, -1e308, -1e308};
  const std::uint32_t points = m_tin->NumberOfPoints();
  if (kind == kTriangles) {
    if (item >= m_tin->NumberOfTriangles())
      return false;
    const geotin_Triangle* t = m_tin->NthTriangle(item);
    for (std::uint32_t p : t->point) {
      if (p >= points)
        return false;
      widen(m_tin->NthPoint(p)->nee);
    }
    return true;
  }
  if (kind == kEdges) {
    if (item >= m_tin->NumberOfEdges())
      return false;
    const geotin_Edge* e = m_tin->NthEdge(item);
    if (e->point0 >= points || e->point1 >= points)
      return false;
    widen(m_tin->NthPoint(e->point0)->nee);
    widen(m_tin->NthPoint(e->point1)->nee);
    return true;
  }
  geo_nee a, b;
  if (!m_tin->ContourSegmentEnds(item, a, b))
    return false;
  widen(a);
  widen(b);
  return true;
}

void TinQuadTree::Build(int kind)
{
  Layer& l = m_layers[kind];
  l.dirty = false;
  l.start.clear();
  l.cellItems.clear();
  std::vector<Box> boxes(l.items.size());
  Box all{1e308, 1e308, -1e308, -1e308};
  std::size_t usable = 0;
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    if (!ItemBox(kind, l.items[i], boxes[i])) {
      boxes[i].west = 1e308; // marks an item without a position
      continue;
    }
    ++usable;
    all.west = std::min(all.west, boxes[i].west);
    all.south = std::min(all.south, boxes[i].south);
    all.east = std::max(all.east, boxes[i].east);
    all.north = std::max(all.north, boxes[i].north);
  }
  if (usable == 0) {
    l.nx = l.ny = 0;
    return;
  }
  const double width = std::max(all.east - all.west, 1e-9);
  const double height = std::max(all.north - all.south, 1e-9);
  const double cells = std::clamp(double(usable) / 2.0, 1.0, kMaxCells);
  l.cell = std::max(std::sqrt(width * height / cells), std::max(width, height) / 4096.0);
  l.west = all.west;
  l.south = all.south;
  l.nx = static_cast<std::uint32_t>(std::min(4096.0, std::floor(width / l.cell) + 1));
  l.ny = static_cast<std::uint32_t>(std::min(4096.0, std::floor(height / l.cell) + 1));
  auto column = [&l](double east) {
    return static_cast<std::uint32_t>(std::clamp((east - l.west) / l.cell, 0.0, double(l.nx - 1)));
  };
  auto row = [&l](double north) {
    return static_cast<std::uint32_t>(std::clamp((north - l.south) / l.cell, 0.0, double(l.ny - 1)));
  };
  std::vector<std::uint32_t> counts(std::size_t(l.nx) * l.ny + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      const Box& b = boxes[i];
      if (b.west == 1e308)
        continue;
      for (std::uint32_t r = row(b.south); r <= row(b.north); ++r)
        for (std::uint32_t c = column(b.west); c <= column(b.east); ++c) {
          const std::size_t cellIndex = std::size_t(r) * l.nx + c;
          if (pass == 0)
            ++counts[cellIndex + 1];
          else
            l.cellItems[counts[cellIndex]++] = l.items[i];
        }
    }
    if (pass == 0) {
      for (std::size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
      l.start = counts;
      l.cellItems.resize(counts.back());
    }
  }
}

void TinQuadTree::Collect(int kind, double west, double south, double east, double north,
                          std::vector<IndexList>& out)
{
  Layer& l = m_layers[kind];
  if (l.dirty)
    Build(kind);
  if (l.nx == 0 || l.ny == 0)
    return;
  const double maxE = l.west + l.cell * l.nx;
  const double maxN = l.south + l.cell * l.ny;
  if (east < l.west || west > maxE || north < l.south || south > maxN)
    return;
  auto column = [&l](double e) {
    return static_cast<std::uint32_t>(std::clamp((e - l.west) / l.cell, 0.0, double(l.nx - 1)));
  };
  auto row = [&l](double n) {
    return static_cast<std::uint32_t>(std::clamp((n - l.south) / l.cell, 0.0, double(l.ny - 1)));
  };
  for (std::uint32_t r = row(south); r <= row(north); ++r)
    for (std::uint32_t c = column(west); c <= column(east); ++c) {
      const std::size_t cellIndex = std::size_t(r) * l.nx + c;
      const std::uint32_t first = l.start[cellIndex];
      const std::uint32_t last = l.start[cellIndex + 1];
      if (last > first)
        out.push_back(IndexList{l.cellItems.data() + first, last - first});
    }
}

void TinQuadTree::Selection::Select(double west, double north, double east, double south)
{
  if (west > east)
    std::swap(west, east);
  if (south > north)
    std::swap(south, north);
  for (int kind = 0; kind < 3; ++kind) {
    m_lists[kind].clear();
    m_tree.Collect(kind, west, south, east, north, m_lists[kind]);
  }
  m_stamp = m_tree.m_changeCounter;
  m_made = true;
}

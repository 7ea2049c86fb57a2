// What a walk across a TIN needs to find the triangle under a plan point quickly and give the same
// answer as the TIN's quadtree search:
// - a grid of walk starts over the TIN's plan extent, about two triangles to a cell, each cell naming
//   the triangle whose centroid lies nearest its centre (empty cells borrow a neighbour's), so a
//   walk from there takes a step or two;
// - the proof, made once, that the TIN's usable triangles (not deleted, with valid corners) never
//   overlap: only then is a point found strictly inside one triangle held by no other, so the
//   search (the first of its candidates holding the point) would name that same triangle.
// The proof holds when every usable triangle turns the same way and has a valid edge record on each
// side, the two triangles of every shared side lie on opposite sides of it, and the outline (the
// sides with one usable triangle) forms simple loops that neither cross nor touch, of which the
// ones running the triangles' way (outer outlines) never lie inside one another. Then the number of
// triangles over a point equals the number of outer outlines around it less the holes, at most one.
// A TIN that fails any of these (overlaps, pinched outlines, islands in holes, unlinked sides) is
// left to the search. Built under the TIN's lock and rebuilt whenever the triangles change.
//
// A walk over the TIN's own tables touches a triangle, three points scattered over the point table
// and an edge per step: on a large TIN each is a cache miss. So the index also keeps, per usable
// triangle, one 64-byte record (one cache line) with what a step needs: the plan corners (copies of
// the points' coordinates, in the triangle's corner order), the triangle and its first point (for
// the plane) and the records across its three sides. The records lie in the order of the grid's
// cells, tiles of 16 × 16 cells one after another, so the triangles near one another in plan lie
// near one another in memory, and a walk of a few steps stays on a few pages. Plan coordinates of
// points change only with the triangles (a new triangulation or a transformation rebuilds the
// index); elevations and planes can change without it, so the plane is read from the TIN itself.
#pragma once

#include "tessam/HugePageAllocator.h"

#include <cstdint>
#include <vector>

class CGeoTIN;

class TinWalkIndex {
public:
  // What a walk step needs of one usable triangle, in one cache line.
  struct alignas(64) Record {
    double east[3], north[3]; // the corners, as the triangle lists its points
    std::uint32_t triangle;   // the triangle's number in the TIN
    std::uint32_t point0;     // its first point
    // Per side k (corners k and k + 1), 21 bits from bit 21 k: the signed distance to the record
    // of the usable triangle across it, kNoLink where there is none (the outline, an unlinked
    // side, or a record too far off to be told in 21 bits).
    std::uint64_t links;
  };
  static constexpr std::int32_t kNoLink = -(1 << 20);
  static std::int32_t Link(const Record& r, int side)
  {
    const std::int32_t v = static_cast<std::int32_t>((r.links >> (21 * side)) & 0x1FFFFF);
    return (v ^ 0x100000) - 0x100000;
  }

  // Builds over the plan rectangle west..east × south..north (the quadtree's root quadrant).
  TinWalkIndex(const CGeoTIN& tin, double west, double south, double east, double north);

  // A usable triangle near the plan point, GEOTIN_NONE outside the rectangle or without one.
  std::uint32_t StartNear(double east, double north) const;
  // The record of that triangle, GEOTIN_NONE where it has none.
  std::uint32_t StartRecordNear(double east, double north) const;
  // Where that record's number is kept (null where there is none), for a caller that fetches it
  // into the cache ahead of reading it.
  const std::uint32_t* StartRecordCell(double east, double north) const;
  // The number of the tile of cells (see Records) under the plan point, TileCount() outside the
  // rectangle or without cells: for a caller that orders its queries as the records lie.
  std::uint32_t TileOf(double east, double north) const;
  std::uint32_t TileCount() const;
  bool TrianglesNeverOverlap() const { return m_neverOverlap; }
  const Record* Records() const { return m_records.data(); }
  std::uint32_t RecordCount() const { return static_cast<std::uint32_t>(m_records.size()); }
  // Differs between any two indexes made in one run: tells whether a record number kept from an
  // earlier walk belongs to this index.
  std::uint64_t Serial() const { return m_serial; }

private:
  bool ColumnRowOf(double east, double north, std::uint32_t& column, std::uint32_t& row) const;
  bool CellOf(double east, double north, std::size_t& cell) const;
  bool ProveNoOverlap(const CGeoTIN& tin) const;
  void MakeRecords(const CGeoTIN& tin, const std::vector<std::uint32_t>& cellOf);

  double m_west, m_south, m_east, m_north;
  std::uint32_t m_columns = 0, m_rows = 0;
  double m_scaleEast = 0, m_scaleNorth = 0;
  // Row-major, south row first: the record number of each cell's start.
  tessam::HugeVector<std::uint32_t> m_cells;
  tessam::HugeVector<Record> m_records;
  std::uint64_t m_serial = 0;
  bool m_neverOverlap = false;
};

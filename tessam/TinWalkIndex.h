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
#pragma once

#include <cstdint>
#include <vector>

class CGeoTIN;

class TinWalkIndex {
public:
  // Builds over the plan rectangle west..east × south..north (the quadtree's root quadrant).
  TinWalkIndex(const CGeoTIN& tin, double west, double south, double east, double north);

  // A usable triangle near the plan point, GEOTIN_NONE outside the rectangle or without one.
  std::uint32_t StartNear(double east, double north) const;
  bool TrianglesNeverOverlap() const { return m_neverOverlap; }

private:
  bool CellOf(double east, double north, std::size_t& cell) const;
  bool ProveNoOverlap(const CGeoTIN& tin) const;

  double m_west, m_south, m_east, m_north;
  std::uint32_t m_columns = 0, m_rows = 0;
  double m_scaleEast = 0, m_scaleNorth = 0;
  std::vector<std::uint32_t> m_cells; // row-major, south row first
  bool m_neverOverlap = false;
};

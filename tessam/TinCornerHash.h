// The points a TIN is built from when its faces arrive as corner positions: a corner takes the
// closest point already made within the tolerance (plan distance), or becomes a new point. One
// spatial hash over square cells of four tolerances, so that a corner looks only at the few cells
// about it: the merge is linear in the corners, whatever their order.
//
// Made points are further apart than the tolerance (each was made only when none lay within it),
// so a cell holds a handful of them. Of two points at exactly the same distance the later made is
// taken. Points with a coordinate that is not finite are never found: no distance to them is.
#pragma once

#include "tessam/TinTypes.h"

#include <cstdint>
#include <vector>

class CTinCornerHash {
public:
  // Whether the hash serves this tolerance over this extent of corners: a positive, finite
  // tolerance and an extent of fewer than 2^31 cells a side. Other cases keep the point tree.
  static bool Suits(double tolerance, double minEasting, double minNorthing, double maxEasting,
                    double maxNorthing);

  // Of a list of points, those with another within the tolerance (1 in the result): only their
  // corners can take a point made from another listed point. One sorted pass over the cells;
  // points outside the extent or not finite are never crowded.
  static std::vector<std::uint8_t> Crowded(const geo_nee* points, std::size_t count, double tolerance,
                                           double minEasting, double minNorthing, double maxEasting,
                                           double maxNorthing);

  // For points numbered below `capacity`, at most `filed` of them filed, cells counted from the
  // extent's south-west corner.
  CTinCornerHash(double tolerance, double minEasting, double minNorthing, std::uint32_t capacity,
                 std::uint32_t filed);

  // The made point closest to `corner` within the tolerance, GEOTIN_NONE when there is none.
  std::uint32_t Closest(const geo_nee& corner, const geotin_Point* points) const;
  // Files made point `index` at `at` (an unfinite position is left out).
  void Add(std::uint32_t index, const geo_nee& at);

private:
  struct Slot {
    std::uint64_t key; // (cell east + 1) << 32 | (cell north + 1); 0 marks an empty slot
    std::uint32_t head;
  };
  bool CellOf(double east, double north, std::int64_t& cellEast, std::int64_t& cellNorth) const;
  static std::uint64_t Key(std::int64_t east, std::int64_t north)
  {
    return std::uint64_t(east + 1) << 32 | std::uint64_t(north + 1);
  }
  std::uint32_t Head(std::uint64_t key) const;
  Slot& Place(std::uint64_t key); // the cell's slot, or the empty one it would take
  void Grow();

  double m_tolerance, m_cell, m_minEasting, m_minNorthing;
  std::uint64_t m_mask;
  std::vector<Slot> m_slots;
  std::size_t m_used = 0; // slots holding a cell
  std::vector<std::uint32_t> m_next; // the point filed before each one in its cell
};

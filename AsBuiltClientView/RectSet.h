// Sets of disjoint cell rectangles: regions still to be evaluated, or cells that a tile changed.
// Adding covers only what is not yet covered, subtracting removes cells, and neighbours of equal
// height or width are merged so that the list stays short.
#pragma once

#include <cstdint>
#include <vector>

namespace asbuilt_client_view {

// An inclusive rectangle of cells: x0 <= x1 and y0 <= y1 when it is not empty.
struct CellRect {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;

  bool operator==(const CellRect&) const = default;
  // Whether every cell of this lies in other.
  bool Inside(const CellRect& other) const
  {
    return x0 >= other.x0 && y0 >= other.y0 && x1 <= other.x1 && y1 <= other.y1;
  }
  // -1 when cutter and rect share no cell; otherwise the number (0 to 4) of rectangles written to
  // pieces that together cover the cells of rect outside cutter: the rows above and below first
  // (full width of rect), then the sides (only the rows where both overlap).
  static int Difference(const CellRect& cutter, const CellRect& rect, CellRect* pieces);
};

class RectSet {
public:
  void Add(const CellRect& rect);
  void Subtract(const CellRect& rect);
  void AddAll(const RectSet& other);

  const std::vector<CellRect>& Rects() const { return m_rects; }
  bool Empty() const { return m_rects.empty(); }
  bool operator==(const RectSet&) const = default;

private:
  // Removes the pieces of work that rects already cover and the rects that a piece covers.
  void CutAgainstSet(std::vector<CellRect>& work);
  // One pass joining neighbours that share both bounds of one axis (rows: y0 and y1).
  void MergePass(bool rows);

  std::vector<CellRect> m_rects;
};

} // namespace asbuilt_client_view

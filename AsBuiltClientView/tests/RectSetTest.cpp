/*
 * Checks the rectangle difference and the set built on it, which keeps its cells in rectangles
 * that do not overlap. Bounds are inclusive. Most cases compare the exact order of the resulting
 * rectangles, so a change in how pieces are cut or stored fails even when the same cells are
 * covered.
 */
#include "AsBuiltClientView/RectSet.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using asbuilt_client_view::CellRect;
using asbuilt_client_view::RectSet;
using Rects = std::vector<CellRect>;

namespace {

RectSet Of(const Rects& rects)
{
  RectSet set;
  for (const CellRect& rect : rects)
    set.Add(rect);
  return set;
}

// Every cell of the set, failing when one is covered twice.
std::set<std::pair<int, int>> CellsOf(const RectSet& set)
{
  std::set<std::pair<int, int>> cells;
  for (const CellRect& r : set.Rects())
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x)
        EXPECT_TRUE(cells.insert({x, y}).second) << "cell " << x << "," << y << " twice";
  return cells;
}

} // namespace

namespace asbuilt_client_view {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of CellRect.
void PrintTo(const CellRect& r, std::ostream* out)
{
  *out << "(" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << ")";
}
} // namespace asbuilt_client_view

TEST(CellRect, DifferenceGivesRowsThenSidesOrNoOverlap)
{
  struct Case {
    CellRect a, b;
    int count;
    Rects pieces;
  };
  // The result is what remains of b outside a. A count of 0 means that a covers b entirely, while
  // -1 means that they do not touch. The last case shows the full order: the rows above, the rows
  // below, then left and right.
  const Case cases[] = {
      {{0, 0, 4, 4}, {4, 4, 8, 8}, 2, {{4, 5, 8, 8}, {5, 4, 8, 4}}},
      {{0, 0, 4, 4}, {5, 5, 8, 8}, -1, {}},
      {{0, 0, 9, 9}, {2, 2, 3, 3}, 0, {}},
      {{5, 5, 14, 14}, {0, 0, 19, 19}, 4, {{0, 15, 19, 19}, {0, 0, 19, 4}, {0, 5, 4, 14}, {15, 5, 19, 14}}},
  };
  for (const Case& c : cases) {
    CellRect pieces[4];
    const int count = CellRect::Difference(c.a, c.b, pieces);
    ASSERT_EQ(count, c.count);
    // The count of -1 is raised to 0 so that the range is empty rather than reversed.
    EXPECT_EQ(Rects(pieces, pieces + std::max(count, 0)), c.pieces);
  }
}

TEST(RectSet, AddKeepsTheResultOrderOfTheCutAndMerges)
{
  struct Case {
    const char* name;
    Rects added;
    Rects result;
  };
  // Rectangles already held stay whole and the new one is cut around them, unless it covers them,
  // in which case they go.
  const Case cases[] = {
      {"one", {{0, 0, 9, 9}}, {{0, 0, 9, 9}}},
      {"row merge", {{0, 0, 9, 9}, {10, 0, 19, 9}}, {{0, 0, 19, 9}}},
      {"row merge from the left", {{10, 0, 19, 9}, {0, 0, 9, 9}}, {{0, 0, 19, 9}}},
      {"column merge", {{0, 0, 9, 9}, {0, 10, 9, 19}}, {{0, 0, 9, 19}}},
      {"overlap", {{0, 0, 9, 9}, {5, 5, 14, 14}}, {{0, 0, 9, 9}, {5, 10, 14, 14}, {10, 5, 14, 9}}},
      {"cover all", {{0, 0, 3, 3}, {10, 10, 12, 12}, {0, 0, 20, 20}}, {{0, 0, 20, 20}}},
      {"inside", {{0, 0, 9, 9}, {2, 2, 5, 5}}, {{0, 0, 9, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RectSet set = Of(c.added);
    EXPECT_EQ(set.Rects(), c.result);
    // Called for its check that no cell is covered twice; the returned cells are not needed.
    CellsOf(set);
  }
}

TEST(RectSet, SubtractRemovesCellsKeepingAppendedPiecesBehind)
{
  struct Case {
    const char* name;
    Rects start;
    CellRect cut;
    Rects result;
  };
  // The first remaining piece takes the place of the cut rectangle and further ones go to the end.
  // In the fifth case {0, 5, 9, 9} stays in front, {0, 0, 4, 4} is appended, and the second
  // rectangle disappears without disturbing either.
  const Case cases[] = {
      {"all", {{0, 0, 9, 9}}, {0, 0, 19, 19}, {}},
      {"corner", {{0, 0, 9, 9}}, {5, 5, 14, 14}, {{0, 0, 9, 4}, {0, 5, 4, 9}}},
      {"apart", {{0, 0, 9, 9}}, {20, 20, 29, 29}, {{0, 0, 9, 9}}},
      {"middle of three",
       {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}},
       {10, 0, 11, 1},
       {{0, 0, 1, 1}, {20, 0, 21, 1}}},
      {"removed behind an appended piece",
       {{0, 0, 9, 9}, {20, 0, 29, 4}, {40, 0, 49, 9}},
       {5, 0, 34, 4},
       {{0, 5, 9, 9}, {40, 0, 49, 9}, {0, 0, 4, 4}}},
      {"split then remove",
       {{0, 0, 9, 9}, {20, 0, 29, 9}, {40, 0, 49, 9}},
       {5, 0, 44, 4},
       {{0, 5, 9, 9}, {20, 5, 29, 9}, {40, 5, 49, 9}, {0, 0, 4, 4}, {45, 0, 49, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectSet set;
    for (const CellRect& r : c.start)
      set.Add(r);
    set.Subtract(c.cut);
    EXPECT_EQ(set.Rects(), c.result);
  }
}

TEST(RectSet, AddAllCoversTheUnionExactlyOnce)
{
  RectSet a = Of({{0, 0, 9, 9}, {20, 20, 25, 25}});
  // The large rectangle overlaps both of those in a, and the other one has negative cells that
  // touch a at x = 0.
  const RectSet b = Of({{5, 5, 22, 22}, {-3, 0, -1, 2}});
  a.AddAll(b);
  std::set<std::pair<int, int>> expected = CellsOf(Of({{0, 0, 9, 9}, {20, 20, 25, 25}}));
  const auto more = CellsOf(b);
  // The standard set drops the shared cells, which gives the plain union to compare with.
  expected.insert(more.begin(), more.end());
  EXPECT_EQ(CellsOf(a), expected);
}

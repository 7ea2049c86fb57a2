#include "zentha/Sparse2DArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using qelv_util::Sparse2DArray;

namespace {

struct Cell {
  int value;
  float extra;
};

struct Visit {
  int x, y, value;
  bool operator==(const Visit&) const = default;
};

bool Collect(int x, int y, void* record, void* user)
{
  static_cast<std::vector<Visit>*>(user)->push_back({x, y, static_cast<Cell*>(record)->value});
  return true;
}

bool StopAtOnce(int, int, void*, void* user)
{
  ++*static_cast<int*>(user);
  return false;
}

Cell MakeCell(int v)
{
  return Cell{v, 0.5f};
}

int ValueAt(Sparse2DArray& a, int x, int y)
{
  auto* c = static_cast<Cell*>(a.Find(x, y));
  return c ? c->value : -999;
}

} // namespace

TEST(Sparse2DArray, CellsShareBlocksBySide)
{
  Sparse2DArray a(sizeof(Cell), 16, 8);
  Cell c = MakeCell(1);
  a.SetSelectionDirty(false);
  a.Insert(0, 0, &c);
  a.Insert(15, 15, &c);
  EXPECT_EQ(a.BlockCount(), 1);
  const int lo[2] = {0, 0};
  const int hi[2] = {1, 1};
  a.Select(lo, hi);
  EXPECT_FALSE(a.IsSelectionDirty());
  a.Insert(16, 0, &c);
  EXPECT_EQ(a.BlockCount(), 2);
  EXPECT_TRUE(a.IsSelectionDirty());
}

TEST(Sparse2DArray, InsertReplacesAndRemoveReusesRecord)
{
  Sparse2DArray a(sizeof(Cell), 32, 128);
  Cell first = MakeCell(1);
  Cell second = MakeCell(2);
  a.Insert(3, 4, &first);
  void* where = a.Find(3, 4);
  a.Insert(3, 4, &second);
  EXPECT_EQ(a.Find(3, 4), where);
  EXPECT_EQ(ValueAt(a, 3, 4), 2);
  std::vector<Visit> seen;
  a.IterateAll(Collect, &seen);
  EXPECT_EQ(seen.size(), 1u);

  EXPECT_TRUE(a.Remove(3, 4));
  EXPECT_EQ(a.Find(3, 4), nullptr);
  EXPECT_FALSE(a.Remove(3, 4));       // empty cell
  EXPECT_FALSE(a.Remove(1000, 1000)); // no block there
  a.Insert(3, 4, &first);
  EXPECT_EQ(a.Find(3, 4), where); // the freed record came back from the pool
}

TEST(Sparse2DArray, NegativeCellsAreDistinctFromPositiveOnes)
{
  Sparse2DArray a(sizeof(Cell), 16, 4);
  const std::pair<int, int> cells[] = {{1, 0},   {-1, 0},  {0, 1},   {0, -1},  {-15, -15},
                                       {15, 15}, {-16, 0}, {-17, 3}, {17, -3}, {INT32_MIN, INT32_MAX}};
  int v = 0;
  for (auto [x, y] : cells) {
    Cell c = MakeCell(++v);
    a.Insert(x, y, &c);
  }
  v = 0;
  for (auto [x, y] : cells)
    EXPECT_EQ(ValueAt(a, x, y), ++v) << x << "," << y;
  std::vector<Visit> seen;
  a.IterateAll(Collect, &seen);
  ASSERT_EQ(seen.size(), std::size(cells));
  std::set<std::pair<int, int>> reported;
  for (const Visit& s : seen)
    reported.insert({s.x, s.y});
  const std::set<std::pair<int, int>> expected(std::begin(cells), std::end(cells));
  EXPECT_EQ(reported, expected);
}

TEST(Sparse2DArray, IterationOrderWithinABlockIsRowByRow)
{
  Sparse2DArray a(sizeof(Cell), 4, 16);
  const std::pair<int, int> cells[] = {{3, 2}, {0, 2}, {1, 0}, {2, 1}, {0, 0}};
  for (auto [x, y] : cells) {
    Cell c = MakeCell(x * 10 + y);
    a.Insert(x, y, &c);
  }
  std::vector<Visit> seen;
  a.IterateAll(Collect, &seen);
  const std::vector<Visit> expected = {{0, 0, 0}, {1, 0, 10}, {2, 1, 21}, {0, 2, 2}, {3, 2, 32}};
  EXPECT_EQ(seen, expected);
}

TEST(Sparse2DArray, SelectFindsOverlappingBlocksOnly)
{
  Sparse2DArray a(sizeof(Cell), 8, 16);
  // A field of 40 x 40 blocks, one cell in each, enough to grow a tree of several levels.
  for (int bx = 0; bx < 40; ++bx) {
    for (int by = 0; by < 40; ++by) {
      Cell c = MakeCell(bx * 100 + by);
      a.Insert(bx * 8 + 3, by * 8 + 5, &c);
    }
  }
  struct Case {
    int lo[2], hi[2];
    size_t cells;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, 1},         // corner cell of the first block selects it
      {{7, 7}, {8, 8}, 4},         // touching four blocks
      {{16, 16}, {39, 23}, 3 * 1}, // blocks 2..4 along x, block 2 along y
      {{-100, -100}, {-1, -1}, 0}, // outside
      {{0, 0}, {319, 319}, 1600},  // all
      {{320, 0}, {400, 400}, 0},   // just beyond the last block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo[0] << "," << c.lo[1] << " " << c.hi[0] << "," << c.hi[1]);
    const bool any = a.Select(c.lo, c.hi);
    std::vector<Visit> seen;
    a.IterateSelected(Collect, &seen);
    EXPECT_EQ(any, c.cells > 0);
    EXPECT_EQ(seen.size(), c.cells);
  }
}

TEST(Sparse2DArray, CallbackFalseStopsAtOnce)
{
  Sparse2DArray a(sizeof(Cell), 16, 8);
  for (int i = 0; i < 50; ++i) {
    Cell c = MakeCell(i);
    a.Insert(i * 7, i, &c);
  }
  int calls = 0;
  a.IterateAll(StopAtOnce, &calls);
  EXPECT_EQ(calls, 1);
  const int lo[2] = {0, 0};
  const int hi[2] = {1000, 1000};
  a.Select(lo, hi);
  calls = 0;
  a.IterateSelected(StopAtOnce, &calls);
  EXPECT_EQ(calls, 1);
}

TEST(Sparse2DArray, CopiesAreIndependent)
{
  Sparse2DArray a(sizeof(Cell), 16, 8);
  Cell c = MakeCell(5);
  a.Insert(-3, 40, &c);
  a.Insert(100, 2, &c);
  Sparse2DArray b(a);
  Sparse2DArray d(4, 2, 1);
  d = a;
  EXPECT_EQ(d.RecordSize(), static_cast<int>(sizeof(Cell)));
  EXPECT_EQ(d.BlockSize(), 16);
  Cell other = MakeCell(9);
  a.Insert(-3, 40, &other);
  a.Remove(100, 2);
  EXPECT_EQ(ValueAt(b, -3, 40), 5);
  EXPECT_EQ(ValueAt(b, 100, 2), 5);
  EXPECT_EQ(ValueAt(d, -3, 40), 5);
  EXPECT_NE(b.Find(-3, 40), a.Find(-3, 40));
  d = d; // self-assignment keeps the content
  EXPECT_EQ(ValueAt(d, 100, 2), 5);
}

TEST(Sparse2DArray, RemoveAllEmptiesEverything)
{
  Sparse2DArray a(sizeof(Cell), 16, 2);
  Cell c = MakeCell(1);
  for (int i = 0; i < 10; ++i)
    a.Insert(i * 20, 0, &c);
  const int lo[2] = {0, 0};
  const int hi[2] = {1000, 0};
  EXPECT_TRUE(a.Select(lo, hi));
  a.RemoveAll();
  EXPECT_EQ(a.BlockCount(), 0);
  EXPECT_FALSE(a.IsSelectionDirty());
  EXPECT_EQ(a.Find(0, 0), nullptr);
  std::vector<Visit> seen;
  a.IterateSelected(Collect, &seen);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(a.Select(lo, hi));
  a.Insert(0, 0, &c); // usable again after the pool was released
  EXPECT_EQ(ValueAt(a, 0, 0), 1);
}

TEST(Sparse2DArray, SmallRecordsAndOddBlockSizes)
{
  Sparse2DArray a(1, 10, 1); // record size raised to 4, block side to 16
  EXPECT_EQ(a.RecordSize(), 4);
  EXPECT_EQ(a.BlockSize(), 16);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  a.Insert(5, 5, bytes);
  a.Insert(6, 5, bytes);
  EXPECT_EQ(std::memcmp(a.Find(5, 5), bytes, 4), 0);
  EXPECT_EQ(std::memcmp(a.Find(6, 5), bytes, 4), 0);
}

TEST(Sparse2DArray, ConcurrentInsertsFromSeveralThreads)
{
  Sparse2DArray a(sizeof(Cell), 32, 128);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&a, t] {
      for (int i = 0; i < 2000; ++i) {
        Cell c = MakeCell(t * 10000 + i);
        a.Insert(i, t * 50 - 100, &c);
      }
    });
  }
  for (std::thread& th : threads)
    th.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(ValueAt(a, 1999, t * 50 - 100), t * 10000 + 1999);
    EXPECT_EQ(ValueAt(a, 0, t * 50 - 100), t * 10000);
  }
}

// The record of changed grid cells that the dozer production fills for each plan view window,
// drained by the view.
#include "velmora/views/PlanViewCaches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

HWND Window(int n)
{
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + n));
}

// A window without an entry gets no list and repaints nothing cell by cell, yet the registry
// is stamped as drawn; a window's entry is found among others.
TEST(DirtyCellRegistry, AWindowWithoutAnEntryGetsNoListAndIsStillMarkedDrawn)
{
  CProductionWindowRegistry registry;
  EXPECT_EQ(FindWindowDirtyCells(&registry, Window(1)), nullptr);
  EXPECT_EQ(FindWindowDirtyCells(nullptr, Window(1)), nullptr);
  int repainted = 0;
  EXPECT_EQ(DrainWindowDirtyCells(&registry, Window(1), [&](const CGridCellDirty&) { ++repainted; }), 0);
  EXPECT_EQ(repainted, 0);
  EXPECT_FALSE(registry.AddDirtyCell(Window(1), CGridCellDirty{}));

  registry.AddWindow(Window(1));
  registry.AddWindow(Window(2));
  registry.AddWindow(Window(2)); // once only
  EXPECT_EQ(registry.m_windows.size(), 2u);
  CGridCellDirtyList* second = FindWindowDirtyCells(&registry, Window(2));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, FindWindowDirtyCells(&registry, Window(1)));
  MarkWindowDrawn(Window(3), &registry); // no entry: nothing changes, nothing fails
}

// Cells are repainted in the order they came, the list is emptied to no capacity and the
// window's pending flag goes.
TEST(DirtyCellRegistry, DrainingRepaintsEachCellOnceAndEmptiesTheList)
{
  CProductionWindowRegistry registry;
  registry.AddWindow(Window(1));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(registry.AddDirtyCell(Window(1), CGridCellDirty{nullptr, i, 10 + i}));
  EXPECT_TRUE(registry.IsPending(Window(1)));
  std::vector<std::pair<int, int>> seen;
  EXPECT_EQ(DrainWindowDirtyCells(&registry, Window(1),
                                  [&](const CGridCellDirty& c) { seen.emplace_back(c.column, c.row); }),
            3);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 10}, {1, 11}, {2, 12}}));
  EXPECT_FALSE(registry.IsPending(Window(1)));
  CGridCellDirtyList* list = FindWindowDirtyCells(&registry, Window(1));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_cells.GetSize(), 0);
  EXPECT_EQ(list->m_cells.GetData(), nullptr) << "the list keeps no capacity";
  registry.RemoveWindow(Window(1));
  EXPECT_EQ(FindWindowDirtyCells(&registry, Window(1)), nullptr);
}

// The production's worker fills two windows' lists while the view drains one of them: every
// cell is repainted exactly once, none is lost, and no lock order is ever reversed (the thread
// checker watches the two locks).
TEST(DirtyCellRegistry, CellsFilledFromAnotherThreadAreAllDrainedOnce)
{
  CProductionWindowRegistry registry;
  registry.AddWindow(Window(1));
  registry.AddWindow(Window(2));
  constexpr int kCells = 4000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kCells; ++i) {
      registry.AddDirtyCell(Window(1), CGridCellDirty{nullptr, i, 0});
      registry.AddDirtyCell(Window(2), CGridCellDirty{nullptr, i, 1});
    }
    done = true;
  });
  std::multiset<int> seen;
  auto repaint = [&](const CGridCellDirty& c) { seen.insert(c.column); };
  while (!done)
    DrainWindowDirtyCells(&registry, Window(1), repaint);
  producer.join();
  DrainWindowDirtyCells(&registry, Window(1), repaint);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kCells));
  for (int i = 0; i < kCells; ++i)
    EXPECT_EQ(seen.count(i), 1u) << i;
  EXPECT_EQ(FindWindowDirtyCells(&registry, Window(2))->m_cells.GetSize(), kCells);
}

} // namespace

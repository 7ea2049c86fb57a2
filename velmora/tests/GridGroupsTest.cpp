// The grids of a project sorted into groups by location, and the upper list's texts and order.
#include "velmora/dialogs/GridGroups.h"

#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace grid_groups_test {

struct Place {
  double x = 1000.0, y = 2000.0, rotation = 0.0, interval = 2.0;
  int cols = 10, rows = 10;
  double scalarY = 1.0;
};

class Grids {
public:
  int Add(const Place& p)
  {
    auto grid = std::make_unique<CGeoZGrid>();
    grid->SetGrid(p.x, p.y, p.rotation, p.interval, p.cols, p.rows, p.scalarY);
    m_owned.push_back(std::move(grid));
    m_grids.push_back(m_owned.back().get());
    return static_cast<int>(m_grids.size()) - 1;
  }
  const std::vector<CGeoZGrid*>& All() const { return m_grids; }

private:
  std::vector<std::unique_ptr<CGeoZGrid>> m_owned;
  std::vector<CGeoZGrid*> m_grids;
};

Place Shifted(double dx, double rotation = 0.0)
{
  Place p;
  p.x += dx;
  p.rotation = rotation;
  return p;
}


// Two grids fall into one group or two by their origins, rotations, sizes and Y scalars, at
// the edges of the tolerances.
TEST(GridGroups, TolerancesDecideWhetherTwoGridsShareAGroup)
{
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  Place otherScalar;
  otherScalar.scalarY = 1.5;
  Place otherSize;
  otherSize.cols = 11;
  Place otherInterval;
  otherInterval.interval = 2.0006;
  struct Case {
    const char* what;
    Place first, second;
    int groups;
  };
  const Case cases[] = {
      {"origins 0.0004 apart", Place{}, Shifted(0.0004), 1},
      {"origins 0.0006 apart", Place{}, Shifted(0.0006), 2},
      {"rotations 0 and 9e-6", Place{}, Shifted(0.0, 9e-6), 1},
      {"rotations 0 and 2e-5", Place{}, Shifted(0.0, 2e-5), 2},
      {"rotations 2pi - 5e-6 and 0", Shifted(0.0, kTwoPi - 5e-6), Place{}, 1},
      {"Y scalars 1 and 1.5", Place{}, otherScalar, 2},
      {"11 columns against 10", Place{}, otherSize, 2},
      {"intervals 0.0006 apart", Place{}, otherInterval, 2},
  };
  for (const Case& c : cases) {
    Grids grids;
    grids.Add(c.first);
    grids.Add(c.second);
    CGridGroups groups;
    groups.BuildByComparability(grids.All(), 0);
    EXPECT_EQ(groups.GroupCount(), c.groups) << c.what;
  }
}

// Three grids on one place and a fourth a metre off give two groups, the first with the three
// in list order; the current grid's group is selected whatever its position.
TEST(GridGroups, GroupsKeepListOrderAndTheCurrentGridsGroupIsSelected)
{
  Grids grids;
  grids.Add(Place{});
  grids.Add(Shifted(1.0));
  grids.Add(Place{});
  grids.Add(Place{});
  CGridGroups groups;
  groups.BuildByComparability(grids.All(), 1);
  ASSERT_EQ(groups.GroupCount(), 2);
  EXPECT_EQ(groups.Groups()[0], (CGridGroups::Group{0, 2, 3}));
  EXPECT_EQ(groups.Groups()[1], (CGridGroups::Group{1}));
  EXPECT_EQ(groups.m_selectedGroup, 1);
  EXPECT_EQ(groups.m_selectedMember, 0);

  groups.BuildByComparability(grids.All(), 3);
  EXPECT_EQ(groups.m_selectedGroup, 0);
  EXPECT_EQ(groups.m_selectedMember, 2);
  EXPECT_EQ(groups.MemberIndex(2), 3);
  EXPECT_EQ(groups.MemberOf(3), 2);
  EXPECT_EQ(groups.GroupOf(1), 1);
}

// No grids: no groups, no current grid, no selection.
TEST(GridGroups, NoGridsGiveNoGroupsAndNoSelection)
{
  CGridGroups groups;
  groups.BuildByComparability({}, -1);
  int current = 0;
  groups.Clamp(current, 0);
  EXPECT_EQ(groups.GroupCount(), 0);
  EXPECT_EQ(current, -1);
  EXPECT_EQ(groups.m_selectedGroup, -1);
  EXPECT_EQ(groups.m_selectedMember, -1);
  EXPECT_TRUE(groups.SelectedMembers().empty());
}

// After a deletion the groups are rebuilt from the keys taken before it: they keep the keys'
// order, a key matching nothing gives no group, and the selection is brought within range.
TEST(GridGroups, RebuildingByKeysKeepsTheirOrderAndDropsEmptyGroups)
{
  Grids before;
  before.Add(Place{});
  before.Add(Shifted(5.0));
  before.Add(Shifted(9.0));
  before.Add(Place{});
  CGridGroups groups;
  groups.BuildByComparability(before.All(), 0);
  const std::vector<GridLocationKey> keys = groups.Keys(before.All());
  ASSERT_EQ(keys.size(), 3u);

  // The grid 5 m off is gone; the others stay in their list order.
  Grids after;
  after.Add(Place{});
  after.Add(Shifted(9.0));
  after.Add(Place{});
  groups.m_selectedGroup = 2;
  groups.m_selectedMember = 4;
  groups.BuildByKeys(after.All(), keys);
  ASSERT_EQ(groups.GroupCount(), 2);
  EXPECT_EQ(groups.Groups()[0], (CGridGroups::Group{0, 2}));
  EXPECT_EQ(groups.Groups()[1], (CGridGroups::Group{1}));
  int current = 7;
  groups.Clamp(current, 3);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(groups.m_selectedGroup, 1);
  EXPECT_EQ(groups.m_selectedMember, 0);
}

// A copy appended to the list joins the selected group as its last member.
TEST(GridGroups, RecollectingTakesACopyIntoTheSelectedGroup)
{
  Grids grids;
  grids.Add(Place{});
  grids.Add(Shifted(3.0));
  CGridGroups groups;
  groups.BuildByComparability(grids.All(), 0);
  grids.Add(Place{});
  groups.Recollect(grids.All());
  EXPECT_EQ(groups.Groups()[0], (CGridGroups::Group{0, 2}));
  EXPECT_EQ(groups.Groups()[1], (CGridGroups::Group{1}));
}

// The upper list's sort texts compare as numbers with a thousandth's tolerance: sorting by
// total area puts 1 500 000 before 3 500 000 000, and areas that print alike are equal.
TEST(GridGroups, SortTextsCompareAsNumbers)
{
  Place small;
  small.cols = 50;
  small.rows = 75;
  small.interval = 20.0; // 1 500 000
  Place large;
  large.cols = 500;
  large.rows = 700;
  large.interval = 100.0; // 3 500 000 000
  CGeoZGrid a, b;
  a.SetGrid(small.x, small.y, 0.0, small.interval, small.cols, small.rows);
  b.SetGrid(large.x, large.y, 0.0, large.interval, large.cols, large.rows);
  const CString areaA = CGridGroups::SortText(a, 7), areaB = CGridGroups::SortText(b, 7);
  EXPECT_EQ(areaA, L"1500000.000");
  EXPECT_EQ(areaB, L"3500000000.000");
  EXPECT_LT(CGridGroups::CompareSortTexts(7, &areaA, &areaB), 0);
  EXPECT_GT(CGridGroups::CompareSortTexts(7, &areaB, &areaA), 0);
  const CString same1 = L"250.000", same2 = L"250.0004";
  EXPECT_EQ(CGridGroups::CompareSortTexts(7, &same1, &same2), 0);
  EXPECT_EQ(CGridGroups::SortText(a, 3), L"0.00000000");
  EXPECT_EQ(CGridGroups::SortText(a, 5), L"50");
  EXPECT_EQ(CGridGroups::CellText(a, 4), L"50");
  EXPECT_EQ(CGridGroups::CellText(a, 5), L"75");
}

} // namespace grid_groups_test

// The sorted point list over a container of its own: positions, notifications and growth.
#include "project/PointList.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// A container that records the list position each point was told.
struct Container {
  // Holds the last position told, since a later call for the same layer and point overwrites the
  // earlier one. Reading a missing key with [] inserts 0, so an expected 0 alone does not prove
  // that the point was told anything.
  std::map<std::pair<std::uint16_t, std::uint32_t>, std::int32_t> position;

  static void SetListIndex(std::uint16_t layer, std::uint32_t point, std::int32_t at, void* data)
  {
    // The callback is static, so the container comes back through data, the pointer that MakeList
    // hands over as this.
    static_cast<Container*>(data)->position[{layer, point}] = at;
  }
  static CString Name(std::uint16_t layer, std::uint32_t point, void*)
  {
    CString s;
    s.Format(L"L%uP%u", unsigned(layer), unsigned(point));
    return s;
  }
  static geo_nee NEZ(std::uint16_t layer, std::uint32_t point, void*)
  {
    // The coordinates repeat the indices, so a wrong lookup shows at once: point 12 on layer 1 has
    // northing 12, easting 1 and elevation 1.5.
    return geo_nee{double(point), double(layer), 1.5};
  }
  CPointList MakeList()
  {
    // The list is given the address of this container, which must stay in place while the list can
    // still call back. The tests declare the container first, so it is destroyed after the list.
    return CPointList(Name, nullptr, nullptr, nullptr, nullptr, NEZ, SetListIndex, nullptr, this,
                      ptlist_InsertionOrder);
  }
};

TEST(PointList, KeepsInsertionOrderAndTellsEachPointItsPosition)
{
  Container c;
  CPointList list = c.MakeList();
  EXPECT_EQ(list.AddPoint(2, 10), 0);
  EXPECT_EQ(list.AddPoint(0, 11), 1);
  EXPECT_EQ(list.AddPoint(1, 12), 2);
  // Layers 2, 0, 1 were added out of order. Sorting by insertion must leave them so, not put them
  // in layer order.
  list.Sort(ptlist_InsertionOrder, nullptr);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.CallerLayer(0), 2);
  EXPECT_EQ(list.CallerLayer(1), 0);
  EXPECT_EQ(list.CallerLayer(2), 1);
  EXPECT_EQ(list.Name(1), CString(L"L0P11"));
  EXPECT_EQ(list.Northing(2), 12.0);
  EXPECT_EQ(list.Easting(2), 1.0);
  EXPECT_EQ(list.Elevation(2), 1.5);
  EXPECT_EQ(list.Desc(0), CString()); // no callback: empty
  EXPECT_EQ(list.ExtCode(0, 3), CString());
  EXPECT_EQ((c.position[{1, 12}]), 2);
}

TEST(PointList, RemovingAnEntryRenumbersTheOnesBehindIt)
{
  Container c;
  CPointList list = c.MakeList();
  list.Remove(0); // empty list: nothing
  EXPECT_EQ(list.GetSize(), 0);
  list.AddPoint(0, 1);
  list.AddPoint(0, 2);
  list.AddPoint(0, 3);
  list.Remove(3); // beyond the list: nothing
  list.Remove(0);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.CallerPointIndex(0), 2u);
  EXPECT_EQ((c.position[{0, 1}]), ptlist_NotListed);
  // Points 2 and 3 stood at 1 and 2. With the front entry gone they are told 0 and 1, while the
  // removed point is told ptlist_NotListed.
  EXPECT_EQ((c.position[{0, 2}]), 0);
  EXPECT_EQ((c.position[{0, 3}]), 1);
  list.RemoveAll();
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ((c.position[{0, 2}]), ptlist_NotListed);
  EXPECT_EQ((c.position[{0, 3}]), ptlist_NotListed);
}

TEST(PointList, GrowsPastAThousandEntriesKeepingPositions)
{
  Container c;
  CPointList list = c.MakeList();
  for (std::uint32_t i = 0; i < 1001; ++i)
    ASSERT_EQ(list.AddPoint(static_cast<std::uint16_t>(i % 3), i), static_cast<int>(i));
  for (std::uint32_t i = 0; i <= 1000; ++i) {
    EXPECT_EQ(list.CallerPointIndex(static_cast<int>(i)), i);
    EXPECT_EQ((c.position[{static_cast<std::uint16_t>(i % 3), i}]), static_cast<std::int32_t>(i));
  }
  const CPointList copy = list; // a copy has its own entries
  list.RemoveAll();
  EXPECT_EQ(copy.GetSize(), 1001);
}

} // namespace

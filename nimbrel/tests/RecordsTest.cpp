/*
 * Pins down what a freshly built record holds and what copying one duplicates. Samples start
 * zeroed, empty and facing forward; a copy gets vectors of its own but carries the same machine
 * pointer. A site keeps its own text, independent of the caller's buffer and of other copies. The
 * tests share no state and need neither a database nor a working machine.
 */
#include "nimbrel/Records.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using namespace Nimbrel;

TEST(Records, DefaultSampleReadsForwardAndZero)
{
  const cQueryResult r;
  EXPECT_TRUE(r.forward);
  EXPECT_EQ(r.time, 0);
  EXPECT_EQ(r.primaryIndex, 0);
  // The combined bits are zero only if each of the fields is zero.
  EXPECT_EQ(r.veskFlags | r.logFlags | r.activityId | r.delayId | r.operatorId | r.materialId | r.clientId |
                r.machineId,
            0u);
  EXPECT_EQ(r.roll + r.pitch + r.yaw + r.heading + r.angle1 + r.angle2 + r.angle3 + r.angle4 + r.angle5, 0.0);
  EXPECT_EQ(r.sensorPosition.easting + r.sensorPosition.northing + r.sensorPosition.elevation, 0.0);
  EXPECT_EQ(r.machine, nullptr);
  EXPECT_EQ(r.versionStamp, 0);
  EXPECT_TRUE(r.coordinates.empty());
  EXPECT_TRUE(r.pointsOfInterest.empty());
  const cHaulQueryResult h;
  EXPECT_EQ(h.loadOnTime + h.loadOffTime, 0);
  EXPECT_TRUE(h.positions.empty());
  EXPECT_TRUE(std::is_signed_v<decltype(r.time)>);
}

TEST(Records, ACopiedSampleOwnsItsVectorsAndSharesTheMachine)
{
  cQueryResult a;
  a.coordinates = {cCoordinate(1, 2, 3)};
  a.pointsOfInterest = {{L"Blade", L"Left"}};
  a.machine = reinterpret_cast<CVirtualMachine*>(&a); // any address: the record never uses it
  cQueryResult b = a;
  b.coordinates[0].easting = 9;
  b.pointsOfInterest[0].name = L"Right";
  EXPECT_EQ(a.coordinates[0].easting, 1);
  EXPECT_EQ(a.pointsOfInterest[0].name, L"Left");
  EXPECT_EQ(b.machine, a.machine);
  // Assignment to an existing record is checked apart from the copy construction above.
  cQueryResult c;
  c = a;
  EXPECT_EQ(c.pointsOfInterest[0].group, L"Blade");
  EXPECT_EQ(c.machine, a.machine);
}

TEST(Records, SiteKeepsItsIdAndCopiesItsName)
{
  cSite site(5, L"North");
  EXPECT_EQ(site.GetId(), 5u);
  EXPECT_STREQ(site.GetName(), L"North");
  // The change to text[0] after SetName would show through if the site had kept only the caller's
  // pointer.
  std::wstring text = L"South quarry with a name longer than a short-string buffer";
  site.SetName(text.c_str());
  text[0] = L'X';
  EXPECT_STREQ(site.GetName(), L"South quarry with a name longer than a short-string buffer");
  site.SetId(7);
  const cSite copy = site;
  EXPECT_EQ(copy.GetId(), 7u);
  // These are plain pointers, so addresses are compared here, not the characters.
  EXPECT_NE(copy.GetName(), site.GetName()) << "a copy holds its own text";
  const cSite empty;
  EXPECT_EQ(empty.GetId(), 0u);
  EXPECT_STREQ(empty.GetName(), L"");
  const cMachine machine;
  EXPECT_STREQ(machine.GetType(), L"");
  const cCoordinate at(1.5, 2.5, 3.5);
  EXPECT_EQ(at.northing, 2.5);
  const cProjectSurface ps(3, 4);
  EXPECT_EQ(ps.surfaceId, 4u);
}

} // namespace

/*
 * Checks the conversions between mount point values and their identifier texts, and the four
 * placement queries, against a table with one row for each value from 0 to 22. The first test
 * walks the table in both directions, and the second covers texts that match no row and numbers
 * just outside the range.
 */
#include "pemrin/SensorMountPoint.h"

#include <gtest/gtest.h>

namespace {

struct MountCase {
  int value;
  const wchar_t* identifier;
  bool left, right, body, implement;
};

// The flags can't be derived from the words in a text. Both "Left and Right" rows, 7 and 18, count
// as neither side, 16 is not on the body, and 22 is not right although 21 is.
const MountCase kMounts[] = {
    {0, L"Body Middle", false, false, true, false},
    {1, L"Body Left", true, false, true, false},
    {2, L"Body Right", false, true, true, false},
    {3, L"Body", false, false, true, false},
    {4, L"Implement Middle", false, false, false, true},
    {5, L"Implement Left", true, false, false, true},
    {6, L"Implement Right", false, true, false, true},
    {7, L"Implement Left and Right", false, false, false, true},
    {8, L"Pole", false, false, false, false},
    {9, L"Cab", false, false, false, false},
    {10, L"Mold", false, false, false, false},
    {11, L"Left", true, false, false, false},
    {12, L"Dual Curber", false, false, false, false},
    {13, L"Dual Sensors", false, false, false, false},
    {14, L"", false, false, false, false},
    {15, L"Boom", false, false, false, false},
    {16, L"Body and Boom", false, false, false, false},
    {17, L"Body Front and Rear", false, false, true, false},
    {18, L"Body Left and Right", false, false, true, false},
    {19, L"Range Pole", false, false, false, false},
    {20, L"Rear Left", true, false, false, false},
    {21, L"Rear Right", false, true, false, false},
    {22, L"FrontRightBumper", false, false, false, false},
};

} // namespace

TEST(SensorMountPoint, EveryValueHasItsIdentifierAndClasses)
{
  for (const MountCase& c : kMounts) {
    SCOPED_TRACE(c.value);
    auto point = static_cast<SensorMountPoint>(c.value);
    EXPECT_EQ(IdentifierFromSensorMountPoint(point), c.identifier);
    // An empty text is not looked up again, because it gives the fallback and not the row's value.
    if (*c.identifier) {
      EXPECT_EQ(SensorMountPointFromIdentifier(c.identifier), point);
    }
    EXPECT_EQ(SensorMountPointIsLeft(point), c.left);
    EXPECT_EQ(SensorMountPointIsRight(point), c.right);
    EXPECT_EQ(SensorMountPointOnBody(point), c.body);
    EXPECT_EQ(SensorMountPointOnImplement(point), c.implement);
  }
}

TEST(SensorMountPoint, UnknownIdentifiersFallBackToImplementLeft)
{
  // Matching is exact in case and spacing. "Implement Left" is a real match with the same result,
  // so a caller can't tell it from the fallback.
  for (const wchar_t* text : {L"body left", L"Body Left ", L"", L"Implement Left", L"Nowhere"})
    EXPECT_EQ(SensorMountPointFromIdentifier(text), SMP_IMPLEMENT_LEFT) << CStringA(text).GetString();
  EXPECT_EQ(SensorMountPointFromIdentifier(IdentifierFromSensorMountPoint(SMP_UNUSED_14)),
            SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(IdentifierFromSensorMountPoint(static_cast<SensorMountPoint>(23)), L"");
  EXPECT_EQ(IdentifierFromSensorMountPoint(static_cast<SensorMountPoint>(-1)), L"");
}

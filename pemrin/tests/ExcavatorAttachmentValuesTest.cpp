// The derived distance and angle of an excavator attachment, case by case.
#include "pemrin/machinefile/ExcavatorAttachmentValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(ExcavatorAttachmentValues, DerivesDistanceAndAngleFromTheTriangle)
{
  constexpr double kPi = std::numbers::pi;
  struct Case {
    const char* what;
    double g, a, b;
    unsigned short flags;
    double angle, distance;
  };
  // Sides a and b enclose the angle g. The distance is the third side and the angle lies opposite
  // a. For 3 and 4 at a right angle, 9 + 16 - 0 = 25 gives 5, and asin(3 / 5) the angle. For 1 and
  // 1 at 120 degrees, 1 + 1 + 1 = 3 gives the root of 3, and the angle is 30 degrees.
  const Case cases[] = {
      {"bit 0 clear gives nothing", kPi / 2, 3, 4, 0, 0.0, 0.0},
      {"other bits without bit 0 give nothing", kPi / 2, 3, 4, 0xFFFE, 0.0, 0.0},
      {"3-4 at a right angle", kPi / 2, 3, 4, 1, std::asin(0.6), 5.0},
      {"other flag bits do not matter", kPi / 2, 3, 4, 0x8001, std::asin(0.6), 5.0},
      {"equal sides at no angle: degenerate", 0.0, 2, 2, 1, 0.0, 0.0},
      {"no length: the pivot offset alone", 1.0, 0, 4, 1, 0.0, 4.0},
      {"negative offset keeps a positive distance", 1.0, 0, -4, 1, 0.0, 4.0},
      {"equilateral", kPi / 3, 2, 2, 1, kPi / 3, 2.0},
      {"obtuse enclosed angle", 2 * kPi / 3, 1, 1, 1, kPi / 6, std::sqrt(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The start values are no possible expectation here, so a result of 0 must have been written
    // by the call.
    double angle = 99, distance = 99;
    UpdateCalculatedValues(c.g, c.a, c.b, c.flags, angle, distance);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    EXPECT_NEAR(angle, c.angle, 1e-12);
    // A second call gives the same: nothing written is read back.
    double angle2 = -1, distance2 = -1;
    UpdateCalculatedValues(c.g, c.a, c.b, c.flags, angle2, distance2);
    EXPECT_EQ(angle, angle2);
    EXPECT_EQ(distance, distance2);
  }
  double angle = 0, distance = 0;
  UpdateCalculatedValues(kPi / 2, 3, 4, 1, angle, distance);
  // A literal, so this check does not depend on the library's asin as the table does.
  EXPECT_NEAR(angle, 0.6435011087932844, 1e-12);
}

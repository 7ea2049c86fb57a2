/*
 * Checks rigid inversion, matrix products and point transforms on row-major 4 x 4 matrices, whose
 * translation sits in elements 3, 7 and 11. Rigid builds the transforms and kIdentity serves as
 * both input and expected result. MultiplyMatrices and TransformPoints4 take their result as the
 * middle argument, while the Matrix4d and Matrix3x4d forms take it last.
 */
#include "AsBuiltCore/AffineMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace asbuilt_core;

namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A rotation by angle about z followed by a translation.
void Rigid(double angle, double tx, double ty, double tz, double* m)
{
  const double c = std::cos(angle), s = std::sin(angle);
  const double values[16] = {c, -s, 0, tx, s, c, 0, ty, 0, 0, 1, tz, 0, 0, 0, 1};
  std::copy(values, values + 16, m);
}

} // namespace

TEST(AffineMatrix, InverseTimesTransformIsIdentity)
{
  double m[16], inverse[16], product[16];
  Rigid(M_PI / 2, 10, 20, 0, m);
  InvertRigidTransform(inverse, m);
  for (bool inverseFirst : {true, false}) {
    if (inverseFirst)
      MultiplyMatrices(m, product, inverse);
    else
      MultiplyMatrices(inverse, product, m);
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(product[i], kIdentity[i], 1e-12) << i;
  }
  // The inverse moves by the translation turned back and negated: (10, 20) turned by -90 degrees
  // is (20, -10), hence (-20, 10).
  EXPECT_NEAR(inverse[3], -20, 1e-12);
  EXPECT_NEAR(inverse[7], 10, 1e-12);
}

TEST(AffineMatrix, MultiplyIsBTimesA)
{
  double a[16], b[16], result[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = i + 1;
    // Small whole numbers, from -2 to 2 here and 1 to 16 in a, keep the sums exact in a double, so
    // the results can be compared without a tolerance.
    b[i] = (i * 7) % 5 - 2;
  }
  MultiplyMatrices(kIdentity, result, b);
  EXPECT_TRUE(std::equal(result, result + 16, b));
  MultiplyMatrices(a, result, b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += b[4 * r + k] * a[4 * k + c];
      EXPECT_EQ(result[4 * r + c], sum);
    }
  double viaLeftRight[16];
  Matrix4d::Multiply(b, a, viaLeftRight);
  EXPECT_TRUE(std::equal(result, result + 16, viaLeftRight));
}

TEST(AffineMatrix, TransformPoints4)
{
  const double points[12] = {0, 0, 0, 1, 2, 3, -4, 5, -6, 7.5, 0, 1};
  double result[12];
  TransformPoints4(kIdentity, result, points);
  EXPECT_TRUE(std::equal(result, result + 12, points));
  double shift[16];
  Rigid(0, 1, -2, 3, shift);
  shift[15] = 99; // the last row is ignored
  Matrix3x4d::Multiply(shift, points, result);
  for (int p = 0; p < 4; ++p) {
    // An angle of 0 leaves a pure shift, exact for these values: (-4, 5, -6) becomes (-3, 3, -3).
    EXPECT_EQ(result[3 * p], points[3 * p] + 1);
    EXPECT_EQ(result[3 * p + 1], points[3 * p + 1] - 2);
    EXPECT_EQ(result[3 * p + 2], points[3 * p + 2] + 3);
  }
}

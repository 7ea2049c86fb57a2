// The single-precision vector, matrix, quaternion and plane types: the angle wrap, signed
// angles, rotations as matrices and quaternions and back, and the planes.
#include "dovrel/compass/3Vector.h"
#include "dovrel/compass/MathUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vectormathtest {
namespace {

// Held in single precision like the types under test, so an expected value such as kPi / 2 carries
// the same rounding as the code's own floats.
constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const C3Vector& a, const C3Vector& b, const char* name)
{
  // NearlyEqual decides and the components are printed only on failure. The VectorOperations test
  // brackets its tolerance: 0.0003 on all three components passes, 0.0004 does not.
  EXPECT_TRUE(a.NearlyEqual(b)) << name << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", "
                                << b.y << ", " << b.z << ")";
}

} // namespace

TEST(VectorMath, WrapAngleKeepsHalfTurnsAndFoldsTheRest)
{
  // Both ends of the range stay as they are, so pi is not folded to -pi or the other way round.
  // Anything beyond loses whole turns: 5.5 pi less three turns (6 pi) is -0.5 pi, and -4.25 pi
  // plus two turns is -0.25 pi.
  const struct {
    float in, out;
  } cases[] = {
      {kPi, kPi}, {-kPi, -kPi}, {0, 0}, {1.5f * kPi, -0.5f * kPi}, {-1.5f * kPi, 0.5f * kPi},
      {2 * kPi, 0}, {5.5f * kPi, -0.5f * kPi}, {-4.25f * kPi, -0.25f * kPi},
  };
  // Near 5.5 pi, about 17.28, neighbouring floats lie about 1.9e-6 apart, so a tolerance much
  // below 2e-6 would fail on rounding alone.
  for (const auto& c : cases)
    EXPECT_NEAR(MathUtilities::WrapAngle(c.in), c.out, 2e-6f) << c.in;
}

TEST(VectorMath, SignedAngleAboutAnAxis)
{
  const C3Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // The sign follows the right-hand rule about the axis. A vector along the axis has no part in
  // the plane across it and gives 0. The tilted pair flattens to (1, 0) and (-1, 0.0001), about pi
  // - 0.0001; the small y keeps it on the positive side, where an exact half turn could come out
  // as either sign.
  const struct {
    const char* name;
    C3Vector from, to, axis;
    float expected;
  } cases[] = {
      {"x to y about z", x, y, z, kPi / 2},
      {"x to y about -z", x, y, -z, -kPi / 2},
      {"y to x about z", y, x, z, -kPi / 2},
      {"to the axis itself", x, z, z, 0},
      {"from the axis itself", z, y, z, 0},
      {"tilted vectors project onto the plane", C3Vector(1, 0, 5), C3Vector(-1, 0.0001f, -3), z, kPi},
      {"axis not normalised", x, y, C3Vector(0, 0, 7), kPi / 2},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.from.SignedAngleTo(c.to, c.axis), c.expected, 1e-3f) << c.name;
}

TEST(VectorMath, VectorOperations)
{
  const C3Vector a(1, 2, 3), b(-2, 0.5f, 4);
  EXPECT_EQ(a + b, C3Vector(-1, 2.5f, 7));
  EXPECT_EQ(a - b, C3Vector(3, 1.5f, -1));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  // By hand: (2*4 - 3*0.5, 3*-2 - 1*4, 1*0.5 - 2*-2) = (6.5, -10, 4.5). These inputs and results
  // are exact in binary, so no tolerance is needed.
  EXPECT_EQ(a.Cross(b), C3Vector(6.5f, -10, 4.5f));
  EXPECT_FLOAT_EQ(a.Dot(b), 11);
  EXPECT_NEAR(C3Vector(3, 4, 0).Length(), 5, 1e-6f);
  // The target has length 2 so that a missing division by its squared length shows: 6 / 4 * 2
  // gives 3, while the undivided product would give 12.
  ExpectNear(a.ProjectionOn(C3Vector(0, 0, 2)), C3Vector(0, 0, 3), "projection");
  ExpectNear(a.RejectionFrom(C3Vector(0, 0, 2)), C3Vector(1, 2, 0), "rejection");
  EXPECT_NEAR(C3Vector(1, 0, 0).AngleTo(C3Vector(-3, 0, 0)), kPi, 1e-6f);
  EXPECT_TRUE(a.NearlyEqual(a + C3Vector(0.0003f, 0.0003f, 0.0003f)));
  EXPECT_FALSE(a.NearlyEqual(a + C3Vector(0.0004f, 0.0004f, 0.0004f)));
  EXPECT_FALSE(a.TightlyEqual(a + C3Vector(0.0001f, 0, 0)));
  // Normalising divides by the length without a check, so a caller that may hold a zero vector has
  // to test for it first.
  EXPECT_FALSE(std::isfinite(C3Vector(0, 0, 0).Normalised().x)) << "a zero vector is not tested for";
}

TEST(VectorMath, QuarterTurnAboutZAsQuaternionAndMatrix)
{
  const C3Vector z(0, 0, 1);
  const C3Quaternion q = C3Quaternion::FromAxisAngle(z, kPi / 2);
  ExpectNear(q.Rotate(C3Vector(1, 0, 0)), C3Vector(0, 1, 0), "rotated x");
  ExpectNear(q.RotateInverse(C3Vector(0, 1, 0)), C3Vector(1, 0, 0), "rotated back");
  const C3MatrixTransform fromQ = C3MatrixTransform::FromQuaternion(q);
  const C3MatrixTransform rotation = C3MatrixTransform::Rotation(kPi / 2, z);
  // Both constructions must agree element by element; a difference in turning sense would show as
  // swapped signs off the diagonal.
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(fromQ.m[static_cast<std::size_t>(i)], rotation.m[static_cast<std::size_t>(i)], 1e-6f) << i;
  // NearlyEqual tells q from -q, so this also fixes the sign that FromMatrix returns here: w is
  // positive, about 0.707.
  EXPECT_TRUE(C3Quaternion::FromMatrix(rotation).NearlyEqual(q));
  EXPECT_NEAR(q.Angle(), kPi / 2, 1e-5f);
  ExpectNear(q.Axis(), z, "axis");
}

TEST(VectorMath, MatrixToQuaternionTakesEveryBranch)
{
  // Half turns have a zero trace term and lead with x, y or z.
  const struct {
    const char* name;
    C3Vector axis;
    float angle;
  } cases[] = {
      {"trace", C3Vector(1, 2, 3), 0.7f},
      {"x-led", C3Vector(1, 0.1f, 0.1f), kPi},
      {"y-led", C3Vector(0.1f, 1, 0.2f), kPi},
      {"z-led", C3Vector(0.2f, 0.1f, 1), kPi},
  };
  for (const auto& c : cases) {
    const C3Quaternion q = C3Quaternion::FromAxisAngle(c.axis, c.angle);
    const C3Quaternion back = C3Quaternion::FromMatrix(C3MatrixTransform::FromQuaternion(q));
    // At a half turn w is zero but for rounding, so q and -q are equally good answers and only the
    // rotation can be compared.
    EXPECT_TRUE(back.SameRotation(q)) << c.name;
    const C3Vector v(0.3f, -0.7f, 1.1f);
    // The round trip alone would still pass if both conversions used the transposed matrix;
    // applying matrix and quaternion to one vector catches that.
    ExpectNear(C3MatrixTransform::FromQuaternion(q) * v, q.Rotate(v), c.name);
  }
}

TEST(VectorMath, QuaternionEdgeCases)
{
  // The result must be exactly the identity even for an axis without a direction; a division by
  // its zero length would leave NaN, which equals nothing.
  EXPECT_EQ(C3Quaternion::FromAxisAngle(C3Vector(0, 0, 0), 0), C3Quaternion(1, 0, 0, 0));
  EXPECT_EQ(C3Quaternion::FromAxisAngle(C3Vector(3, -1, 2), 0), C3Quaternion(1, 0, 0, 0));
  const C3Quaternion q = C3Quaternion::FromAxisAngle(C3Vector(0, 1, 0), 0.4f);
  EXPECT_TRUE(q.SameRotation(C3Quaternion(-q.w, -q.x, -q.y, -q.z)));
  // Negating all four components keeps the rotation but not the numbers: SameRotation accepts the
  // pair, NearlyEqual compares components and refuses it.
  EXPECT_FALSE(q.NearlyEqual(C3Quaternion(-q.w, -q.x, -q.y, -q.z)));
  EXPECT_TRUE((q * q.Inverse()).NearlyEqual(C3Quaternion(1, 0, 0, 0)));
  EXPECT_NEAR(q.Norm(), 1, 1e-6f);

  const C3Vector a(1, 0, 0), b(0, 0, 2);
  const C3Quaternion turn = C3Quaternion::FromVectors(a, b);
  // Only the directions count: b has length 2, yet the turned a keeps its own length of 1.
  ExpectNear(turn.Rotate(a), C3Vector(0, 0, 1), "from two vectors");
  // Across the z axis the two vectors flatten to (1, 0) and (0, -1), a quarter turn in the
  // negative sense; their z parts of 0.5 and 3 play no role.
  const C3Quaternion about = C3Quaternion::FromVectorsAbout(C3Vector(1, 0, 0.5f), C3Vector(0, -1, 3), C3Vector(0, 0, 1));
  EXPECT_TRUE(about.SameRotation(C3Quaternion::FromAxisAngle(C3Vector(0, 0, 1), -kPi / 2)));
  EXPECT_EQ(C3Quaternion::FromVectors(a, a * 3.0f), C3Quaternion(1, 0, 0, 0)) << "parallel vectors: no turn";
}

TEST(VectorMath, MatrixFromRowsAndTheirForms)
{
  // A row of zeros is replaced by the matching row of the identity, and any other row is
  // normalised: (0, 3, 4) / 5 = (0, 0.6, 0.8). The rows are not made perpendicular, so this m is
  // no rotation and its transpose is not its inverse.
  const C3MatrixTransform m =
      C3MatrixTransform::FromRows(C3Vector(0, 0, 0), C3Vector(0, 3, 4), C3Vector(0, 0, 0));
  const float expected[9] = {1, 0, 0, 0, 0.6f, 0.8f, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_FLOAT_EQ(m.m[static_cast<std::size_t>(i)], expected[i]) << i;
  EXPECT_EQ(m.Transposed().Transposed(), m);
  ExpectNear(m.TransposeTimes(C3Vector(1, 1, 1)), m.Transposed() * C3Vector(1, 1, 1), "transpose times");
  EXPECT_EQ(C3MatrixTransform::Identity() * m, m);
  const auto h = m.Homogeneous();
  // The 4x4 form is stored row by row, so element (r, c) sits at 4r + c: h[5] is (1, 1) and h[6]
  // is (1, 2).
  EXPECT_FLOAT_EQ(h[5], 0.6f);
  EXPECT_FLOAT_EQ(h[6], 0.8f);
  EXPECT_FLOAT_EQ(h[3], 0);
  EXPECT_FLOAT_EQ(h[12], 0);
  EXPECT_FLOAT_EQ(h[15], 1);
  EXPECT_FLOAT_EQ(m(1, 2), 0.8f);
}

TEST(VectorMath, Planes)
{
  // The normal is brought to unit length but the distance is not divided with it: this is z = 3,
  // not z = 1.5.
  const C3Plane p(C3Vector(0, 0, 2), 3.0f);
  EXPECT_EQ(p.Normal(), C3Vector(0, 0, 1));
  EXPECT_FLOAT_EQ(p.SignedDistance(C3Vector(5, 5, 10)), 7);
  ExpectNear(p.Projection(C3Vector(1, 2, -4)), C3Vector(1, 2, 3), "projection");
  // The second argument is a direction, not a second point: from (1, 1, 0) along (1, 0, 1), z
  // reaches 3 after three steps, at (4, 1, 3).
  ExpectNear(p.Intersection(C3Vector(1, 1, 0), C3Vector(1, 0, 1)), C3Vector(4, 1, 3), "intersection");
  EXPECT_TRUE(p.NearlyEqual(C3Plane(C3Vector(0, 0, -1), -3.0f))) << "the same plane seen from its other side";
  // Turning only the normal round gives -z = 3, the plane z = -3, which is a different one.
  EXPECT_FALSE(p.NearlyEqual(C3Plane(C3Vector(0, 0, -1), 3.0f)));
  const C3Plane through(C3Vector(1, 0, 0), C3Vector(2, 9, 9));
  EXPECT_FLOAT_EQ(through.DistanceTerm(), 2);

  // Turned about the origin, a plane keeps its distance from it.
  const C3Quaternion quarter = C3Quaternion::FromAxisAngle(C3Vector(1, 0, 0), kPi / 2);
  // A quarter turn about x carries +z to -y, so z = 3 becomes y = -3, with normal (0, -1, 0) and
  // distance 3.
  const C3Plane turned = quarter.Rotate(p);
  ExpectNear(turned.Normal(), C3Vector(0, -1, 0), "turned normal");
  EXPECT_FLOAT_EQ(turned.DistanceTerm(), 3);
  const C3Vector onPlane(1, 2, 3);
  EXPECT_NEAR(turned.SignedDistance(quarter.Rotate(onPlane)), 0, 1e-5f);
  const C3Plane transformed = p.Transformed(C3MatrixTransform::Rotation(kPi / 2, C3Vector(1, 0, 0)));
  EXPECT_TRUE(transformed.NearlyEqual(turned));
}

} // namespace vectormathtest

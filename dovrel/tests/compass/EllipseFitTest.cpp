// The ellipse fit against ellipses of known shape, sampled with noise and compared
// independently of the fit's axis order, its failures (too few points, no range, a line), the
// 3x3 helpers it is built from, and the soft-iron matrix that turns a fitted ellipse round.
#include "dovrel/compass/MathUtilities.h"
#include "dovrel/compass/MathUtilities3x3.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ellipsefittest {
namespace {

constexpr double kPi = std::numbers::pi;

double Degrees(double radians)
{
  return radians * 180.0 / kPi;
}

struct Ellipse {
  double cx, cy;
  double a, b;  // semi-axes along the turned x and y axes
  double turn;  // radians
};

struct Samples {
  std::vector<double> x, y;
};

// `count` points from `from` to `to` (parameter angle) with noise of `noise` times the larger
// semi-axis on each coordinate.
Samples Sample(const Ellipse& e, int count, double noise, double from = 0, double to = 2 * kPi, unsigned seed = 7)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  const double scale = noise * std::max(e.a, e.b);
  Samples s;
  for (int i = 0; i < count; ++i) {
    const double t = from + (to - from) * i / count;
    const double u = e.a * std::cos(t), v = e.b * std::sin(t);
    s.x.push_back(e.cx + u * std::cos(e.turn) - v * std::sin(e.turn) + scale * jitter(random));
    s.y.push_back(e.cy + u * std::sin(e.turn) + v * std::cos(e.turn) + scale * jitter(random));
  }
  return s;
}

// The difference of two axis directions, which are the same every half turn, in degrees.
double AxisDifference(double first, double second)
{
  double d = std::fmod(std::fabs(first - second), kPi);
  if (d > kPi / 2)
    d = kPi - d;
  return Degrees(d);
}

// The fitted ellipse against the true one, as unordered ellipses: the centre within 1 % of the
// major semi-axis, each semi-axis within 1 %, and the major axis within 1 degree (unless round).
void ExpectSameEllipse(const MathUtilities::EllipseParameters& fit, const Ellipse& e, const std::string& name)
{
  const double major = std::max(e.a, e.b), minor = std::min(e.a, e.b);
  EXPECT_LT(std::hypot(fit.centreX - e.cx, fit.centreY - e.cy), 0.01 * major) << name;
  ASSERT_GT(fit.radiusX, 0) << name;
  ASSERT_GT(fit.radiusY, 0) << name;
  const double fitMajor = std::max(fit.radiusX, fit.radiusY), fitMinor = std::min(fit.radiusX, fit.radiusY);
  EXPECT_NEAR(fitMajor, major, 0.01 * major) << name;
  EXPECT_NEAR(fitMinor, minor, 0.01 * minor) << name;
  if (major / minor < 1.05)
    return;
  const double trueMajorAxis = e.a >= e.b ? e.turn : e.turn + kPi / 2;
  const double fitMajorAxis = fit.radiusX >= fit.radiusY ? fit.angle : fit.angle + kPi / 2;
  EXPECT_LT(AxisDifference(fitMajorAxis, trueMajorAxis), 1.0) << name;
  EXPECT_GE(fit.angle, -kPi / 2) << name;
  EXPECT_LE(fit.angle, kPi / 2) << name;
}

void Seed(const std::string& name, const Samples& s)
{
  std::string bytes;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    const float pair[2] = {static_cast<float>(s.x[i]), static_cast<float>(s.y[i])};
    bytes.append(reinterpret_cast<const char*>(pair), sizeof pair);
  }
  testsupport::LeaveFuzzSeed("ellipsefit", name, bytes);
}

} // namespace

TEST(EllipseFit, FindsKnownEllipsesFromNoisySamples)
{
  const struct {
    const char* name;
    Ellipse ellipse;
    int count;
    double from, to;
  } cases[] = {
      {"circle", {120, -80, 500, 500, 0}, 60, 0, 2 * kPi},
      {"axes 2:5 at 0 degrees", {0, 0, 200, 500, 0}, 100, 0, 2 * kPi},
      {"axes 2:5 at 30 degrees", {35, 12, 200, 500, kPi / 6}, 250, 0, 2 * kPi},
      {"axes 2:5 at -60 degrees", {-35, 60, 200, 500, -kPi / 3}, 400, 0, 2 * kPi},
      {"off-centre 300/260", {-2000, 1500, 300, 260, 0.3}, 1000, 0, 2 * kPi},
      {"half arc", {10, 20, 300, 180, 0.5}, 500, -kPi / 2, kPi / 2},
  };
  for (const auto& c : cases) {
    const Samples s = Sample(c.ellipse, c.count, 0.005, c.from, c.to);
    Seed(c.name, s);
    MathUtilities::EllipseParameters fit{};
    ASSERT_NO_THROW(fit = MathUtilities::FitEllipse(s.x, s.y)) << c.name;
    ExpectSameEllipse(fit, c.ellipse, c.name);
  }
}

TEST(EllipseFit, EachSemiAxisLiesAlongItsAxis)
{
  // Which axis is u is the decomposition's choice; whichever it is, radiusX reaches the ellipse
  // along the angle and radiusY across it.
  const struct {
    const char* name;
    Ellipse ellipse;
  } cases[] = {
      {"b > a, axis-aligned", {0, 0, 100, 250, 0}},
      {"b > a, turned 30", {40, -10, 100, 250, kPi / 6}},
      {"a > b, axis-aligned", {0, 0, 250, 100, 0}},
      {"a > b, turned -75", {-5, 5, 250, 100, -5 * kPi / 12}},
  };
  for (const auto& c : cases) {
    const Samples s = Sample(c.ellipse, 120, 0.001);
    const MathUtilities::EllipseParameters fit = MathUtilities::FitEllipse(s.x, s.y);
    const Ellipse& e = c.ellipse;
    // The ellipse's own equation at a point: 1 on the ellipse.
    auto level = [&](double x, double y) {
      const double dx = x - e.cx, dy = y - e.cy;
      const double u = dx * std::cos(e.turn) + dy * std::sin(e.turn);
      const double v = -dx * std::sin(e.turn) + dy * std::cos(e.turn);
      return u * u / (e.a * e.a) + v * v / (e.b * e.b);
    };
    const double c0 = std::cos(fit.angle), s0 = std::sin(fit.angle);
    EXPECT_NEAR(level(fit.centreX + fit.radiusX * c0, fit.centreY + fit.radiusX * s0), 1.0, 0.01) << c.name;
    EXPECT_NEAR(level(fit.centreX - fit.radiusY * s0, fit.centreY + fit.radiusY * c0), 1.0, 0.01) << c.name;
    EXPECT_GE(fit.angle, -kPi / 2) << c.name;
    EXPECT_LE(fit.angle, kPi / 2) << c.name;
  }
}

TEST(EllipseFit, RefusesWhatIsNoEllipseWithoutHanging)
{
  const struct {
    const char* name;
    std::vector<double> x, y;
    int code;
  } cases[] = {
      {"five points", {1, 2, 3, 4, 5}, {5, 1, 4, 2, 3}, MathUtilities::FIT_TOO_FEW_POINTS},
      {"no points", {}, {}, MathUtilities::FIT_TOO_FEW_POINTS},
      {"equal x", {3, 3, 3, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7}, MathUtilities::FIT_DEGENERATE_RANGE},
      {"equal y", {1, 2, 3, 4, 5, 6, 7}, {-2, -2, -2, -2, -2, -2, -2}, MathUtilities::FIT_DEGENERATE_RANGE},
      {"collinear", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 3, 5, 7, 9, 11, 13, 15}, MathUtilities::FIT_COLLINEAR},
      {"three points, repeated", {1, 1, 1, 2, 2, 2, 3, 3, 3}, {1, 1, 1, 5, 5, 5, 2, 2, 2},
       MathUtilities::FIT_DEGENERATE_SYSTEM},
      {"one point off a repeated one", {7, 7, 7, 7, 7, 7, 7, 9}, {4, 4, 4, 4, 4, 4, 4, 1},
       MathUtilities::FIT_COLLINEAR},
      {"not a number", {0, 1, 2, 3, NAN, 5}, {1, 0, 2, 1, 3, 4}, MathUtilities::FIT_DEGENERATE_RANGE},
      {"beyond a float", {0, 1e40, 2, 3, 4, 5}, {1, 0, 2, 1, 3, 4}, MathUtilities::FIT_DEGENERATE_RANGE},
  };
  for (const auto& c : cases) {
    try {
      MathUtilities::FitEllipse(c.x, c.y);
      ADD_FAILURE() << c.name << ": a result";
    } catch (const MathUtilities::EllipseFittingException& e) {
      EXPECT_EQ(e.code, c.code) << c.name;
      EXPECT_STREQ(e.what(), "Ellipse fitting failed.") << c.name;
      const MathUtilities::EllipseFittingException copy = e;
      EXPECT_EQ(copy.code, c.code);
    }
  }
}

TEST(EllipseFit, AnIllConditionedSystemEndsInAResultOrAFailure)
{
  // Coordinates across the whole float range: the reduced system is finite but so badly
  // conditioned that a decomposition iterating to the double epsilon in float never ends.
  const Samples s{{63.636695861816406, 74.18024444580078, 1.1508898849330454e+31, -1.3608871519396922e+22,
                   2.530500117862602e-29, -8.173495809279501e-33},
                  {-114.11022186279297, 3.2240495673235283e+33, 9.303042337918771e+37, 4.0460536944722895e-38,
                   -8388706.0, 5.735906610225639e-17}};
  Seed("ill-conditioned", s);
  try {
    const MathUtilities::EllipseParameters fit = MathUtilities::FitEllipse(s.x, s.y);
    (void)fit;
  } catch (const MathUtilities::EllipseFittingException& e) {
    EXPECT_GE(e.code, MathUtilities::FIT_NO_EIGENVALUES);
  }
}

TEST(EllipseFit, ThreeByThreeHelpers)
{
  TNT::Array2D<float> a(3, 3), b(3, 3);
  const float av[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  const float bv[9] = {1, 2, 0, 0, 1, 1, 1, 0, 2};
  for (int i = 0; i < 9; ++i) {
    a[i / 3][i % 3] = av[i];
    b[i / 3][i % 3] = bv[i];
  }
  const TNT::Array2D<float> product = MathUtilities::Multiply3x3(a, b);
  const float expected[9] = {3, 4, 2, 1, 5, 3, 4, 1, 9};
  const TNT::Array2D<float> difference = MathUtilities::Subtract3x3(a, b);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(product[i / 3][i % 3], expected[i]) << i;
    EXPECT_FLOAT_EQ(difference[i / 3][i % 3], av[i] - bv[i]) << i;
  }
  const TNT::Array2D<float> inverse = MathUtilities::Inverse3x3(a);
  ASSERT_EQ(inverse.dim1(), 3);
  const TNT::Array2D<float> identity = MathUtilities::Multiply3x3(a, inverse);
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(identity[i / 3][i % 3], i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;

  TNT::Array2D<float> singular(3, 3, 1.0f);
  EXPECT_EQ(MathUtilities::Inverse3x3(singular).dim1(), 0) << "a singular matrix has no inverse";

  TNT::Array1D<float> v(3);
  v[0] = 1;
  v[1] = -2;
  v[2] = 0.5f;
  const TNT::Array1D<float> negated = MathUtilities::NegatedProduct3x3(a, v);
  EXPECT_FLOAT_EQ(negated[0], -2.5f);
  EXPECT_FLOAT_EQ(negated[1], 5.0f);
  EXPECT_FLOAT_EQ(negated[2], 0.0f);
}

TEST(EllipseFit, SoftIronTransformMakesTheFittedEllipseRound)
{
  const Ellipse e{-350, 220, 750, 480, 0.4363323};
  const Samples s = Sample(e, 200, 0.0);
  const MathUtilities::EllipseParameters fit = MathUtilities::FitEllipse(s.x, s.y);
  const C3MatrixTransform soft = MathUtilities::SoftIronTransform(fit);
  const float radius = std::max(fit.radiusX, fit.radiusY);
  for (std::size_t i = 0; i < s.x.size(); i += 17) {
    const C3Vector p = soft * C3Vector(static_cast<float>(s.x[i]) - fit.centreX, static_cast<float>(s.y[i]) - fit.centreY, 5);
    EXPECT_NEAR(std::hypot(p.x, p.y), radius, 0.002 * radius) << i;
    EXPECT_FLOAT_EQ(p.z, 5.0f) << "z is left alone";
  }
}

} // namespace ellipsefittest

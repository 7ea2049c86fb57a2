#include "dovrel/compass/MathUtilities.h"

#include "dovrel/compass/MathUtilities3x3.h"

// The LU header brings in the whole toolkit, whose compressed-row sparse matrix (unused here)
// does not compile with clang: its header is marked as read.
#define TNT_SPARSE_MATRIX_CSR_H
#include <jama/jama_eig.h>
#include <jama/jama_lu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace MathUtilities {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TNT::Array2D<float> Block(const TNT::Array2D<float>& s, int row, int column)
{
  TNT::Array2D<float> block(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      block[i][j] = s[row + i][column + j];
  return block;
}

// The share of the scatter matrix below which the reduced system is taken for rounding.
constexpr float kRoundingShare = 1e-4f;

float MaxAbs(const TNT::Array2D<float>& m)
{
  float largest = 0;
  for (int i = 0; i < m.dim1(); ++i)
    for (int j = 0; j < m.dim2(); ++j)
      largest = std::max(largest, std::fabs(m[i][j]));
  return largest;
}

bool AllFinite(const TNT::Array2D<float>& m)
{
  for (int i = 0; i < m.dim1(); ++i)
    for (int j = 0; j < m.dim2(); ++j)
      if (!std::isfinite(m[i][j]))
        return false;
  return true;
}

// Mean and half range of one coordinate, each as float. A range of zero, or one a float cannot
// hold, leaves the normalised points without a value: the fit is refused then.
void Normalisation(const std::vector<double>& v, std::size_t n, float& mean, float& halfRange)
{
  double sum = 0.0;
  double lo = v[0], hi = v[0];
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > FLT_MAX)
      throw EllipseFittingException(FIT_DEGENERATE_RANGE);
    sum += v[i];
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  const double range = (hi - lo) * 0.5;
  if (!(range > 0.0) || range > FLT_MAX)
    throw EllipseFittingException(FIT_DEGENERATE_RANGE);
  mean = static_cast<float>(sum / static_cast<double>(n));
  halfRange = static_cast<float>(range);
  if (!(halfRange > 0.0f))
    throw EllipseFittingException(FIT_DEGENERATE_RANGE);
}

float SignedSqrt(float r)
{
  return r >= 0.0f ? std::sqrt(r) : -std::sqrt(-r);
}

} // namespace

TNT::Array2D<float> Inverse3x3(const TNT::Array2D<float>& a)
{
  TNT::Array2D<float> identity(3, 3, 0.0f);
  for (int i = 0; i < 3; ++i)
    identity[i][i] = 1.0f;
  JAMA::LU<float> lu(a.copy());
  return lu.solve(identity);
}

TNT::Array2D<float> Multiply3x3(const TNT::Array2D<float>& a, const TNT::Array2D<float>& b)
{
  TNT::Array2D<float> result(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k)
        sum += a[i][k] * b[k][j];
      result[i][j] = sum;
    }
  return result;
}

TNT::Array2D<float> Subtract3x3(const TNT::Array2D<float>& a, const TNT::Array2D<float>& b)
{
  TNT::Array2D<float> result(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      result[i][j] = a[i][j] - b[i][j];
  return result;
}

TNT::Array1D<float> NegatedProduct3x3(const TNT::Array2D<float>& a, const TNT::Array1D<float>& v)
{
  TNT::Array1D<float> result(3, 0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      result[i] -= a[i][j] * v[j];
  return result;
}

EllipseParameters FitEllipse(const std::vector<double>& x, const std::vector<double>& y)
{
  const std::size_t n = x.size();
  if (n < 6)
    throw EllipseFittingException(FIT_TOO_FEW_POINTS);
  if (y.size() < n)
    throw EllipseFittingException(FIT_TOO_FEW_POINTS);

  float mx = 0, sx = 0, my = 0, sy = 0;
  Normalisation(x, n, mx, sx);
  Normalisation(y, n, my, sy);

  // The scatter matrix of the normalised points, the whole matrix accumulated.
  TNT::Array2D<float> s(6, 6, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const float px = (static_cast<float>(x[i]) - mx) / sx;
    const float py = (static_cast<float>(y[i]) - my) / sy;
    const float r[6] = {px * px, px * py, py * py, px, py, 1.0f};
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k)
        s[j][k] += r[j] * r[k];
  }

  const TNT::Array2D<float> s1 = Block(s, 0, 0);
  const TNT::Array2D<float> s2 = Block(s, 0, 3);
  const TNT::Array2D<float> s2t = Block(s, 3, 0);
  const TNT::Array2D<float> s3 = Block(s, 3, 3);

  // The constraint with its sign turned, so that the ellipse is the one negative eigenvalue.
  TNT::Array2D<float> c1(3, 3, 0.0f);
  c1[0][2] = -2.0f;
  c1[1][1] = 1.0f;
  c1[2][0] = -2.0f;

  const TNT::Array2D<float> s3Inverse = Inverse3x3(s3);
  if (s3Inverse.dim1() != 3 || !AllFinite(s3Inverse))
    throw EllipseFittingException(FIT_COLLINEAR);
  const TNT::Array2D<float> t = Multiply3x3(s3Inverse, s2t);
  const TNT::Array2D<float> m = Multiply3x3(Inverse3x3(c1), Subtract3x3(s1, Multiply3x3(s2, t)));
  // The general eigenvalue decomposition need not end on a system without values, nor on one
  // that is nothing but rounding: when the points fix no conic of their own (too few distinct
  // ones), the reduced system cancels down to the float noise of the scatter matrix.
  if (!AllFinite(m))
    throw EllipseFittingException(FIT_DEGENERATE_SYSTEM);
  if (!(MaxAbs(m) > kRoundingShare * MaxAbs(s1)))
    throw EllipseFittingException(FIT_DEGENERATE_SYSTEM);

  // The decomposition runs on the float matrix widened to double, and its results are narrowed
  // back: the toolkit's iteration ends on a test against the double epsilon, which a float
  // instance need never reach (it can loop for ever on an ill-conditioned system).
  TNT::Array2D<double> wide(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      wide[i][j] = m[i][j];
  JAMA::Eigenvalue<double> eigen(wide);
  TNT::Array1D<double> wideValues;
  TNT::Array2D<double> wideVectors;
  eigen.getRealEigenvalues(wideValues);
  eigen.getV(wideVectors);
  if (wideValues.dim1() != 3 || wideVectors.dim1() != 3 || wideVectors.dim2() != 3)
    throw EllipseFittingException(FIT_NO_EIGENVALUES);
  TNT::Array1D<float> values(3);
  TNT::Array2D<float> vectors(3, 3);
  for (int i = 0; i < 3; ++i) {
    values[i] = static_cast<float>(wideValues[i]);
    for (int j = 0; j < 3; ++j)
      vectors[i][j] = static_cast<float>(wideVectors[i][j]);
  }

  int finite = 0, below = 0, index = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::isfinite(values[k]))
      ++finite;
    if (values[k] < 1e-10f) {
      ++below;
      index = k;
    }
  }
  if (finite < 3)
    throw EllipseFittingException(FIT_NON_FINITE_EIGEN);
  if (below == 0)
    throw EllipseFittingException(FIT_NO_SOLUTION);
  if (below > 1)
    throw EllipseFittingException(FIT_AMBIGUOUS);

  TNT::Array1D<float> a1(3);
  for (int i = 0; i < 3; ++i)
    a1[i] = vectors[i][index];
  const TNT::Array1D<float> a2 = NegatedProduct3x3(t, a1);
  const float A = a1[0], B = a1[1], C = a1[2], D = a2[0], E = a2[1], F = a2[2];

  // The conic in the units of the input points.
  const float sx2 = sx * sx, sy2 = sy * sy;
  const float Ap = A * sy2;
  const float Bp = B * sx * sy;
  const float Cp = C * sx2;
  const float Dp = -2 * A * sy2 * mx - B * sx * sy * my + D * sx * sy2;
  const float Ep = -B * sx * sy * mx - 2 * C * sx2 * my + E * sx2 * sy;
  const float Fp = A * sy2 * mx * mx + B * sx * sy * mx * my + C * sx2 * my * my - D * sx * sy2 * mx -
                   E * sx2 * sy * my + F * sx2 * sy2;

  // Centre, semi-axes and rotation.
  const float angle = 0.5f * std::atan2(Bp, Ap - Cp);
  const float c = std::cos(angle), sn = std::sin(angle);
  const float Au = Dp * c + Ep * sn;
  const float Av = -Dp * sn + Ep * c;
  const float Auu = Ap * c * c + Cp * sn * sn + Bp * c * sn;
  const float Avv = Ap * sn * sn + Cp * c * c - Bp * c * sn;
  const float tu = -Au / (2 * Auu);
  const float tv = -Av / (2 * Avv);
  const float w = Fp - Auu * tu * tu - Avv * tv * tv;

  EllipseParameters result;
  result.centreX = tu * c - tv * sn;
  result.centreY = tu * sn + tv * c;
  result.radiusX = SignedSqrt(-w / Auu);
  result.radiusY = SignedSqrt(-w / Avv);
  result.angle = angle;
  return result;
}

float WrapAngle(float a)
{
  if (a > kPi)
    return a - std::floor((a + kPi) / (2 * kPi)) * 2 * kPi;
  if (a < -kPi)
    return a - std::ceil((a - kPi) / (2 * kPi)) * 2 * kPi;
  return a;
}

C3MatrixTransform SoftIronTransform(const EllipseParameters& p)
{
  const C3MatrixTransform r = C3MatrixTransform::Rotation(-p.angle, C3Vector(0, 0, 1));
  const float radius = p.radiusX > p.radiusY ? p.radiusX : p.radiusY;
  const C3MatrixTransform scale = C3MatrixTransform::Diagonal(radius / p.radiusX, radius / p.radiusY, 1);
  return r.Transposed() * scale * r;
}

} // namespace MathUtilities

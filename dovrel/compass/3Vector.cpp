#include "dovrel/compass/3Vector.h"

#include <algorithm>
#include <cmath>

namespace {

float AbsSum(float a, float b, float c, float d = 0.0f)
{
  return std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
}

} // namespace

// ---- C3Vector ----

float C3Vector::Length() const
{
  return std::sqrt(Dot(*this));
}

bool C3Vector::NearlyEqual(const C3Vector& b) const
{
  return AbsSum(x - b.x, y - b.y, z - b.z) < 0.001f;
}

bool C3Vector::TightlyEqual(const C3Vector& b) const
{
  return AbsSum(x - b.x, y - b.y, z - b.z) < 1e-7f;
}

float C3Vector::AngleTo(const C3Vector& b) const
{
  return std::acos(std::clamp(Normalised().Dot(b.Normalised()), -1.0f, 1.0f));
}

C3Vector C3Vector::ProjectionOn(const C3Vector& b) const
{
  const C3Vector unit = b.Normalised();
  return unit * Dot(unit);
}

C3Vector C3Vector::RejectionFrom(const C3Vector& b) const
{
  return *this - ProjectionOn(b);
}

float C3Vector::SignedAngleTo(const C3Vector& b, const C3Vector& axis) const
{
  if (*this == axis || b == axis)
    return 0.0f;
  const C3Vector from = RejectionFrom(axis).Normalised();
  const C3Vector to = b.RejectionFrom(axis).Normalised();
  return std::atan2(from.Cross(to).Dot(axis), from.Dot(to));
}

// ---- C3MatrixTransform ----

C3MatrixTransform C3MatrixTransform::Diagonal(float a, float b, float c)
{
  return C3MatrixTransform({a, 0, 0, 0, b, 0, 0, 0, c});
}

C3MatrixTransform C3MatrixTransform::FromRows(const C3Vector& r0, const C3Vector& r1, const C3Vector& r2)
{
  const C3Vector units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const C3Vector rows[3] = {r0, r1, r2};
  C3MatrixTransform result;
  for (int i = 0; i < 3; ++i) {
    const C3Vector row = rows[i].Length() == 0.0f ? units[i] : rows[i].Normalised();
    result(i, 0) = row.x;
    result(i, 1) = row.y;
    result(i, 2) = row.z;
  }
  return result;
}

C3MatrixTransform C3MatrixTransform::Rotation(float angle, const C3Vector& axis)
{
  const C3Vector u = axis.Normalised();
  const float x = u.x, y = u.y, z = u.z;
  const float s = std::sin(angle), c = std::cos(angle), k = 1.0f - c;
  return C3MatrixTransform({x * x * k + c, x * y * k - z * s, x * z * k + y * s, //
                            x * y * k + z * s, y * y * k + c, y * z * k - x * s, //
                            x * z * k - y * s, y * z * k + x * s, z * z * k + c});
}

C3MatrixTransform C3MatrixTransform::FromQuaternion(const C3Quaternion& q)
{
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  return C3MatrixTransform({1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), //
                            2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), //
                            2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)});
}

C3MatrixTransform C3MatrixTransform::operator*(const C3MatrixTransform& b) const
{
  C3MatrixTransform result;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k)
        sum += (*this)(i, k) * b(k, j);
      result(i, j) = sum;
    }
  return result;
}

C3Vector C3MatrixTransform::operator*(const C3Vector& v) const
{
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

C3Vector C3MatrixTransform::TransposeTimes(const C3Vector& v) const
{
  return Transposed() * v;
}

C3MatrixTransform C3MatrixTransform::Transposed() const
{
  return C3MatrixTransform({m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]});
}

std::array<float, 16> C3MatrixTransform::Homogeneous() const
{
  return {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, 0, 0, 0, 1};
}

// ---- C3Quaternion ----

C3Quaternion C3Quaternion::operator*(const C3Quaternion& p) const
{
  return {w * p.w - x * p.x - y * p.y - z * p.z, w * p.x + x * p.w + y * p.z - z * p.y,
          w * p.y + y * p.w + z * p.x - x * p.z, w * p.z + z * p.w + x * p.y - y * p.x};
}

float C3Quaternion::Norm() const
{
  return std::sqrt(w * w + x * x + y * y + z * z);
}

float C3Quaternion::Angle() const
{
  return 2.0f * std::acos(w);
}

bool C3Quaternion::NearlyEqual(const C3Quaternion& p) const
{
  return AbsSum(w - p.w, x - p.x, y - p.y, z - p.z) < 0.001f;
}

bool C3Quaternion::SameRotation(const C3Quaternion& p) const
{
  return std::min(AbsSum(w - p.w, x - p.x, y - p.y, z - p.z), AbsSum(w + p.w, x + p.x, y + p.y, z + p.z)) < 0.001f;
}

C3Vector C3Quaternion::Rotate(const C3Vector& v) const
{
  return ((*this) * C3Quaternion(0.0f, v) * Conjugate()).Vector();
}

C3Vector C3Quaternion::RotateInverse(const C3Vector& v) const
{
  return Conjugate().Rotate(v);
}

C3Plane C3Quaternion::Rotate(const C3Plane& plane) const
{
  return C3Plane(Rotate(plane.Normal()), plane.DistanceTerm());
}

C3Quaternion C3Quaternion::FromAxisAngle(const C3Vector& axis, float angle)
{
  if (angle == 0.0f)
    return {1, 0, 0, 0};
  return {std::cos(angle / 2), axis.Normalised() * std::sin(angle / 2)};
}

C3Quaternion C3Quaternion::FromMatrix(const C3MatrixTransform& m)
{
  const float m00 = m(0, 0), m11 = m(1, 1), m22 = m(2, 2);
  const float trace = 1.0f + m00 + m11 + m22;
  if (trace > 0.0f) {
    const float w = std::sqrt(trace) / 2;
    const float k = 0.25f / w;
    return {w, (m(2, 1) - m(1, 2)) * k, (m(0, 2) - m(2, 0)) * k, (m(1, 0) - m(0, 1)) * k};
  }
  if (m00 > m11 && m00 > m22) {
    const float x = std::sqrt(1.0f + m00 - m11 - m22) / 2;
    const float k = 0.25f / x;
    return {(m(2, 1) - m(1, 2)) * k, x, (m(0, 1) + m(1, 0)) * k, (m(0, 2) + m(2, 0)) * k};
  }
  if (m11 > m22) {
    const float y = std::sqrt(1.0f - m00 + m11 - m22) / 2;
    const float k = 0.25f / y;
    return {(m(0, 2) - m(2, 0)) * k, (m(0, 1) + m(1, 0)) * k, y, (m(1, 2) + m(2, 1)) * k};
  }
  const float z = std::sqrt(1.0f - m00 - m11 + m22) / 2;
  const float k = 0.25f / z;
  return {(m(1, 0) - m(0, 1)) * k, (m(0, 2) + m(2, 0)) * k, (m(1, 2) + m(2, 1)) * k, z};
}

C3Quaternion C3Quaternion::FromVectors(const C3Vector& a, const C3Vector& b)
{
  const C3Vector axis = a.Normalised().Cross(b.Normalised());
  const float angle = a.AngleTo(b);
  const float length = axis.Length();
  const float k = length > 0.0001f ? std::sin(angle / 2) / length : 0.5f;
  return {std::cos(angle / 2), axis * k};
}

C3Quaternion C3Quaternion::FromVectorsAbout(const C3Vector& a, const C3Vector& b, const C3Vector& axis)
{
  return FromAxisAngle(axis, a.SignedAngleTo(b, axis));
}

// ---- C3Plane ----

C3Plane::C3Plane(const C3Vector& normal, float distance)
{
  const C3Vector n = normal.Normalised();
  nx = n.x;
  ny = n.y;
  nz = n.z;
  d = distance;
}

C3Plane::C3Plane(const C3Vector& normal, const C3Vector& point) : C3Plane(normal, 0.0f)
{
  d = point.Dot(Normal());
}

C3Vector C3Plane::Intersection(const C3Vector& p, const C3Vector& v) const
{
  const float t = -SignedDistance(p) / Normal().Dot(v);
  return p + v * t;
}

bool C3Plane::NearlyEqual(const C3Plane& b) const
{
  return (Normal().NearlyEqual(b.Normal()) && std::fabs(d - b.d) < 0.001f) ||
         (Normal().NearlyEqual(-b.Normal()) && std::fabs(d + b.d) < 0.001f);
}

C3Plane C3Plane::Transformed(const C3MatrixTransform& m) const
{
  return C3Plane(m * Normal(), d);
}

// The single-precision 3D value types of the compass and of the tilting attachments: C3Vector,
// the 3x3 matrix C3MatrixTransform (row by row, multiplying column vectors from the left),
// the quaternion C3Quaternion (scalar first) and the plane C3Plane (unit normal n and distance
// term d of n.p = d). Angles are radians. Default construction leaves the components unset, as
// plain value types do.
#pragma once

#include <array>

class C3Vector {
public:
  C3Vector() = default;
  C3Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  C3Vector operator+(const C3Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
  C3Vector operator-(const C3Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
  C3Vector operator-() const { return {-x, -y, -z}; }
  C3Vector operator*(float s) const { return {x * s, y * s, z * s}; }
  C3Vector operator/(float s) const { return *this * (1.0f / s); }
  C3Vector& operator+=(const C3Vector& b) { return *this = *this + b; }
  C3Vector& operator-=(const C3Vector& b) { return *this = *this - b; }
  C3Vector& operator*=(float s) { return *this = *this * s; }
  C3Vector& operator/=(float s) { return *this = *this / s; }
  // All three components equal.
  bool operator==(const C3Vector& b) const { return x == b.x && y == b.y && z == b.z; }

  float Dot(const C3Vector& b) const { return x * b.x + y * b.y + z * b.z; }
  C3Vector Cross(const C3Vector& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  float Length() const;
  float Distance(const C3Vector& b) const { return (*this - b).Length(); }
  // No test for a zero vector: it gives non-finite components.
  C3Vector Normalised() const { return *this * (1.0f / Length()); }
  // Sum of the absolute component differences below 0.001, or below 1e-7 for the tight form.
  bool NearlyEqual(const C3Vector& b) const;
  bool TightlyEqual(const C3Vector& b) const;
  // acos of the dot product of both normalised, clamped to [-1, 1].
  float AngleTo(const C3Vector& b) const;
  C3Vector ProjectionOn(const C3Vector& b) const;
  C3Vector RejectionFrom(const C3Vector& b) const;
  // The angle from this vector to `b` seen about `axis`, signed by the axis' direction; 0 when
  // either vector is exactly the axis.
  float SignedAngleTo(const C3Vector& b, const C3Vector& axis) const;

  float x, y, z;
};

inline C3Vector operator*(float s, const C3Vector& a)
{
  return a * s;
}

class C3Quaternion;

class C3MatrixTransform {
public:
  C3MatrixTransform() = default;
  // Row by row.
  explicit C3MatrixTransform(const std::array<float, 9>& elements) : m(elements) {}

  static C3MatrixTransform Diagonal(float a, float b, float c);
  static C3MatrixTransform Identity() { return Diagonal(1, 1, 1); }
  // Each row normalised; a row of length exactly 0 becomes the unit vector of its own index.
  static C3MatrixTransform FromRows(const C3Vector& r0, const C3Vector& r1, const C3Vector& r2);
  // Rotation by `angle` about `axis` (normalised first), right-handed.
  static C3MatrixTransform Rotation(float angle, const C3Vector& axis);
  static C3MatrixTransform FromQuaternion(const C3Quaternion& q);

  C3MatrixTransform operator*(const C3MatrixTransform& b) const;
  C3Vector operator*(const C3Vector& v) const;
  // transpose(M) * v.
  C3Vector TransposeTimes(const C3Vector& v) const;
  C3MatrixTransform Transposed() const;
  float operator()(int row, int column) const { return m[static_cast<std::size_t>(row * 3 + column)]; }
  float& operator()(int row, int column) { return m[static_cast<std::size_t>(row * 3 + column)]; }
  // All nine elements equal.
  bool operator==(const C3MatrixTransform& b) const { return m == b.m; }
  // The 4x4 row-major form: M in the upper-left block, 1 in the last element, zeros elsewhere.
  std::array<float, 16> Homogeneous() const;

  std::array<float, 9> m;
};

class C3Plane;

class C3Quaternion {
public:
  C3Quaternion() = default;
  C3Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
  C3Quaternion(float w_, const C3Vector& v) : w(w_), x(v.x), y(v.y), z(v.z) {}

  C3Quaternion operator*(const C3Quaternion& p) const;
  C3Quaternion& operator*=(const C3Quaternion& p) { return *this = *this * p; }
  C3Quaternion operator+(const C3Quaternion& p) const { return {w + p.w, x + p.x, y + p.y, z + p.z}; }
  C3Quaternion operator-(const C3Quaternion& p) const { return {w - p.w, x - p.x, y - p.y, z - p.z}; }
  bool operator==(const C3Quaternion& p) const { return w == p.w && x == p.x && y == p.y && z == p.z; }

  C3Quaternion Conjugate() const { return {w, -x, -y, -z}; }
  // The conjugate: unit quaternions are assumed.
  C3Quaternion Inverse() const { return Conjugate(); }
  float Norm() const;
  C3Vector Vector() const { return {x, y, z}; }
  C3Vector Axis() const { return Vector().Normalised(); }
  float Angle() const;
  // Sum of the absolute component differences below 0.001.
  bool NearlyEqual(const C3Quaternion& p) const;
  // As NearlyEqual, also against -p (q and -q are one rotation).
  bool SameRotation(const C3Quaternion& p) const;
  C3Vector Rotate(const C3Vector& v) const;
  C3Vector RotateInverse(const C3Vector& v) const;
  // The normal rotated and normalised; the distance term is kept (a rotation about the origin
  // keeps every plane's distance from it).
  C3Plane Rotate(const C3Plane& plane) const;

  // (1, 0, 0, 0) for an angle of exactly 0, whatever the axis.
  static C3Quaternion FromAxisAngle(const C3Vector& axis, float angle);
  // Shepperd's method.
  static C3Quaternion FromMatrix(const C3MatrixTransform& m);
  // The rotation that turns the direction of `a` into that of `b`.
  static C3Quaternion FromVectors(const C3Vector& a, const C3Vector& b);
  // The rotation about `axis` by the signed angle from `a` to `b` about it.
  static C3Quaternion FromVectorsAbout(const C3Vector& a, const C3Vector& b, const C3Vector& axis);

  float w, x, y, z;
};

class C3Plane {
public:
  C3Plane() = default;
  // The normal is normalised.
  C3Plane(const C3Vector& normal, float distance);
  C3Plane(const C3Vector& normal, const C3Vector& point);

  C3Vector Normal() const { return {nx, ny, nz}; }
  float DistanceTerm() const { return d; }
  // Positive on the side the normal points to.
  float SignedDistance(const C3Vector& p) const { return p.Dot(Normal()) - d; }
  C3Vector Projection(const C3Vector& p) const { return p - Normal() * SignedDistance(p); }
  // The point where the line through `p` along `v` meets the plane; no test for a parallel line.
  C3Vector Intersection(const C3Vector& p, const C3Vector& v) const;
  // The same plane within 0.001, with either orientation of the normal.
  bool NearlyEqual(const C3Plane& b) const;
  // The normal multiplied by `m` and normalised; the distance term is kept.
  C3Plane Transformed(const C3MatrixTransform& m) const;

  float nx, ny, nz, d;
};

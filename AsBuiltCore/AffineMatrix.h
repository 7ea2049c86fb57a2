// Routines on 4 x 4 row-major matrices of doubles (translation in entries 3, 7 and 11) that place
// rendered surface rasters on screen. Every result must be a buffer of its own: the inputs are read
// while it is written.
#pragma once

namespace asbuilt_core {

// result = inverse of the rigid transform m: transposed linear part, translation -R^T t, last row
// (0, 0, 0, 1). m's last row is not read.
void InvertRigidTransform(double* result, const double* m);
// result = b x a.
void MultiplyMatrices(const double* a, double* result, const double* b);
// Four points of three doubles, each transformed by m's first three rows.
void TransformPoints4(const double* m, double* result, const double* points);

struct Matrix4d {
  // The same inverse as InvertRigidTransform.
  static void InverseRigid(const double* m, double* result) { InvertRigidTransform(result, m); }
  // result = left x right.
  static void Multiply(const double* left, const double* right, double* result)
  {
    MultiplyMatrices(right, result, left);
  }
};

struct Matrix3x4d {
  // The four points b transformed by the affine rows of a, into c.
  static void Multiply(const double* a, const double* b, double* c) { TransformPoints4(a, c, b); }
};

} // namespace asbuilt_core

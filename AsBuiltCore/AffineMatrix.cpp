/*
 * Inverts rigid transforms, composes 4 x 4 matrices and moves four points at once, in plain loops
 * that keep no state between calls.
 */
#include "AsBuiltCore/AffineMatrix.h"

namespace asbuilt_core {

void InvertRigidTransform(double* result, const double* m)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      result[4 * r + c] = m[4 * c + r];
  // Row i of the transposed part is column i of m, hence m[i], m[4 + i] and m[8 + i]; a pure shift
  // by 5 along x gives -5.
  for (int i = 0; i < 3; ++i)
    result[4 * i + 3] = -(m[i] * m[3] + m[4 + i] * m[7] + m[8 + i] * m[11]);
  result[12] = result[13] = result[14] = 0.0;
  result[15] = 1.0;
}

void MultiplyMatrices(const double* a, double* result, const double* b)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += b[4 * r + k] * a[4 * k + c];
      result[4 * r + c] = sum;
    }
}

void TransformPoints4(const double* m, double* result, const double* points)
{
  for (int p = 0; p < 4; ++p) {
    const double* in = points + 3 * p;
    for (int r = 0; r < 3; ++r)
      result[3 * p + r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3];
  }
}

} // namespace asbuilt_core

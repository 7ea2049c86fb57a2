// The 3x3 single-precision matrix operations the ellipse fit is built from, on the numerical
// toolkit's arrays.
#pragma once

#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>

namespace MathUtilities {

// A inverse by an LU decomposition with partial pivoting solved against the identity; an empty
// (0 x 0) array for a singular A.
TNT::Array2D<float> Inverse3x3(const TNT::Array2D<float>& a);
// A * B, each element summed over k = 0, 1, 2 in that order.
TNT::Array2D<float> Multiply3x3(const TNT::Array2D<float>& a, const TNT::Array2D<float>& b);
TNT::Array2D<float> Subtract3x3(const TNT::Array2D<float>& a, const TNT::Array2D<float>& b);
// -(A * v), accumulated from zero.
TNT::Array1D<float> NegatedProduct3x3(const TNT::Array2D<float>& a, const TNT::Array1D<float>& v);

} // namespace MathUtilities

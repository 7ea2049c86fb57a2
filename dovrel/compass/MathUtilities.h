// MathUtilities: the direct least-squares ellipse fit of the compass calibration and the angle
// helpers around it, in single precision. The 3x3 matrix operations the fit is built from take
// the numerical toolkit's arrays and are declared in MathUtilities3x3.h.
#pragma once

#include "dovrel/compass/3Vector.h"

#include <stdexcept>
#include <vector>

namespace MathUtilities {

// A fitted ellipse: centre, the semi-axes along its rotated u and v axes (negative when the
// conic is not an ellipse along that axis), and the rotation of u from the x axis in
// [-pi/2, pi/2].
struct EllipseParameters {
  float centreX;
  float centreY;
  float radiusX;
  float radiusY;
  float angle;
};

// Why a fit failed.
enum EllipseFitCode : int {
  FIT_TOO_FEW_POINTS = 0,      // fewer than six points
  FIT_NO_EIGENVALUES = 1,      // the decomposition did not give three eigenvalues
  FIT_NON_FINITE_EIGEN = 2,    // an eigenvalue is infinite or NaN
  FIT_NO_SOLUTION = 3,         // no eigenvalue below 1e-10: no ellipse
  FIT_AMBIGUOUS = 4,           // more than one eigenvalue below 1e-10
  FIT_DEGENERATE_RANGE = 5,    // x or y spans no range (or none a float can hold)
  FIT_COLLINEAR = 6,           // the points lie on one line: the linear block is singular
  FIT_DEGENERATE_SYSTEM = 7,   // the reduced system is not finite, or nothing but rounding
};

class EllipseFittingException : public std::runtime_error {
public:
  explicit EllipseFittingException(int code_) : std::runtime_error("Ellipse fitting failed."), code(code_) {}
  int code;
};

// The ellipse through the points (x[i], y[i]) by the numerically stable direct least-squares
// fit; `y` is read at the indices of `x`. Throws EllipseFittingException, never computing on a
// degenerate system.
EllipseParameters FitEllipse(const std::vector<double>& x, const std::vector<double>& y);

// `a` brought into [-pi, pi] by whole turns; pi and -pi stay as they are.
float WrapAngle(float a);

// The matrix that turns the fitted ellipse into a circle of its larger semi-axis, leaving z
// alone: transpose(R) * diag(r/radiusX, r/radiusY, 1) * R, R the rotation about z by -angle.
C3MatrixTransform SoftIronTransform(const EllipseParameters& p);

} // namespace MathUtilities

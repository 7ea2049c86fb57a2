// The excavator's outlines in its machine and segment frames, and the drawing rules its plan,
// profile and section views share: which section faces face the viewer, where the cutting-edge
// squares sit and when a tilting bucket goes behind the arm.
#include "rigvane/excavators/ExcavatorOutlines.h"

#include "tessam/GeoLine.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// The section's cutting-edge squares are this many pixels apart and this many across (half).
constexpr double kEdgeSquareSpacing = 10.0;
constexpr LONG kEdgeSquareHalf = 2;

// The corners run round the perimeter, not diagonally, so they form a polygon. Neither pair of
// bounds has to be in ascending order: the body passes its front northing first, the cab its rear.
void Rectangle(double north0, double north1, double east0, double east1, double elevation,
               std::vector<CGeoPoint>& out)
{
  out.clear();
  out.emplace_back(north0, east0, elevation);
  out.emplace_back(north0, east1, elevation);
  out.emplace_back(north1, east1, elevation);
  out.emplace_back(north1, east0, elevation);
}

// A profile outline from (along, up) pairs in multiples of `scale`, easting 0.
template <std::size_t N>
void ScaledOutline(const double (&pairs)[N][2], double alongScale, double upScale, std::vector<CGeoPoint>& out)
{
  // Every outline function empties `out` first, so callers can reuse one vector between calls.
  out.clear();
  for (const auto& p : pairs)
    out.emplace_back(p[0] * alongScale, 0.0, p[1] * upScale);
}

// The end of a sloped line from `from` at a fixed bearing of half a turn; only length and slope
// angle vary, which keeps the bucket's points in one vertical plane.
CGeoPoint Step(CGeoPoint from, double slopeLength, double slopeAngle)
{
  CGeoLine line;
  line.SetSlope(from, kPi, slopeLength, slopeAngle);
  return line.EndPt();
}

CGeoPoint Offset(CGeoPoint base, double north, double east, double elevation)
{
  return CGeoPoint(base.Northing() + north, base.Easting() + east, base.Elevation() + elevation);
}

// lower < beta < upper where a bound divided by a zero cosine is infinite.
double Divided(double bound, double c)
{
  return c == 0.0 ? std::numeric_limits<double>::infinity() : bound / c;
}

} // namespace

void ExcavatorPlanBodyOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out)
{
  const double L = d.boomLength;
  Rectangle(d.pivotNorth + 0.3 * L, d.pivotNorth - 0.4 * L, d.pivotEast - 0.315 * L, d.pivotEast + 0.315 * L,
            d.pivotElevation, out);
}

// The cab shares the body's front edge (0.3 L) and left edge (-0.315 L). For L = 5 it is 1.75 long
// and spans 1.575 to 0.525 left of the pivot.
void ExcavatorPlanCabOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out)
{
  const double L = d.boomLength;
  Rectangle(d.pivotNorth - 0.05 * L, d.pivotNorth + 0.3 * L, d.pivotEast - 0.315 * L, d.pivotEast - 0.105 * L,
            d.pivotElevation, out);
}

void ExcavatorProfileCabOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out)
{
  const double L = d.boomLength;
  const double n = d.pivotNorth, e = d.pivotEast, z = d.pivotElevation;
  out.clear();
  // The cab's floor, 0.105 L above the pivot, is also the top of the upper body, and both fronts
  // lie at 0.175 L; change these factors in both functions or the shapes come apart.
  out.emplace_back(n + 0.175 * L, e, z + 0.105 * L);
  out.emplace_back(n + 0.0875 * L, e, z + 0.455 * L);
  out.emplace_back(n - 0.28 * L, e, z + 0.455 * L);
  out.emplace_back(n - 0.28 * L, e, z + 0.105 * L);
}

void ExcavatorProfileUpperBodyOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out)
{
  const double L = d.boomLength;
  const double n = d.pivotNorth, e = d.pivotEast, z = d.pivotElevation;
  // With L = 5 and a pivot height of 1.5 the top lies 0.525 above the pivot and the bottom 0.45
  // below it, which is 1.05 above the ground.
  const double bottom = z + 0.105 * L - 0.65 * d.pivotHeight;
  out.clear();
  out.emplace_back(n + 0.175 * L, e, z + 0.105 * L);
  out.emplace_back(n + 0.175 * L, e, bottom);
  out.emplace_back(n - 0.525 * L, e, bottom);
  out.emplace_back(n - 0.525 * L, e, z + 0.105 * L);
}

void ExcavatorTrackOutline(const ExcavatorOutlineDimensions& d, std::vector<CGeoPoint>& out)
{
  const double L = d.boomLength;
  // The end radius grows with both booms: L = 5 without a secondary boom gives 0.25, so the ends
  // are 0.5 high and the block on top reaches 0.625.
  const double rho = 0.05 * (L + d.secondaryBoomLength);
  const double ground = d.pivotElevation - d.pivotHeight;
  const double front = d.pivotNorth + 0.175 * L;
  const double rear = front - 0.7 * L;
  const double e = d.pivotEast;
  out.clear();
  out.emplace_back(front, e, ground);
  out.emplace_back(rear, e, ground);
  // The rear end: from the bottom round the back up to the top, in 30-degree facets.
  for (int k = 1; k <= 6; ++k) {
    const double t = k * 30.0 * kDegree;
    // Step 0 would be the rear ground point already added, so k starts at 1; k = 6 lands straight
    // above it at 2 rho.
    out.emplace_back(rear - rho * std::sin(t), e, ground + rho - rho * std::cos(t));
  }
  out.emplace_back(rear + 0.28 * L, e, ground + 2.5 * rho);
  out.emplace_back(rear + 0.42 * L, e, ground + 2.5 * rho);
  out.emplace_back(front, e, ground + 2.0 * rho);
  // The front end: from the top round the front down to the ground.
  for (int k = 1; k <= 6; ++k) {
    const double t = k * 30.0 * kDegree;
    // Step 0 is the front top point added just before. The last step comes back to the front
    // ground point, so the outline closes on its first point.
    out.emplace_back(front + rho * std::sin(t), e, ground + rho + rho * std::cos(t));
  }
}

void ExcavatorBoomOutline(double L, bool withSecondaryBoom, std::vector<CGeoPoint>& out)
{
  if (withSecondaryBoom) {
    // The end runs past the joint at 1.0 L, so the secondary boom overlaps it instead of leaving a
    // gap.
    static constexpr double kSplitBoom[4][2] = {{-0.05, 0.05}, {1.08, 0.08}, {1.05, -0.08}, {-0.05, -0.05}};
    ScaledOutline(kSplitBoom, L, L, out);
    return;
  }
  static constexpr double kBoom[9][2] = {{-0.025, 0.083}, {0.3, 0.25},     {0.4, 0.25},
                                         {0.997, 0.035},  {1.017, -0.008}, {0.977, -0.035},
                                         {0.37, 0.05},    {0.34, 0.05},    {0.025, -0.043}};
  ScaledOutline(kBoom, L, L, out);
}

// Only the length scales with L2. With L = 5 and L2 = 2 the near end is 0.4 above and below the
// axis, the same as the split boom's far end, whatever L2 is.
void ExcavatorSecondaryBoomOutline(double L2, double L, std::vector<CGeoPoint>& out)
{
  static constexpr double kSecondary[4][2] = {{-0.08, 0.08}, {1.05, 0.06}, {1.05, -0.06}, {-0.08, -0.08}};
  ScaledOutline(kSecondary, L2, L, out);
}

void ExcavatorStickOutline(double S, std::vector<CGeoPoint>& out)
{
  static constexpr double kStick[4][2] = {{-0.15, 0.12}, {1.03, 0.03}, {1.03, -0.03}, {-0.03, -0.03}};
  ScaledOutline(kStick, S, S, out);
}

// Built first with the pivot at the origin and the tooth at northing f, then turned into the
// attachment frame at the end. The order of the points is part of the contract: one added before
// the tooth would shift kExcavatorBucketToothIndex.
void ExcavatorBucketOutline(double f, double A, bool mirrored, std::vector<CGeoPoint>& out)
{
  out.clear();
  out.emplace_back(0.0, 0.0, -0.02 * f);
  out.emplace_back(0.5 * f, 0.0, 0.05 * f);
  const CGeoPoint tooth(f, 0.0, 0.0);
  const CGeoPoint lip = Step(tooth, 0.03 * f * std::cos(A), A - kPi / 2.0);
  out.push_back(lip);
  out.push_back(Step(lip, 0.1 * f * std::cos(A), A));
  out.push_back(lip);
  out.push_back(tooth);
  // The floor, then the back as a quarter circle of radius 0.3 f in six 15-degree chords.
  CGeoPoint at = Step(tooth, 0.5 * f, A);
  out.push_back(at);
  // A chord of 15 degrees on radius r is 2 r sin 7.5 degrees, here about 0.078 f; six of them,
  // each turned a further 15 degrees, make the quarter turn.
  const double chord = 2.0 * 0.3 * f * std::sin(7.5 * kDegree);
  for (int k = 1; k <= 6; ++k) {
    at = Step(at, chord, A - 15.0 * k * kDegree);
    out.push_back(at);
  }
  // Turned by a quarter turn about the across axis (along becomes down) and lifted by f: the tooth
  // point comes to the origin and the pivot f above it; mirrored by a half turn about the vertical.
  for (CGeoPoint& p : out) {
    // All three coordinates are read before SetGrid overwrites them. The tooth (f, 0, 0) becomes
    // (0, 0, 0), and the pivot's place at the origin becomes (0, 0, f).
    const double north = p.Elevation();
    const double elevation = f - p.Northing();
    const double east = p.Easting();
    p.SetGrid(mirrored ? -north : north, mirrored ? -east : east, elevation);
  }
}

// The faces are built from the same six corner points, so neighbouring faces meet exactly along
// their edges.
void ExcavatorSectionOutline(double W, double f, double A, double sideAngle, DWORD flags, double wheelSize,
                             ExcavatorSectionOutlines& out)
{
  out.left.SetGrid(0.0, -W / 2.0, 0.0);
  out.right.SetGrid(0.0, W / 2.0, 0.0);
  const bool sided = (flags & kExcavatorAttachmentSideAngle) != 0;
  // A side angle widens the top by s on each side: f = 1, A = 90 degrees and a side angle of 45
  // degrees give s = 1. Angles of 5 degrees or less give no widening, since the small tangent
  // would make s huge or divide by zero.
  const double s = sided && sideAngle > 5.0 * kDegree ? std::sin(A) * f / std::tan(sideAngle) : 0.0;
  // Without the side-angle flag the back is drawn in by 5 percent a side instead: W = 2 puts its
  // corners at -0.9 and 0.9.
  const double m = sided ? 0.0 : 0.05 * W;
  const double depth = 0.48 * f;
  const double rise = 0.64 * f;
  const double sigma = (flags & kExcavatorAttachmentMirrored) ? -1.0 : 1.0;
  const CGeoPoint& l = out.left;
  const CGeoPoint& r = out.right;
  const CGeoPoint topLeft = Offset(l, 0.0, -s, f);
  const CGeoPoint topRight = Offset(r, 0.0, s, f);
  const CGeoPoint backLeft = Offset(l, sigma * depth, m, rise);
  const CGeoPoint backRight = Offset(r, sigma * depth, -m, rise);
  out.opening = {l, topLeft, topRight, r};
  out.top = {topLeft, backLeft, backRight, topRight};
  out.back = {l, backLeft, backRight, r};
  out.leftSide = {l, backLeft, topLeft};
  out.rightSide = {r, backRight, topRight};
  // Emptied even without a wheel, so a reused `out` does not keep the wheel of an earlier
  // attachment.
  out.wheel.clear();
  if (flags & kExcavatorAttachmentCuttingWheel)
    out.wheel = {Offset(l, 0.0, 0.0, wheelSize), Offset(l, 0.0, 0.0, -wheelSize), Offset(r, 0.0, 0.0, -wheelSize),
                 Offset(r, 0.0, 0.0, wheelSize)};
}

// The half width is added to the easting alone, not at right angles to the line, so the true
// thickness equals `width` only when the arm runs along the northing.
void ExcavatorPlanArmRectangle(const CGeoPoint& start, const CGeoPoint& end, double width, std::vector<CGeoPoint>& out)
{
  CGeoPoint a = start, b = end;
  const double h = width / 2.0;
  out.clear();
  out.emplace_back(a.Northing(), a.Easting() - h, a.Elevation());
  out.emplace_back(b.Northing(), b.Easting() - h, b.Elevation());
  out.emplace_back(b.Northing(), b.Easting() + h, b.Elevation());
  out.emplace_back(a.Northing(), a.Easting() + h, a.Elevation());
}

// A roll of 60 degrees gives 0.5, one of 120 degrees gives 0 rather than -0.5. The face rules rely
// on this: a negative cosine would turn the sign of their bounds.
double ExcavatorSectionRollCosine(double roll) { return std::fabs(roll) < kPi / 2.0 ? std::cos(roll) : 0.0; }

bool ExcavatorSectionTopFaceShown(double beta, double c, bool mirrored)
{
  if (mirrored)
    return beta < Divided(0.9, c) || beta > 4.05 * c;
  // With c = 1 the face shows at beta 1 and 6 but not at 3. As c shrinks the two ranges grow
  // towards each other; at 0.5 they are below 4.428 and above 2.678, so every beta passes.
  return beta < Divided(2.214, c) || beta > 5.356 * c;
}

bool ExcavatorSectionBackFaceShown(double beta, double c, bool mirrored)
{
  if (mirrored)
    return beta > 2.059 * c && beta < Divided(5.65, c);
  // With c = 1 the window is half a turn wide: beta 3 passes, 0.5 and 4 do not. With c = 0 only a
  // beta of exactly 0 fails.
  return beta > 0.6435 * c && beta < Divided(3.785, c);
}

// The roll plays no part here, and for a given beta exactly one of the two mirror states shows the
// opening.
bool ExcavatorSectionOpeningShown(double beta, bool mirrored) { return mirrored ? beta <= kPi : beta > kPi; }

std::vector<POINT> ExcavatorEdgeSquareCentres(POINT p, POINT q)
{
  const double dx = static_cast<double>(q.x - p.x);
  const double dy = static_cast<double>(q.y - p.y);
  const double length = std::hypot(dx, dy);
  // A 25-pixel edge gives three squares, at 0, 10 and 20, and the one at Q makes four. When the
  // length is a multiple of 10 the last step already falls on Q, so that centre appears twice.
  const int n = 1 + static_cast<int>(length / kEdgeSquareSpacing);
  std::vector<POINT> centres;
  centres.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k < n; ++k) {
    // With P equal to Q the length is 0; t stays 0 to avoid dividing by it, and both centres are
    // the same point.
    const double t = length > 0.0 ? k * kEdgeSquareSpacing / length : 0.0;
    // floor(x + 0.5) is used because a plain cast cuts towards zero and would round negative
    // coordinates differently from positive ones.
    centres.push_back(POINT{static_cast<LONG>(std::floor(p.x + t * dx + 0.5)),
                            static_cast<LONG>(std::floor(p.y + t * dy + 0.5))});
  }
  centres.push_back(q);
  return centres;
}

void ExcavatorEdgeSquare(POINT c, POINT (&square)[4])
{
  square[0] = POINT{c.x - kEdgeSquareHalf, c.y - kEdgeSquareHalf};
  square[1] = POINT{c.x - kEdgeSquareHalf, c.y + kEdgeSquareHalf};
  square[2] = POINT{c.x + kEdgeSquareHalf, c.y + kEdgeSquareHalf};
  square[3] = POINT{c.x + kEdgeSquareHalf, c.y - kEdgeSquareHalf};
}

void ExcavatorMarkerTriangle(POINT tip, POINT (&triangle)[3])
{
  triangle[0] = tip;
  triangle[1] = POINT{tip.x - 6, tip.y - 16};
  triangle[2] = POINT{tip.x + 6, tip.y - 16};
}

double ExcavatorWrapTwoPi(double a)
{
  if (!std::isfinite(a))
    return a;
  // fmod keeps the sign of its argument: -pi/2 stays negative and becomes 3 pi/2 by the addition
  // below.
  double r = std::fmod(a, 2.0 * kPi);
  if (r < 0.0)
    r += 2.0 * kPi;
  // A tiny negative remainder plus 2 pi can round to 2 pi itself, which lies outside the half-open
  // range and so becomes 0.
  return r >= 2.0 * kPi ? 0.0 : r;
}

// CDrillMachine: the outlines the plan and profile views draw, all scaled from the rig's few
// dimensions (boom lengths, antenna baseline, pivot height), so that a rig of any size looks like
// a drill: a body with its cab, tracks with curved ends and a boom (a straight pair, or one curved
// boom without a secondary boom).
#include "rigvane/drills/DrillMachine.h"

#include "zentha/Geodesy.h"

#include <cmath>

namespace drill_outlines {

// Machine-local (ahead, right, up).
CGeoPoint At(double ahead, double right, double up) { return CGeoPoint(ahead, right, up); }

} // namespace drill_outlines

void CDrillMachine::CalcRawValues()
{
  using drill_outlines::At;
  // 1, 2. The centre of rotation and the working antenna offsets.
  m_bodyPOIs[kCenterOfRotation] = CGeoPoint(0.0, 0.0, 0.0);
  const XMLDrill& d = m_drill;
  m_mainAntennaOffset = {d.MainOffsetRight, d.MainOffsetAhead, d.MainOffsetAbove};
  m_auxAntennaOffset = {d.AuxOffsetRight, d.AuxOffsetAhead, d.AuxOffsetAbove};

  // 3. The boom pivot.
  CGeoPoint pivot = In2DMode() ? At(d.BoomPivotAheadOfCenterOfRotation, d.BoomPivotRightOfCenterOfRotation, 0.0)
                               : At(-d.MainOffsetAhead, -d.MainOffsetRight, -d.MainOffsetAbove);
  const double pa = pivot.Northing();
  const double pr = pivot.Easting();
  const double pu = pivot.Elevation();

  // 4, 5. The outlines start empty; the scales.
  const double L = d.BoomLength;
  const double L2 = d.SecondaryBoomLength;
  const double H = d.BoomPivotHeightAboveTracks;
  const double O = L + L2;
  const double B = 1.1 * geo_vector_length(m_auxAntennaOffset, m_mainAntennaOffset);
  const double b = B / 2;
  const double f = 0.15 * O;
  const double g = 0.3 * O;
  const double k = 0.1 * f;

  std::array<std::vector<CGeoPoint>, kOutlineCount> out;
  // 6. Body in plan.
  out[kBodyPlan] = {At(pa + g, pr + b, 0.0), At(pa + g - B, pr + b, 0.0), At(pa + g - B, pr + b - B, 0.0),
                    At(pa + g, pr + b - B, 0.0)};
  // 7. Cab in plan.
  const CGeoPoint c1 = At(pa + g, pr - f / 2 - 2 * k, 0.0);
  const CGeoPoint c2 = At(pa + g - b, pr - f / 2 - 2 * k, 0.0);
  const CGeoPoint c3 = At(pa + g - b, pr + b - B, 0.0);
  const CGeoPoint c4 = At(pa + g, pr + b - B, 0.0);
  out[kCabPlan] = {c1, c2, c3, c4};

  // 8. Booms in their own frame (along, 0, up).
  if (d.Flags & kSecondaryBoomFlag) {
    out[kBoomSide] = {At(-0.1 * L, 0.0, 0.1 * L), At(1.08 * L, 0.0, 0.08 * L), At(1.05 * L, 0.0, -0.08 * L),
                      At(-0.1 * L, 0.0, -0.1 * L)};
    out[kSecondaryBoomSide] = {At(-0.08 * L2, 0.0, 0.08 * L), At(1.05 * L2, 0.0, 0.06 * L),
                               At(1.05 * L2, 0.0, -0.06 * L), At(-0.08 * L2, 0.0, -0.08 * L)};
  } else {
    out[kBoomSide] = {At(-0.025 * L, 0.0, 0.083 * L), At(0.3 * L, 0.0, 0.25 * L),   At(0.4 * L, 0.0, 0.25 * L),
                      At(0.997 * L, 0.0, 0.035 * L),  At(1.017 * L, 0.0, -0.008 * L), At(0.977 * L, 0.0, -0.035 * L),
                      At(0.37 * L, 0.0, 0.1 * L),     At(0.34 * L, 0.0, 0.1 * L),   At(0.025 * L, 0.0, -0.043 * L)};
  }

  // 9. Cab and body in profile.
  const double s = 0.15 * B;
  const double q = 0.25 * B;
  const double a1a = pa + q;
  const double a1u = pu + s;
  out[kCabSide] = {At(a1a, pr, a1u), At(a1a - 0.125 * B, pr, a1u + b), At(pa - 0.4 * B, pr, a1u + b),
                   At(pa - 0.4 * B, pr, a1u)};
  const double d2u = a1u - 0.65 * H;
  out[kBodySide] = {At(a1a, pr, a1u), At(a1a, pr, d2u), At(a1a - B, pr, d2u), At(a1a - B, pr, a1u)};

  // 10. Tracks in profile, each end bent in 30-degree steps.
  const double w = 0.05 * O;
  const double u = 0.5 * w;
  const double v = w - (std::sqrt(3.0) / 2) * w;
  const double t1a = pa + q;
  const double t1u = pu - H;
  const double t2a = t1a - B;
  const double t5u = t1u + w;
  const double t8u = t5u + w;
  std::vector<CGeoPoint> track = {
      At(t1a, pr, t1u),           At(t2a, pr, t1u),
      At(t2a - u, pr, t1u + v),   At(t2a - w + v, pr, t1u + u),
      At(t2a - w, pr, t5u),       At(t2a - w + v, pr, t5u + u),
      At(t2a - u, pr, t5u + w - v), At(t2a, pr, t8u),
      At(t2a + 0.4 * B, pr, t8u + w / 2), At(t2a + 0.6 * B, pr, t8u + w / 2),
      At(t1a, pr, t8u),
      At(t1a + u, pr, t5u + w - v), At(t1a + w - v, pr, t5u + u),
      At(t1a + w, pr, t5u),       At(t1a + w - v, pr, t1u + u),
      At(t1a + u, pr, t1u + v),   At(t1a, pr, t1u),
  };
  out[kTrackSide] = std::move(track);

  std::lock_guard hold(m_drawingLock);
  m_points[kOrigin].SetGrid(0.0, 0.0, 0.0);
  m_points[kBoomPivot] = pivot;
  // The plan drawing builds the boom outlines in lists of its own; the members stay empty here.
  out[kBoomPlan] = m_outlines[kBoomPlan];
  out[kSecondaryBoomPlan] = m_outlines[kSecondaryBoomPlan];
  m_outlines = std::move(out);
}

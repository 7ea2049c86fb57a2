// Design searches of the cut/fill TIN: planes and TINs raised until cut and fill meet a target,
// least-squares planes (alone, jointly along hinge lines, through a line) and the searches of
// their gradients for the least earthwork. Every trial is evaluated by this cut/fill TIN, so
// the last evaluation stays in it.
#include "tessam/GeoCutFillTIN.h"

#include "tessam/BorrowedSurface.h"

#include "morvath/Geo7PTrans.h"
#include "morvath/GeoMatrix.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>
#include <functional>
#include <limits>

namespace {

// Compared with the slopes and the elevation coefficient alike, each of which must change by less
// than this.
constexpr double kConverged = 1e-7;       // change of fitted coefficients that ends the re-fits
constexpr double kSmallestStep = 1e-9;    // gradient steps of the plane search
constexpr double kSmallestLineStep = 1e-7;
constexpr double kImprovement = 0.5;      // volume change a trial must beat
constexpr double kStageImprovement = 1.0; // volume change a search stage must beat
constexpr double kRelativeChange = 0.01;  // volume change that makes a step too large
constexpr int kStepSearches = 100;        // bound of each step-size search

// Sets the plane's point (slopes kept).
void MovePlane(CGeoPlane& plane, const geo_nee& point)
{
  // The falls are read back from the plane and set again with the new point, so a sloping plane
  // moves without turning. Any other plane is set as a flat one at the point's elevation.
  if (plane.Method() == geoplane_Sloping)
    plane.SetSlopingPlane(point, plane.MainfallOrientation(), plane.Mainfall(), plane.Crossfall());
  else
    plane.SetFlatPlane(point);
}

void RaisePlane(CGeoPlane& plane, double h)
{
  geo_nee p = plane.PointOnSurface();
  p.elev += h;
  MovePlane(plane, p);
}

// Relative change of a volume; any change of a zero volume counts as large.
double Relative(double value, double reference)
{
  // A volume going from 1000 to 1020 gives 0.02, which is over kRelativeChange.
  if (reference != 0)
    return std::fabs(value - reference) / std::fabs(reference);
  return value == reference ? 0.0 : std::numeric_limits<double>::infinity();
}

// Solves the square system m · x = rhs by inversion; false when singular.
bool Solve(CGeoMatrix& m, const std::vector<double>& rhs, std::vector<double>& x)
{
  // The inversion works in place and the caller's matrix is lost, so a re-fit has to build its
  // system anew.
  if (!m.Invert())
    return false;
  const int n = m.RowOrder();
  x.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      x[static_cast<std::size_t>(i)] += m.Get(i, j) * rhs[static_cast<std::size_t>(j)];
  // A nearly singular matrix can pass the inversion and still give infinite or undefined numbers.
  // They are refused here, before they reach a plane.
  for (double v : x)
    if (!std::isfinite(v))
      return false;
  return true;
}

// Adds one weighted observation z ≈ a·dx + b·dy + c to the 3 × 3 block at (row, row).
void AddObservation(CGeoMatrix& m, std::vector<double>& rhs, int row, double dx, double dy, double z, double w)
{
  // The order dx, dy, 1 fixes the order of the unknowns: x[0] is the slope to the east, x[1] the
  // slope to the north and x[2] the elevation at the origin of dx and dy.
  const double v[3] = {dx, dy, 1.0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      m.Set(row + i, row + j, m.Get(row + i, row + j) + w * v[i] * v[j]);
    rhs[static_cast<std::size_t>(row + i)] += w * v[i] * z;
  }
}

} // namespace

std::vector<CGeoCutFillTIN::Centroid> CGeoCutFillTIN::Centroids(CGeoTIN* tin)
{
  std::vector<Centroid> out;
  AutoLock lock(*tin);
  const std::uint32_t n = tin->NumberOfPoints();
  for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t) {
    // A deleted triangle keeps its corners until the TIN is written; it is no ground to fit.
    if (tin->NthTriangle(t)->flags & GEOTIN_TRI_DELETED)
      continue;
    const std::uint32_t* v = tin->NthTriangle(t)->point;
    // A corner index outside the point list would read past its end, so such a triangle is passed
    // over.
    if (v[0] >= n || v[1] >= n || v[2] >= n)
      continue;
    const geotin_Point &a = *tin->NthPoint(v[0]), &b = *tin->NthPoint(v[1]), &c = *tin->NthPoint(v[2]);
    if (!(a.status & kValidPoint) || !(b.status & kValidPoint) || !(c.status & kValidPoint))
      continue;
    out.push_back({(a.nee.north + b.nee.north + c.nee.north) / 3, (a.nee.east + b.nee.east + c.nee.east) / 3,
                   (a.nee.elev + b.nee.elev + c.nee.elev) / 3, geo_triangle_area(a.nee, b.nee, c.nee)});
  }
  return out;
}

std::vector<CGeoCutFillTIN::Centroid> CGeoCutFillTIN::GroundCentroids(CGeoSurface* existing, Centroid& mean)
{
  // The mean is cleared before the first return, so a caller gets zeros and no centroids for a
  // missing or non-TIN ground.
  mean = Centroid{0, 0, 0, 0};
  if (!existing || existing->Type() != geosurf_TIN)
    return {};
  std::vector<Centroid> centroids = Centroids(static_cast<CGeoTIN*>(existing->Child()));
  // This is the plain mean, in which a small triangle counts as much as a large one. It serves as
  // origin of the fits and as their first elevation; areas enter later as weights.
  for (const Centroid& c : centroids)
    mean.north += c.north, mean.east += c.east, mean.elev += c.elev;
  if (!centroids.empty()) {
    const double n = double(centroids.size());
    mean.north /= n, mean.east /= n, mean.elev /= n;
  }
  return centroids;
}

// ----- Leveling ------------------------------------------------------------------------------------

int CGeoCutFillTIN::FixedPlane(CGeoPlane* plane, CGeoSurface* existing, double r, double tolerance, double b,
                               CProgressCtrl* progress, bool quick)
{
  if (!plane || !existing || existing->Type() != geosurf_TIN)
    return 0;
  // The perimeter is set aside while the plane is leveled and put back before the return, also
  // when the leveling fails.
  const CGeoPolyLine perimeter = plane->Perimeter();
  plane->SetPerimeter(CGeoPolyLine());
  int result = 1;
  {
    CBorrowedSurface design(plane, geosurf_Plane);
    SetSurfaces(design.get(), existing, progress, quick);
    double previous = 0.0;
    for (int pass = 0;; ++pass) {
      // A positive imbalance raises the plane, which turns cut into fill, and a negative one
      // lowers it.
      const double imbalance = Imbalance(r, b);
      if (std::fabs(imbalance) < tolerance)
        break;
      // Written as a negated comparison so that an undefined area also ends here instead of being
      // divided by.
      if (!(Area() > 0)) { // nothing to spread the imbalance over
        result = 0;
        break;
      }
      // An imbalance of 500 over an area of 10000 raises the plane by 0.05. The area and the
      // cut/fill line shift with the plane, so one step seldom suffices and the loop measures
      // again.
      double h = imbalance / Area();
      if ((m_cutVolume == 0 && h < 0 && b > 0) || (m_fillVolume == 0 && h > 0 && b < 0))
        h /= 2;
      RaisePlane(*plane, h);
      // The step h is already applied, so adding half of (previous − h) leaves a net move of their
      // mean. With previous = 0.04 and h = −0.02 the correction is 0.03 and the net move 0.01,
      // which damps a plane swinging about the target.
      if (pass + 1 >= kFixedPlanePasses) {
        // The last pass moves by the mean of the last two steps.
        RaisePlane(*plane, (previous - h) / 2);
        // The volumes must belong to the plane as it now lies, so it is evaluated once more. The
        // result stays 1 here whether or not the tolerance was met.
        SetSurfaces(design.get(), existing, progress, quick);
        break;
      }
      previous = h;
      SetSurfaces(design.get(), existing, progress, quick);
    }
  }
  m_design = nullptr; // the handle that held the plane is gone
  plane->SetPerimeter(perimeter);
  return result;
}

// Works like the plane leveling, but moves the caller's TIN itself: the shifts made so far stay in
// it, even when 0 is returned. A result of 1 can also mean that the passes were used up.
int CGeoCutFillTIN::FixedTIN(CGeoTIN* design, CGeoSurface* existing, double r, double tolerance, double b,
                             CProgressCtrl* progress)
{
  if (!design || !existing || existing->Type() != geosurf_TIN)
    return 0;
  int result = 1;
  {
    CBorrowedSurface surface(design, geosurf_TIN);
    SetSurfaces(surface.get(), existing, progress, false);
    // A bound on the passes: each pass is a full build of two TINs, and a design that cannot
    // reach the target (no overlap, a target beyond reach) would otherwise loop for ever.
    for (int pass = 0; pass < kFixedTINPasses; ++pass) {
      const double imbalance = Imbalance(r, b);
      if (std::fabs(imbalance) < tolerance)
        break;
      if (!(Area() > 0)) {
        result = 0;
        break;
      }
      // Only the third shift is set, so the points keep their plan position and the shape of the
      // design is unchanged.
      CGeo7PTrans shift(0.0, 0.0, imbalance / Area());
      design->GridTransform(shift);
      SetSurfaces(surface.get(), existing, progress, false);
    }
  }
  m_design = nullptr;
  return result;
}

// Levels several planes as one job: cut may be carried from one plane to another, so only the sum
// over all of them has to balance. Entry k of planes belongs to entry k of existing.
int CGeoCutFillTIN::FixedPlanes(int n, CGeoPlane* planes, CGeoTIN* existing, double r, double tolerance, double b,
                                CProgressCtrl* /*progress*/)
{
  if (n <= 0 || !planes || !existing)
    return 0;
  std::vector<double> areas(static_cast<std::size_t>(n), 0.0);
  double areaSum = 0.0;
  int result = 1;
  for (int pass = 0; pass < kFixedPlanesPasses; ++pass) {
    double cut = 0, fill = 0, lastCut = 0, lastFill = 0;
    areaSum = 0;
    for (int k = 0; k < n; ++k) {
      CBorrowedSurface design(&planes[k], geosurf_Plane);
      CBorrowedSurface ground(&existing[k], geosurf_TIN);
      SetCutFillSurfaces(design.get(), ground.get(), true);
      cut += lastCut = m_cutVolume;
      fill += lastFill = m_fillVolume;
      areaSum += areas[static_cast<std::size_t>(k)] = Area();
    }
    // Both handles were local to the loop above, so neither pointer may outlive it.
    m_design = m_existing = nullptr;
    // With b = 0, cut 1200, fill 500 and r = 1.2 the imbalance is 1200 − 600 = 600; over a total
    // area of 30000 every plane rises by 0.02.
    const double imbalance = b + cut - r * fill;
    if (std::fabs(imbalance) < tolerance)
      break;
    if (!(areaSum > 0)) {
      result = 0;
      break;
    }
    double step = imbalance / areaSum;
    if ((lastCut == 0 && step < 0 && b > 0) || (lastFill == 0 && step > 0 && b < 0))
      step /= 2;
    // One common step keeps the height differences between the planes, so planes that meet along a
    // hinge line still meet after leveling.
    for (int k = 0; k < n; ++k)
      RaisePlane(planes[k], step);
  }
  for (int k = 0; k < n; ++k) {
    planes[k].SetCutFillRatio(r);
    // The extra volume is shared by area: b = 300 over areas of 1000 and 2000 gives 100 and 200.
    // Without a total area the share is 0, which avoids a division by zero.
    planes[k].SetExtraImportVolume(b != 0 && areaSum > 0 ? b * areas[static_cast<std::size_t>(k)] / areaSum : 0.0);
  }
  return result;
}

// ----- Least-squares planes ------------------------------------------------------------------------

int CGeoCutFillTIN::BestFitPlane(CGeoPlane* plane, CGeoSurface* existing, double r, double tolerance, double b,
                                 CProgressCtrl* progress)
{
  Centroid mean{};
  const std::vector<Centroid> centroids = GroundCentroids(existing, mean);
  if (!plane || centroids.empty())
    return 0;
  // Coordinates are taken relative to the mean, since large grid values would swamp the slopes in
  // the normal equations. The coefficient c is therefore the elevation at the mean point.
  const double mn = mean.north, me = mean.east, mz = mean.elev;

  // Weighted fit z ≈ a·(east − me) + cb·(north − mn) + c; with r ≠ 1 the centroids above the
  // plane weigh r times more, re-fitted until the plane settles.
  double a = 0, cb = 0, c = mz;
  // Start values far from any real fit, so the first pass cannot be taken for a settled one.
  double lastA = 1e6, lastB = 1e6, lastC = 1e6;
  // With r = 1 the weights do not depend on the plane, so a second fit would repeat the first.
  for (int fit = 0; fit < (r == 1 ? 1 : kMaxFits); ++fit) {
    CGeoMatrix m(3, 3);
    std::vector<double> rhs(3, 0.0), x;
    for (const Centroid& q : centroids) {
      // The square of the area makes a triangle twice as large count four times as much.
      double w = q.area * q.area;
      // The test uses the plane of the previous fit; on the first pass that is the level plane
      // through the mean elevation.
      if (r != 1 && q.elev > a * (q.east - me) + cb * (q.north - mn) + c)
        w *= r;
      AddObservation(m, rhs, 0, q.east - me, q.north - mn, q.elev, w);
    }
    // Centroids that all lie on one line in plan leave the tilt open and the system singular. The
    // caller's plane has not been touched up to here.
    if (!Solve(m, rhs, x))
      return 0;
    a = x[0], cb = x[1], c = x[2];
    if (std::fabs(a - lastA) < kConverged && std::fabs(cb - lastB) < kConverged && std::fabs(c - lastC) < kConverged)
      break;
    lastA = a, lastB = cb, lastC = c;
  }

  const geo_nee through{mn, me, c};
  plane->SetPerimeter(CGeoPolyLine());
  // The fit gives gradients while the plane takes angles, hence the arc tangents. With orientation
  // 0 the main fall runs along north and the cross fall along east.
  plane->SetSlopingPlane(through, 0.0, std::atan(cb), std::atan(a));
  // The earthwork total of gradients (cross = d/d east, main = d/d north), leveled.
  bool failed = false;
  // Each trial turns the plane about its present point, which the previous leveling has moved, so
  // it starts near a balanced height. Leveling uses b = 0 and the quick build; the extra volume
  // enters only in the final call.
  auto total = [&](double cross, double main) {
    plane->SetSlopingPlane(plane->PointOnSurface(), 0.0, std::atan(main), std::atan(cross));
    if (!FixedPlane(plane, existing, r, tolerance, 0.0, progress, true))
      failed = true;
    // Fill is counted in units of cut: cut 1000 and fill 800 with r = 1.25 give 2000.
    return m_cutVolume + r * m_fillVolume;
  };
  const double t0 = total(a, cb);
  if (failed)
    return 0;

  // Step sizes: the largest power-of-ten step that changes the total by under 1 %, but by more
  // than the improvement a trial must show.
  auto stepSize = [&](const std::function<double(double)>& at) {
    // If 0.01 changes the total by 3 %, 0.001 is tried next; if that changes it by 0.2 % and by
    // more than kImprovement, s stays as it is and the search ends.
    double s = 0.01;
    // Remembers that a larger step was already refused, so a step growing again ends the search
    // instead of swinging between two powers of ten.
    bool decreased = false;
    for (int i = 0; i < kStepSearches; ++i) {
      const double t = at(s);
      const double dt = std::fabs(t - t0);
      const double before = s;
      if (Relative(t, t0) > kRelativeChange) {
        s /= 10, decreased = true;
      } else if (dt < kImprovement) {
        s *= 10;
        if (decreased)
          break;
      }
      if (s == before || s <= kSmallestStep)
        break;
    }
    return s;
  };
  double sc = stepSize([&](double s) { return total(a + s, cb); });
  double sm = stepSize([&](double s) { return total(a, cb + s); });

  // The base is the centre of a stage's grid and stays put while the best moves. The huge
  // previousStage keeps the first stage from ending the search for lack of gain.
  double baseC = a, baseM = cb, bestC = a, bestM = cb, tBest = t0, previousStage = 1e200;
  int trials = 0;
  for (int stage = 1;; ++stage) {
    double tLast = tBest;
    int direction = 0; // sign of the main offset of the stage's last improvement
    auto trial = [&](double co, double mo) {
      ++trials;
      const double t = total(baseC + co, baseM + mo);
      // Once the trials are used up, none counts as an improvement any more, so the nested walks
      // run out by themselves.
      const bool improved = trials <= kMaxTrials + 1 && tLast - t > kImprovement;
      if (improved) {
        tLast = t;
        if (mo != 0)
          direction = mo > 0 ? 1 : -1;
        if (t < tBest)
          tBest = t, bestC = baseC + co, bestM = baseM + mo;
      }
      return improved;
    };
    // Walks the main gradient at one cross offset, first to one side and, if nothing was gained
    // off the centre, once to the other.
    auto mainWalk = [&](double co) {
      // At cross offset 0 the centre is already known from the start or the stage before, so the
      // walk begins one step away from it.
      const double first = co == 0 ? sm : 0.0;
      bool improvedOff = trial(co, first) && first != 0;
      // Away from the centre, only the main offset 0 is tried until some trial has shown which way
      // the main gradient should go.
      if (co != 0 && direction == 0)
        return;
      int d = direction < 0 ? -1 : 1;
      // At co = 0 the trials run sm, 2·sm and on while they help. If both of these fail, the walk
      // turns and goes on from −sm.
      double mo = first + d * sm;
      bool turned = false;
      while (true) {
        const bool improved = trial(co, mo);
        if (improved) {
          improvedOff = improvedOff || mo != 0;
          mo += d * sm;
          continue;
        }
        if (improvedOff || turned)
          break;
        turned = true;
        d = -d;
        mo = d * sm;
      }
    };
    // Cross walk upwards from 0, then downwards from −sc, while each main walk still helps.
    for (double co = 0;; co += sc) {
      const double before = tLast;
      mainWalk(co);
      // The row at 0 may gain nothing without ending the walk, so at least one cross step upwards
      // is always tried.
      if (co != 0 && !(before - tLast > kImprovement))
        break;
    }
    for (double co = -sc;; co -= sc) {
      const double before = tLast;
      mainWalk(co);
      if (!(before - tLast > kImprovement))
        break;
    }
    if (stage >= kMaxStages || sc <= kSmallestStep || sm <= kSmallestStep || trials >= kMaxTrials)
      break;
    sc /= 10, sm /= 10;
    // The next stage searches around the best gradients found so far with steps a tenth as wide.
    baseC = bestC, baseM = bestM;
    if (previousStage - tBest <= kStageImprovement)
      break;
    previousStage = tBest;
  }

  // The plane still has the gradients of the last trial, which may have been a refused one, so the
  // best are set again before the full leveling with b.
  plane->SetSlopingPlane(plane->PointOnSurface(), 0.0, std::atan(bestM), std::atan(bestC));
  return FixedPlane(plane, existing, r, tolerance, b, progress, false);
}

// The line fixes the height of the plane, so nothing is leveled here. The one freedom left is the
// tilt about the line, searched for the smallest difference between cut and fill.
int CGeoCutFillTIN::BestFitPlaneThruLine(CGeoPlane* plane, CGeoSurface* existing, double /*unused*/, CGeoLine& line,
                                         CProgressCtrl* progress)
{
  Centroid mean{};
  const std::vector<Centroid> centroids = GroundCentroids(existing, mean);
  if (!plane || centroids.empty())
    return 0;
  const double mn = mean.north, me = mean.east;

  // Least squares with the plane held through both ends of the line (two multipliers).
  CGeoMatrix m(5, 5);
  std::vector<double> rhs(5, 0.0), x;
  for (const Centroid& q : centroids)
    AddObservation(m, rhs, 0, q.east - me, q.north - mn, q.elev, q.area * q.area);
  CGeoPoint& s = line.StartPt();
  CGeoPoint& e = line.EndPt();
  const double ends[2][3] = {{s.Easting() - me, s.Northing() - mn, s.Elevation()},
                             {e.Easting() - me, e.Northing() - mn, e.Elevation()}};
  // Each end adds the condition a·dx + cb·dy + c = its elevation, entered as a row and as the
  // matching column so that the system stays symmetric.
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      m.Set(3 + k, j, ends[k][j]);
      m.Set(j, 3 + k, ends[k][j]);
    }
    m.Set(3 + k, 2, 1.0);
    m.Set(2, 3 + k, 1.0);
    rhs[static_cast<std::size_t>(3 + k)] = ends[k][2];
  }
  // Ends that coincide in plan give two equal rows, hence a singular system and a result of 0.
  if (!Solve(m, rhs, x))
    return 0;
  const double a = x[0], cb = x[1], c = x[2];

  CBorrowedSurface design(plane, geosurf_Plane);
  plane->SetPerimeter(CGeoPolyLine());
  plane->SetSlopingPlane(geo_nee{mn, me, c}, 0.0, std::atan(cb), std::atan(a));
  auto evaluate = [&]() {
    SetSurfaces(design.get(), existing, progress, false);
    CalcVolumes();
  };
  evaluate();
  const double cut0 = m_cutVolume, fill0 = m_fillVolume;
  double bestD = std::fabs(m_cutVolume - m_fillVolume);

  // From now on the plane holds the line: main fall along it, cross fall searched.
  const double azimuth = line.GridAzimuth();
  const double grade = std::atan2(e.Elevation() - s.Elevation(), line.GridHDistance());
  const double across = geo_normalised_bearing(azimuth + std::numbers::pi / 2);
  // The fitted slope is projected on the direction square to the line. With a = 0.03, cb = 0.01
  // and a line due north, across points east and s0 is 0.03.
  const double s0 = a * std::sin(across) + cb * std::cos(across);
  geo_nee start;
  s.GetGrid(start);
  // The plane is set through the line's start with the grade along it unchanged, so both ends stay
  // on it for every gradient tried.
  auto at = [&](double gradient) {
    plane->SetSlopingPlane(start, azimuth, grade, std::atan(gradient));
    evaluate();
    return std::fabs(m_cutVolume - m_fillVolume);
  };

  double step = 0.01;
  bool decreased = false;
  for (int i = 0; i < kStepSearches; ++i) {
    at(s0 + step);
    const double before = step;
    if (Relative(m_cutVolume, cut0) > kRelativeChange || Relative(m_fillVolume, fill0) > kRelativeChange) {
      step /= 10, decreased = true;
    } else {
      step *= 10;
      if (decreased)
        break;
    }
    // The lower limit keeps ground whose volumes react strongly to the smallest tilt from driving
    // the step towards zero.
    if (step == before || !(step > kSmallestLineStep))
      break;
  }

  double best = s0, previousStage = 1e200;
  int trials = 0;
  for (int stage = 1;; ++stage) {
    const double base = best;
    auto accepted = [&](double gradient) {
      ++trials;
      const double d = at(gradient);
      if (bestD - d > kImprovement) {
        bestD = d, best = gradient;
        return true;
      }
      return false;
    };
    // The loops have no body because the condition does the work. Each walk ends at the first
    // gradient that fails to beat the best difference by kImprovement, and the trial limit is
    // tested first so that no further build is started.
    for (int k = 1; trials < kMaxTrials && accepted(base + k * step); ++k) {
    }
    for (int k = 1; trials < kMaxTrials && accepted(base - k * step); ++k) {
    }
    if (stage >= kMaxStages || !(step > kSmallestLineStep) || trials >= kMaxTrials ||
        previousStage - bestD <= kStageImprovement)
      break;
    previousStage = bestD;
    step /= 10;
  }
  // The last trial may have been refused, so the best gradient is put back into the plane.
  plane->SetSlopingPlane(start, azimuth, grade, std::atan(best));
  m_design = nullptr;
  return 1;
}

// Fits all planes in one system so that neighbours meet along their hinge lines, then levels them
// together. The ratio r plays no part in the fit, only in the leveling.
int CGeoCutFillTIN::BestFitPlanes(int n, CGeoPlane* planes, CGeoTIN* existing, const geocutfill_HingeLines& hinges,
                                  double r, double tolerance, double b, CProgressCtrl* progress)
{
  if (n <= 0 || !planes || !existing)
    return 0;
  std::vector<std::vector<Centroid>> all(static_cast<std::size_t>(n));
  double areaSum = 0, mn = 0, me = 0, mz = 0;
  std::size_t count = 0;
  for (int k = 0; k < n; ++k) {
    all[static_cast<std::size_t>(k)] = Centroids(&existing[k]);
    // One mean over all TINs gives the planes a common origin, which the hinge conditions need to
    // compare their heights.
    for (const Centroid& c : all[static_cast<std::size_t>(k)])
      areaSum += c.area, mn += c.north, me += c.east, mz += c.elev, ++count;
  }
  if (count == 0 || !(areaSum > 0))
    return 0;
  mn /= count, me /= count, mz /= count;
  const int hingeCount = static_cast<int>(hinges.size());
  // Three unknowns for each plane and two multipliers for each hinge: 3 planes with 2 hinges give
  // 13.
  const int size = 3 * n + 2 * hingeCount;
  CGeoMatrix m(size, size);
  std::vector<double> rhs(static_cast<std::size_t>(size), 0.0), x;
  // Brings the weights to the order of 1 in total, so that they do not dwarf the hinge rows. Four
  // triangles of area 50 give 4 / 200² = 0.0001 and a weight of 0.25 each. A common factor does
  // not change the fitted planes.
  const double scale = double(count) / (areaSum * areaSum);
  for (int k = 0; k < n; ++k)
    for (const Centroid& q : all[static_cast<std::size_t>(k)])
      AddObservation(m, rhs, 3 * k, q.east - me, q.north - mn, q.elev, q.area * q.area * scale);
  for (int j = 0; j < hingeCount; ++j) {
    const geocutfill_HingeLine& h = hinges[static_cast<std::size_t>(j)];
    // An index out of range would address a block outside the planes' part of the matrix, and a
    // hinge needs two different planes.
    if (h.plane1 < 0 || h.plane1 >= n || h.plane2 < 0 || h.plane2 >= n || h.plane1 == h.plane2)
      return 0;
    CGeoPoint ends[2] = {h.start, h.end};
    for (int e = 0; e < 2; ++e) {
      const int row = 3 * n + 2 * j + e;
      // The row states that the height of plane1 minus that of plane2 is 0 at this end, so its
      // right side stays 0. Two planes equal at both ends are equal along the whole line; the
      // elevations of the hinge points are not used.
      const double v[3] = {ends[e].Easting() - me, ends[e].Northing() - mn, 1.0};
      for (int i = 0; i < 3; ++i) {
        m.Set(row, 3 * h.plane1 + i, v[i]);
        m.Set(3 * h.plane1 + i, row, v[i]);
        m.Set(row, 3 * h.plane2 + i, -v[i]);
        m.Set(3 * h.plane2 + i, row, -v[i]);
      }
    }
  }
  // A hinge listed twice repeats its rows and makes the system singular. The planes are still
  // unchanged at this return.
  if (!Solve(m, rhs, x))
    return 0;
  for (int k = 0; k < n; ++k)
    planes[k].SetSlopingPlane(geo_nee{mn, me, x[static_cast<std::size_t>(3 * k + 2)]}, 0.0,
                              std::atan(x[static_cast<std::size_t>(3 * k + 1)]),
                              std::atan(x[static_cast<std::size_t>(3 * k)]));
  return FixedPlanes(n, planes, existing, r, tolerance, b, progress);
}

#include "velmora/render3d/PlaneGridLines.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qelv_3d_render {

namespace {

using irr::core::vector2df;
using irr::core::vector3df;

// One intersection of a grid line with the outline, and the key it sorts by.
struct svect {
  float x, y;
  bool byX;
  float Key() const { return byX ? x : y; }
};

// The plane's elevation over a working point: the plane of normal (A, C, B) through the scene
// origin.
class ElevationPlane {
public:
  ElevationPlane(double a, double b, double c)
  {
    m_n = vector3df(static_cast<float>(a), static_cast<float>(c), static_cast<float>(b));
    const float length = m_n.getLength();
    if (length != 0.0f)
      m_n /= length;
  }
  // Y where the vertical through (x, 0, y) meets the plane; 0 for a plane that stands upright
  // (or an unusable normal), which no vertical meets once.
  float Y(float x, float y) const
  {
    if (!(std::fabs(m_n.Y) > 1e-12f))
      return 0.0f;
    return -(m_n.X * x + m_n.Z * y) / m_n.Y;
  }
  vector3df Scene(const vector2df& p) const { return vector3df(p.X, Y(p.X, p.Y), p.Y); }

private:
  vector3df m_n;
};

void AppendSceneLine(TerrainTree::MeshList& list, const vector3df& a, const vector3df& b, irr::u32 colour)
{
  const vector3df normal(0, 0, 0);
  const irr::core::vector2df tc(0, 0);
  TerrainTree::AppendLine(list, irr::video::S3DVertex(a, normal, irr::video::SColor(colour), tc),
                          irr::video::S3DVertex(b, normal, irr::video::SColor(colour), tc));
}

// The number of lines on either side of the centroid for a pass of this spacing over an
// extent, or -1 when the pass draws none.
long LinesPerSide(double extent, double spacing)
{
  if (!(spacing > 0.0) || !std::isfinite(spacing))
    return -1;
  const double m = std::floor(extent / spacing);
  if (!std::isfinite(m) || m < 0 || m > kMaxGridLinesPerSide)
    return -1;
  return static_cast<long>(m);
}

} // namespace

bool IntersectGridLine(const vector2df& l0, const vector2df& l1, const vector2df& e0, const vector2df& e1,
                       vector2df& point)
{
  const float den = (l1.X - l0.X) * (e1.Y - e0.Y) - (e1.X - e0.X) * (l1.Y - l0.Y);
  if (std::fabs(den) < 1e-6f)
    return false;
  const float t = ((l1.X - l0.X) * (l0.Y - e0.Y) - (l0.X - e0.X) * (l1.Y - l0.Y)) / den;
  if (t < 0.0f || t > 1.0f)
    return false;
  point = e0 + (e1 - e0) * t;
  return true;
}

bool BuildPlaneGridLines(CGeoPlane& plane, CGeoTIN& tin, PlaneLineLists& out)
{
  out.AcrossFall.clear();
  out.AlongFall.clear();
  out.Outline.clear();
  if (tin.NumberOfRegions() == 0)
    return false;
  const geo_nee centroid = tin.Centroid();

  // The outline in working coordinates; a region point out of range ends the outline there.
  const geotin_Polygon* region = tin.NthRegion(0);
  std::vector<vector2df> outline;
  outline.reserve(region->count);
  for (std::uint32_t i = 0; i < region->count; ++i) {
    const std::uint32_t p = region->points[i];
    if (p >= tin.NumberOfPoints())
      break;
    const geo_nee& nee = tin.NthPoint(p)->nee;
    outline.emplace_back(static_cast<float>(nee.east - centroid.east),
                         static_cast<float>(nee.north - centroid.north));
  }
  const std::size_t n = outline.size();
  if (n == 0)
    return false;

  const auto width = static_cast<float>(tin.MaxEasting() - tin.MinEasting());
  const auto depth = static_cast<float>(tin.MaxNorthing() - tin.MinNorthing());

  // Turns the north axis onto the main-fall bearing (alpha degrees counter-clockwise).
  const double alpha = -plane.MainfallOrientation();
  // A bearing that is no number turns no grid: only the outline is drawn.
  const bool gridUsable = std::isfinite(alpha);
  const double cs = std::cos(alpha);
  const double sn = std::sin(alpha);
  auto rotate = [cs, sn](vector2df p) {
    return vector2df(static_cast<float>(p.X * cs - p.Y * sn), static_cast<float>(p.X * sn + p.Y * cs));
  };

  double a = 0, b = 0, c = 0, d = 0;
  plane.GetPlaneParameters(a, b, c, d);
  const ElevationPlane elevation(a, b, c);

  struct Pass {
    double spacing;
    float extent;
    bool acrossFall;
    TerrainTree::MeshList* list;
    irr::u32 colour;
  };
  const Pass passes[2] = {
      {plane.GridInterval(), depth, true, &out.AcrossFall, kAcrossFallColour},
      {plane.GridIntervalCross(), width, false, &out.AlongFall, kAlongFallColour},
  };
  std::vector<svect> found;
  for (const Pass& pass : passes) {
    const long m = gridUsable ? LinesPerSide(pass.extent, pass.spacing) : -1;
    const auto s = static_cast<float>(pass.spacing);
    for (long k = m; k >= -m; --k) {
      const float offset = static_cast<float>(k) * s;
      vector2df l0, l1;
      if (pass.acrossFall) {
        l0 = vector2df(width, offset);
        l1 = vector2df(-width, offset);
      } else {
        l0 = vector2df(offset, depth);
        l1 = vector2df(offset, -depth);
      }
      l0 = rotate(l0);
      l1 = rotate(l1);
      found.clear();
      for (std::size_t i = 0; i < n; ++i) {
        vector2df hit;
        if (IntersectGridLine(l0, l1, outline[i], outline[(i + 1) % n], hit))
          found.push_back(svect{hit.X, hit.Y, pass.acrossFall});
      }
      // An odd count (a line through an outline vertex, reported by both its edges) cannot be
      // paired into inside segments: the whole line is left out.
      if (found.empty() || found.size() % 2 != 0)
        continue;
      std::stable_sort(found.begin(), found.end(),
                       [](const svect& p, const svect& q) { return p.Key() < q.Key(); });
      for (std::size_t i = 0; i + 1 < found.size(); i += 2)
        AppendSceneLine(*pass.list, elevation.Scene({found[i].x, found[i].y}),
                        elevation.Scene({found[i + 1].x, found[i + 1].y}), pass.colour);
    }
  }

  for (std::size_t i = 0; i < n; ++i)
    AppendSceneLine(out.Outline, elevation.Scene(outline[i]), elevation.Scene(outline[(i + 1) % n]),
                    kOutlineColour);
  return true;
}

} // namespace qelv_3d_render

// Whole-polyline geometry of a project: sideways offset with arcs kept concentric, chaining
// polylines end to end, and an arc cut into chords within a tolerance.
#include "project/QJ3File.h"

#include "project/OffsetLines.h"
#include "project/PLineChain.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kMinArcRadius = 0.001;

// The arc from `from` to `to` with the bulge of `from`; false when straight or too small.
bool ArcOf(const qjfile_PLVertex& from, const qjfile_PLVertex& to, CGeoArc& arc)
{
  if (from.bulge == 0.0)
    return false;
  const double sweep = 4.0 * std::atan(std::fabs(from.bulge));
  const double radius = geo_horz_dist(from.nez, to.nez) / (2.0 * std::sin(sweep / 2.0));
  if (!(radius >= kMinArcRadius))
    return false;
  arc.Set(CGeoPoint(from.nez), CGeoPoint(to.nez), radius, sweep, from.bulge < 0.0 ? 1 : 0);
  return true;
}

double Radius(const qjfile_PLVertex& from, const qjfile_PLVertex& to)
{
  if (from.bulge == 0.0)
    return qjfile_StraightRadius;
  return geo_horz_dist(from.nez, to.nez) / (2.0 * std::sin(2.0 * std::atan(std::fabs(from.bulge))));
}

} // namespace

void CQJ3File::OffsetPLine(std::uint16_t layer, std::uint16_t pline, double a, double dz)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || PL(layer, pline).vertices.size() < 2)
    return;
  Lock lock(*this);
  const qjfile_VertexList& V = PL(layer, pline).vertices;
  const std::size_t n = V.size();
  const bool closed = (PL(layer, pline).flags & qjfile_PLClosed) != 0;

  // Phase 1: a clean copy without repeated vertices and without arcs the offset would turn
  // inside out. At the open ends such an arc goes with its end vertex; elsewhere (and anywhere
  // on a closed polyline) it becomes its chord.
  std::vector<qjfile_PLVertex> L;
  std::vector<double> R;
  for (std::size_t v = 0; v < n; ++v) {
    const std::size_t w = (v + 1) % n;
    const bool lastOfOpen = !closed && v + 1 == n;
    if (!lastOfOpen && geo_horz_dist(V[v].nez, V[w].nez) < 0.001)
      continue;
    L.push_back(V[v]);
    R.push_back(Radius(V[v], V[w]));
    CGeoArc arc;
    if (lastOfOpen || !ArcOf(V[v], V[w], arc))
      continue;
    const double radius = R.back();
    const bool insideOut = (a > radius && V[v].bulge < 0.0) || (a < -radius && V[v].bulge > 0.0);
    if (!insideOut)
      continue;
    if (!closed && v == 0) {
      L.pop_back();
      R.pop_back();
    } else if (!closed && v + 2 == n) {
      L.back().bulge = 0.0;
      R.back() = qjfile_StraightRadius;
      break;
    } else {
      L.back().bulge = 0.0;
      R.back() = qjfile_StraightRadius;
    }
  }
  const std::size_t m = L.size();
  if (m < 2)
    return;
  std::vector<qjfile_PLVertex> B = L;

  // The bulge of the segment from I to G after both ends moved: the same centre, the radius
  // changed by the offset, over the new chord; an arc of more than half a turn stays one.
  auto rebulge = [&](std::size_t I, std::size_t G) {
    B[I].bulge = 0.0;
    if (L[I].bulge == 0.0)
      return;
    const double rho = L[I].bulge < 0.0 ? R[I] - a : R[I] + a;
    if (std::fabs(rho) < 0.0005)
      return;
    const double d = geo_horz_dist(B[I].nez, B[G].nez) / (2.0 * rho);
    if (!(std::fabs(d) < 1.0))
      return;
    const bool major = 4.0 * std::atan(std::fabs(L[I].bulge)) > std::numbers::pi;
    const double half = major ? std::numbers::pi - std::asin(d) : std::asin(d);
    const double b = std::tan(half / 2.0);
    B[I].bulge = L[I].bulge < 0.0 ? -b : b;
  };

  // Phase 2: the new positions.
  for (std::size_t G = 0; G < m; ++G) {
    const std::size_t I = G == 0 ? m - 1 : G - 1;
    const std::size_t N = (G + 1) % m;
    CGeoPoint at;
    CGeoArc arc;
    if (G == 0 && !closed) {
      if (ArcOf(L[0], L[1], arc))
        arc.GridHorzOffsetPoint(0.0, a, at);
      else
        CGeoLine(L[0].nez, L[1].nez).GridHorzOffsetPoint(0.0, a, at, 0.0);
    } else if (G == m - 1 && !closed) {
      if (ArcOf(L[I], L[G], arc)) {
        arc.GridHorzOffsetPoint(arc.GridArcLength(), a, at);
      } else {
        CGeoLine in(L[I].nez, L[G].nez);
        in.GridHorzOffsetPoint(in.GridHDistance(), a, at, 0.0);
      }
    } else {
      CGeoLine q(L[I].nez, L[G].nez), r(L[G].nez, L[N].nez);
      if (designfile::LinesOverlap(q, r))
        r.GridHorzOffsetPoint(0.0, a, at, 0.0);
      else if (ArcOf(L[I], L[G], arc))
        arc.GridHorzOffsetPoint(arc.GridArcLength(), a, at);
      else if (!designfile::ParallelsMeet(q, r, a, at))
        r.GridHorzOffsetPoint(0.0, a, at, 0.0); // parallels that never meet within reach
    }
    B[G].nez = geo_nee{at.Northing(), at.Easting(), L[G].nez.elev + dz};
    if (G > 0)
      rebulge(I, G);
  }
  // The closing segment, once both its ends have moved.
  if (closed)
    rebulge(m - 1, 0);

  // Phase 3.
  m_plineIndex->DeletePolyline(layer, pline);
  qjfile_VertexList& target = PL(layer, pline).vertices;
  target.assign(B.begin(), B.end());
  m_plineIndex->InsertPolyline(this, layer, pline);
  m_modified = 1;
}

std::uint16_t CQJ3File::MergePLines(std::uint16_t layer, const std::vector<std::uint16_t>& plines, double tol)
{
  EnsureLinework();
  if (layer >= m_layers.size() || plines.empty() || m_layers[layer]->plines.size() < plines.size())
    return qjfile_None16;
  Lock lock(*this);
  std::vector<qj3_pline_entry> chain;
  for (std::uint16_t p : plines) {
    qj3_pline_entry entry;
    if (!qjfile_chain::MakeEntry(*this, layer, p, entry))
      return qjfile_None16;
    // A closed polyline keeps its closing segment: it ends where it starts.
    if (PLineClosed(layer, p) && PLineVCount(layer, p) > 1) {
      entry.closed = 1;
      entry.end = entry.start;
    }
    chain.push_back(entry);
  }
  if (!qjfile_chain::ChainEntries(chain, tol))
    return qjfile_None16;
  const std::uint16_t merged = CreateNewPLine(layer, 0, 0, 0);
  if (merged == qjfile_None16)
    return qjfile_None16;
  // A walk backwards takes each segment's bulge from its other end, with the turn reversed.
  geo_nee last{};
  qjfile_chain::WalkChain(
      *this, chain,
      [&](const qjfile_chain::Segment& s) {
        const double bulge = PL(layer, s.entry->pline).vertices[s.storedVertex].bulge;
        AddPLineVertex(layer, merged, s.from, s.entry->reversed ? -bulge : bulge);
      },
      [&](const qj3_pline_entry&, const geo_nee& end, bool) { last = end; });
  AddPLineVertex(layer, merged, last, 0.0);
  for (const qj3_pline_entry& x : chain)
    DeletePLine(layer, x.pline);
  PurgeDeletedPLines();
  RecomputePLineExtents(layer);
  m_modified = 1;
  return static_cast<std::uint16_t>(NumberOfPLines(layer, 0) - 1);
}

void CQJ3File::ExplodePLineBulge(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, double tol,
                                 std::vector<geo_nee>& points) const
{
  points.clear();
  if (layer >= m_layers.size() || pline >= NumberOfPLines(layer, 0) || vertex >= PL(layer, pline).vertices.size() ||
      PL(layer, pline).vertices.size() < 2)
    return;
  const double sweep = PLineBulgeAngle(layer, pline, vertex);
  const bool last = vertex + 1u == PL(layer, pline).vertices.size();
  if (sweep <= 0.0001 || (last && !PLineClosed(layer, pline)))
    return;
  CGeoArc arc;
  if (!GetPLineBulgeArc(layer, pline, vertex, arc))
    return;
  const double t = std::max(tol, 0.001);
  const double R = arc.Radius();
  const double step = R <= t ? std::numbers::pi / 2.0 : 2.0 * std::acos(1.0 - t / R);
  if (step < 0.0001)
    return;
  points.push_back(PL(layer, pline).vertices[vertex].nez);
  for (double g = step; g < sweep; g += step) {
    CGeoPoint p;
    arc.GridHorzPointByAngle(g, p);
    points.push_back(geo_nee{p.Northing(), p.Easting(), p.Elevation()});
  }
  CGeoPoint end = arc.EndPt();
  points.push_back(geo_nee{end.Northing(), end.Easting(), end.Elevation()});
}

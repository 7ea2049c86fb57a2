// Polyline geometry (bulge arcs, segment and polyline lengths, extents) and polyline editing,
// keeping the segment index, the layer extents and length totals and the modified flag in step.
#include "project/QJ3File.h"

#include "platform/mfc/AfxExceptions.h"
#include "project/QJ3FileInternal.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace qjfile_detail;

namespace {

// Compared for exact equality with the result of geo_gradient, so the digits matter: a shorter
// value would be a different double and could miss a vertical segment.
constexpr double kHalfPi = 1.5707963267948966;

// The bulge is the tangent of a quarter of the arc's included angle, so four times its arctangent
// gives the angle in radians. Bulge 1 gives 4 * atan(1) = pi, a half circle. The sign is dropped
// here; PLineBulgeDirection reports it.
double BulgeAngle(double bulge)
{
  return bulge == 0.0 ? 0.0 : 4.0 * std::atan(std::fabs(bulge));
}

// Both lengths of the segment from a to b at once, each as SegmentLength gives it.
void SegmentLengths(const qjfile_PLVertex& a, const qjfile_PLVertex& b, double& plan, double& slope)
{
  // Stays the horizontal length throughout; the elevations enter only when the slope length is
  // formed.
  double length;
  if (a.bulge != 0.0) {
    const double theta = BulgeAngle(a.bulge);
    // Half the chord is radius * sin(theta / 2). With a chord of 10 and bulge 1, theta is pi and
    // the radius is 10 / (2 * 1) = 5, so the arc is 5 * pi = 15.708 long. A nonzero bulge gives a
    // theta above 0, which keeps the divisor off zero.
    const double radius = geo_horz_dist(a.nez, b.nez) / (2.0 * std::sin(theta / 2.0));
    length = geo_arc_angle_to_length(theta, radius);
  } else {
    length = geo_horz_dist(a.nez, b.nez);
  }
  plan = length;
  if (a.bulge != 0.0) {
    // The rise is spread along the arc, not its chord: the segment is the helix over the arc.
    slope = std::hypot(length, geo_vert_dist(a.nez, b.nez));
    return;
  }
  const double g = geo_gradient(a.nez, b.nez);
  // Plan length over the cosine of the gradient angle gives the straight slope length: 30 across
  // and 40 up gives 50. On a vertical segment the plan length is 0 and the cosine is nearly 0, so
  // the quotient would lose the length; the height difference is taken instead.
  slope = g == kHalfPi || g == -kHalfPi ? std::fabs(geo_vert_dist(a.nez, b.nez)) : length / std::cos(g);
}

// Both lengths of the polyline, each summed as PolylineLength sums it.
void PolylineLengths(const qjfile_PLine& pline, double& plan, double& slope)
{
  // Set before the early return, so a polyline with fewer than two vertices yields 0 for both
  // lengths, even when it is flagged closed.
  plan = slope = 0.0;
  const std::size_t n = pline.vertices.size();
  if (n < 2)
    return;
  double p, s;
  for (std::size_t v = 0; v + 1 < n; ++v) {
    SegmentLengths(pline.vertices[v], pline.vertices[v + 1], p, s);
    plan += p;
    slope += s;
  }
  // The closing segment is not stored as a vertex of its own: it runs from the last vertex to the
  // first with the bulge of the last. Sides of 3, 4 and 5 from three vertices sum to 7 when open
  // and 12 when closed.
  if (pline.flags & qjfile_PLClosed) {
    SegmentLengths(pline.vertices[n - 1], pline.vertices[0], p, s);
    plan += p;
    slope += s;
  }
}

// The plan (or slope) length of the segment from a to b with the bulge of a.
double SegmentLength(const qjfile_PLVertex& a, const qjfile_PLVertex& b, bool slope)
{
  double plan, sloped;
  SegmentLengths(a, b, plan, sloped);
  return slope ? sloped : plan;
}

double PolylineLength(const qjfile_PLine& pline, bool slope)
{
  double plan, sloped;
  PolylineLengths(pline, plan, sloped);
  return slope ? sloped : plan;
}

} // namespace

// --- Arcs of single segments ---

double CQJ3File::PLineBulgeAngle(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
{
  return BulgeAngle(PL(layer, pline).vertices[vertex].bulge);
}

// The radius is always derived from the chord and the bulge, never stored. A chord of 8 has radius
// 5 for bulge 0.5 and for bulge 2 alike, since sin(theta / 2) is 0.8 in both cases; the angle
// tells the short arc from the long one.
double CQJ3File::PLineBulgeRadius(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
{
  const qjfile_VertexList& v = PL(layer, pline).vertices;
  // Tested first because a zero angle would put sin(0) = 0 in the divisor below. Callers have to
  // recognise qjfile_StraightRadius as a marker, not a measured radius.
  if (v[vertex].bulge == 0.0)
    return qjfile_StraightRadius;
  // The modulo takes the last vertex on to vertex 0, where the closing segment ends. A polyline
  // with one vertex is its own neighbour and gets a chord of 0.
  const double chord = geo_horz_dist(v[vertex].nez, v[(vertex + 1u) % v.size()].nez);
  return chord / (2.0 * std::sin(BulgeAngle(v[vertex].bulge) / 2.0));
}

int CQJ3File::PLineBulgeDirection(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
{
  // Returns 1 for a negative bulge and 0 for a positive one. A straight segment also gives 0, so
  // this result alone does not show that there is an arc.
  return PL(layer, pline).vertices[vertex].bulge < 0.0 ? 1 : 0;
}

// Returns false, leaving arc untouched, when the segment is straight or its radius is under 0.001.
// Callers then treat the segment as its chord, as PLineVAzimuth and FindPLine do.
bool CQJ3File::GetPLineBulgeArc(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, CGeoArc& arc) const
{
  const qjfile_VertexList& v = PL(layer, pline).vertices;
  if (v[vertex].bulge == 0.0)
    return false;
  const double radius = PLineBulgeRadius(layer, pline, vertex);
  // Written as a negated >= so that a NaN radius is refused too; radius < 0.001 would let it
  // through. Two vertices at the same place have a chord of 0, hence a radius of 0, and are
  // refused here.
  if (!(radius >= 0.001))
    return false;
  arc.Set(CGeoPoint(v[vertex].nez), CGeoPoint(v[(vertex + 1u) % v.size()].nez), radius,
          BulgeAngle(v[vertex].bulge), PLineBulgeDirection(layer, pline, vertex));
  return true;
}

// --- Segments and whole polylines ---

double CQJ3File::PLineVLength(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, bool slope) const
{
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return 0.0;
  Lock lock(*this);
  const qjfile_VertexList& v = PL(layer, pline).vertices;
  return SegmentLength(v[vertex], v[(vertex + 1u) % v.size()], slope);
}

// On an arc the direction is that of the curve where it leaves the vertex, not that of the chord.
// Numbers out of range give 0.0, which cannot be told from a true azimuth of zero.
double CQJ3File::PLineVAzimuth(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
{
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return 0.0;
  Lock lock(*this);
  const qjfile_VertexList& v = PL(layer, pline).vertices;
  const geo_nee& a = v[vertex].nez;
  const geo_nee& b = v[(vertex + 1u) % v.size()].nez;
  if (v[vertex].bulge != 0.0) {
    CGeoArc arc;
    // An arc too tight to be set is taken along its chord.
    if (GetPLineBulgeArc(layer, pline, vertex, arc))
      return arc.EntryAzimuth();
  }
  return geo_grid_bearing(a, b);
}

double CQJ3File::PLineVGrade(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex) const
{
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return 0.0;
  Lock lock(*this);
  const qjfile_VertexList& v = PL(layer, pline).vertices;
  return geo_gradient(v[vertex].nez, v[(vertex + 1u) % v.size()].nez);
}

double CQJ3File::PLineLength(std::uint16_t layer, std::uint16_t pline, bool slope) const
{
  if (!HasPLine(layer, pline))
    return 0.0;
  Lock lock(*this);
  return PolylineLength(PL(layer, pline), slope);
}

bool CQJ3File::PLineToGeoPolyline(std::uint16_t layer, std::uint32_t pline, CGeoPolyLine& line) const
{
  if (layer >= m_layers.size() || pline >= NumberOfPLines(layer, 0))
    return false;
  const qjfile_PLine& p = m_layers[layer]->plines[pline];
  return PLineToGeoPolyline(p.vertices, (p.flags & qjfile_PLClosed) != 0, line);
}

// Only the vertex positions are handed over, not the bulges, so an arc segment arrives as its
// chord. The output is cleared before the size check: with fewer than two vertices the caller gets
// false and an empty line.
bool CQJ3File::PLineToGeoPolyline(const qjfile_VertexList& vertices, bool closed, CGeoPolyLine& line)
{
  line.clear();
  if (vertices.size() < 2)
    return false;
  for (const qjfile_PLVertex& v : vertices)
    line.Add(CGeoPoint(v.nez));
  line.Close(closed ? 1 : 0);
  return true;
}

bool CQJ3File::RegionToGeoPolyline(const CQJ3Region& region, CGeoPolyLine& line)
{
  return PLineToGeoPolyline(region.vertices, true, line);
}

// Closing an already closed polyline changes nothing, so its closing segment is never indexed
// twice.
void CQJ3File::ClosePLine(std::uint16_t layer, std::uint16_t pline)
{
  EnsureLinework();
  if (!HasPLine(layer, pline))
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  m_modified = 1;
  if (p.flags & qjfile_PLClosed)
    return;
  p.flags |= qjfile_PLClosed;
  // The closing edge is filed under its start, the last vertex, and ends at vertex 0. A deleted
  // polyline has no edges in the index, so only its flag changes.
  if (!(p.flags & qjfile_PLDeleted) && !p.vertices.empty())
    m_plineIndex->InsertEdge(this, layer, pline, static_cast<int>(p.vertices.size() - 1), 0);
  // The extents cannot change by closing, but the layer's length totals gain the closing segment,
  // and this call recounts both.
  RecomputePLineExtents(layer);
}

void CQJ3File::UnclosePLine(std::uint16_t layer, std::uint16_t pline)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || !(PL(layer, pline).flags & qjfile_PLClosed))
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  if (!p.vertices.empty()) {
    // The last vertex's bulge shaped only the closing segment. Left in place, it would bend the
    // next segment if a vertex were appended. JoinSelectedPLines saves it before calling here and
    // puts it back.
    p.vertices.back().bulge = 0.0;
    m_plineIndex->DeleteEdge(layer, pline, static_cast<int>(p.vertices.size() - 1));
  }
  p.flags &= static_cast<std::uint16_t>(~qjfile_PLClosed);
  // A one-vertex polyline's closing edge starts at vertex 0 as its only edge did.
  RecomputePLineExtents(layer);
  m_modified = 1;
}

void CQJ3File::DeletePLine(std::uint16_t layer, std::uint16_t pline)
{
  EnsureLinework();
  if (!HasPLine(layer, pline))
    return;
  Lock lock(*this);
  // The record is only flagged and stays in the layer, so the numbers of the other polylines hold
  // until PurgeDeletedPLines erases it. The index edges are dropped at once, and the recount skips
  // flagged records.
  PL(layer, pline).flags |= qjfile_PLDeleted;
  m_plineIndex->DeletePolyline(layer, pline);
  RecomputePLineExtents(layer);
  m_modified = 1;
}

std::uint16_t CQJ3File::NumberOfPLines(std::uint16_t layer, int includeDeleted) const
{
  Lock lock(*this); // the plan window's render thread marks lines in view
  std::size_t n = 0;
  for (std::size_t i = 0; i < m_layers.size(); ++i) {
    if (layer != qjfile_AllLayers && i != layer)
      continue;
    for (const qjfile_PLine& p : m_layers[i]->plines)
      if (includeDeleted || !(p.flags & qjfile_PLDeleted))
        ++n;
  }
  return static_cast<std::uint16_t>(n);
}

std::uint16_t CQJ3File::NumberOfSelectedPLines(std::uint16_t layer) const
{
  if (layer >= m_layers.size())
    return 0;
  std::uint16_t n = 0;
  for (const qjfile_PLine& p : m_layers[layer]->plines)
    if (p.flags & qjfile_PLSelected)
      ++n;
  return n;
}

// --- Extents ---

void CQJ3File::WidenLayerExtents(qjfile_Layer& layer, const geo_nee& p)
{
  layer.maxEast = std::max(layer.maxEast, p.east);
  layer.maxNorth = std::max(layer.maxNorth, p.north);
  layer.minEast = std::min(layer.minEast, p.east);
  layer.minNorth = std::min(layer.minNorth, p.north);
}

void CQJ3File::ResetLayerExtentsFromVertices(qjfile_Layer& layer)
{
  // Starting from the empty values lets the extents shrink as well as grow. A layer with no live
  // vertices keeps them, and ProjectExtent reports the same values for a layer without data.
  layer.maxEast = layer.maxNorth = qjfile_EmptyMax;
  layer.minEast = layer.minNorth = qjfile_EmptyMin;
  for (const qjfile_PLine& p : layer.plines)
    if (!(p.flags & qjfile_PLDeleted))
      for (const qjfile_PLVertex& v : p.vertices)
        WidenLayerExtents(layer, v.nez);
}

// Brings the extents and length totals back in step after an edit, by a full pass over the layer's
// polylines. Call it after the vertices and flags have their final state. Many callers already
// hold the Lock when they get here, so the Lock must be re-entrant on one thread.
void CQJ3File::RecomputePLineExtents(std::uint16_t layer)
{
  if (layer >= m_layers.size())
    return;
  Lock lock(*this);
  qjfile_Layer& l = *m_layers[layer];
  ResetLayerExtentsFromVertices(l);
  // Pending totals are counted from the polylines as they are at first use.
  if (!m_lengthsPending.load(std::memory_order_acquire))
    CountLengthTotals(l);
}

// Counts from zero, so repeated calls give the same totals and discard rounding left by the
// additions and subtractions in AddPLineVertex. Deleted polylines contribute nothing.
void CQJ3File::CountLengthTotals(qjfile_Layer& layer)
{
  layer.plineLength = layer.plineSlopeLength = 0.0;
  for (const qjfile_PLine& p : layer.plines) {
    if (p.flags & qjfile_PLDeleted)
      continue;
    double plan, slope;
    PolylineLengths(p, plan, slope);
    layer.plineLength += plan;
    layer.plineSlopeLength += slope;
  }
}

void CQJ3File::EnsureLengthTotals() const
{
  // The common case returns without taking the lock. This acquire pairs with the release store
  // below: a thread that reads false here also sees the finished totals of all layers.
  if (!m_lengthsPending.load(std::memory_order_acquire))
    return;
  Lock lock(*this);
  if (!m_lengthsPending.load(std::memory_order_relaxed))
    return; // counted by another thread meanwhile
  for (const auto& layer : m_layers)
    CountLengthTotals(*layer);
  // Must come after the loop. Cleared earlier, the flag would let another thread skip the lock and
  // read totals that are only partly counted.
  m_lengthsPending.store(false, std::memory_order_release);
}

// The editing methods call this before they change linework. AddPLineVertex can then adjust
// counted totals by single segments, and RecomputePLineExtents recounts at once instead of leaving
// the totals pending.
void CQJ3File::EnsureLinework() const
{
  m_plineIndex->EnsureFilled();
  EnsureLengthTotals();
}

namespace {

// One extent of a layer: the polyline extent, then the point index's when the layer has points.
template <class Pick, class Better>
double LayerExtent(const qjfile_Layer& layer, double polylineValue, Pick pick, Better better)
{
  double value = polylineValue;
  // The index is asked only when the layer has points and an index exists, since pointIndex may be
  // null. Without it the polyline extent stands alone.
  if (!layer.points.empty() && layer.pointIndex) {
    const double points = pick(*layer.pointIndex);
    if (better(points, value))
      value = points;
  }
  return value;
}

// The layer's extent (every layer's for 0xFFFE), widened by the surfaces on the layer (every
// surface for 0xFFFE). A surface without an extent of this kind (the unset value, or an empty
// extent) is passed over.
template <class Field, class PickPoints, class PickSurface, class Better>
double ProjectExtent(const std::vector<std::unique_ptr<qjfile_Layer>>& layers,
                     const std::vector<CQJ3Surface*>& surfaces, std::uint16_t layer, double empty, Field field,
                     PickPoints pickPoints, PickSurface pickSurface, Better better)
{
  // Serves all four directions: Field names the layer member, the two picks read the same side
  // from the point index and from a surface, and Better is kLess for minima or kMore for maxima.
  double value = empty;
  if (layer == qjfile_AllLayers) {
    for (const auto& l : layers) {
      const double v = LayerExtent(*l, (*l).*field, pickPoints, better);
      if (better(v, value))
        value = v;
    }
  } else if (layer < layers.size()) {
    value = LayerExtent(*layers[layer], (*layers[layer]).*field, pickPoints, better);
  } else {
    // A layer number past the end gives the empty value at once, without looking at the surfaces.
    return empty;
  }
  for (const CQJ3Surface* entry : surfaces) {
    if (layer != qjfile_AllLayers && entry->Layer() != layer)
      continue;
    const double v = pickSurface(*entry);
    // The magnitude test refuses empty extents of either sign, so one condition serves minima and
    // maxima. GEO_UNSET needs its own test, because it could otherwise win as a real coordinate.
    if (v != GEO_UNSET && std::fabs(v) < qjfile_EmptyMin && better(v, value))
      value = v;
  }
  return value;
}

// Both comparisons are strict, so on a tie the value already held is kept. The empty value passed
// along must lose to real coordinates: qjfile_EmptyMin goes with kLess and qjfile_EmptyMax with
// kMore.
const auto kLess = [](double a, double b) { return a < b; };
const auto kMore = [](double a, double b) { return a > b; };

} // namespace

double CQJ3File::MinEasting(std::uint16_t layer) const
{
  // Has to precede the query, because LayerExtent reaches the points only through the layer's
  // pointIndex. The other three extent methods keep the same order.
  FilePointIndexes(layer);
  return ProjectExtent(
      m_layers, m_surfaces, layer, qjfile_EmptyMin, &qjfile_Layer::minEast,
      [](const CGeoQuadTree& t) { return t.MinEasting(); }, [](const CQJ3Surface& s) { return s.MinEasting(); },
      kLess);
}

double CQJ3File::MinNorthing(std::uint16_t layer) const
{
  FilePointIndexes(layer);
  return ProjectExtent(
      m_layers, m_surfaces, layer, qjfile_EmptyMin, &qjfile_Layer::minNorth,
      [](const CGeoQuadTree& t) { return t.MinNorthing(); }, [](const CQJ3Surface& s) { return s.MinNorthing(); },
      kLess);
}

double CQJ3File::MaxEasting(std::uint16_t layer) const
{
  FilePointIndexes(layer);
  return ProjectExtent(
      m_layers, m_surfaces, layer, qjfile_EmptyMax, &qjfile_Layer::maxEast,
      [](const CGeoQuadTree& t) { return t.MaxEasting(); }, [](const CQJ3Surface& s) { return s.MaxEasting(); },
      kMore);
}

double CQJ3File::MaxNorthing(std::uint16_t layer) const
{
  FilePointIndexes(layer);
  return ProjectExtent(
      m_layers, m_surfaces, layer, qjfile_EmptyMax, &qjfile_Layer::maxNorth,
      [](const CGeoQuadTree& t) { return t.MaxNorthing(); }, [](const CQJ3Surface& s) { return s.MaxNorthing(); },
      kMore);
}

void CQJ3File::MinMaxNE(double& minNorth, double& maxNorth, double& minEast, double& maxEast) const
{
  // Starting at the opposite ends of the double range lets the first real value replace both the
  // minimum and the maximum.
  minNorth = minEast = DBL_MAX;
  maxNorth = maxEast = -DBL_MAX;
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    const double values[4] = {MinNorthing(l), MinEasting(l), MaxNorthing(l), MaxEasting(l)};
    if (values[0] != GEO_UNSET)
      minNorth = std::min(minNorth, values[0]);
    if (values[1] != GEO_UNSET)
      minEast = std::min(minEast, values[1]);
    if (values[2] != GEO_UNSET)
      maxNorth = std::max(maxNorth, values[2]);
    if (values[3] != GEO_UNSET)
      maxEast = std::max(maxEast, values[3]);
  }
  // With no layers the loop never runs, minNorth is still DBL_MAX, and all four results become
  // GEO_UNSET together.
  if (minNorth == DBL_MAX)
    minNorth = maxNorth = minEast = maxEast = GEO_UNSET;
}

// --- Creation and vertices ---

std::uint16_t CQJ3File::CreateNewPLine(std::uint16_t layer, std::uint64_t time, std::uint16_t flags,
                                       std::uint8_t colorIndex)
{
  EnsureLinework();
  Lock lock(*this);
  // The cap keeps polyline numbers within 16 bits; a full layer yields qjfile_None16. The layer
  // number itself is not checked here, so the caller must pass an existing one.
  if (m_layers[layer]->plines.size() >= qjfile_MaxRecords16)
    return qjfile_None16;
  qjfile_PLine pline;
  pline.flags = flags;
  pline.colorIndex = colorIndex;
  pline.created = FileTimeFromJava(time);
  // A polyline without vertices has no edges, extent or length, so nothing else needs updating.
  // AddPLineVertex does that bookkeeping vertex by vertex, also when the flags passed in already
  // say closed.
  m_layers[layer]->plines.push_back(std::move(pline));
  m_modified = 1;
  return static_cast<std::uint16_t>(m_layers[layer]->plines.size() - 1);
}

namespace {

// Moves a layer's length totals from a closed polyline's closing segment before its last vertex
// was added (from the one before last back to the first) to the two segments that replace it.
void ReplaceClosingSegmentLengths(qjfile_Layer& layer, const qjfile_PLine& pline)
{
  const qjfile_VertexList& v = pline.vertices;
  const std::size_t n = v.size();
  double plan, slope;
  // Vertex n - 2 still carries the bulge the old closing segment had, so the length taken off is
  // the one that was counted. Adding (0,10) to a closed (0,0), (10,0), (10,10) takes off 14.14 and
  // adds 10 and 10: 34.14 becomes 40.
  SegmentLengths(v[n - 2], v[0], plan, slope);
  layer.plineLength -= plan;
  layer.plineSlopeLength -= slope;
  SegmentLengths(v[n - 2], v[n - 1], plan, slope);
  layer.plineLength += plan;
  layer.plineSlopeLength += slope;
  SegmentLengths(v[n - 1], v[0], plan, slope);
  layer.plineLength += plan;
  layer.plineSlopeLength += slope;
}

} // namespace

// Returns 0 when the polyline does not exist or is full, otherwise 1. The bulge given belongs to
// the segment that will leave the new vertex; the segment arriving at it is shaped by the previous
// vertex's bulge.
int CQJ3File::AddPLineVertex(std::uint16_t layer, std::uint16_t pline, const geo_nee& point, double bulge)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || PL(layer, pline).vertices.size() >= qjfile_MaxRecords16)
    return 0;
  Lock lock(*this);
  qjfile_Layer& l = *m_layers[layer];
  qjfile_PLine& p = l.plines[pline];
  // A deleted polyline still takes the vertex, but it counts nowhere: extents, totals and index
  // are left alone.
  const bool live = !(p.flags & qjfile_PLDeleted);
  if (live)
    WidenLayerExtents(l, point);
  // The point is copied before push_back, which may move the vertex storage, so the argument may
  // refer to a vertex of this same polyline.
  qjfile_PLVertex vertex;
  vertex.nez = point;
  vertex.bulge = bulge;
  p.vertices.push_back(vertex);
  const std::size_t n = p.vertices.size();
  if (n >= 2) {
    const int previous = static_cast<int>(n - 2);
    const bool closed = (p.flags & qjfile_PLClosed) != 0;
    if (live) {
      if (closed) {
        // The closing segment now starts at the new vertex: re-file it (its two vertices are
        // unchanged, so it is found where they filed it), and swap its lengths in the layer's
        // totals for those of the two segments that replace it. The extents are already widened
        // by the new vertex.
        m_plineIndex->DeleteFiledEdge(layer, pline, previous, 0);
        m_plineIndex->InsertEdge(this, layer, pline, previous, previous + 1);
        m_plineIndex->InsertEdge(this, layer, pline, previous + 1, 0);
        ReplaceClosingSegmentLengths(l, p);
      } else {
        // Adding the one new segment avoids recounting the whole layer for each vertex of a long
        // polyline.
        l.plineLength += SegmentLength(p.vertices[n - 2], p.vertices[n - 1], false);
        l.plineSlopeLength += SegmentLength(p.vertices[n - 2], p.vertices[n - 1], true);
        m_plineIndex->InsertEdge(this, layer, pline, previous, previous + 1);
      }
    }
  } else if (live && (p.flags & qjfile_PLClosed)) {
    // The first vertex of a closed polyline closes onto itself, filed as edge 0 to 0. When the
    // second vertex arrives, the branch above removes that edge and files 0 to 1 and 1 to 0.
    m_plineIndex->InsertEdge(this, layer, pline, 0, 0);
  }
  m_modified = 1;
  return 1;
}

// Replaces all vertices and decides anew whether the polyline is closed: it is when the first and
// last positions are equal. The repeated vertex is kept, so the closing segment then has no
// length. Fewer than two vertices change nothing.
void CQJ3File::SetPLine(std::uint16_t layer, std::uint16_t pline, const qjfile_VertexList& vertices)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || vertices.size() < 2)
    return;
  {
    Lock lock(*this);
    qjfile_PLine& p = PL(layer, pline);
    // The old edges leave the index before the vertices are replaced, and InsertPolyline runs
    // afterwards because it reads the polyline through its numbers. The other edits of whole
    // polylines keep this order.
    m_plineIndex->DeletePolyline(layer, pline);
    p.flags &= static_cast<std::uint16_t>(~qjfile_PLClosed);
    if (nee_equal(vertices.front().nez, vertices.back().nez))
      p.flags |= qjfile_PLClosed;
    p.vertices = vertices;
    if (!(p.flags & qjfile_PLDeleted))
      m_plineIndex->InsertPolyline(this, layer, pline);
  }
  RecomputePLineExtents(layer);
  m_modified = 1;
}

void CQJ3File::SetPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, const geo_nee& point,
                              double bulge)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  // Moving one vertex changes the segment that arrives and the one that leaves, and possibly the
  // closing one, so the whole polyline is taken out and filed again.
  m_plineIndex->DeletePolyline(layer, pline);
  p.vertices[vertex].nez = point;
  // GEO_UNSET means keep the present bulge; passing 0.0 makes the segment straight.
  if (bulge != GEO_UNSET)
    p.vertices[vertex].bulge = bulge;
  if (!(p.flags & qjfile_PLDeleted))
    m_plineIndex->InsertPolyline(this, layer, pline);
  RecomputePLineExtents(layer);
  m_modified = 1;
}

void CQJ3File::DeletePLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || vertex >= PL(layer, pline).vertices.size())
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  m_plineIndex->DeletePolyline(layer, pline);
  // The vertex's bulge goes with it, and the previous vertex's bulge now spans the merged segment:
  // removing B from A, B, C leaves A's bulge on A to C. Later vertices move down by one number.
  p.vertices.erase(p.vertices.begin() + vertex);
  if (!(p.flags & qjfile_PLDeleted))
    m_plineIndex->InsertPolyline(this, layer, pline);
  RecomputePLineExtents(layer);
  m_modified = 1;
}

// --- Whole polylines ---

void CQJ3File::ReversePLine(std::uint16_t layer, std::uint16_t pline)
{
  EnsureLinework();
  if (!HasPLine(layer, pline) || PL(layer, pline).vertices.size() < 2)
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  m_plineIndex->DeletePolyline(layer, pline);
  const std::size_t n = p.vertices.size();
  qjfile_VertexList reversed(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = n - 1 - k;
    reversed[k] = p.vertices[i];
    // A bulge sits on its segment's start, which becomes the end once reversed, so it moves to the
    // neighbour and changes sign. Open bulges 0.5, -0.2, 0 become 0.2, -0.5, 0. Skipping the old
    // last vertex, which is k = 0, also keeps k - 1 in range.
    if (i != n - 1 && p.vertices[i].bulge != 0.0) {
      reversed[k - 1].bulge = -p.vertices[i].bulge;
      reversed[k].bulge = 0.0;
    }
  }
  if (p.flags & qjfile_PLClosed) {
    // The closing segment (old last vertex back to old first) is now the one from the new last
    // vertex back to the new first, run the other way; the new first vertex starts the old
    // segment before the closing one.
    auto opposite = [](double bulge) { return bulge == 0.0 ? 0.0 : -bulge; };
    // Needed even when the old segment n - 2 is straight: the loop passes over it, and the new
    // first vertex would keep the closing bulge copied from the old last vertex. The helper
    // returns plain 0.0 for zero instead of a negative zero.
    reversed[0].bulge = opposite(p.vertices[n - 2].bulge);
    reversed[n - 1].bulge = opposite(p.vertices[n - 1].bulge);
  }
  p.vertices = std::move(reversed);
  if (!(p.flags & qjfile_PLDeleted))
    m_plineIndex->InsertPolyline(this, layer, pline);
  RecomputePLineExtents(layer);
  m_modified = 1;
}

int CQJ3File::MovePolyline(std::uint16_t layer, std::uint16_t pline, double dNorth, double dEast, double dElevation)
{
  EnsureLinework();
  if (!HasPLine(layer, pline))
    return 0;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  m_plineIndex->DeletePolyline(layer, pline);
  // Bulges stay as they are, because they describe an arc relative to its chord and a shift
  // changes neither.
  for (qjfile_PLVertex& v : p.vertices) {
    v.nez.north += dNorth;
    v.nez.east += dEast;
    v.nez.elev += dElevation;
  }
  if (!(p.flags & qjfile_PLDeleted))
    m_plineIndex->InsertPolyline(this, layer, pline);
  RecomputePLineExtents(layer);
  m_modified = 1;
  return 1;
}

std::uint16_t CQJ3File::CopyPLine(std::uint16_t sourceLayer, std::uint16_t pline, std::uint16_t targetLayer)
{
  EnsureLinework();
  // Apart from qjfile_None16 the target layer number is used unchecked, so it must name an
  // existing layer.
  if (!HasPLine(sourceLayer, pline) || targetLayer == qjfile_None16 ||
      m_layers[targetLayer]->plines.size() >= qjfile_MaxRecords16)
    return qjfile_None16;
  Lock lock(*this);
  // Copied before the push_back because source and target may be the same layer, where growing the
  // list can move the source record.
  qjfile_PLine copy = PL(sourceLayer, pline);
  qjfile_Layer& target = *m_layers[targetLayer];
  target.plines.push_back(std::move(copy));
  const auto index = static_cast<std::uint16_t>(target.plines.size() - 1);
  if (!(target.plines[index].flags & qjfile_PLDeleted))
    m_plineIndex->InsertPolyline(this, targetLayer, index);
  RecomputePLineExtents(targetLayer);
  m_modified = 1;
  return index;
}

void CQJ3File::ChangeLayerSelectedPLines(std::uint16_t layer, CProgressCtrl*)
{
  EnsureLinework();
  if (layer >= m_layers.size())
    return;
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.plines.GetSize(); ++i) {
    const std::uint16_t from = m_selection.plineLayers[i];
    const std::uint16_t index = m_selection.plines[i];
    if (from == layer || !HasPLine(from, index) || m_layers[layer]->plines.size() >= qjfile_MaxRecords16)
      continue;
    qjfile_PLine copy = PL(from, index);
    copy.flags &= static_cast<std::uint16_t>(~qjfile_PLSelected);
    copy.inView.Set(0);
    // Flagging instead of erasing keeps the numbers still to be read from the selection valid
    // during the loop.
    PL(from, index).flags |= qjfile_PLDeleted; // its layer is recounted by the purge below
    m_plineIndex->DeletePolyline(from, index);
    m_layers[layer]->plines.push_back(std::move(copy));
    const auto added = static_cast<std::uint16_t>(m_layers[layer]->plines.size() - 1);
    // The copy takes over the flags of its source. If that was already deleted, the copy stays out
    // of the index and the purge erases it.
    if (!(m_layers[layer]->plines[added].flags & qjfile_PLDeleted))
      m_plineIndex->InsertPolyline(this, layer, added);
  }
  RecomputePLineExtents(layer);
  PurgeDeletedPLines();
  // The moved polylines leave the selection; those that were already on the layer stay selected,
  // listed at their numbers after the purge.
  m_selection.clearplines(qjfile_AllLayers);
  // The purge has renumbered polylines, so the old lists cannot be kept. They are rebuilt from the
  // Selected flags, which the moved copies no longer carry.
  for (std::uint16_t l = 0; l < m_layers.size(); ++l)
    for (std::size_t p = 0; p < m_layers[l]->plines.size(); ++p)
      if (m_layers[l]->plines[p].flags & qjfile_PLSelected) {
        m_selection.plineLayers.Add(l);
        m_selection.plines.Add(static_cast<std::uint16_t>(p));
      }
  m_modified = 1;
}

void CQJ3File::ExplodePLine(std::uint16_t layer, std::uint16_t pline)
{
  EnsureLinework();
  if (!HasPLine(layer, pline))
    return;
  Lock lock(*this);
  // A full copy, because the purge destroys the stored record. It is taken before DeletePLine, so
  // the Deleted flag is not passed on to the pieces.
  const qjfile_PLine source = PL(layer, pline);
  m_selection.clearplines(qjfile_AllLayers);
  DeletePLine(layer, pline);
  // Erases the deleted polylines of all layers and renumbers those behind them, so polyline
  // numbers held from before this call may no longer fit. That is also why the selection is
  // cleared first.
  PurgeDeletedPLines();
  const std::size_t n = source.vertices.size();
  const bool closed = (source.flags & qjfile_PLClosed) != 0;
  // Four vertices give four pieces when closed and three when open. With no vertices the count is
  // 0 either way, which keeps the modulo below from dividing by zero.
  const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t h = 0; h < segments; ++h) {
    const qjfile_PLVertex& from = source.vertices[h];
    const qjfile_PLVertex& to = source.vertices[(h + 1) % n];
    // Two vertices at one place (a closed polyline's last vertex on its first) make no piece.
    if (nee_equal(from.nez, to.nez))
      continue;
    const std::uint16_t made = CreateNewPLine(layer, 0, static_cast<std::uint16_t>(source.flags & ~qjfile_PLClosed),
                                              source.colorIndex);
    AddPLineVertex(layer, made, from.nez, from.bulge);
    // The piece ends here, so its second vertex gets no bulge; the arc is held by the first.
    AddPLineVertex(layer, made, to.nez, 0.0);
    if (source.flags & qjfile_PLSelected) {
      m_selection.plineLayers.Add(layer);
      m_selection.plines.Add(made);
    }
  }
  RecomputePLineExtents(layer);
}

// Appends the other selected polylines to the first. Every appended segment keeps the bulge of
// its own segment in its source (a closed polyline's closing arc included); only the segments
// that join one polyline to the next are straight.
std::uint16_t CQJ3File::JoinSelectedPLines()
{
  EnsureLinework();
  if (m_selection.plines.GetSize() == 0)
    AfxThrowInvalidArgException();
  Lock lock(*this);
  const std::uint16_t tl = m_selection.plineLayers[0];
  const std::uint16_t tp = m_selection.plines[0];
  if (PL(tl, tp).flags & qjfile_PLClosed) {
    // An open polyline can only be extended at its end, so the closing segment is turned into an
    // ordinary one by appending a copy of the first vertex. Closed A, B, C becomes open A, B, C,
    // A.
    const qjfile_PLVertex first = PL(tl, tp).vertices.front();
    const double closingBulge = PL(tl, tp).vertices.back().bulge;
    UnclosePLine(tl, tp);
    // UnclosePLine has zeroed this bulge. It must be back before the next call, since
    // AddPLineVertex measures and files the new segment with the bulge of the vertex before it.
    PL(tl, tp).vertices.back().bulge = closingBulge;
    AddPLineVertex(tl, tp, first.nez, 0.0);
  }
  for (INT_PTR i = 1; i < m_selection.plines.GetSize(); ++i) {
    const std::uint16_t sl = m_selection.plineLayers[i];
    const std::uint16_t sp = m_selection.plines[i];
    if (!HasPLine(sl, sp))
      continue;
    const qjfile_PLine source = PL(sl, sp);
    const bool closed = (source.flags & qjfile_PLClosed) != 0;
    for (std::size_t j = 0; j < source.vertices.size(); ++j) {
      const bool last = j + 1 == source.vertices.size();
      // The last vertex of an open source starts the link to the next polyline, so its bulge
      // becomes 0. In a closed source it starts the closing arc and keeps it; the first vertex is
      // then appended again. Joining closed C, D, E to A, B gives A, B, C, D, E, C.
      const double bulge = last && !closed ? 0.0 : source.vertices[j].bulge;
      AddPLineVertex(tl, tp, source.vertices[j].nez, bulge);
    }
    if (closed && !source.vertices.empty()) {
      UnclosePLine(sl, sp);
      AddPLineVertex(tl, tp, source.vertices.front().nez, 0.0);
    }
  }
  // The target has to leave the selection first, or it would be deleted with the sources.
  // DeleteSelectedPLines only flags records, so tp is still the right number when it is selected
  // again and returned.
  DeselectPLine(tl, tp);
  DeleteSelectedPLines();
  SelectPLine(tl, tp);
  m_modified = 1;
  return tp;
}

// Returns the lowest-numbered polyline with a segment within the tolerance, not the nearest one,
// and qjfile_None16 when there is none. It scans the layer's polylines directly and does not use
// the index.
std::uint16_t CQJ3File::FindPLine(std::uint16_t layer, const geo_nee& point, double tolerance)
{
  if (layer >= m_layers.size())
    return qjfile_None16;
  CGeoPoint at(point);
  const auto& plines = m_layers[layer]->plines;
  for (std::size_t i = 0; i < plines.size(); ++i) {
    const qjfile_PLine& p = plines[i];
    if ((p.flags & qjfile_PLDeleted) || p.vertices.size() < 2)
      continue;
    for (std::size_t j = 0; j + 1 < p.vertices.size(); ++j) {
      double station, offset;
      CGeoArc arc;
      if (GetPLineBulgeArc(layer, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j), arc)) {
        double azimuth;
        arc.GridDeltas(at, station, offset, azimuth);
        // The point must project onto the segment between its ends. A point beyond either end does
        // not match, however close it is to the extended line or arc.
        if (station < 0 || station > arc.GridArcLength())
          continue;
      } else {
        CGeoLine line(p.vertices[j].nez, p.vertices[j + 1].nez);
        station = line.GridStation(at);
        if (station < 0 || station > line.GridHDistance())
          continue;
        offset = line.GridOffset(at);
      }
      // The offset is signed by side, so its magnitude is compared; an offset equal to the
      // tolerance still counts.
      if (std::fabs(offset) <= tolerance)
        return static_cast<std::uint16_t>(i);
    }
  }
  return qjfile_None16;
}

// --- Deletion ---

void CQJ3File::DeletePLines(std::uint16_t layer, bool purge)
{
  EnsureLinework();
  Lock lock(*this);
  if (layer == qjfile_AllLayers) {
    // Each layer is handled by a nested call while the lock is already held, which relies on the
    // Lock being re-entrant.
    for (std::uint16_t i = 0; i < m_layers.size(); ++i)
      DeletePLines(i, purge);
    return;
  }
  if (layer >= m_layers.size())
    return;
  qjfile_Layer& l = *m_layers[layer];
  // With purge the records are gone at once; without it they are flagged and remain until
  // PurgeDeletedPLines. Either way the layer's edges leave the index.
  if (purge)
    l.plines.clear();
  else
    for (qjfile_PLine& p : l.plines)
      p.flags |= qjfile_PLDeleted;
  m_plineIndex->DeleteLayer(layer);
  RecomputePLineExtents(layer);
  m_modified = 1;
}

void CQJ3File::DeleteSelectedPLines()
{
  EnsureLinework();
  Lock lock(*this);
  // Notes the affected layers so that each is recounted once after the loop, not once per deleted
  // polyline.
  std::vector<bool> touched(m_layers.size(), false);
  for (INT_PTR i = 0; i < m_selection.plines.GetSize(); ++i) {
    const std::uint16_t l = m_selection.plineLayers[i];
    const std::uint16_t p = m_selection.plines[i];
    if (!HasPLine(l, p))
      continue;
    // Walks backwards because RemoveAt shifts the later entries down; a forward walk would skip
    // the entry after each removal. The three vertex lists run in parallel and must lose the same
    // position together.
    for (INT_PTR k = m_selection.vertices.GetSize(); k-- > 0;) {
      if (m_selection.vertexLayers[k] != l || m_selection.vertexPlines[k] != p)
        continue;
      const std::uint16_t v = m_selection.vertices[k];
      if (v < PL(l, p).vertices.size())
        PL(l, p).vertices[v].flags &= static_cast<std::uint16_t>(~(qjfile_VxSelected | qjfile_VxSegSelected));
      m_selection.vertexLayers.RemoveAt(k);
      m_selection.vertexPlines.RemoveAt(k);
      m_selection.vertices.RemoveAt(k);
    }
    qjfile_PLine& pl = PL(l, p);
    pl.flags = static_cast<std::uint16_t>((pl.flags & ~qjfile_PLSelected) | qjfile_PLDeleted);
    // Marks each vertex that starts a segment, leaving out the last. Written as v + 1 < size
    // because size - 1 would wrap around for an empty list.
    for (std::size_t v = 0; v + 1 < pl.vertices.size(); ++v)
      pl.vertices[v].flags |= qjfile_VxMark2;
    m_plineIndex->DeletePolyline(l, p);
    touched[l] = true;
  }
  for (std::uint16_t l = 0; l < touched.size(); ++l)
    if (touched[l])
      RecomputePLineExtents(l);
  // Comes last because the loop above reads the lists being cleared.
  m_selection.clearplines(qjfile_AllLayers);
  m_modified = 1;
}

// Erasing renumbers the polylines behind the erased ones: with 1 gone from 0, 1, 2, the old 2
// becomes 1. Selection lists are not adjusted here, so callers clear or rebuild them, as
// ExplodePLine and ChangeLayerSelectedPLines do.
void CQJ3File::PurgeDeletedPLines()
{
  EnsureLinework();
  Lock lock(*this);
  bool erased = false;
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    auto& plines = m_layers[l]->plines;
    const std::size_t before = plines.size();
    plines.erase(std::remove_if(plines.begin(), plines.end(),
                                [](const qjfile_PLine& p) { return (p.flags & qjfile_PLDeleted) != 0; }),
                 plines.end());
    if (plines.size() != before) {
      RecomputePLineExtents(l);
      m_modified = 1;
      erased = true;
    }
  }
  // The index files edges under polyline numbers, which have now shifted, so it is emptied and
  // filled again once for all layers. When nothing was erased the numbers still hold and the
  // costly rebuild is skipped.
  if (erased) {
    m_plineIndex->Reset();
    BuildPolyLineQuadTree();
  }
}

// --- The polyline index ---

void CQJ3File::BuildPolyLineQuadTree()
{
  // This only adds edges and removes none, so the index must be empty beforehand or edges would be
  // filed twice; PurgeDeletedPLines resets it first.
  Lock lock(*this);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    const auto& plines = m_layers[l]->plines;
    for (std::size_t p = 0; p < plines.size(); ++p)
      if (!(plines[p].flags & qjfile_PLDeleted))
        m_plineIndex->InsertPolyline(this, l, static_cast<int>(p));
  }
}

void CQJ3File::QueryPolylinesUpdate(const yaqt::CRect& r, double resolution, qjfile_EdgeSelection* result)
{
  m_plineIndex->Search(r, resolution, result);
}

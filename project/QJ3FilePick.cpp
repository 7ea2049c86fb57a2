// Area and pick selection of a project: what lies inside a polygon, or inside the small square
// around a clicked position, goes into a selection set. Points are found through each layer's
// point index and polyline segments through the polyline index, both searched with the
// polygon's box; labels, closed polylines and control points are scanned.
#include "project/QJ3File.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Geodesy.h"
#include "project/PickSquare.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

namespace {


// Copies the polygon into a contiguous array of grid positions, because the array overloads below
// take a pointer and a count. Only the vertices are carried over, not whether the polygon is
// closed: the tests treat the side from the last point back to the first as present. An empty
// polygon gives an empty array, passed on with a count of 0.
std::vector<geo_nee> GridPoints(CGeoPolyLine& polygon)
{
  std::vector<geo_nee> points(static_cast<std::size_t>(polygon.GetSize()));
  for (int i = 0; i < polygon.GetSize(); ++i)
    polygon.GetAt(i).GetGrid(points[static_cast<std::size_t>(i)]);
  return points;
}

// Starts inside out, with each minimum above its maximum, so that the first vertex replaces all
// four values. With no vertices it stays that way.
struct Box {
  double minNorth = 1e308, maxNorth = -1e308, minEast = 1e308, maxEast = -1e308;
};

// North and east are gathered separately: (north 0, east 0), (10, 5), (4, 20) gives north 0 to 10
// and east 0 to 20. The box only narrows the index search; the exact test against the polygon
// comes afterwards.
Box BoxOf(const geo_nee* polygon, int n)
{
  Box b;
  for (int i = 0; i < n; ++i) {
    b.minNorth = std::min(b.minNorth, polygon[i].north);
    b.maxNorth = std::max(b.maxNorth, polygon[i].north);
    b.minEast = std::min(b.minEast, polygon[i].east);
    b.maxEast = std::max(b.maxEast, polygon[i].east);
  }
  return b;
}

// True means skip. One common bit with excludeMask is enough to reject, and one common bit with
// requireMask is enough to pass, so flags 0x2 satisfy a requireMask of 0x6. A mask of 0 switches
// its test off.
bool Masked(std::uint32_t flags, std::uint32_t requireMask, std::uint32_t excludeMask)
{
  return (excludeMask && (flags & excludeMask)) || (requireMask && !(flags & requireMask));
}

// The modulo supplies the closing side: with n = 4 the last turn tests polygon[3] to polygon[0]. A
// segment whose ends both lie inside crosses no side, which is why the polyline selection tests
// its start vertex with Inside first.
bool SidesCross(const geo_nee& a, const geo_nee& b, const geo_nee* polygon, int n)
{
  for (int k = 0; k < n; ++k)
    if (geo_lines_cross(a, b, polygon[k], polygon[(k + 1) % n]))
      return true;
  return false;
}

bool Inside(const geo_nee* polygon, int n, const geo_nee& p)
{
  return geo_point_in_poly(n, polygon, &p) != 0;
}

} // namespace

// --- Points ---

void CQJ3File::SelectPointsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                      std::uint32_t requireMask, std::uint32_t excludeMask, CQJ3SelectionSet* set)
{
  Lock lock(*this); // the plan window reads the flags while it draws
  // Box and target are settled once for all layers. A null set means the project's main selection,
  // the one the selected flag on the points belongs to.
  const Box box = BoxOf(polygon, n);
  CQJ3SelectionSet& target = set ? *set : m_selection;
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer& record = *m_layers[l];
    // Empty layers are turned away before FiledPointIndex, which builds the index on first use.
    // That build comes before the visibility test, so a hidden layer that matches the request gets
    // its index filed too.
    if ((layer != qjfile_AllLayers && layer != l) || record.points.empty() || !FiledPointIndex(record) ||
        !(record.state & qjfile_LayerVisible))
      continue;
    qelv_lib::tlVector<std::uint32_t> found;
    // The index answers for the box alone, so points in its corners but outside the polygon come
    // back as well; Inside sorts them out below.
    record.pointIndex->FindAll(geo_nee{box.minNorth, box.minEast, 0.0}, geo_nee{box.maxNorth, box.maxEast, 0.0},
                               nullptr, nullptr, found);
    for (std::uint32_t i : found) {
      // The index deals in point numbers, so each is checked against the records before it is used
      // as a subscript.
      if (i >= record.points.size())
        continue;
      qjfile_Point& p = record.points[i];
      if (Masked(p.flags, requireMask, excludeMask) || !Inside(polygon, n, p.nez))
        continue;
      // The flag mirrors membership of the main selection only. A caller's own set is filled
      // without touching the points.
      if (!set)
        p.flags |= qjfile_PtSelected;
      // The two arrays are parallel: the same position in both names one point, so they must grow
      // together. No search for an existing entry is made; excludeMask is what keeps listed points
      // out.
      target.pointLayers.Add(l);
      target.points.Add(i);
      // Leaves the whole search, not just this layer, so at most one point is added.
      if (stopAtFirst)
        return;
    }
  }
}

// The converted points live in a local array that outlasts the call, so the pointer passed on
// stays valid for it.
void CQJ3File::SelectPointsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer,
                                      std::uint32_t requireMask, std::uint32_t excludeMask, CQJ3SelectionSet* set)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectPointsWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst, layer, requireMask, excludeMask,
                         set);
}

// Excluding selected points as well as deleted ones means that selecting over the same area twice
// lists no point twice. The null set sends the result to the main selection.
void CQJ3File::SelectVisiblePointsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer)
{
  SelectPointsWithinPoly(polygon, n, stopAtFirst, layer, 0, qjfile_PtDeleted | qjfile_PtSelected, nullptr);
}

void CQJ3File::SelectVisiblePointsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectVisiblePointsWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst, layer);
}

// Picks through the four corners of a square and stops at the first hit. Where several points fall
// in the square, the lowest matching layer wins and then the order of the index, not the distance
// to the click.
void CQJ3File::SelectVisiblePoint(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisiblePointsWithinPoly(square.data(), 4, 1, qjfile_AllLayers);
}

// --- Labels ---

void CQJ3File::SelectVisibleLabelsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer)
{
  // Flags and selection lists are changed under one lock, so they stay in step for others that
  // take it.
  Lock lock(*this);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer& record = *m_layers[l];
    if ((layer != qjfile_AllLayers && layer != l) || !(record.state & qjfile_LayerVisible))
      continue;
    for (std::uint16_t i = 0; i < record.labels.size(); ++i) {
      qjfile_Label& label = record.labels[i];
      // A label counts by its anchor position alone; the extent of its text plays no part.
      if ((label.flags & (qjfile_LbDeleted | qjfile_LbSelected)) || !Inside(polygon, n, label.anchor))
        continue;
      // Flag and both list entries go together: the flag is what stops the next call from listing
      // the label again.
      label.flags |= qjfile_LbSelected;
      m_selection.labelLayers.Add(l);
      m_selection.labels.Add(i);
      if (stopAtFirst)
        return;
    }
  }
}

void CQJ3File::SelectVisibleLabelsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectVisibleLabelsWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst, layer);
}

void CQJ3File::SelectVisibleLabel(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisibleLabelsWithinPoly(square.data(), 4, 1, qjfile_AllLayers);
}

// --- Polylines, vertices and segments ---

void CQJ3File::SelectPLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                      std::uint16_t requireMask, std::uint16_t excludeMask, CQJ3SelectionSet* set,
                                      int toggle)
{
  Lock lock(*this);
  // The polyline index is asked with east as x and north as y, the larger north given before the
  // smaller. It returns single segments, each named by layer, polyline and start vertex.
  const Box box = BoxOf(polygon, n);
  qjfile_EdgeSelection edges;
  QueryPolylinesUpdate(yaqt::CRect(box.minEast, box.maxNorth, box.maxEast, box.minNorth), 0.0, &edges);
  CQJ3SelectionSet& target = set ? *set : m_selection;
  // The target may already hold entries, so stopAtFirst compares with the size at entry rather
  // than with zero.
  const INT_PTR before = target.plines.GetSize();
  // Toggling needs the selected flag, which only the main selection keeps, so it is ignored when a
  // set is given.
  const bool toggling = !set && toggle;
  // The index gives a polyline once for each of its segments in the box: a toggle acts on each
  // polyline once, or a second segment would toggle it back.
  std::set<std::pair<std::uint16_t, std::uint16_t>> toggled;
  for (int e = 0; e < edges.GetSize(); ++e) {
    const auto l = static_cast<std::uint16_t>(edges[e]->Layer());
    const auto p = static_cast<std::uint16_t>(edges[e]->Polyline());
    const auto s = static_cast<std::uint16_t>(edges[e]->StartVertex());
    // The layer number comes from the index and is checked against m_layers before the layer's
    // state is read.
    if ((layer != qjfile_AllLayers && layer != l) || l >= m_layers.size() || !(m_layers[l]->state & qjfile_LayerVisible))
      continue;
    if (toggling && toggled.count({l, p}))
      continue;
    // Read afresh for each segment: once a polyline has been selected through one segment, an
    // excludeMask with qjfile_PLSelected drops its remaining ones.
    const std::uint16_t flags = PL(l, p).flags;
    const bool selected = (flags & qjfile_PLSelected) != 0;
    // A selected polyline must get past this test while toggling, or the exclusion of selected
    // polylines would keep it from ever being deselected.
    if (excludeMask && (flags & excludeMask) && !(toggling && selected))
      continue;
    if (requireMask && !(flags & requireMask))
      continue;
    const qjfile_VertexList& v = PL(l, p).vertices;
    // Only the segment's start vertex is tested for lying inside; otherwise the segment has to
    // cross the outline.
    bool hit = Inside(polygon, n, v[s].nez);
    CGeoArc arc;
    if (!hit && GetPLineBulgeArc(l, p, s, arc)) {
      // The arc is crossed where consecutive polygon points lie on opposite sides of it.
      const double length = arc.GridArcLength();
      double previous = 0.0;
      for (int k = 0; k < n && !hit; ++k) {
        CGeoPoint point(polygon[k]);
        double station = 0.0, offset = 0.0, azimuth = 0.0;
        arc.GridDeltas(point, station, offset, azimuth);
        // Offsets carry a sign for the side of the arc: -2 at one polygon point and 3 at the next
        // mean the outline passed from one side to the other. The station limits this to the
        // stretch the arc covers, and a point exactly on the arc, offset 0, counts for neither
        // side.
        if (k > 0 && station > 0.0 && station < length && previous != 0.0 && offset != 0.0 &&
            (previous < 0.0) != (offset < 0.0))
          hit = true;
        previous = offset;
      }
    } else if (!hit) {
      // The modulo leads from the last vertex back to vertex 0, which gives the closing segment of
      // a closed polyline its end.
      hit = SidesCross(v[s].nez, v[(s + 1u) % v.size()].nez, polygon, n);
    }
    if (!hit)
      continue;
    if (toggling)
      toggled.insert({l, p});
    if (toggling && selected) {
      DeselectPLine(l, p);
    } else {
      // A polyline is selected either as a whole or by its vertices, so single vertex selections
      // are taken back before the whole is marked.
      for (std::uint16_t k = 0; k < v.size(); ++k)
        if (v[k].flags & qjfile_VxSelected)
          DeselectPLineVertex(l, p, k);
      if (!set)
        PL(l, p).flags |= qjfile_PLSelected;
      target.plineLayers.Add(l);
      target.plines.Add(p);
    }
    if (stopAtFirst && target.plines.GetSize() > before)
      return;
  }
}

void CQJ3File::SelectPLinesWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer,
                                      std::uint16_t requireMask, std::uint16_t excludeMask, CQJ3SelectionSet* set)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectPLinesWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst, layer, requireMask, excludeMask,
                         set, 0);
}

// Excludes polylines already selected, which prevents double entries; with toggle set, the called
// method lets those through so that it can deselect them.
void CQJ3File::SelectVisiblePLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                             int toggle)
{
  SelectPLinesWithinPoly(polygon, n, stopAtFirst, layer, 0, qjfile_PLSelected, nullptr, toggle);
}

void CQJ3File::SelectVisiblePLinesWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer, int toggle)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectVisiblePLinesWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst, layer, toggle);
}

void CQJ3File::SelectVisiblePLine(const geo_nee& point, double tolerance, int toggle)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisiblePLinesWithinPoly(square.data(), 4, 1, qjfile_AllLayers, toggle);
}

// Works through segments, since that is what the index returns, and tests each one's start vertex.
// The masks apply to the flags of the vertex, not to those of the polyline.
void CQJ3File::SelectPLineVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                             std::uint16_t requireMask, std::uint16_t excludeMask)
{
  const Box box = BoxOf(polygon, n);
  qjfile_EdgeSelection edges;
  QueryPolylinesUpdate(yaqt::CRect(box.minEast, box.maxNorth, box.maxEast, box.minNorth), 0.0, &edges);
  const INT_PTR before = m_selection.vertices.GetSize();
  for (int e = 0; e < edges.GetSize(); ++e) {
    const auto l = static_cast<std::uint16_t>(edges[e]->Layer());
    const auto p = static_cast<std::uint16_t>(edges[e]->Polyline());
    const auto s = static_cast<std::uint16_t>(edges[e]->StartVertex());
    if ((layer != qjfile_AllLayers && layer != l) || l >= m_layers.size() || !(m_layers[l]->state & qjfile_LayerVisible))
      continue;
    const qjfile_PLVertex& v = PL(l, p).vertices[s];
    if (Masked(v.flags, requireMask, excludeMask))
      continue;
    if (Inside(polygon, n, v.nez))
      SelectPLineVertex(l, p, s, false);
    if (stopAtFirst && m_selection.vertices.GetSize() > before)
      return;
  }
}

void CQJ3File::SelectVisibleVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer)
{
  SelectPLineVerticesWithinPoly(polygon, n, stopAtFirst, layer, 0, qjfile_VxSelected);
}

void CQJ3File::SelectVisibleVertex(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisibleVerticesWithinPoly(square.data(), 4, 1, qjfile_AllLayers);
}

// A segment is named by its start vertex, so selected segments share the vertices list with
// selected vertices; the last argument of SelectPLineVertex tells them apart.
void CQJ3File::SelectPLineSegmentsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                             std::uint16_t requireMask, std::uint16_t excludeMask)
{
  const Box box = BoxOf(polygon, n);
  qjfile_EdgeSelection edges;
  QueryPolylinesUpdate(yaqt::CRect(box.minEast, box.maxNorth, box.maxEast, box.minNorth), 0.0, &edges);
  // For arcs: the polygon's centroid and a half-size from its outline, closing side included
  // (a pick square's half-size is its tolerance).
  CGeoPolyLine outline;
  for (int k = 0; k < n; ++k)
    outline.Add(CGeoPoint(polygon[k]));
  outline.Close(1);
  CGeoPoint centroid;
  outline.Centroid(centroid);
  // The average side halved: a square of side 4 has length 16, and 16 / 4 / 2 = 2. The check on n
  // avoids a division by zero.
  const double half = n > 0 ? outline.Length() / n / 2.0 : 0.0;
  const INT_PTR before = m_selection.vertices.GetSize();
  for (int e = 0; e < edges.GetSize(); ++e) {
    const auto l = static_cast<std::uint16_t>(edges[e]->Layer());
    const auto p = static_cast<std::uint16_t>(edges[e]->Polyline());
    const auto s = static_cast<std::uint16_t>(edges[e]->StartVertex());
    if ((layer != qjfile_AllLayers && layer != l) || l >= m_layers.size() || !(m_layers[l]->state & qjfile_LayerVisible))
      continue;
    const qjfile_VertexList& v = PL(l, p).vertices;
    if (Masked(v[s].flags, requireMask, excludeMask))
      continue;
    bool hit = false;
    CGeoArc arc;
    if (GetPLineBulgeArc(l, p, s, arc)) {
      double station = 0.0, offset = 0.0, azimuth = 0.0;
      arc.GridDeltas(centroid, station, offset, azimuth);
      // An arc is hit when it passes near the centroid, not when it crosses the outline. With a
      // length of 50 and half = 2, the station must lie between -2 and 52 and the offset within 2
      // to either side. An unset station means there is no position along the arc.
      hit = station != GEO_UNSET && -half < station && station < arc.GridArcLength() + half && std::fabs(offset) < half;
    } else {
      hit = SidesCross(v[s].nez, v[(s + 1u) % v.size()].nez, polygon, n);
    }
    if (hit)
      SelectPLineVertex(l, p, s, true);
    if (stopAtFirst && m_selection.vertices.GetSize() > before)
      return;
  }
}

void CQJ3File::SelectVisibleSegmentsWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer)
{
  SelectPLineSegmentsWithinPoly(polygon, n, stopAtFirst, layer, 0, qjfile_VxSegSelected);
}

void CQJ3File::SelectVisibleSegment(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisibleSegmentsWithinPoly(square.data(), 4, 1, qjfile_AllLayers);
}

// --- Closed polylines ---

namespace {

// Whether any point of the polygon lies inside the closed polyline.
bool Encloses(const qjfile_VertexList& vertices, const std::vector<geo_nee>& points)
{
  // Only positions are copied, so an arc in the boundary counts as its chord here.
  std::vector<geo_nee> region(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i)
    region[i] = vertices[i].nez;
  for (const geo_nee& p : points)
    if (!region.empty() && geo_point_in_poly(static_cast<int>(region.size()), region.data(), &p))
      return true;
  return false;
}

} // namespace

// Works from the polygon's points outward: a closed polyline is taken when at least one of them
// lies inside it, so a click anywhere within its area selects it. One that lies entirely within a
// larger polygon, with none of the polygon's points inside it, is not taken.
void CQJ3File::SelectVisiblePGonsWithinPoly(CGeoPolyLine& polygon, int stopAtFirst, std::uint16_t layer)
{
  Lock lock(*this);
  const std::vector<geo_nee> points = GridPoints(polygon);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    if ((layer != qjfile_AllLayers && layer != l) || !(m_layers[l]->state & qjfile_LayerVisible))
      continue;
    for (std::uint16_t p = 0; p < m_layers[l]->plines.size(); ++p) {
      qjfile_PLine& pl = m_layers[l]->plines[p];
      // The flag and view tests come first because Encloses copies every vertex of the polyline.
      if (!(pl.flags & qjfile_PLClosed) || !pl.inView.InView() ||
          (pl.flags & (qjfile_PLDeleted | qjfile_PLSelected)) || !Encloses(pl.vertices, points))
        continue;
      pl.flags |= qjfile_PLSelected;
      m_selection.plineLayers.Add(l);
      m_selection.plines.Add(p);
      if (stopAtFirst)
        return;
    }
  }
}

// Asks the same question without selecting. Selected polylines and those out of view count here
// too, so it can return true where the selection above finds nothing new.
bool CQJ3File::PGonWithinPoly(CGeoPolyLine& polygon, std::uint16_t layer)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    if ((layer != qjfile_AllLayers && layer != l) || !(m_layers[l]->state & qjfile_LayerVisible))
      continue;
    for (const qjfile_PLine& pl : m_layers[l]->plines)
      if ((pl.flags & qjfile_PLClosed) && !(pl.flags & qjfile_PLDeleted) && Encloses(pl.vertices, points))
        return true;
  }
  return false;
}

// --- Control points ---

void CQJ3File::SelectVisibleControlWithinPoly(const geo_nee* polygon, int n, int stopAtFirst)
{
  for (int i = 0; i < m_transformation.NumberOfPoints(); ++i) {
    morvath_CalibrationPoint point{};
    // A control point without a local north or east has no place in the plan and is passed over,
    // as is one already selected.
    if (!m_transformation.GetNthPoint(i, &point) || point.local.north == GEO_UNSET || point.local.east == GEO_UNSET ||
        (point.flags & CALPT_SELECTED) || !Inside(polygon, n, point.local))
      continue;
    SelectControlPoint(i);
    if (stopAtFirst)
      return;
  }
}

void CQJ3File::SelectVisibleControlWithinPoly(CGeoPolyLine& polygon, int stopAtFirst)
{
  const std::vector<geo_nee> points = GridPoints(polygon);
  SelectVisibleControlWithinPoly(points.data(), static_cast<int>(points.size()), stopAtFirst);
}

void CQJ3File::SelectVisibleControl(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisibleControlWithinPoly(square.data(), 4, 1);
}

// The selection of a CLN3File (polylines and vertices, kept both as marks in the model and as
// parallel lists in the order of selection), the polygon hit tests of the plan window, and the
// sideways offset of a polyline.
#include "project/LN3File.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"
#include "project/OffsetLines.h"
#include "project/PickSquare.h"

#include <array>
#include <initializer_list>

namespace {

// Removes the first entry where every list holds its value at the same position.
void RemoveFirst(std::initializer_list<std::pair<CWordArray*, std::uint16_t>> lists)
{
  // Its size bounds the scan for all the lists, so they must be equally long. Taking the entry out
  // of each list at one position keeps them parallel: layers {0, 1, 1} with polylines {4, 4, 7}
  // and the pair (1, 7) lose position 2, although the value 1 alone stands at position 1 already.
  CWordArray& first = *lists.begin()->first;
  for (INT_PTR i = 0; i < first.GetSize(); ++i) {
    bool match = true;
    for (const auto& [list, value] : lists)
      match = match && list->GetAt(i) == value;
    if (match) {
      for (const auto& entry : lists)
        entry.first->RemoveAt(i);
      return;
    }
  }
}


} // namespace

// The mark and the list entry change together. The mark is tested first, so a polyline stands in
// the lists at most once, which DeselectPLine relies on because it removes a single entry.
void CLN3File::SelectPLine(std::uint16_t l, std::uint16_t p)
{
  PLine& pl = PL(l, p);
  if (pl.flags & lnfile_PLSelected)
    return;
  pl.flags |= lnfile_PLSelected;
  m_selection.plineLayers.Add(l);
  m_selection.plines.Add(p);
}

void CLN3File::DeselectPLine(std::uint16_t l, std::uint16_t p)
{
  PLine& pl = PL(l, p);
  if (!(pl.flags & lnfile_PLSelected))
    return;
  pl.flags &= ~lnfile_PLSelected;
  RemoveFirst({{&m_selection.plineLayers, l}, {&m_selection.plines, p}});
}

// A vertex of a polyline that is itself selected is refused, so the vertex lists do not grow then.
// Callers that compare the list's size before and after see no hit.
void CLN3File::SelectVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v)
{
  PLine& pl = PL(l, p);
  if (pl.vertices.empty() || (pl.vertices[v].flags & lnfile_VxSelected) || (pl.flags & lnfile_PLSelected))
    return;
  // Set before the loop below, which would otherwise find this very vertex unselected and return.
  pl.vertices[v].flags |= lnfile_VxSelected;
  m_selection.vertexLayers.Add(l);
  m_selection.vertexPlines.Add(p);
  m_selection.vertices.Add(v);
  // Once the vertices before the last are all marked, the whole polyline becomes selected: with
  // four vertices, marks on 0, 1 and 2 are enough. The vertex entries stay in their lists beside
  // the new polyline entry.
  for (std::size_t i = 0; i + 1 < pl.vertices.size(); ++i)
    if (!(pl.vertices[i].flags & lnfile_VxSelected))
      return;
  SelectPLine(l, p);
}

// Only the vertex's mark and entry go; a polyline that became selected through its vertices stays
// selected until DeselectPLine or ClearSelection.
void CLN3File::DeselectVertex(std::uint16_t l, std::uint16_t p, std::uint16_t v)
{
  PLine& pl = PL(l, p);
  if (pl.vertices.empty() || !(pl.vertices[v].flags & lnfile_VxSelected))
    return;
  pl.vertices[v].flags &= ~lnfile_VxSelected;
  RemoveFirst({{&m_selection.vertexLayers, l}, {&m_selection.vertexPlines, p}, {&m_selection.vertices, v}});
}

void CLN3File::SetVertexFlag(std::uint16_t l, std::uint16_t p, std::uint16_t v, std::uint16_t flags)
{
  // The selection bit needs a list entry as well as a mark, so it goes through SelectVertex. Other
  // bits passed in the same call are ignored.
  if (flags & lnfile_VxSelected) {
    SelectVertex(l, p, v);
    return;
  }
  std::uint16_t& f = PL(l, p).vertices[v].flags;
  // Marks 2, 4 and 8 exclude one another: setting one clears the other two. This holds for calls
  // that pass one of them at a time, since the last line sets every bit passed. Passing 0 changes
  // nothing.
  if (flags & lnfile_VxMark2)
    f &= ~(lnfile_VxMark8 | lnfile_VxMark4);
  if (flags & lnfile_VxMark4)
    f &= ~(lnfile_VxMark8 | lnfile_VxMark2);
  if (flags & lnfile_VxMark8)
    f &= ~(lnfile_VxMark2 | lnfile_VxMark4);
  f |= flags;
}

// The marks are found through the lists, so the stored indexes must still point at the same
// polylines and vertices. Clear the selection before anything that removes or reorders them, and
// empty the lists last.
void CLN3File::ClearSelection()
{
  for (INT_PTR i = 0; i < m_selection.plines.GetSize(); ++i)
    PL(m_selection.plineLayers[i], m_selection.plines[i]).flags &= ~lnfile_PLSelected;
  for (INT_PTR i = 0; i < m_selection.vertices.GetSize(); ++i)
    PL(m_selection.vertexLayers[i], m_selection.vertexPlines[i]).vertices[m_selection.vertices[i]].flags &=
        ~lnfile_VxSelected;
  m_selection.RemoveAll();
}

void CLN3File::SelectAllVisible(CProgressCtrl*)
{
  ClearSelection();
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    if (m_layers[l].state & lnfile_LayerVisible)
      for (std::uint16_t p = 0; p < m_layers[l].plines.size(); ++p)
        SelectPLine(l, p);
}

// The layers are read from the selection, so it is cleared only after the loop. A layer with
// several selected polylines comes up several times, which does no harm as its bit is just cleared
// again.
void CLN3File::HideSelectedLayers()
{
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.plineLayers.GetSize(); ++i)
    m_layers[m_selection.plineLayers[i]].state &= ~lnfile_LayerVisible;
  ClearSelection();
  m_modified = 1;
}

void CLN3File::HideSelectedVertexLayers()
{
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.vertexLayers.GetSize(); ++i)
    m_layers[m_selection.vertexLayers[i]].state &= ~lnfile_LayerVisible;
  ClearSelection();
  m_modified = 1;
}

void CLN3File::DeleteSelectedPLines()
{
  Lock lock(*this);
  // Runs backwards because DeselectVertex removes the entry from these same lists; counting
  // upwards would skip the entry that moves into the freed place.
  for (INT_PTR i = m_selection.vertices.GetSize() - 1; i >= 0; --i)
    DeselectVertex(m_selection.vertexLayers[i], m_selection.vertexPlines[i], m_selection.vertices[i]);
  // Polylines are marked as deleted and stay in their layer, so the indexes of the others,
  // including those still to come in this list, remain valid.
  for (INT_PTR i = 0; i < m_selection.plines.GetSize(); ++i) {
    PLine& pl = PL(m_selection.plineLayers[i], m_selection.plines[i]);
    pl.flags = static_cast<std::uint16_t>((pl.flags & ~lnfile_PLSelected) | lnfile_PLDeleted);
    for (std::size_t v = 0; v + 1 < pl.vertices.size(); ++v)
      pl.vertices[v].flags |= lnfile_VxMark2;
  }
  // The selection bits were cleared in the loop above, so emptying the lists is all that is left
  // to keep both in step.
  m_selection.plineLayers.RemoveAll();
  m_selection.plines.RemoveAll();
  m_modified = 1;
}

// --- Polygon hit tests ---

namespace {

// Whether the segment that starts at vertex d crosses or enters the polygon.
template <class Vertex> bool SegmentHits(const std::vector<Vertex>& vs, std::size_t d, const geo_nee* polygon, int n)
{
  const Vertex& from = vs[d];
  // The index wraps, so the last vertex yields the closing segment. Callers must stop before it
  // for an open polyline.
  const Vertex& to = vs[(d + 1) % vs.size()];
  // A nonzero angle makes the segment an arc. One with a radius below 0.001, or without a usable
  // length, counts as no hit.
  if (from.angle != 0.0) {
    if (from.radius < 0.001f)
      return false;
    CGeoArc arc(CGeoPoint(from.nez), CGeoPoint(to.nez), from.radius, from.angle, from.direction);
    const double length = arc.GridArcLength();
    if (length == GEO_UNSET || !(length > 0.0))
      return false;
    // The arc is tested by 19 points between its ends: with a length of 10 they lie at 0.5, 1.0
    // and so on up to 9.5. The start vertex is left to the caller.
    for (int k = 1; length * k / 20.0 < length; ++k) {
      CGeoPoint sample;
      arc.GridHorzPoint(length * k / 20.0, sample);
      const geo_nee at{sample.Northing(), sample.Easting(), 0.0};
      if (geo_point_in_poly(n, polygon, &at))
        return true;
    }
    return false;
  }
  // Looks for a crossing with each polygon edge, the last one running back to corner 0. A segment
  // wholly inside crosses none, which is why callers test its start vertex first.
  for (int k = 0; k < n; ++k)
    if (geo_lines_cross(from.nez, to.nez, polygon[k], polygon[(k + 1) % n]))
      return true;
  return false;
}

} // namespace

// With `toggle` a hit polyline that is already selected is deselected; without it selected ones
// are skipped before the costly geometry. Either way one hit on a vertex or segment is enough for
// the whole polyline.
void CLN3File::SelectVisiblePLinesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, int toggle)
{
  const INT_PTR before = m_selection.plines.GetSize();
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l) {
    if (!(m_layers[l].state & lnfile_LayerVisible))
      continue;
    for (std::uint16_t p = 0; p < m_layers[l].plines.size(); ++p) {
      const PLine& pl = m_layers[l].plines[p];
      if ((pl.flags & lnfile_PLDeleted) || !pl.inView.InView() || ((pl.flags & lnfile_PLSelected) && !toggle))
        continue;
      const bool closed = (pl.flags & lnfile_PLClosed) != 0;
      bool hit = false;
      for (std::size_t d = 0; d < pl.vertices.size() && !hit; ++d) {
        if (pl.vertices[d].segInView.InView() && geo_point_in_poly(n, polygon, &pl.vertices[d].nez))
          hit = true;
        else if (d + 1 == pl.vertices.size() && !closed)
          break;
        else
          hit = SegmentHits(pl.vertices, d, polygon, n);
      }
      if (hit) {
        if (toggle && (pl.flags & lnfile_PLSelected))
          DeselectPLine(l, p);
        else
          SelectPLine(l, p);
      }
      // Compares with the size at the start, so a deselection by toggling does not end the scan;
      // the list has to have grown.
      if (stopAtFirst && m_selection.plines.GetSize() > before)
        return;
    }
  }
}

void CLN3File::SelectVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer,
                                        std::uint16_t requireMask, std::uint16_t excludeMask)
{
  const INT_PTR before = m_selection.vertices.GetSize();
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l) {
    if ((layer != lnfile_AllLayers && layer != l) || !(m_layers[l].state & lnfile_LayerVisible))
      continue;
    for (std::uint16_t p = 0; p < m_layers[l].plines.size(); ++p) {
      const PLine& pl = m_layers[l].plines[p];
      if (pl.flags & lnfile_PLDeleted)
        continue;
      const bool closed = (pl.flags & lnfile_PLClosed) != 0;
      for (std::uint16_t d = 0; d < pl.vertices.size(); ++d) {
        const std::uint16_t flags = pl.vertices[d].flags;
        // A mask of 0 switches its test off. One common bit is enough to exclude a vertex, and one
        // is enough to meet `requireMask`. A vertex left out here takes the segment that starts at
        // it out of the test too.
        if ((excludeMask && (flags & excludeMask)) || (requireMask && !(flags & requireMask)))
          continue;
        // Each polyline gives at most one vertex per call, as both kinds of hit leave the loop. A
        // segment hit selects the vertex the segment starts from.
        if (pl.vertices[d].segInView.InView() && geo_point_in_poly(n, polygon, &pl.vertices[d].nez)) {
          SelectVertex(l, p, d);
          break;
        }
        if (d + 1u == pl.vertices.size() && !closed)
          break;
        if (SegmentHits(pl.vertices, d, polygon, n)) {
          SelectVertex(l, p, d);
          break;
        }
      }
      if (stopAtFirst && m_selection.vertices.GetSize() > before)
        return;
    }
  }
}

void CLN3File::SelectVisibleVerticesWithinPoly(const geo_nee* polygon, int n, int stopAtFirst, std::uint16_t layer)
{
  // Excluding selected vertices lets a repeated pick at one spot go on to the next vertex there
  // instead of stopping at the same one.
  SelectVerticesWithinPoly(polygon, n, stopAtFirst, layer, 0, lnfile_VxSelected);
}

void CLN3File::SelectVisiblePLine(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  // Stops at the first polyline newly selected and toggles, so picking a selected polyline
  // deselects it. The vertex pick below only adds.
  SelectVisiblePLinesWithinPoly(square.data(), 4, 1, 1);
}

void CLN3File::SelectVisibleVertex(const geo_nee& point, double tolerance)
{
  const auto square = designfile_PickSquare(point, tolerance);
  SelectVisibleVerticesWithinPoly(square.data(), 4, 1, lnfile_AllLayers);
}

// --- Offset ---

void CLN3File::OffsetPLine(std::uint16_t l, std::uint16_t p, double along, double across, double vertical)
{
  if (!HasPLine(l, p) || PL(l, p).vertices.size() < 2)
    return;
  Lock lock(*this);
  // Deselecting comes before the copies are taken. Otherwise the copied vertices would carry
  // selection marks back into the polyline after their list entries were gone.
  DeselectPLine(l, p);
  for (std::uint16_t v = 0; v < PL(l, p).vertices.size(); ++v)
    DeselectVertex(l, p, v);
  // Geometry is read from `old` and written to `copy`, so a vertex already moved does not bend the
  // lines computed for its neighbours.
  const std::vector<lnfile_PLVertex> old = PL(l, p).vertices;
  std::vector<lnfile_PLVertex> copy = old;
  const std::size_t n = old.size();
  const bool closed = (PL(l, p).flags & lnfile_PLClosed) != 0;
  auto at = [&](std::size_t i) { return CGeoPoint(old[i % n].nez); };
  auto isArc = [&](std::size_t i) { return old[i].angle != 0.0; };
  auto arcOf = [&](std::size_t i) {
    return CGeoArc(at(i), at(i + 1), old[i].radius, old[i].angle, old[i].direction);
  };
  // An arc offset by `across` changes its radius: smaller for arcs of direction 1.
  auto adjust = [&](std::size_t i) {
    // Starts from the old radius, so calling it twice for one arc, as happens at its two ends,
    // gives the same result: radius 50 and `across` 2 give 48 for direction 1 and 52 otherwise,
    // however often it runs.
    copy[i].radius = static_cast<float>(old[i].direction == 1 ? old[i].radius - across : old[i].radius + across);
  };
  // The tangent line at the end of the arc that starts at vertex i - 1, from vertex i.
  auto tangentAtEnd = [&](std::size_t i) {
    CGeoArc arc = arcOf(i - 1);
    adjust(i - 1);
    return CGeoLine(at(i), arc.GridAzimuth(arc.GridArcLength()), 10.0, 0.0);
  };
  auto place = [&](std::size_t i, CGeoPoint& point) {
    copy[i].nez = geo_nee{point.Northing(), point.Easting(), point.Elevation() + vertical};
  };
  // For each vertex, q is the line arriving and r the line leaving, an arc being replaced by its
  // tangent there. The new vertex is where their parallels meet.
  for (std::size_t i = 0; i < n; ++i) {
    CGeoPoint point;
    CGeoLine q, r;
    if (i > 0)
      q = isArc(i - 1) ? tangentAtEnd(i) : CGeoLine(at(i - 1), at(i));
    else if (closed)
      q = isArc(n - 1) ? tangentAtEnd(n) : CGeoLine(at(n - 1), at(0)); // the closing segment
    else {
      // The first vertex of an open polyline has no arriving line, so it is set off from the line
      // to its neighbour.
      CGeoLine(at(0), at(1)).GridHorzOffsetPoint(along, across, point, 0.0);
      place(i, point);
      continue;
    }
    if (i + 1 == n && !closed) {
      if (isArc(i - 1)) {
        tangentAtEnd(i).GridHorzOffsetPoint(along, across, point, 0.0);
      } else {
        // This line starts at the previous vertex, so its length is added to reach the end: 30
        // long and `along` 0.5 give 30.5. The tangent above starts at the last vertex and needs no
        // such addition.
        CGeoLine last(at(i - 1), at(i));
        last.GridHorzOffsetPoint(along + last.GridHDistance(), across, point, 0.0);
      }
      place(i, point);
      continue;
    }
    if (isArc(i)) { // the closing segment too, from the last vertex to at(n), the first
      CGeoArc arc = arcOf(i);
      adjust(i);
      r = CGeoLine(at(i), arc.GridAzimuth(0.0), 10.0, 0.0);
    } else
      r = CGeoLine(at(i), at(i + 1));
    // Going north to N 10, E 0 and then east, with `across` 2, the parallels E 2 and N 8 meet at N
    // 8, E 2; `along` plays no part. Lines that run on in one line have no single meeting point,
    // so the vertex is set off from r instead.
    if (designfile::LinesOverlap(q, r) || !designfile::ParallelsMeet(q, r, across, point))
      r.GridHorzOffsetPoint(along, across, point, 0.0);
    place(i, point);
  }
  PL(l, p).vertices = std::move(copy);
  m_modified = 1;
}

// Moving a whole project or its selection by a seven-parameter transformation, the point cuts
// against design surfaces, and the extents of the visible content.
#include "project/QJ3File.h"

#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/Controls.h"
#include "project/QJ3FileInternal.h"
#include "project/QJ3Surface.h"
#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <algorithm>

using namespace qjfile_detail;

namespace qjfile_detail {

// Shows done as a percentage of total: 50 of 200 sets 25. Without a control or with a total of 0
// it does nothing, which also avoids dividing by zero.
void SetProgress(CProgressCtrl* progress, std::uint64_t done, std::uint64_t total)
{
  if (progress && total > 0)
    progress->SetPos(static_cast<int>(done * 100 / total));
}

} // namespace qjfile_detail

namespace {

// With one of these bits set on a layer, its points' cuts are heights above a design surface and
// depend on the points' elevations.
constexpr std::uint16_t kCutBits = qjfile_LayerTinCut | qjfile_LayerAlignmentCut | qjfile_LayerPlaneCut;

} // namespace

void CQJ3File::MovePoint(qjfile_Layer& layer, qjfile_Point& point, CGeo7PTrans& transformation)
{
  CGeoPoint p(point.nez);
  // Kept before GetGrid overwrites the record, as the change in elevation is needed afterwards.
  const double z0 = point.nez.elev;
  p.GridTransform(transformation);
  p.GetGrid(point.nez);
  if ((layer.state & kCutBits) && point.cut != GEO_UNSET)
    point.cut += point.nez.elev - z0;
}

// Moves the anchor and each segment in use. It does not touch the label index, so callers must
// rebuild that.
void CQJ3File::MoveLabel(qjfile_Label& label, CGeo7PTrans& transformation)
{
  transformation.Transform(label.anchor);
  for (std::uint16_t s = 0; s < label.segmentCount; ++s) {
    // Segments store x as east and y as north, so the two swap places for the transformation. They
    // have no elevation: 0 goes in and the resulting elevation is dropped.
    geo_nee g{label.segments[s].y, label.segments[s].x, 0.0};
    transformation.Transform(g);
    label.segments[s].x = g.east;
    label.segments[s].y = g.north;
  }
}

// Rebuilds the layer's point and label indexes and its polyline extents and length totals from
// the records. The length totals change under a scale, so they are recounted with the extents.
void CQJ3File::RebuildLayerDerived(std::uint16_t l)
{
  qjfile_Layer& layer = *m_layers[l];
  // The point index is filed on its first use (FiledPointIndex): a project read and never
  // searched files none.
  layer.pointIndex.reset();
  // An empty layer gets its empty index at once; a layer with points keeps none until the first
  // search.
  if (layer.points.empty())
    layer.pointIndex = MakePointIndex(layer);
  // Unlike the point index, the label index is filled right away.
  layer.labelIndex = MakeLabelIndex(layer);
  if (!layer.labels.empty())
    layer.labelIndex->AddPoints(0, static_cast<std::uint32_t>(layer.labels.size()));
  RecomputePLineExtents(l);
}

// Moves only the local side of the pair. An index with no point is passed over.
void CQJ3File::TransformControlPoint(int index, CGeo7PTrans& transformation)
{
  morvath_CalibrationPoint point{};
  if (!m_transformation.GetNthPoint(index, &point))
    return;
  CGeoPoint grid(point.local);
  // A point whose grid coordinates fail this test keeps them and is written back unchanged.
  if (grid.Ok3DGrid()) {
    grid.GridTransform(transformation);
    grid.GetGrid(point.local);
  }
  morvath_Error error{};
  m_transformation.SetNthPoint(index, &point, &error);
}

// Moves the whole content, hidden layers and surfaces included, and then refiles everything
// derived from positions.
void CQJ3File::Transform(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  EnsureLinework();
  Lock lock(*this);
  SetProgress(progress, 0, 1);
  std::uint64_t points = 0, plines = 0, labels = 0;
  for (const auto& layer : m_layers) {
    points += layer->points.size();
    labels += layer->labels.size();
    // Deleted polylines are left out of the total. Their vertices are still moved below, but they
    // do not advance the progress, so done stays below total.
    for (const qjfile_PLine& p : layer->plines)
      if (!(p.flags & qjfile_PLDeleted))
        ++plines;
  }
  // Each kind has its own count across all layers, so the bar jumps back within a layer: with two
  // layers of 50 points, the first layer's points end at 49 and its polylines start again at 0.
  std::uint64_t pointsDone = 0, plinesDone = 0, labelsDone = 0;
  for (std::uint16_t index = 0; index < m_layers.size(); ++index) {
    qjfile_Layer* layer = m_layers[index].get();
    for (qjfile_Point& p : layer->points) {
      MovePoint(*layer, p, transformation);
      SetProgress(progress, pointsDone++, points);
    }
    for (qjfile_PLine& p : layer->plines) {
      for (qjfile_PLVertex& v : p.vertices) {
        CGeoPoint g(v.nez);
        g.GridTransform(transformation);
        g.GetGrid(v.nez);
      }
      if (!(p.flags & qjfile_PLDeleted))
        SetProgress(progress, plinesDone++, plines);
    }
    for (qjfile_Label& l : layer->labels) {
      MoveLabel(l, transformation);
      SetProgress(progress, labelsDone++, labels);
    }
    // Comes after all records of the layer have moved, because indexes and extents are computed
    // from the new positions.
    RebuildLayerDerived(index);
  }
  TransformControlPoints(transformation);
  for (const auto* array : {&m_tins, &m_alignments, &m_planes, &m_grids})
    for (std::size_t i = 0; i < array->size(); ++i) {
      (*array)[i]->GridTransform(transformation);
      SetProgress(progress, i, array->size());
    }
  // The segment index files edges by their rectangles, so it is filed again after the move.
  m_plineIndex->Reset();
  BuildPolyLineQuadTree();
  m_modified = 1;
}

// Moves points and polylines only; labels, control points and surfaces stay where they are, and
// the modified flag is not set here.
void CQJ3File::TransformLayerPointsAndLines(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  EnsureLinework();
  Lock lock(*this);
  SetProgress(progress, 0, 1);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer& layer = *m_layers[l];
    for (std::size_t k = 0; k < layer.points.size(); ++k) {
      MovePoint(layer, layer.points[k], transformation);
      SetProgress(progress, k, layer.points.size());
    }
    // Here the point index is made and filled at once, not left for the first search as in
    // RebuildLayerDerived.
    layer.pointIndex = MakePointIndex(layer);
    if (!layer.points.empty())
      layer.pointIndex->AddPoints(0, static_cast<std::uint32_t>(layer.points.size()));
    for (std::size_t k = 0; k < layer.plines.size(); ++k) {
      for (qjfile_PLVertex& v : layer.plines[k].vertices) {
        CGeoPoint g(v.nez);
        g.GridTransform(transformation);
        g.GetGrid(v.nez);
      }
      SetProgress(progress, k, layer.plines.size());
    }
    RecomputePLineExtents(l);
  }
  // The segment index files edges by their rectangles, so it is filed again after the move.
  m_plineIndex->Reset();
  BuildPolyLineQuadTree();
}

void CQJ3File::TransformControlPoints(CGeo7PTrans& transformation)
{
  // Transform calls this while already holding the lock, so Lock has to allow nesting.
  Lock lock(*this);
  for (int i = 0; i < m_transformation.NumberOfPoints(); ++i)
    TransformControlPoint(i, transformation);
}

// Every entry of the selection is checked before anything moves: an entry naming a record that
// does not exist raises the invalid-argument exception with the project untouched.
void CQJ3File::TransformSelected(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  EnsureLinework();
  Lock lock(*this);
  const CQJ3SelectionSet& s = m_selection;
  // The selection keeps parallel arrays: entry i is record points[i] on layer pointLayers[i]. The
  // layer is tested first because the second test indexes m_layers with it.
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i)
    if (s.pointLayers[i] >= m_layers.size() || s.points[i] >= m_layers[s.pointLayers[i]]->points.size())
      AfxThrowInvalidArgException();
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
    if (!HasPLine(s.plineLayers[i], s.plines[i]))
      AfxThrowInvalidArgException();
  for (INT_PTR i = 0; i < s.labels.GetSize(); ++i)
    if (s.labelLayers[i] >= m_layers.size() || s.labels[i] >= m_layers[s.labelLayers[i]]->labels.size())
      AfxThrowInvalidArgException();
  SetProgress(progress, 0, 1);
  // Listed points move whatever their own flags say, and a point listed twice would be moved
  // twice.
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i) {
    qjfile_Layer& layer = *m_layers[s.pointLayers[i]];
    MovePoint(layer, layer.points[s.points[i]], transformation);
    SetProgress(progress, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(s.points.GetSize()));
  }
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i) {
    qjfile_PLine& p = PL(s.plineLayers[i], s.plines[i]);
    // A listed polyline moves only if it also carries the selected flag; labels below follow the
    // same rule.
    if (p.flags & qjfile_PLSelected)
      for (qjfile_PLVertex& v : p.vertices) {
        CGeoPoint g(v.nez);
        g.GridTransform(transformation);
        g.GetGrid(v.nez);
      }
    SetProgress(progress, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(s.plines.GetSize()));
  }
  for (INT_PTR i = 0; i < s.labels.GetSize(); ++i) {
    qjfile_Label& l = Lb(s.labelLayers[i], s.labels[i]);
    if (l.flags & qjfile_LbSelected)
      MoveLabel(l, transformation);
    SetProgress(progress, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(s.labels.GetSize()));
  }
  // All layers are rebuilt, not just those with selected records, and only after every move is
  // done.
  for (std::uint16_t l = 0; l < m_layers.size(); ++l)
    RebuildLayerDerived(l);
  // These indexes are not part of the check above; TransformControlPoint simply returns when there
  // is no such point.
  for (INT_PTR i = 0; i < s.controlPoints.GetSize(); ++i)
    TransformControlPoint(s.controlPoints[i], transformation);
  m_plineIndex->Reset();
  BuildPolyLineQuadTree();
  m_modified = 1;
}

// Measures against the current TIN, alignment and plane; any of them may be null, which leaves the
// cuts that depend on it unset.
void CQJ3File::RecalcPointSurfaceCuts(CProgressCtrl* progress)
{
  RecalcPointSurfaceCutsAgainst(CurrentTin(), CurrentAlignment(), CurrentPlane(), progress);
}

// A cut is the point's elevation minus the design elevation, so it is positive above the design:
// 101.2 over 100.0 gives 1.2. A missing surface gives an unset cut.
void CQJ3File::RecalcPointSurfaceCutsAgainst(CGeoTIN* tin, CGeoRoad* alignment, CGeoPlane* plane,
                                             CProgressCtrl* progress)
{
  CGeoTINIterator tinIterator;
  tinIterator.Set(tin);
  CGeoRoadIterator roadIterator;
  roadIterator.Set(alignment);
  CGeoPlaneIterator planeIterator;
  planeIterator.Set(plane);
  std::uint64_t total = 0, done = 0;
  // Counts all points, including hidden layers and deleted points that are skipped below, so the
  // bar can stop short of the end.
  for (const auto& layer : m_layers)
    total += layer->points.size();
  for (auto& layer : m_layers) {
    // Points on skipped layers keep the cuts they had.
    if (!(layer->state & qjfile_LayerVisible) || !(layer->state & kCutBits))
      continue;
    for (qjfile_Point& p : layer->points) {
      if (p.flags & qjfile_PtDeleted)
        continue;
      CGeoPoint at(p.nez);
      // The three blocks write the same field in turn, so with several bits set the last one
      // decides: TIN before alignment before plane. That holds even if the TIN has no elevation
      // there and the cut becomes unset.
      if (layer->state & qjfile_LayerPlaneCut) {
        const double e = plane ? planeIterator.Elevation(at) : GEO_UNSET;
        p.cut = e == GEO_UNSET ? GEO_UNSET : p.nez.elev - e;
      }
      if (layer->state & qjfile_LayerAlignmentCut) {
        const double e = alignment ? roadIterator.Elevation(at) : GEO_UNSET;
        p.cut = e == GEO_UNSET ? GEO_UNSET : p.nez.elev - e;
      }
      if (layer->state & qjfile_LayerTinCut) {
        // Made anew for each point, so an elevation found for the previous point cannot carry
        // over. Without a TIN it is read just as constructed.
        CGeoPoint result;
        double along = 0.0, across = 0.0;
        if (tin)
          tinIterator.FastIntersection(at, 0.0, result, along, across);
        const double e = result.Elevation();
        p.cut = e == GEO_UNSET ? GEO_UNSET : p.nez.elev - e;
      }
      SetProgress(progress, done++, total);
    }
  }
}

// Only widens what it is given, so the caller must start from reversed limits or from extents to
// be merged. Each bit of `kinds` adds one sort of content: 0x60, for example, takes in points and
// polylines.
void CQJ3File::GetVisibleExtents(SPlaneExtents& extents, std::uint32_t kinds) const
{
  auto widen = [&extents](double minNorth, double minEast, double maxNorth, double maxEast) {
    extents.maxNorth = std::max(extents.maxNorth, maxNorth);
    extents.maxEast = std::max(extents.maxEast, maxEast);
    extents.minNorth = std::min(extents.minNorth, minNorth);
    extents.minEast = std::min(extents.minEast, minEast);
  };
  if ((kinds & 0x01) && m_transformation.NumberOfPoints() > 0)
    widen(m_transformation.MinNorthing(), m_transformation.MinEasting(), m_transformation.MaxNorthing(),
          m_transformation.MaxEasting());
  // FiledPointIndex comes last in the test so that an index is filed only for a visible layer with
  // points, and it must run before pointIndex is used.
  if (kinds & 0x20)
    for (const auto& layer : m_layers)
      if ((layer->state & qjfile_LayerVisible) && !layer->points.empty() && FiledPointIndex(*layer))
        widen(layer->pointIndex->MinNorthing(), layer->pointIndex->MinEasting(), layer->pointIndex->MaxNorthing(),
              layer->pointIndex->MaxEasting());
  if (kinds & 0x40)
    for (const auto& layer : m_layers)
      if ((layer->state & qjfile_LayerVisible) &&
          std::any_of(layer->plines.begin(), layer->plines.end(),
                      [](const qjfile_PLine& p) { return !(p.flags & qjfile_PLDeleted); }))
        widen(layer->minNorth, layer->minEast, layer->maxNorth, layer->maxEast);
  if (kinds & 0x08)
    for (std::uint16_t i = 0; i < m_alignments.size(); ++i) {
      // An alignment needs only a visible entry; TINs and planes must also pass IsAUsefulSurface.
      const std::uint16_t e = ChildSurfaceIndex(geosurf_Road, i);
      if (e != qjfile_None16 && m_surfaces[e]->isSurfaceVisible()) {
        const CGeoRoad& road = *Alignment(i);
        widen(road.MinNorthing(), road.MinEasting(), road.MaxNorthing(), road.MaxEasting());
      }
    }
  if (kinds & 0x04)
    for (std::uint16_t i = 0; i < m_tins.size(); ++i) {
      const std::uint16_t e = ChildSurfaceIndex(geosurf_TIN, i);
      if (e != qjfile_None16 && m_surfaces[e]->IsAUsefulSurface() && m_surfaces[e]->isSurfaceVisible()) {
        const CGeoTIN& tin = *Tin(i);
        widen(tin.MinNorthing(), tin.MinEasting(), tin.MaxNorthing(), tin.MaxEasting());
      }
    }
  if (kinds & 0x02)
    for (std::uint16_t i = 0; i < m_planes.size(); ++i) {
      const std::uint16_t e = ChildSurfaceIndex(geosurf_Plane, i);
      // A plane's extents are those of its perimeter, so one without perimeter points adds
      // nothing.
      CGeoPolyLine& perimeter = Plane(i)->Perimeter();
      if (e != qjfile_None16 && m_surfaces[e]->IsAUsefulSurface() && m_surfaces[e]->isSurfaceVisible() &&
          perimeter.GetSize() > 0)
        widen(perimeter.MinNorthing(), perimeter.MinEasting(), perimeter.MaxNorthing(), perimeter.MaxEasting());
    }
  // Only the current grid counts, not every visible one. The entry found by ChildSurfaceIndex also
  // proves that the position is valid, so Grid(i) is not null.
  if (kinds & 0x10) {
    const std::uint16_t i = CurrentGridIndex();
    const std::uint16_t e = ChildSurfaceIndex(geosurf_Grid, i);
    if (e != qjfile_None16 && m_surfaces[e]->isSurfaceVisible()) {
      const CGeoZGrid& grid = *Grid(i);
      widen(grid.MinNorthing(), grid.MinEasting(), grid.MaxNorthing(), grid.MaxEasting());
    }
  }
  if (kinds & 0x80)
    for (const CQJ3Region& region : m_regions) {
      if (region.vertices.empty())
        continue;
      // A region without a layer always counts; one with a layer needs that layer to exist and be
      // visible.
      if (region.layer != qjfile_None16 && !(region.layer < m_layers.size() && LayerIsVisible(region.layer)))
        continue;
      for (const qjfile_PLVertex& v : region.vertices)
        widen(v.nez.north, v.nez.east, v.nez.north, v.nez.east);
    }
}

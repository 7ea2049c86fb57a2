// The point file's operations on its selection (areas, hiding, transforming) and the copies that
// bring points in from another point file or from a project.
#include "project/PointFile.h"

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Controls.h"
#include "project/PickSquare.h"
#include "project/PointFileLayer.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Geodesy.h"

#include <algorithm>

// Starts from an empty selection, then adds points layer by layer. A layer with state 0 and points
// flagged deleted are passed over.
void CPointFile::SelectAllVisible(CProgressCtrl*)
{
  ClearSelection();
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l) {
    if (m_layers[l].state == 0)
      continue;
    for (std::uint32_t i = 0; i < m_layers[l].points.size(); ++i)
      if (!(m_layers[l].points[i].flags & ptfile_Deleted))
        SelectPoint(l, i);
  }
}

// Works in two stages: the spatial index narrows each visible layer to the polygon's bounding box,
// then geo_point_in_poly tests the candidates exactly. With toggle zero, points already selected
// stay as they are; with toggle nonzero, a selected point inside is deselected and an unselected
// one selected.
void CPointFile::SelectVisiblePointsWithinPoly(const geo_nee* polygon, int n, int single, int toggle)
{
  // The limits start inverted, so the first vertex replaces them all. Vertices (10, 5) and (4, 9)
  // as north, east give low (4, 5) and high (10, 9).
  geo_nee low{1e308, 1e308, 0.0}, high{-1e308, -1e308, 0.0};
  for (int i = 0; i < n; ++i) {
    low.north = std::min(low.north, polygon[i].north);
    low.east = std::min(low.east, polygon[i].east);
    high.north = std::max(high.north, polygon[i].north);
    high.east = std::max(high.east, polygon[i].east);
  }
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l) {
    Layer& layer = m_layers[l];
    CGeoQuadTree* index = (layer.state & ptfile_LayerVisible) ? FiledIndex(layer) : nullptr;
    if (!index)
      continue;
    qelv_lib::tlVector<std::uint32_t> found;
    index->FindAll(low, high, nullptr, nullptr, found);
    for (std::uint32_t i : found) {
      // An index entry beyond the end of the point array is ignored, because the next step indexes
      // points with it.
      if (i >= layer.points.size())
        continue;
      const ptfile_Point& p = layer.points[i];
      const bool selected = (p.flags & ptfile_Selected) != 0;
      if ((selected && !toggle) || (p.flags & ptfile_Deleted) || !geo_point_in_poly(n, polygon, &p.nez))
        continue;
      if (toggle && selected)
        DeselectPoint(l, i);
      else
        SelectPoint(l, i);
      // Reached only after a point has changed state, so rejected candidates do not use up the
      // single pick. Lower-numbered layers win, since they are searched first.
      if (single)
        return;
    }
  }
}

// A pick is a four-cornered polygon around the position, run with single and toggle set: at most
// one point changes, and picking a selected point again deselects it.
void CPointFile::SelectVisiblePoint(const geo_nee& position, double tolerance)
{
  const auto square = designfile_PickSquare(position, tolerance);
  SelectVisiblePointsWithinPoly(square.data(), 4, 1, 1);
}

void CPointFile::HideSelectedLayers()
{
  Lock lock(*this);
  // The selection's layers and points arrays run in parallel, entry i of both naming one point.
  // Several points on one layer just clear the same visibility bit again.
  for (std::size_t i = 0; i < m_selection.points.size(); ++i) {
    Layer& layer = m_layers[m_selection.layers[i]];
    layer.state &= ~ptfile_LayerVisible;
    if (m_selection.points[i] < layer.points.size())
      layer.points[m_selection.points[i]].flags &= ~ptfile_Selected;
  }
  // Emptied only after the loop, which walks these arrays and clears the flags on the points
  // directly. Flags and arrays have to agree, so both are reset here.
  m_selection.layers.clear();
  m_selection.points.clear();
  RebuildSortedPointList();
  m_modified = 1;
}

void CPointFile::TransformSelected(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  Lock lock(*this);
  if (progress)
    progress->SetPos(0);
  const std::size_t n = m_selection.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    Layer& layer = m_layers[m_selection.layers[i]];
    ptfile_Point& p = layer.points[m_selection.points[i]];
    CGeoPoint at(p.nez);
    const double before = p.nez.elev;
    at.GridTransform(transformation);
    at.GetGrid(p.nez);
    // The cut moves by the same amount as the elevation, keeping their difference constant:
    // elevation 100.0 to 102.5 turns a cut of 1.2 into 3.7. GEO_UNSET marks a missing cut and must
    // not be added to.
    if ((layer.state & 0x20) && p.cut != GEO_UNSET)
      p.cut += p.nez.elev - before;
    if (progress)
      progress->SetPos(static_cast<int>(i * 100 / n));
  }
  // The coordinates were changed in place, behind the back of the spatial indexes that file points
  // by position, so these are redone before anyone searches them again.
  for (std::uint16_t l = 0; l < m_numberOfLayers; ++l)
    RebuildPointIndex(m_layers[l]);
  m_modified = 1;
}

// --- Copying in ---

std::uint16_t CPointFile::CopyTarget(const CString& name, std::uint8_t colorIndex)
{
  // An existing layer of that name is reused and keeps its own colour; colorIndex matters only for
  // a new one. The result can be ptfile_None16, which callers must test before indexing m_layers.
  const std::uint16_t l = NamedLayerIndex(name);
  return l != ptfile_None16 ? l : CreateNewLayer(name, colorIndex, nullptr, nullptr, ptfile_LayerVisible);
}

// Files the text under the target layer, as a description index has meaning only within one
// layer's table. ptfile_HasText is set if the name is accepted or a description is given, so
// callers clear that flag beforehand.
void CPointFile::TakeText(Layer& layer, ptfile_Point& point, const CString& name, const CString& description)
{
  point.descriptionIndex = ptfile_None16;
  if (!name.IsEmpty() && point.SetName(name.GetString())) {
    point.flags |= ptfile_HasText;
    layer.lastPtName = name;
    // The next name offered is derived from the one just taken, so numbering on this layer
    // continues from the copied point.
    layer.nextPtName = name;
    IncrementPtName(layer.nextPtName);
  }
  if (!description.IsEmpty()) {
    point.descriptionIndex = DescriptionIndexFor(layer, description);
    point.flags |= ptfile_HasText;
    layer.lastDescription = layer.descriptions.empty() ? description : layer.descriptions.back();
  }
}

int CPointFile::CopySelectedPoints(CPointFile& source, CProgressCtrl*)
{
  Lock lock(*this);
  for (std::size_t i = 0; i < source.m_selection.points.size(); ++i) {
    const std::uint16_t sl = source.m_selection.layers[i];
    const std::uint32_t sp = source.m_selection.points[i];
    const std::uint16_t target = CopyTarget(source.m_layers[sl].name, source.m_layers[sl].colorIndex);
    if (target == ptfile_None16)
      continue;
    ptfile_Point copy = source.m_layers[sl].points[sp];
    // Selection, clip, list position and text belong to the source, so the copy drops them.
    // TakeText then sets the text again from strings looked up in the source.
    copy.flags &= ~(ptfile_Selected | ptfile_HasText);
    copy.clip = geo_clip();
    copy.listIndex = ptlist_NotListed;
    copy.SetName(nullptr);
    TakeText(m_layers[target], copy, source.PointName(sl, sp), source.PointDescription(sl, sp));
    AppendPoint(target, std::move(copy));
  }
  RebuildSortedPointList();
  m_modified = 1;
  return 1;
}

int CPointFile::CopySelectedPoints(CQJ3File& source, CProgressCtrl*)
{
  Lock lock(*this);
  const CQJ3SelectionSet& selection = *source.Selection(qjfile_MainSelection);
  for (INT_PTR i = 0; i < selection.points.GetSize(); ++i) {
    const std::uint16_t sl = selection.pointLayers[i];
    const std::uint32_t sp = selection.points[i];
    const std::uint16_t target = CopyTarget(CString(source.LayerName(sl)), source.LayerColorIdx(sl));
    if (target == ptfile_None16)
      continue;
    ptfile_Point point;
    point.nez = source.PointNEZ(sl, sp);
    point.created = source.PointCreationTime(sl, sp);
    // The other flag bits carry over unchanged, unlike in CopyQJ3Points, which builds its flags
    // afresh.
    point.flags = source.PointFlags(sl, sp) & ~(ptfile_Selected | ptfile_HasText);
    point.colorIndex = 6;
    TakeText(m_layers[target], point, CString(source.PointName(sl, sp)), source.PointDescription(sl, sp));
    AppendPoint(target, std::move(point));
  }
  RebuildSortedPointList();
  m_modified = 1;
  return 1;
}

// Copies one source layer, or all of them for qjfile_AllLayers. Layers are matched by name, and a
// matching layer keeps its symbol and state; only a newly created one takes them from the source
// record.
int CPointFile::CopyQJ3Points(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, int includeDeleted)
{
  Lock lock(*this);
  std::uint64_t total = 0, done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl)
    total += source.NumberOfPoints(sl, 1);
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    const std::uint32_t stored = source.NumberOfPoints(sl, 1);
    if ((layer != qjfile_AllLayers && layer != sl) || stored == 0)
      continue;
    std::uint16_t target = NamedLayerIndex(CString(source.LayerName(sl)));
    if (target == ptfile_None16) {
      const qjfile_Layer& record = source.LayerRecord(sl);
      target = CreateNewLayer(CString(record.name), record.colorIndex, record.nextPtName.GetString(),
                              record.ptDescriptor, ptfile_LayerVisible);
      if (target == ptfile_None16)
        continue;
      std::copy(std::begin(record.symbol), std::end(record.symbol), m_layers[target].symbol);
      // Bits 0 and 1 are forced on and bits 2 to 4 come from the source: a state of 0x2D gives
      // 0x0C after the mask and 0x0F in the end.
      m_layers[target].state = static_cast<std::uint16_t>(0x3 | (record.state & 0x1C));
    }
    for (std::uint32_t sp = 0; sp < stored; ++sp) {
      const std::uint32_t flags = source.PointFlags(sl, sp);
      // qjfile_PtNoCopy excludes a point even when includeDeleted is set.
      if ((flags & qjfile_PtNoCopy) || ((flags & qjfile_PtDeleted) && !includeDeleted))
        continue;
      ptfile_Point point;
      point.nez = source.PointNEZ(sl, sp);
      point.created = source.PointCreationTime(sl, sp);
      point.flags = ptfile_Grid;
      point.colorIndex = 6;
      if (flags & qjfile_PtColorSet) {
        point.flags = ptfile_Grid | 0x100;
        point.colorIndex = source.PointColorIdx(sl, sp);
      }
      if (flags & qjfile_PtDeleted)
        point.flags |= ptfile_Deleted;
      TakeText(m_layers[target], point, CString(source.PointName(sl, sp)), source.PointDescription(sl, sp));
      AppendPoint(target, std::move(point));
      if (progress && total)
        progress->SetPos(static_cast<int>(done * 100 / total));
      ++done;
    }
  }
  RebuildSortedPointList();
  m_modified = 1;
  return 1;
}

// Creates a layer for each source name not yet present, without looking at its point count, and
// adds no points. Here the record's state is passed on whole.
void CPointFile::CopyEmptyLayers(CQJ3File& source)
{
  Lock lock(*this);
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if (NamedLayerIndex(CString(source.LayerName(sl))) != ptfile_None16)
      continue;
    const qjfile_Layer& record = source.LayerRecord(sl);
    const std::uint16_t l = CreateNewLayer(CString(record.name), record.colorIndex, record.nextPtName.GetString(),
                                           record.ptDescriptor, record.state);
    if (l != ptfile_None16)
      std::copy(std::begin(record.symbol), std::end(record.symbol), m_layers[l].symbol);
  }
  m_modified = 1;
}

// Selection sets of the project, and the point and label window queries.
//
// The operations that clear or act on a selection read record positions from the set's arrays;
// an entry whose record no longer exists (its polyline or vertex was removed since) is skipped.
#include "project/QJ3File.h"

#include "project/QJ3Surface.h"
#include "tessam/GeoQuadTree.h"

#include <algorithm>

namespace {

// Removes from a layer array (and its companions) every entry of `layer`, or all for 0xFFFE.
template <class... Companions> void ClearLayer(CWordArray& layers, std::uint16_t layer, Companions&... companions)
{
  if (layer == qjfile_AllLayers) {
    layers.RemoveAll();
    (companions.RemoveAll(), ...);
    return;
  }
  for (INT_PTR i = layers.GetSize(); i-- > 0;) {
    if (layers[i] == layer) {
      layers.RemoveAt(i);
      (companions.RemoveAt(i), ...);
    }
  }
}

template <class Array> void RemoveFirstPair(CWordArray& layers, Array& items, std::uint16_t layer, DWORD item)
{
  for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
    if (layers[i] == layer && items[i] == item) {
      layers.RemoveAt(i);
      items.RemoveAt(i);
      return;
    }
  }
}

} // namespace

// --- CQJ3SelectionSet ---

CQJ3SelectionSet& CQJ3SelectionSet::operator=(const CQJ3SelectionSet& other)
{
  if (this != &other) {
    controlPoints.Copy(other.controlPoints);
    pointLayers.Copy(other.pointLayers);
    points.Copy(other.points);
    plineLayers.Copy(other.plineLayers);
    plines.Copy(other.plines);
    vertexLayers.Copy(other.vertexLayers);
    vertexPlines.Copy(other.vertexPlines);
    vertices.Copy(other.vertices);
    labelLayers.Copy(other.labelLayers);
    labels.Copy(other.labels);
  }
  return *this;
}

void CQJ3SelectionSet::clear()
{
  controlPoints.RemoveAll();
  clearpoints(qjfile_AllLayers);
  clearplines(qjfile_AllLayers);
  clearvertices(qjfile_AllLayers);
  clearlabels(qjfile_AllLayers);
}

void CQJ3SelectionSet::clearpoints(std::uint16_t layer)
{
  ClearLayer(pointLayers, layer, points);
}

void CQJ3SelectionSet::clearplines(std::uint16_t layer)
{
  ClearLayer(plineLayers, layer, plines);
}

void CQJ3SelectionSet::clearlabels(std::uint16_t layer)
{
  ClearLayer(labelLayers, layer, labels);
}

void CQJ3SelectionSet::clearvertices(std::uint16_t layer)
{
  ClearLayer(vertexLayers, layer, vertexPlines, vertices);
}

// --- CQJ3PointSelection ---

CQJ3PointSelection::~CQJ3PointSelection()
{
  if (m_project)
    m_project->ForgetSelection(this);
  Reset();
}

void CQJ3PointSelection::Reset()
{
  for (CGeoQuadTreeSelection* s : m_layers)
    delete s;
  m_layers.clear();
}

void CQJ3File::ForgetSelection(CQJ3PointSelection* selection)
{
  Lock lock(*this);
  if (m_pointSelection == selection)
    m_pointSelection = nullptr;
  if (m_labelSelection == selection)
    m_labelSelection = nullptr;
  selection->m_project = nullptr;
}

void CQJ3File::InvalidateRegisteredSelections()
{
  if (m_pointSelection)
    m_pointSelection->m_valid = false;
  if (m_labelSelection)
    m_labelSelection->m_valid = false;
}

void CQJ3File::QueryIndexes(const yaqt::CRect& r, CQJ3PointSelection* result, bool labels)
{
  if (!result)
    return;
  result->Reset();
  for (std::size_t i = 0; i < m_layers.size(); ++i)
    result->m_layers.push_back(new CGeoQuadTreeSelection());
  CQJ3PointSelection*& registered = labels ? m_labelSelection : m_pointSelection;
  if (registered != result) {
    CQJ3PointSelection* previous = registered;
    registered = result;
    // A selection no longer held under either registration forgets this project.
    if (previous && previous != m_pointSelection && previous != m_labelSelection)
      previous->m_project = nullptr;
  }
  if (result->m_project && result->m_project != this)
    result->m_project->ForgetSelection(result);
  result->m_project = this;
  const geo_nee low{r.bottom, r.left, 0.0};
  const geo_nee high{r.top, r.right, 0.0};
  for (std::size_t i = 0; i < m_layers.size(); ++i) {
    CGeoQuadTree* index = labels ? m_layers[i]->labelIndex.get() : FiledPointIndex(*m_layers[i]);
    if (index)
      index->FindAll(low, high, nullptr, nullptr, result->m_layers[i]);
  }
}

void CQJ3File::QueryPointsUpdate(const yaqt::CRect& r, CQJ3PointSelection* result, bool)
{
  QueryIndexes(r, result, false);
}

void CQJ3File::QueryLabelsUpdate(const yaqt::CRect& r, CQJ3PointSelection* result, bool)
{
  QueryIndexes(r, result, true);
}

// --- Selecting and deselecting ---

const CQJ3SelectionSet* CQJ3File::Selection(qjfile_eSelectionSet set) const
{
  if (set == qjfile_MainSelection)
    return &m_selection;
  return set <= qjfile_SelectionSet2 ? &m_sets[set] : nullptr;
}

CQJ3SelectionSet& CQJ3File::SetFor(qjfile_eSelectionSet set)
{
  return set <= qjfile_SelectionSet2 ? m_sets[set] : m_selection;
}

std::uint32_t CQJ3File::MarkFor(qjfile_eSelectionSet set)
{
  switch (set) {
  case qjfile_SelectionSet0:
    return qjfile_PtSet0;
  case qjfile_SelectionSet1:
    return qjfile_PtSet1;
  case qjfile_SelectionSet2:
    return qjfile_PtSet2;
  default:
    return qjfile_PtSelected;
  }
}

void CQJ3File::SelectPoint(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  qjfile_Point& p = Pt(layer, point);
  const std::uint32_t mark = MarkFor(set);
  if (p.flags & mark)
    return;
  p.flags |= mark;
  CQJ3SelectionSet& s = SetFor(set);
  s.pointLayers.Add(layer);
  s.points.Add(point);
}

void CQJ3File::DeselectPoint(std::uint16_t layer, std::uint32_t point, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  if (layer < m_layers.size() && point < m_layers[layer]->points.size())
    Pt(layer, point).flags &= ~MarkFor(set);
  RemoveFirstPair(SetFor(set).pointLayers, SetFor(set).points, layer, point);
}

void CQJ3File::SelectPLine(std::uint16_t layer, std::uint16_t pline)
{
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  if (p.flags & qjfile_PLSelected)
    return;
  p.flags |= qjfile_PLSelected;
  m_selection.plineLayers.Add(layer);
  m_selection.plines.Add(pline);
}

void CQJ3File::DeselectPLine(std::uint16_t layer, std::uint16_t pline)
{
  if (!(PL(layer, pline).flags & qjfile_PLSelected))
    return;
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  p.flags &= static_cast<std::uint16_t>(~qjfile_PLSelected);
  for (std::size_t v = 0; v + 1 < p.vertices.size(); ++v)
    p.vertices[v].flags &= static_cast<std::uint16_t>(~(qjfile_VxSelected | qjfile_VxSegSelected));
  RemoveFirstPair(m_selection.plineLayers, m_selection.plines, layer, pline);
}

void CQJ3File::SelectPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, bool segment)
{
  Lock lock(*this);
  qjfile_PLine& p = PL(layer, pline);
  std::uint16_t& flags = p.vertices[vertex].flags;
  if (flags & qjfile_VxSelected)
    return;
  flags |= qjfile_VxSelected;
  if (segment)
    flags |= qjfile_VxSegSelected;
  m_selection.vertexLayers.Add(layer);
  m_selection.vertexPlines.Add(pline);
  m_selection.vertices.Add(vertex);
  bool all = true;
  for (std::size_t v = 0; v + 1 < p.vertices.size() && all; ++v)
    all = (p.vertices[v].flags & qjfile_VxSelected) != 0;
  if (all)
    SelectPLine(layer, pline);
}

void CQJ3File::DeselectPLineVertex(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex)
{
  if (!(PL(layer, pline).vertices[vertex].flags & qjfile_VxSelected))
    return;
  Lock lock(*this);
  PL(layer, pline).vertices[vertex].flags &= static_cast<std::uint16_t>(~(qjfile_VxSelected | qjfile_VxSegSelected));
  for (INT_PTR i = 0; i < m_selection.vertices.GetSize(); ++i) {
    if (m_selection.vertexLayers[i] == layer && m_selection.vertexPlines[i] == pline &&
        m_selection.vertices[i] == vertex) {
      m_selection.vertexLayers.RemoveAt(i);
      m_selection.vertexPlines.RemoveAt(i);
      m_selection.vertices.RemoveAt(i);
      break;
    }
  }
}

void CQJ3File::SetPLineVertexFlag(std::uint16_t layer, std::uint16_t pline, std::uint16_t vertex, std::uint16_t flags)
{
  if (flags & qjfile_VxSelected) {
    SelectPLineVertex(layer, pline, vertex, false);
    return;
  }
  Lock lock(*this);
  std::uint16_t& f = PL(layer, pline).vertices[vertex].flags;
  if (flags & qjfile_VxMark2)
    f &= static_cast<std::uint16_t>(~(qjfile_VxMark8 | qjfile_VxMark4));
  if (flags & qjfile_VxMark4)
    f &= static_cast<std::uint16_t>(~(qjfile_VxMark8 | qjfile_VxMark2));
  if (flags & qjfile_VxMark8)
    f &= static_cast<std::uint16_t>(~(qjfile_VxMark2 | qjfile_VxMark4));
  f |= flags;
}

// --- Clearing ---

void CQJ3File::ClearSelection(std::uint16_t layer, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  const std::uint32_t mark = MarkFor(set);
  CQJ3SelectionSet& s = SetFor(set);
  auto matches = [layer](std::uint16_t entry) { return layer == qjfile_AllLayers || entry == layer; };
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i) {
    const std::uint16_t l = s.pointLayers[i];
    if (matches(l) && l < m_layers.size() && s.points[i] < m_layers[l]->points.size())
      Pt(l, s.points[i]).flags &= ~mark;
  }
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
    if (matches(s.plineLayers[i]) && HasPLine(s.plineLayers[i], s.plines[i]))
      PL(s.plineLayers[i], s.plines[i]).flags &= static_cast<std::uint16_t>(~qjfile_PLSelected);
  for (INT_PTR i = 0; i < s.vertices.GetSize(); ++i) {
    const std::uint16_t l = s.vertexLayers[i], p = s.vertexPlines[i], v = s.vertices[i];
    if (matches(l) && HasPLine(l, p) && v < PL(l, p).vertices.size())
      PL(l, p).vertices[v].flags &= static_cast<std::uint16_t>(~(qjfile_VxSelected | qjfile_VxSegSelected));
  }
  for (INT_PTR i = 0; i < s.labels.GetSize(); ++i) {
    const std::uint16_t l = s.labelLayers[i];
    if (matches(l) && l < m_layers.size() && s.labels[i] < m_layers[l]->labels.size())
      Lb(l, s.labels[i]).flags &= static_cast<std::uint16_t>(~qjfile_LbSelected);
  }
  // Control points are on no layer: only a clear of every layer unmarks them, as it unlists them.
  if (layer == qjfile_AllLayers)
    m_transformation.ClearSelection();
  for (CQJ3Surface* entry : m_surfaces)
    if (layer == qjfile_AllLayers || entry->Layer() == layer)
      entry->ClearSelection();
  if (layer == qjfile_AllLayers) {
    s.clear();
  } else {
    s.clearpoints(layer);
    s.clearplines(layer);
    s.clearlabels(layer);
    s.clearvertices(layer);
  }
}

void CQJ3File::ClearPointSelection(std::uint16_t layer, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  const std::uint32_t mark = MarkFor(set);
  CQJ3SelectionSet& s = SetFor(set);
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i) {
    const std::uint16_t l = s.pointLayers[i];
    if ((layer == qjfile_AllLayers || l == layer) && l < m_layers.size() && s.points[i] < m_layers[l]->points.size())
      Pt(l, s.points[i]).flags &= ~mark;
  }
  s.clearpoints(layer);
}

void CQJ3File::ClearPolylineSelection(std::uint16_t layer, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  CQJ3SelectionSet& s = SetFor(set);
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i) {
    const std::uint16_t l = s.plineLayers[i];
    if ((layer == qjfile_AllLayers || l == layer) && HasPLine(l, s.plines[i]))
      PL(l, s.plines[i]).flags &= static_cast<std::uint16_t>(~qjfile_PLSelected);
  }
  s.clearplines(layer);
}

void CQJ3File::ClearVertexSelection(std::uint16_t layer, qjfile_eSelectionSet set)
{
  Lock lock(*this);
  CQJ3SelectionSet& s = SetFor(set);
  for (INT_PTR i = 0; i < s.vertices.GetSize(); ++i) {
    const std::uint16_t l = s.vertexLayers[i], p = s.vertexPlines[i], v = s.vertices[i];
    if ((layer == qjfile_AllLayers || l == layer) && HasPLine(l, p) && v < PL(l, p).vertices.size())
      PL(l, p).vertices[v].flags &= static_cast<std::uint16_t>(~(qjfile_VxSelected | qjfile_VxSegSelected));
  }
  s.clearvertices(layer);
}

// --- Selecting everything visible ---

void CQJ3File::SelectAllVisible(CProgressCtrl*)
{
  ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer& layer = *m_layers[l];
    if (!(layer.state & qjfile_LayerVisible))
      continue;
    for (std::size_t i = 0; i < layer.points.size(); ++i)
      if (!(layer.points[i].flags & qjfile_PtDeleted))
        SelectPoint(l, static_cast<std::uint32_t>(i), qjfile_MainSelection);
    for (std::size_t i = 0; i < layer.plines.size(); ++i)
      if (!(layer.plines[i].flags & qjfile_PLDeleted))
        SelectPLine(l, static_cast<std::uint16_t>(i));
    for (std::size_t i = 0; i < layer.labels.size(); ++i)
      if (!(layer.labels[i].flags & qjfile_LbDeleted))
        SelectLabel(l, static_cast<std::uint16_t>(i));
  }
  for (int i = 0; i < m_transformation.NumberOfPoints(); ++i) {
    const morvath_CalibrationPoint* p = m_transformation.NthPoint(i);
    if (p && p->local.north != GEO_UNSET && p->local.east != GEO_UNSET) {
      m_transformation.SelectPoint(i);
      m_selection.controlPoints.Add(static_cast<WORD>(i));
    }
  }
}

void CQJ3File::SelectAllVisiblePoints(CProgressCtrl*)
{
  Lock lock(*this);
  ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    const qjfile_Layer& layer = *m_layers[l];
    if (layer.state & qjfile_LayerVisible)
      for (std::size_t i = 0; i < layer.points.size(); ++i)
        if (!(layer.points[i].flags & qjfile_PtDeleted))
          SelectPoint(l, static_cast<std::uint32_t>(i), qjfile_MainSelection);
  }
}

void CQJ3File::SelectAllVisiblePLines(CProgressCtrl*)
{
  Lock lock(*this);
  ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
    const qjfile_Layer& layer = *m_layers[l];
    if (layer.state & qjfile_LayerVisible)
      for (std::size_t i = 0; i < layer.plines.size(); ++i)
        if (!(layer.plines[i].flags & (qjfile_PLDeleted | qjfile_PLSelected)))
          SelectPLine(l, static_cast<std::uint16_t>(i));
  }
}

void CQJ3File::DeleteSelectedPoints(qjfile_eSelectionSet set)
{
  Lock lock(*this);
  CQJ3SelectionSet& s = SetFor(set);
  for (INT_PTR i = 0; i < s.points.GetSize(); ++i) {
    const std::uint16_t l = s.pointLayers[i];
    if (l >= m_layers.size() || s.points[i] >= m_layers[l]->points.size())
      continue;
    qjfile_Point& p = Pt(l, s.points[i]);
    p.flags = (p.flags & ~qjfile_PtSelected) | qjfile_PtDeleted;
  }
  DropDeletedFromSortedList();
  s.clearpoints(qjfile_AllLayers);
  m_modified = 1;
}

// --- Control points ---

void CQJ3File::ClearControlPointSelection()
{
  Lock lock(*this);
  m_transformation.ClearSelection();
  m_selection.controlPoints.RemoveAll();
}

void CQJ3File::SelectControlPoint(int i)
{
  if (i < 0 || i >= m_transformation.NumberOfPoints())
    return;
  const morvath_CalibrationPoint* p = m_transformation.NthPoint(i);
  if (!p || (p->flags & CALPT_SELECTED))
    return;
  m_transformation.SelectPoint(i);
  m_selection.controlPoints.Add(static_cast<WORD>(i));
}

void CQJ3File::DeselectControlPoint(int i)
{
  if (i < 0 || i >= m_transformation.NumberOfPoints())
    return;
  const morvath_CalibrationPoint* p = m_transformation.NthPoint(i);
  if (!p || !(p->flags & CALPT_SELECTED))
    return;
  Lock lock(*this);
  m_transformation.DeselectPoint(i);
  for (INT_PTR k = 0; k < m_selection.controlPoints.GetSize(); ++k) {
    if (m_selection.controlPoints[k] == i) {
      m_selection.controlPoints.RemoveAt(k);
      break;
    }
  }
}

void CQJ3File::DeleteSelectedControlPoints()
{
  Lock lock(*this);
  CWordArray& list = m_selection.controlPoints;
  while (list.GetSize() > 0) {
    INT_PTR at = 0;
    for (INT_PTR k = 1; k < list.GetSize(); ++k)
      if (list[k] > list[at])
        at = k;
    morvath_Error error{};
    m_transformation.DeleteNthPoint(list[at], &error);
    list.RemoveAt(at);
  }
  m_modified = 1;
}

int CQJ3File::CopySelectedControlPoints(CQJ3File& source, CProgressCtrl*)
{
  Lock lock(*this);
  Lock sourceLock(source);
  for (INT_PTR k = 0; k < source.m_selection.controlPoints.GetSize(); ++k) {
    const morvath_CalibrationPoint* p = source.m_transformation.NthPoint(source.m_selection.controlPoints[k]);
    if (!p)
      continue;
    morvath_Error error{};
    m_transformation.AddPoint(p, &error);
  }
  m_modified = 1;
  return 1;
}

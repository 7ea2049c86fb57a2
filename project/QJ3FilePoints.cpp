// Points and layers of the project: adding, changing, reading, deleting, purging and moving
// points; creating, deleting and hiding layers; keeping each layer's point index and the sorted
// point list in step.
#include "project/QJ3File.h"

#include "project/QJ3FileInternal.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoQuadTree.h"

#include <algorithm>
#include <cwchar>

using namespace qjfile_detail;

namespace {

constexpr std::uint32_t kIndexCapacity = 64;
// The least room added when a layer's point array is full; see AppendPointRecord.
constexpr std::size_t kPointGrowth = 1000;

// The tree keeps point numbers and asks here for positions, with the layer record as its caller
// data. Moving or renumbering points therefore makes a filled tree stale, and the layer must
// outlive its tree. A number past the end returns 0 and leaves out untouched.
int PointPosition(std::uint32_t index, geo_nee& out, void* data)
{
  const auto* layer = static_cast<const qjfile_Layer*>(data);
  if (index >= layer->points.size())
    return 0;
  out = layer->points[index].nez;
  return 1;
}

// The same service for the label tree, which places a label by its anchor.
int LabelPosition(std::uint32_t index, geo_nee& out, void* data)
{
  const auto* layer = static_cast<const qjfile_Layer*>(data);
  if (index >= layer->labels.size())
    return 0;
  out = layer->labels[index].anchor;
  return 1;
}

// Lowers the layer numbers above `deleted` in a parallel layer array and drops the entries of
// `deleted` itself from it and from its companions.
template <class... Companions> void DropLayer(CWordArray& layers, std::uint16_t deleted, Companions&... companions)
{
  // Runs from the end so that a removal shifts only entries already handled. With layers 0, 2, 1,
  // 3 and layer 1 deleted, the result is 0, 1, 2, and each companion loses its entry at position
  // 2, which keeps the arrays parallel.
  for (INT_PTR i = layers.GetSize(); i-- > 0;) {
    if (layers[i] == deleted) {
      layers.RemoveAt(i);
      (companions.RemoveAt(i), ...);
    } else if (layers[i] > deleted) {
      layers[i] = static_cast<WORD>(layers[i] - 1);
    }
  }
}

} // namespace

// Makes an empty tree tied to this layer record; existing points have to be filed by the caller
// through AddPoints.
std::unique_ptr<CGeoQuadTree> CQJ3File::MakePointIndex(qjfile_Layer& layer)
{
  return std::make_unique<CGeoQuadTree>(kIndexCapacity, PointPosition, &layer, nullptr);
}

// Builds the tree on first use and files every record, deleted ones included. A layer that has
// neither points nor a tree gives null, so methods that add a first point must make the tree
// themselves.
CGeoQuadTree* CQJ3File::FiledPointIndex(qjfile_Layer& layer) const
{
  Lock lock(*this);
  if (!layer.pointIndex && !layer.points.empty()) {
    layer.pointIndex = MakePointIndex(layer);
    layer.pointIndex->AddPoints(0, static_cast<std::uint32_t>(layer.points.size()));
  }
  return layer.pointIndex.get();
}

// Builds the trees ahead of their first use, for one layer or for all; a layer that already has
// one is left as it is.
void CQJ3File::FilePointIndexes(std::uint16_t layer) const
{
  for (std::size_t l = 0; l < m_layers.size(); ++l)
    if (layer == qjfile_AllLayers || l == layer)
      FiledPointIndex(*m_layers[l]);
}

std::unique_ptr<CGeoQuadTree> CQJ3File::MakeLabelIndex(qjfile_Layer& layer)
{
  return std::make_unique<CGeoQuadTree>(kIndexCapacity, LabelPosition, &layer, nullptr);
}

// Hands each existing tree its layer record again, since the position callbacks read through that
// pointer. Called after layers have been added or removed.
void CQJ3File::RebindLayerIndexes()
{
  for (auto& layer : m_layers) {
    if (layer->pointIndex)
      layer->pointIndex->UpdateCallerData(layer.get());
    if (layer->labelIndex)
      layer->labelIndex->UpdateCallerData(layer.get());
  }
}

// A registered selection is marked invalid along with the tree, but only when there was one to
// destroy.
void CQJ3File::DestroyLayerIndexes(qjfile_Layer& layer)
{
  if (layer.pointIndex) {
    layer.pointIndex.reset();
    if (m_pointSelection)
      m_pointSelection->m_valid = false;
  }
  if (layer.labelIndex) {
    layer.labelIndex.reset();
    if (m_labelSelection)
      m_labelSelection->m_valid = false;
  }
}

// --- Adding, changing and reading points ---

qjfile_Point& CQJ3File::AppendPointRecord(qjfile_Layer& layer)
{
  std::vector<qjfile_Point>& points = layer.points;
  // Room grows by at least the growth step and at least doubles, so filling a layer moves each
  // point a bounded number of times.
  if (points.size() == points.capacity())
    points.reserve(std::max(points.size() + kPointGrowth, 2 * points.size()));
  return points.emplace_back();
}

// The bare append: no range check, no index, no sorted list and no modified mark. Callers have
// checked the layer and do the rest with the returned position.
int CQJ3File::AddPoint(int layer, qjfile_Point record)
{
  qjfile_Layer& l = *m_layers[static_cast<std::size_t>(layer)];
  AppendPointRecord(l) = std::move(record);
  return static_cast<int>(l.points.size() - 1);
}

int CQJ3File::AddPoint(const wchar_t* name, const wchar_t* description, CGeoPoint& position, std::uint16_t layer,
                       std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex,
                       const wchar_t* format, std::vector<CString>* codes)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return 0;
  qjfile_Layer& l = *m_layers[layer];
  qjfile_Point record;
  SetPtName(name, record);
  record.flags = flags;
  record.colorIndex = colorIndex;
  record.created = FileTimeFromJava(creationTime);
  // This time goes with the table entries made below. Without a creation time it is taken from the
  // record's own file time, and failing that from the clock.
  std::uint64_t time = creationTime;
  if (time == 0 && !JavaFromFileTime(record.created, time))
    time = NowJava();
  if (name && *name) {
    // The layer remembers the name just used and prepares the following one, so the next point can
    // be offered a name.
    record.flags |= qjfile_PtAttribute;
    l.lastPtName = name;
    l.nextPtName = name;
    IncrementPtName(l.nextPtName);
  }
  if (description && *description) {
    record.flags |= qjfile_PtAttribute;
    record.description = AddPointDescription(description, time);
  }
  if (format && *format) {
    record.flags |= qjfile_PtExtendedFormat;
    record.format = AddPointExtendedCodeFormat(format, time);
    // The layer keeps a running total of drilled depth. SetPoint subtracts a point's old share
    // before adding the new one, so both must extract it the same way.
    l.drilledDepth += ExtractDrilledDepthData(format, codes, layer);
  }
  if (codes) {
    record.flags |= qjfile_PtExtendedCodes;
    // Text table 0 holds descriptions and table 1 formats, so codes start at table 2: the third
    // code, i = 2, goes into table 4. Readers add the same 2.
    for (std::size_t i = 0; i < codes->size(); ++i)
      record.codes.push_back(
          AddPointExtendedCode(static_cast<std::uint16_t>(i + 2), (*codes)[i].GetString(), time));
  }
  CopyField(l.ptDescriptor, qjfile_LayerTextChars, description);
  // The position is taken over only for points flagged as grid points; for others the record keeps
  // its initial nez.
  if (record.flags & qjfile_PtGrid)
    position.GetGrid(record.nez);
  // The tree must exist before the record is appended. Built afterwards, it would file the new
  // point along with the old ones, and the AddPoints call below would file it a second time.
  if (!FiledPointIndex(l))
    l.pointIndex = MakePointIndex(l);
  const int at = AddPoint(layer, record);
  l.pointIndex->AddPoints(static_cast<std::uint32_t>(at), 1);
  // The sorted list holds points of visible layers only; those of a hidden layer enter it when the
  // list is rebuilt.
  if (l.state & qjfile_LayerVisible)
    m_sortedList->AddPoint(layer, static_cast<std::uint32_t>(at));
  // A point that arrives flagged as selected must also be listed, or flag and selection would
  // disagree.
  if (record.flags & qjfile_PtSelected) {
    m_selection.pointLayers.Add(layer);
    m_selection.points.Add(static_cast<DWORD>(at));
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::AddPoint(const wchar_t* name, const wchar_t* description, CGeoPoint& position, std::uint16_t layer,
                       std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex,
                       const wchar_t* format, CStringArray& codes)
{
  std::vector<CString> list;
  for (INT_PTR i = 0; i < codes.GetSize(); ++i)
    list.push_back(codes[i]);
  // An empty array becomes null, not an empty list, because a non-null list would set the extended
  // codes flag on the point.
  return AddPoint(name, description, position, layer, flags, creationTime, colorIndex, format,
                  list.empty() ? nullptr : &list);
}

int CQJ3File::AddPointBasic(const wchar_t* name, const wchar_t* description, CGeoPoint& position,
                            std::uint16_t layer, std::uint32_t flags, std::uint64_t creationTime,
                            std::uint8_t colorIndex)
{
  return AddPoint(name, description, position, layer, flags, creationTime, colorIndex, nullptr,
                  static_cast<std::vector<CString>*>(nullptr));
}

// The short way in for a bare position: no name, no texts and no table entries.
int CQJ3File::AddNEZ(const geo_nee& position, std::uint16_t layer, std::uint32_t flags, std::uint64_t creationTime,
                     std::uint8_t colorIndex)
{
  Lock lock(*this);
  if (layer >= m_layers.size())
    return 0;
  qjfile_Layer& l = *m_layers[layer];
  qjfile_Point record;
  // The position is already in grid coordinates, so the other two coordinate marks are cleared and
  // the grid mark is set whatever the caller passed.
  record.flags = (flags & ~(qjfile_PtHVD | qjfile_PtWGS)) | qjfile_PtGrid;
  record.nez = position;
  record.colorIndex = colorIndex;
  record.created = FileTimeFromJava(creationTime);
  // As in AddPoint, the tree comes before the record so that the new point is filed once.
  if (!FiledPointIndex(l))
    l.pointIndex = MakePointIndex(l);
  const int at = AddPoint(layer, record);
  l.pointIndex->AddPoints(static_cast<std::uint32_t>(at), 1);
  if (l.state & qjfile_LayerVisible)
    m_sortedList->AddPoint(layer, static_cast<std::uint32_t>(at));
  m_modified = 1;
  return 1;
}

int CQJ3File::SetPoint(std::uint16_t layer, std::uint32_t point, const wchar_t* name, const wchar_t* description,
                       CGeoPoint& position, std::uint32_t flags, std::uint64_t creationTime, std::uint8_t colorIndex,
                       const wchar_t* format, std::vector<CString>* codes)
{
  Lock lock(*this);
  if (layer >= m_layers.size() || point >= m_layers[layer]->points.size())
    return 0;
  qjfile_Layer& l = *m_layers[layer];
  qjfile_Point& p = l.points[point];
  SetPtName(name, p);
  std::uint64_t time = NowJava();
  JavaFromFileTime(p.created, time);
  // An unchanged description keeps its table entry; only a different text is added. An empty one
  // is stored as qjfile_None16.
  if (!description || !*description)
    p.description = qjfile_None16;
  else if (TableText(0, p.description) != description)
    p.description = AddPointDescription(description, time);
  // The old share of the drilled depth has to come off while the old format and codes can still be
  // read from the tables; both are replaced below. Going from a depth of 12 to 15 changes the
  // layer's total by -12 + 15 = 3.
  if (p.format != qjfile_None16) {
    std::vector<CString> old;
    for (std::size_t c = 0; c < p.codes.size(); ++c)
      old.push_back(TableText(static_cast<std::uint16_t>(c + 2), p.codes[c]));
    const CString oldFormat = TableText(1, p.format);
    l.drilledDepth -= ExtractDrilledDepthData(oldFormat.GetString(), &old, layer);
  }
  p.format = qjfile_None16;
  if (format && *format) {
    p.format = AddPointExtendedCodeFormat(format, time);
    l.drilledDepth += ExtractDrilledDepthData(format, codes, layer);
  }
  p.codes.clear();
  if (codes)
    for (std::size_t i = 0; i < codes->size(); ++i)
      p.codes.push_back(AddPointExtendedCode(static_cast<std::uint16_t>(i + 2), (*codes)[i].GetString(), time));
  CopyField(l.ptDescriptor, qjfile_LayerTextChars, description);
  if (flags & qjfile_PtGrid) {
    const geo_nee before = p.nez;
    position.GetGrid(p.nez);
    // A moved point is filed again where it now is (the index cannot move one point).
    if (l.pointIndex && (before.north != p.nez.north || before.east != p.nez.east || before.elev != p.nez.elev)) {
      // The whole layer is filed again for one moved point. A registered selection is marked
      // invalid because the tree has been replaced.
      l.pointIndex = MakePointIndex(l);
      l.pointIndex->AddPoints(0, static_cast<std::uint32_t>(l.points.size()));
      if (m_pointSelection)
        m_pointSelection->m_valid = false;
    }
  }
  // The caller's flags replace all the old ones, selection and deletion marks included, so a
  // caller that wants to keep those must pass them in. The three marks that describe the content
  // are then set from the arguments, whatever the caller gave.
  p.flags = flags;
  const bool attribute = (name && *name) || (description && *description) || codes;
  p.flags = attribute ? (p.flags | qjfile_PtAttribute) : (p.flags & ~qjfile_PtAttribute);
  p.flags = codes ? (p.flags | qjfile_PtExtendedCodes) : (p.flags & ~qjfile_PtExtendedCodes);
  p.flags = (format && *format) ? (p.flags | qjfile_PtExtendedFormat) : (p.flags & ~qjfile_PtExtendedFormat);
  p.colorIndex = colorIndex;
  // A creation time of 0 keeps the one the point has.
  if (creationTime != 0)
    p.created = FileTimeFromJava(creationTime);
  m_modified = 1;
  return 1;
}

// Returns 0 for a layer or point out of range and leaves the outputs untouched. Colour, format and
// codes are optional and may be null.
int CQJ3File::GetPoint(std::uint16_t layer, std::uint32_t point, CString& name, CString& description,
                       CGeoPoint& position, std::uint32_t& flags, std::uint64_t& creationTime,
                       std::uint8_t* colorIndex, wchar_t* format, std::vector<CString>* codes, std::size_t formatChars)
{
  if (layer >= m_layers.size() || point >= m_layers[layer]->points.size())
    return 0;
  const qjfile_Point& p = m_layers[layer]->points[point];
  name = p.Name();
  description = TableText(0, p.description);
  flags = p.flags;
  if (codes) {
    codes->clear();
    for (std::size_t c = 0; c < p.codes.size(); ++c)
      codes->push_back(TableText(static_cast<std::uint16_t>(c + 2), p.codes[c]));
  }
  // One character is held back for the terminator, and the check on formatChars keeps the
  // subtraction from wrapping at 0. Without a stored format the buffer is left as it was, so the
  // caller should have initialised it.
  if (format && formatChars > 0 && p.format != qjfile_None16)
    CopyField(format, formatChars - 1, TableText(1, p.format).GetString());
  if (colorIndex)
    *colorIndex = p.colorIndex;
  // As when adding, only a grid point has a position to give; otherwise the caller's position
  // stays unchanged.
  if (p.flags & qjfile_PtGrid)
    position.SetGrid(p.nez);
  JavaFromFileTime(p.created, creationTime);
  return 1;
}

// --- Deleting and purging ---

void CQJ3File::DeletePoint(std::uint16_t layer, std::uint32_t point)
{
  if (layer >= m_layers.size() || point >= m_layers[layer]->points.size())
    return;
  Lock lock(*this);
  qjfile_Point& p = Pt(layer, point);
  // The record is only marked and keeps its place, so the numbers of other points hold until
  // PurgeDeletedPoints.
  p.flags |= qjfile_PtDeleted;
  if (p.flags & qjfile_PtSelected)
    DeselectPoint(layer, point, qjfile_MainSelection);
  // Points outside the sorted list carry ptlist_NotListed, which is no position to remove.
  if ((m_layers[layer]->state & qjfile_LayerVisible) && p.listIndex != ptlist_NotListed)
    m_sortedList->Remove(p.listIndex);
  m_modified = 1;
}

void CQJ3File::DeletePoints(std::uint16_t layer, bool purge)
{
  // The call for all layers takes the lock again in each nested call, so the lock must allow its
  // holder to enter repeatedly.
  Lock lock(*this);
  if (layer == qjfile_AllLayers) {
    for (std::uint16_t i = 0; i < m_layers.size(); ++i)
      DeletePoints(i, purge);
    return;
  }
  if (layer >= m_layers.size())
    return;
  qjfile_Layer& l = *m_layers[layer];
  if (!purge) {
    for (qjfile_Point& p : l.points)
      p.flags |= qjfile_PtDeleted;
    DropDeletedFromSortedList();
  } else if (!l.points.empty()) {
    m_sortedList->RemoveAll(); // while the listed points still exist
    l.points.clear();
    // Asks for the memory back as well, since clear alone keeps the array's capacity.
    l.points.shrink_to_fit();
    if (l.pointIndex) {
      l.pointIndex.reset();
      if (m_pointSelection)
        m_pointSelection->m_valid = false;
    }
    RecalcPointSurfaceCuts(nullptr);
    RebuildSortedPointList(1);
  }
  m_modified = 1;
}

void CQJ3File::PurgeDeletedPoints(CProgressCtrl*)
{
  Lock lock(*this);
  // Looked up first so that the sorted list is emptied only when records are about to go.
  const bool anyDeleted = std::any_of(m_layers.begin(), m_layers.end(), [](const auto& layer) {
    return std::any_of(layer->points.begin(), layer->points.end(),
                       [](const qjfile_Point& p) { return (p.flags & qjfile_PtDeleted) != 0; });
  });
  if (anyDeleted)
    m_sortedList->RemoveAll(); // while the listed points still exist
  for (std::size_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer* layer = m_layers[l].get();
    std::vector<qjfile_Point>& points = layer->points;
    const std::size_t before = points.size();
    // New positions of the points that stay, so the selection sets can follow them.
    std::vector<std::uint32_t> moved(before, qjfile_None32);
    std::uint32_t kept = 0;
    // With the second of four points deleted, moved becomes 0, none, 1, 2. This matches the array
    // after the erase because remove_if keeps the order of the points that stay.
    for (std::size_t k = 0; k < before; ++k)
      if (!(points[k].flags & qjfile_PtDeleted))
        moved[k] = kept++;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const qjfile_Point& p) { return (p.flags & qjfile_PtDeleted) != 0; }),
                 points.end());
    if (points.size() != before) {
      // The main selection and the three stored sets all name points by number. Each is walked
      // from its end, since entries of purged points are removed on the way.
      for (CQJ3SelectionSet* set : {&m_selection, &m_sets[0], &m_sets[1], &m_sets[2]})
        for (INT_PTR s = set->points.GetSize(); s-- > 0;) {
          if (set->pointLayers[s] != l)
            continue;
          const DWORD old = set->points[s];
          // An entry beyond the old array is dropped in the same way as one whose point was
          // purged.
          if (old < moved.size() && moved[old] != qjfile_None32) {
            set->points[s] = moved[old];
          } else {
            set->pointLayers.RemoveAt(s);
            set->points.RemoveAt(s);
          }
        }
      // The tree holds the old numbers, so it is made anew. A layer left without points gets an
      // empty tree.
      layer->pointIndex = MakePointIndex(*layer);
      if (!points.empty())
        layer->pointIndex->AddPoints(0, static_cast<std::uint32_t>(points.size()));
      m_modified = 1;
    }
  }
  // Any erased point has set m_modified, so a list emptied above is sure to be filled again. It is
  // also rebuilt when the project was already modified.
  if (m_modified)
    RebuildSortedPointList(1);
  m_modified = 1;
}

// Moves points by adding copies to the target layer and marking the originals deleted; one purge
// at the end removes them all.
void CQJ3File::ChangeLayerSelectedPoints(std::uint16_t layer, CProgressCtrl*)
{
  if (layer >= m_layers.size())
    return;
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.points.GetSize(); ++i) {
    const std::uint16_t from = m_selection.pointLayers[i];
    const std::uint32_t index = m_selection.points[i];
    // Points already on the target layer stay where they are and remain selected.
    if (from == layer)
      continue;
    qjfile_Point& p = Pt(from, index);
    // Cleared before the flags are copied: a copy flagged as selected would be added to the
    // selection this loop is walking.
    p.flags &= ~qjfile_PtSelected;
    const CString name = p.Name();
    const CString description = TableText(0, p.description);
    CGeoPoint position(p.nez);
    const std::uint32_t flags = p.flags;
    const std::uint8_t colour = p.colorIndex;
    // The number the copy will get, and also the check below that it really was added.
    const std::size_t before = m_layers[layer]->points.size();
    AddPoint(name.GetString(), description.GetString(), position, layer, flags, 0, colour, nullptr,
             static_cast<std::vector<CString>*>(nullptr));
    // The moved point carries the marks of the selection sets it was in: it stays listed in
    // them at its new place (the purge drops the old one).
    if (m_layers[layer]->points.size() > before)
      for (int set = 0; set < 3; ++set)
        if (flags & (qjfile_PtSet0 << set)) {
          m_sets[set].pointLayers.Add(layer);
          m_sets[set].points.Add(static_cast<DWORD>(before));
        }
    // Only marked here. Purging inside the loop would renumber points that later selection entries
    // still name.
    Pt(from, index).flags |= qjfile_PtDeleted;
  }
  // The purge drops the moved points from the selection; the points that were already on the
  // layer stay selected, listed where the purge moved them.
  PurgeDeletedPoints(nullptr);
  RebuildSortedPointList(1);
  m_modified = 1;
}

// --- Counting, the sorted list and the closest point ---

void CQJ3File::DropDeletedFromSortedList()
{
  // The survivors are collected first because RemoveAll empties the list they are read from. The
  // records must still exist at this point, since each entry is looked up.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> kept;
  kept.reserve(static_cast<std::size_t>(m_sortedList->GetSize()));
  bool dropped = false;
  for (int i = 0; i < m_sortedList->GetSize(); ++i) {
    const std::uint16_t l = m_sortedList->CallerLayer(i);
    const std::uint32_t p = m_sortedList->CallerPointIndex(i);
    if (Pt(l, p).flags & qjfile_PtDeleted)
      dropped = true;
    else
      kept.emplace_back(l, p);
  }
  // With nothing to drop, the list and the positions in it stay as they are.
  if (!dropped)
    return;
  m_sortedList->RemoveAll();
  for (const auto& [l, p] : kept)
    m_sortedList->AddPoint(l, p);
}

std::uint32_t CQJ3File::NumberOfPoints(std::uint16_t layer, int includeDeleted) const
{
  // One layer is counted without walking the others: a caller asks layer by layer.
  const std::size_t from = layer == qjfile_AllLayers ? 0 : layer;
  // Layer 3 of 5 counts from 3 up to 4. A layer number of 9 gives 9 up to 5, so the loop does not
  // run and the result is 0.
  const std::size_t to =
      layer == qjfile_AllLayers ? m_layers.size() : std::min<std::size_t>(layer + 1u, m_layers.size());
  std::uint32_t n = 0;
  for (std::size_t i = from; i < to; ++i)
    for (const qjfile_Point& p : m_layers[i]->points)
      if (includeDeleted || !(p.flags & qjfile_PtDeleted))
        ++n;
  return n;
}

void CQJ3File::RebuildSortedPointList(int visibleOnly)
{
  m_sortedList->RemoveAll();
  // Deleted points are counted too, so the reserve is an upper bound.
  std::size_t listed = 0;
  for (const auto& layer : m_layers)
    if (!visibleOnly || (layer->state & qjfile_LayerVisible))
      listed += layer->points.size();
  m_sortedList->Reserve(listed);
  for (std::size_t l = 0; l < m_layers.size(); ++l) {
    qjfile_Layer& layer = *m_layers[l];
    if (visibleOnly && !(layer.state & qjfile_LayerVisible)) {
      // Points left out of the list must say so, because DeletePoint goes by listIndex when it
      // removes an entry.
      for (qjfile_Point& p : layer.points)
        p.listIndex = ptlist_NotListed;
      continue;
    }
    for (std::size_t i = 0; i < layer.points.size(); ++i) {
      if (layer.points[i].flags & qjfile_PtDeleted)
        layer.points[i].listIndex = ptlist_NotListed;
      else
        m_sortedList->AddPoint(static_cast<std::uint16_t>(l), static_cast<std::uint32_t>(i));
    }
  }
}

int CQJ3File::PointListIndexByName(std::uint16_t layer, const wchar_t* name, int& listPosition) const
{
  listPosition = 0;
  if (layer >= m_layers.size())
    return 0;
  // The first match wins, and deleted points are not skipped. The result 1 only says that the name
  // was found: the position can still be ptlist_NotListed, for instance on a hidden layer. A null
  // name is compared as an empty one.
  for (const qjfile_Point& p : m_layers[layer]->points) {
    if (std::wcscmp(p.Name(), name ? name : L"") == 0) {
      listPosition = p.listIndex;
      return 1;
    }
  }
  return 0;
}

std::uint32_t CQJ3File::FindClosestPoint(std::uint16_t layer, const geo_nee& position, double radius,
                                         int (*filter)(std::uint32_t, void*), void* data, int mode)
{
  Lock lock(*this);
  // A layer without points may have no tree, and then the answer is the same as for a layer that
  // does not exist.
  if (layer >= m_layers.size() || !FiledPointIndex(*m_layers[layer]))
    return qjfile_None32;
  return m_layers[layer]->pointIndex->FindClosest(position, radius, filter, data, mode);
}

// --- Layers ---

std::uint16_t CQJ3File::CreateNewLayer(const CString& name, std::uint8_t colorIndex, const wchar_t* nextPointName,
                                       const wchar_t* descriptor)
{
  Lock lock(*this);
  // At the limit nothing is created and qjfile_None16 comes back, which callers must check before
  // using the result as a layer number.
  if (m_layers.size() >= qjfile_MaxLayers)
    return qjfile_None16;
  auto layer = std::make_unique<qjfile_Layer>();
  CopyField(layer->name, qjfile_LayerTextChars, name.GetString());
  layer->state = qjfile_LayerVisible;
  if (nextPointName && *nextPointName) {
    layer->nextPtName = nextPointName;
    // The mark is set only when the caller supplies the first point name.
    layer->state |= qjfile_LayerNamed;
  }
  CopyField(layer->ptDescriptor, qjfile_LayerTextChars, descriptor);
  layer->colorIndex = colorIndex;
  m_layers.push_back(std::move(layer));
  InvalidateRegisteredSelections();
  RebindLayerIndexes();
  m_modified = 1;
  return static_cast<std::uint16_t>(m_layers.size() - 1);
}

void CQJ3File::DeleteLayer(std::uint16_t layer)
{
  EnsureLinework();
  if (layer >= m_layers.size())
    return;
  // Done while the layer still exists under its number, since the selected items are reached
  // through it.
  ClearSelection(layer, qjfile_MainSelection);
  Lock lock(*this);
  qjfile_Layer& l = *m_layers[layer];
  DestroyLayerIndexes(l);
  // Kept in a local because l refers to a record that the erase destroys, and follow needs the
  // answer later.
  const bool wasVisible = (l.state & qjfile_LayerVisible) != 0;
  m_sortedList->RemoveAll(); // while the listed points still exist
  m_layers.erase(m_layers.begin() + layer);
  if (m_defaultLayer == layer)
    m_defaultLayer = 0;
  // The selection sets name layers by number: drop the deleted layer's entries and renumber the
  // later ones, so that no entry names a layer that is gone or another layer than it did.
  for (CQJ3SelectionSet* set : {&m_selection, &m_sets[0], &m_sets[1], &m_sets[2]}) {
    DropLayer(set->pointLayers, layer, set->points);
    DropLayer(set->plineLayers, layer, set->plines);
    // A selected vertex is spread over three arrays: layer, polyline and vertex. All three must
    // lose the same positions.
    DropLayer(set->vertexLayers, layer, set->vertexPlines, set->vertices);
    DropLayer(set->labelLayers, layer, set->labels);
  }
  // Rebuilt only after the erase, because its entries name layers by number and the later ones
  // have just moved down.
  RebuildSortedPointList(1);
  RebindLayerIndexes();
  // The polyline index also names layers by number, so it drops the deleted layer and is then
  // brought up to date with the new numbers.
  m_plineIndex->DeleteLayer(layer);
  m_plineIndex->UpdateLayerIndex(layer);
  // Regions and drill patterns follow the renumbering as surface entries do.
  auto follow = [&](std::uint16_t& itemLayer, std::uint16_t& visibility) {
    // With layer 2 deleted, an item on layer 2 is left without a layer, one on 5 moves to 4 and
    // one on 1 stays. An item that was shown with its layer gets a fixed state instead, visible or
    // hidden as the layer was.
    if (itemLayer == layer) {
      itemLayer = qjfile_None16;
      if (visibility == qjfile_VisibleWithLayer)
        visibility = wasVisible ? qjfile_Visible : qjfile_Hidden;
    } else if (itemLayer != qjfile_None16 && itemLayer > layer) {
      --itemLayer;
    }
  };
  for (CQJ3Region& region : m_regions)
    follow(region.layer, region.state);
  for (CQJ3HolePattern& pattern : m_patterns) {
    // Layer and flags are reached through accessors, so follow works on copies that are written
    // back.
    std::uint16_t patternLayer = pattern.Layer();
    std::uint16_t flags = pattern.Flags();
    follow(patternLayer, flags);
    pattern.SetLayer(patternLayer);
    pattern.SetFlags(flags);
  }
  for (CQJ3Surface* entry : m_surfaces) {
    std::uint16_t entryLayer = entry->Layer();
    std::uint16_t flags = entry->Flags();
    follow(entryLayer, flags);
    entry->SetLayer(entryLayer);
    entry->SetFlags(flags);
  }
  m_modified = 1;
}

// Compares exactly, with case. On a match, layer names the existing one; otherwise it is the
// number of layers, which is the number the next new layer gets.
bool CQJ3File::IsLayerNameUnique(const CString& name, std::uint16_t& layer) const
{
  for (std::size_t i = 0; i < m_layers.size(); ++i) {
    if (std::wcscmp(m_layers[i]->name, name.GetString()) == 0) {
      layer = static_cast<std::uint16_t>(i);
      return false;
    }
  }
  layer = static_cast<std::uint16_t>(m_layers.size());
  return true;
}

void CQJ3File::HideSelectedLayers()
{
  Lock lock(*this);
  // Layers are found through their selected points, polylines and labels; selected vertices do not
  // count. A layer listed many times is simply cleared again.
  for (INT_PTR i = 0; i < m_selection.pointLayers.GetSize(); ++i)
    if (m_selection.pointLayers[i] < m_layers.size())
      m_layers[m_selection.pointLayers[i]]->state &= static_cast<std::uint16_t>(~qjfile_LayerVisible);
  for (INT_PTR i = 0; i < m_selection.plineLayers.GetSize(); ++i)
    if (m_selection.plineLayers[i] < m_layers.size())
      m_layers[m_selection.plineLayers[i]]->state &= static_cast<std::uint16_t>(~qjfile_LayerVisible);
  for (INT_PTR i = 0; i < m_selection.labelLayers.GetSize(); ++i)
    if (m_selection.labelLayers[i] < m_layers.size())
      m_layers[m_selection.labelLayers[i]]->state &= static_cast<std::uint16_t>(~qjfile_LayerVisible);
  // Comes after the three loops because they read the lists it empties. Nothing on the hidden
  // layers stays selected.
  ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  RebuildSortedPointList(1);
  m_modified = 1;
}

void CQJ3File::HideDeselectedLayers()
{
  Lock lock(*this);
  // All layers are hidden first and those with a selected point, polyline or label are shown
  // again. With none of these selected, every layer ends up hidden. The selection itself is kept.
  for (auto& layer : m_layers)
    layer->state &= static_cast<std::uint16_t>(~qjfile_LayerVisible);
  for (INT_PTR i = 0; i < m_selection.pointLayers.GetSize(); ++i)
    if (m_selection.pointLayers[i] < m_layers.size())
      m_layers[m_selection.pointLayers[i]]->state |= qjfile_LayerVisible;
  for (INT_PTR i = 0; i < m_selection.plineLayers.GetSize(); ++i)
    if (m_selection.plineLayers[i] < m_layers.size())
      m_layers[m_selection.plineLayers[i]]->state |= qjfile_LayerVisible;
  for (INT_PTR i = 0; i < m_selection.labelLayers.GetSize(); ++i)
    if (m_selection.labelLayers[i] < m_layers.size())
      m_layers[m_selection.labelLayers[i]]->state |= qjfile_LayerVisible;
  // The layers' states decide which points are listed, so the list is rebuilt once they are final.
  RebuildSortedPointList(1);
  m_modified = 1;
}

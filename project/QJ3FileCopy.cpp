// Copying points, polylines and labels into a project from another project, a point file or a
// linework file. The project called is the destination; layers are matched by name (exactly,
// in their first 64 characters) and made where missing. Every copy is a new record with its own
// name and dictionary entries; linework straight segments (radius 1e30 there) come over as
// bulge 0, arcs as tan(angle / 4).
#include "project/QJ3File.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/QJ3FileInternal.h"
#include "tessam/GeoQuadTree.h"

#include <cmath>

using qjfile_detail::FileTimeFromJava;
using qjfile_detail::JavaFromFileTime;
using qjfile_detail::NowJava;
using qjfile_detail::SetProgress;

// --- Shared steps ---

std::uint16_t CQJ3File::CopyTargetLayer(const wchar_t* name, std::uint8_t colorIndex, bool& created,
                                        const wchar_t* nextPointName, const wchar_t* descriptor)
{
  // Cleared before the lookup, so a layer found by name reports false. Callers act on the flag by
  // filling in a new layer's symbol or point names, and must leave an existing layer's alone.
  created = false;
  const std::uint16_t l = NamedLayerIndex(name);
  if (l != qjfile_None16)
    return l;
  // When no layer can be made the result is qjfile_None16 and created stays false. Callers test
  // the index before using it and pass over the record or the whole source layer.
  const std::uint16_t made = CreateNewLayer(CString(name), colorIndex, nextPointName, descriptor);
  created = made != qjfile_None16;
  return made;
}

// Fills in the parts of a record that depend on the destination: its name, its description entry
// and the name counters of its layer. It works on a record not yet in the layer, so it has to run
// before AppendCopiedPoint moves the record away.
void CQJ3File::TakePointTexts(std::uint16_t layer, qjfile_Point& point, const wchar_t* name,
                              const CString& description, std::uint64_t time)
{
  qjfile_Layer& l = *m_layers[layer];
  SetPtName(name, point);
  // A null or empty name leaves the layer's last and next names as they were, and does not by
  // itself set qjfile_PtAttribute.
  if (name && *name) {
    l.lastPtName = name;
    // The next name starts as the name just used and is then advanced in place. CopyPoints reads
    // it for each point when it gives out new names, so without this step successive copies would
    // share one name.
    l.nextPtName = name;
    IncrementPtName(l.nextPtName);
    point.flags |= qjfile_PtAttribute;
  }
  // A record from SelectedCopy still holds the source's description index, which has no meaning in
  // the destination's table. It is dropped here even when the text is empty, or the copy would
  // point at some other entry.
  point.description = qjfile_None16;
  if (!description.IsEmpty()) {
    point.description = AddPointDescription(description.GetString(), time);
    point.flags |= qjfile_PtAttribute;
  }
}

// Takes over the record, enters it in the layer's spatial index and, if asked, in the main
// selection. The sorted point list is not touched: callers rebuild it once after their loop.
void CQJ3File::AppendCopiedPoint(std::uint16_t layer, qjfile_Point&& point, bool select)
{
  qjfile_Layer& l = *m_layers[layer];
  // The index is dereferenced below, so it has to exist by then. It is made while the layer does
  // not yet hold the new point, which is then entered by its position.
  if (!FiledPointIndex(l))
    l.pointIndex = MakePointIndex(l);
  const int index = AddPoint(layer, std::move(point));
  l.pointIndex->AddPoints(static_cast<std::uint32_t>(index), 1);
  if (select)
    SelectPoint(layer, static_cast<std::uint32_t>(index), qjfile_MainSelection);
}

// With measure set, the layer's extents and both length totals grow with each copy. A caller that
// passes false has to bring them up to date itself, as CopyPolylines does with
// RecomputePLineExtents after each source layer.
void CQJ3File::AppendCopiedPLine(std::uint16_t layer, qjfile_PLine&& pline, bool measure)
{
  // Has to come first, since m_plineIndex is used below without a test.
  EnsureLinework();
  qjfile_Layer& l = *m_layers[layer];
  // Polylines are numbered in 16 bits: a full layer takes no further copy.
  if (l.plines.size() >= qjfile_MaxRecords16)
    return;
  l.plines.push_back(std::move(pline));
  // The size check above keeps this position within 16 bits.
  const auto p = static_cast<std::uint16_t>(l.plines.size() - 1);
  // The index is given only the layer and position, not the record, so the polyline must already
  // be in the layer at this point.
  m_plineIndex->InsertPolyline(this, layer, p);
  if (!measure)
    return;
  // Read from the layer and not from the parameter, whose contents were moved out above.
  for (const qjfile_PLVertex& v : l.plines.back().vertices)
    WidenLayerExtents(l, v.nez);
  // The last argument selects the kind of length: false for the plain total, true for the slope
  // total.
  l.plineLength += PLineLength(layer, p, false);
  l.plineSlopeLength += PLineLength(layer, p, true);
}

namespace {

// Falls back to the present time when the file time cannot be converted, so a text entry made from
// it still gets a usable time.
std::uint64_t JavaOf(const FILETIME& ft)
{
  std::uint64_t ms = 0;
  return JavaFromFileTime(ft, ms) ? ms : NowJava();
}

FILETIME Now()
{
  return FileTimeFromJava(NowJava());
}

// The bulge of a linework vertex: 0 for a straight segment, else tan(angle / 4), negative for
// direction 1.
double BulgeOf(const CLN3File::lnfile_PLVertex& v)
{
  // An exact comparison is right here: the radius is a stored marker for a straight segment, not
  // the result of a calculation.
  if (v.radius == lnfile_StraightRadius)
    return 0.0;
  // The angle is in radians. A quarter circle, pi/2, gives tan(pi/8), about 0.414, and a half
  // circle gives 1; with direction 1 these become -0.414 and -1.
  const double b = std::tan(v.angle / 4.0);
  return v.direction == 1 ? -b : b;
}

// The code format and extended codes of a project point, entered in the destination's tables;
// one code column per source column (0xFFFF for an empty one).
void TakeCodes(CQJ3File& destination, CQJ3File& source, std::uint16_t sl, std::uint32_t sp, qjfile_Point& point)
{
  // The format crosses over as text, because the index stored in the source record belongs to the
  // source's own table. With no text, point.format keeps the value it came in with, which
  // SelectedCopy has set to qjfile_None16.
  const CString format = source.PointExtendedCodeFormat(sl, sp);
  if (!format.IsEmpty())
    point.format = destination.AddPointExtendedCodeFormat(format.GetString(), 0);
  const std::size_t columns = source.LayerRecord(sl).points[sp].codes.size();
  // Entry k of a point's codes belongs to table column 2 + k, so three codes go to columns 2, 3
  // and 4. Entries are appended, so the point must arrive with an empty code list.
  for (std::size_t k = 0; k < columns; ++k)
    point.codes.push_back(destination.AddPointExtendedCode(
        static_cast<std::uint16_t>(2 + k), source.PointExtendedCode(sl, sp, static_cast<std::uint16_t>(k)).GetString(),
        0));
}

// The two sources points are copied from, a project and a point file, seen through the same
// calls: their layers' names, colours, point names, descriptors and symbols; the selected points;
// a point's texts and creation time; the new record of a point, and the one a selected point's
// copy starts from; and the codes a point takes into the destination.

class ProjectPoints {
public:
  // Only a reference is kept: the project must outlive this object, and changes made to it during
  // a copy are seen at once.
  explicit ProjectPoints(CQJ3File& project) : m_project(project) {}

  std::uint16_t NumberOfLayers() const { return m_project.NumberOfLayers(); }
  CString LayerName(std::uint16_t sl) const { return m_project.LayerName(sl); }
  std::uint8_t LayerColorIdx(std::uint16_t sl) const { return m_project.LayerColorIdx(sl); }
  CString NextPtName(std::uint16_t sl) const { return m_project.NextPtName(sl); }
  CString LastPtDescriptor(std::uint16_t sl) const { return m_project.LastPtDescriptor(sl); }
  void Symbol(std::uint16_t sl, std::uint16_t (&rows)[16]) const
  {
    const qjfile_Layer& layer = m_project.LayerRecord(sl);
    std::copy(std::begin(layer.symbol), std::end(layer.symbol), rows);
  }

  // Counted anew each time: a copy into the same project selects its copies.
  std::size_t SelectedCount() const { return static_cast<std::size_t>(Selection().points.GetSize()); }
  // The selection keeps points and their layers in two parallel arrays; entry i of both together
  // names one point.
  std::uint16_t SelectedLayer(std::size_t i) const { return Selection().pointLayers[static_cast<INT_PTR>(i)]; }
  std::uint32_t SelectedPoint(std::size_t i) const { return Selection().points[static_cast<INT_PTR>(i)]; }

  CString PointName(std::uint16_t sl, std::uint32_t sp) const { return Record(sl, sp).Name(); }
  CString PointDescription(std::uint16_t sl, std::uint32_t sp) const { return m_project.PointDescription(sl, sp); }
  FILETIME Created(std::uint16_t sl, std::uint32_t sp) const { return Record(sl, sp).created; }

  // Position, time and own colour, as a grid point.
  qjfile_Point NewPoint(std::uint16_t sl, std::uint32_t sp) const
  {
    // Only these fields are taken. The name, description and codes are left at their defaults for
    // CopyPointOf to fill from the destination's side.
    const qjfile_Point& s = Record(sl, sp);
    qjfile_Point point;
    point.nez = s.nez;
    point.created = s.created;
    point.flags = qjfile_PtGrid;
    if (s.flags & qjfile_PtColorSet) {
      point.flags |= qjfile_PtColorSet;
      point.colorIndex = s.colorIndex;
    }
    return point;
  }
  // The whole record but for its selection, cut, list entry and code entries (the destination's
  // own tables take those).
  qjfile_Point SelectedCopy(std::uint16_t sl, std::uint32_t sp) const
  {
    // Copied by value, so the changes below do not reach the source. The description index still
    // comes from the source here; TakePointTexts replaces it.
    qjfile_Point point = Record(sl, sp);
    point.cut = GEO_UNSET;
    // The copy is in no selection yet. AppendCopiedPoint selects it through SelectPoint once it
    // has a position in the destination.
    point.flags &= ~qjfile_PtSelected;
    // The list position belongs to the source's sorted list; the copy gets its place when the
    // destination's list is rebuilt after the loop.
    point.listIndex = ptlist_NotListed;
    // TakeCodes appends to this list, so codes left in it would stand in front of the new ones and
    // shift every column.
    point.codes.clear();
    point.format = qjfile_None16;
    return point;
  }
  // The body calls the free function through the global scope; the bare name would find this
  // method instead.
  void TakeCodes(CQJ3File& destination, std::uint16_t sl, std::uint32_t sp, qjfile_Point& point) const
  {
    ::TakeCodes(destination, m_project, sl, sp, point);
  }

  // The reference points into the layer's own storage. When a project is copied into itself,
  // appending a point can move that storage, so do not hold the reference across an append;
  // NewPoint and SelectedCopy hand out values for this reason.
  const qjfile_Point& Record(std::uint16_t sl, std::uint32_t sp) const { return m_project.LayerRecord(sl).points[sp]; }

private:
  const CQJ3SelectionSet& Selection() const { return *m_project.Selection(qjfile_MainSelection); }

  CQJ3File& m_project;
};

// Stands in for ProjectPoints in the copy templates, which find these methods by name. A call
// added to a template for one source has to exist in both classes with a matching form.
class PointFilePoints {
public:
  explicit PointFilePoints(CPointFile& file) : m_file(file) {}

  std::uint16_t NumberOfLayers() const { return m_file.NumberOfLayers(); }
  CString LayerName(std::uint16_t sl) const { return m_file.LayerName(sl); }
  std::uint8_t LayerColorIdx(std::uint16_t sl) const { return m_file.LayerColorIdx(sl); }
  CString NextPtName(std::uint16_t sl) const { return m_file.NextPtName(sl); }
  CString LastPtDescriptor(std::uint16_t sl) const { return m_file.LastPtDescriptor(sl); }
  // The 16 rows of the layer's symbol, read pixel by pixel.
  void Symbol(std::uint16_t sl, std::uint16_t (&rows)[16]) const
  {
    for (int r = 0; r < 16; ++r) {
      rows[r] = 0;
      // Column c becomes bit c of the row, so pixels set in columns 0 and 3 give the row value 9.
      for (int c = 0; c < 16; ++c)
        if (m_file.SymbolPixel(sl, r, c))
          rows[r] = static_cast<std::uint16_t>(rows[r] | (1u << c));
    }
  }

  std::size_t SelectedCount() const { return m_file.Selection().points.size(); }
  std::uint16_t SelectedLayer(std::size_t i) const { return m_file.Selection().layers.at(i); }
  std::uint32_t SelectedPoint(std::size_t i) const { return m_file.Selection().points[i]; }

  CString PointName(std::uint16_t sl, std::uint32_t sp) const { return m_file.PointName(sl, sp); }
  CString PointDescription(std::uint16_t sl, std::uint32_t sp) const { return m_file.PointDescription(sl, sp); }
  FILETIME Created(std::uint16_t sl, std::uint32_t sp) const { return m_file.PointCreationTime(sl, sp); }

  // Position, time and own colour, as a grid point.
  qjfile_Point NewPoint(std::uint16_t sl, std::uint32_t sp) const
  {
    qjfile_Point point;
    point.nez = m_file.PointNEZ(sl, sp);
    point.created = m_file.PointCreationTime(sl, sp);
    point.flags = qjfile_PtGrid;
    if (m_file.PointIsColorSet(sl, sp)) {
      point.flags |= qjfile_PtColorSet;
      point.colorIndex = m_file.PointColorIdx(sl, sp);
    }
    return point;
  }
  // A point file's point carries nothing beyond the new record.
  qjfile_Point SelectedCopy(std::uint16_t sl, std::uint32_t sp) const { return NewPoint(sl, sp); }
  // A point file has no code tables.
  void TakeCodes(CQJ3File&, std::uint16_t, std::uint32_t, qjfile_Point&) const {}

private:
  CPointFile& m_file;
};

} // namespace

// --- Points ---

template <class Source>
std::uint16_t CQJ3File::CopyLayerOf(const Source& source, std::uint16_t sl, bool& created, const wchar_t* nextPointName,
                                    const wchar_t* descriptor)
{
  const CString name = source.LayerName(sl);
  const std::uint16_t target =
      CopyTargetLayer(name.GetString(), source.LayerColorIdx(sl), created, nextPointName, descriptor);
  // Only a layer made just now takes the source's symbol; one that was already there keeps its
  // own. The flag also guarantees that target is a real index here, since created is never true
  // with qjfile_None16.
  if (created)
    source.Symbol(sl, m_layers[target]->symbol);
  return target;
}

template <class Source>
void CQJ3File::CopyPointOf(const Source& source, std::uint16_t sl, std::uint32_t sp, std::uint16_t target,
                           qjfile_Point&& point, const CString& name, bool select)
{
  // Texts and codes go in while the record is still outside the layer, because the last step moves
  // it away. The creation time passed here is for the description entry; the record carries its
  // own.
  TakePointTexts(target, point, name.GetString(), source.PointDescription(sl, sp), JavaOf(source.Created(sl, sp)));
  source.TakeCodes(*this, sl, sp, point);
  AppendCopiedPoint(target, std::move(point), select);
}

template <class Source> int CQJ3File::CopySelectedPointsOf(const Source& source)
{
  // Held over the whole copy, so the layer lookups, appends and list rebuild act on one state of
  // the destination.
  Lock lock(*this);
  for (std::size_t i = 0; i < source.SelectedCount(); ++i) {
    const std::uint16_t sl = source.SelectedLayer(i);
    const std::uint32_t sp = source.SelectedPoint(i);
    bool created = false;
    // A selection can mix layers, so the target is looked up for each point. The first point of a
    // missing layer makes it; later ones find it by name, with created false.
    const std::uint16_t target = CopyLayerOf(source, sl, created);
    if (target == qjfile_None16)
      continue;
    // The final true adds each copy to the destination's main selection.
    CopyPointOf(source, sl, sp, target, source.SelectedCopy(sl, sp), source.PointName(sl, sp), true);
  }
  // Done once after the loop and not for each point. Until then the new points are missing from
  // the sorted list.
  RebuildSortedPointList(1);
  m_modified = 1;
  return 1;
}

template <class Source> void CQJ3File::CopyEmptyLayersOf(const Source& source)
{
  Lock lock(*this);
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    // Only names missing from the destination are made. Should two source layers share a name, the
    // second finds the layer made for the first and is skipped.
    if (NamedLayerIndex(source.LayerName(sl).GetString()) != qjfile_None16)
      continue;
    bool created = false;
    // No points are copied, whether or not the source layer has some. The new layer does take over
    // the source's next point name and last descriptor, so numbering can go on from there.
    CopyLayerOf(source, sl, created, source.NextPtName(sl).GetString(), source.LastPtDescriptor(sl).GetString());
  }
  m_modified = 1;
}

// With qjfile_AllLayers as layer, each source layer goes to its namesake; with an index, all
// points go into that one layer. sourceLayer limits the source in the same way, and a nonzero
// newNames makes the destination name the copies.
int CQJ3File::CopyPoints(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, int newNames,
                         std::uint16_t sourceLayer)
{
  Lock lock(*this);
  // Checked before anything is changed, so a return of 0 means the destination is untouched.
  if (layer != qjfile_AllLayers && layer >= m_layers.size())
    return 0;
  const ProjectPoints points(source);
  std::uint64_t total = 0, done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl)
    total += source.NumberOfPoints(sl, 1);
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if ((sourceLayer != qjfile_AllLayers && sourceLayer != sl) || source.NumberOfPoints(sl, 1) == 0)
      continue;
    std::uint16_t target = layer;
    if (layer == qjfile_AllLayers) {
      bool created = false;
      target = CopyLayerOf(points, sl, created);
      if (target == qjfile_None16)
        continue;
      // A new layer starts with the source's state and name counters. With new names asked for, a
      // source whose next name is 105 therefore gives the first copy the name 105, and
      // TakePointTexts advances it for the next.
      if (created) {
        const qjfile_Layer& from = source.LayerRecord(sl);
        qjfile_Layer& to = *m_layers[target];
        to.state = from.state;
        to.lastPtName = from.lastPtName;
        to.nextPtName = from.nextPtName;
      }
    }
    for (std::uint32_t sp = 0; sp < source.NumberOfPoints(sl, 1); ++sp) {
      if (points.Record(sl, sp).flags & qjfile_PtNoCopy)
        continue;
      qjfile_Point point = points.NewPoint(sl, sp);
      CString name = points.PointName(sl, sp);
      // A renamed copy counts as created now, but its description entry still takes the source
      // point's creation time, which CopyPointOf reads for itself.
      if (newNames) {
        point.created = Now();
        // Read afresh for each point, because the previous copy has advanced it.
        name = m_layers[target]->nextPtName;
      }
      CopyPointOf(points, sl, sp, target, std::move(point), name, false);
      SetProgress(progress, done++, total);
    }
  }
  RebuildSortedPointList(1);
  m_modified = 1;
  return 1;
}

int CQJ3File::CopySelectedPoints(CQJ3File& source, CProgressCtrl*)
{
  // The temporary adapter lives until the call returns, which is long enough since nothing keeps
  // it.
  return CopySelectedPointsOf(ProjectPoints(source));
}

namespace {

// A new project polyline from a linework polyline: closed bit, own colour, vertices with their
// bulges (and their flags when asked), created now.
qjfile_PLine PLineFrom(CLN3File& source, std::uint16_t sl, std::uint16_t sp, bool vertexFlags)
{
  const std::uint16_t flags = source.PLineFlags(sl, sp);
  qjfile_PLine pline;
  // Only the closed bit passes the mask; other state of the source polyline stays behind. Using
  // the project's constant on linework flags relies on both formats giving this bit the same
  // value.
  pline.flags = flags & qjfile_PLClosed;
  if (flags & lnfile_PLColorSet) {
    pline.flags |= qjfile_PLColorSet;
    pline.colorIndex = source.PLineColorIdx(sl, sp);
  }
  pline.created = Now();
  // Points at the first vertex of the polyline; the loop steps through the rest by index, up to
  // PLineVCount.
  const CLN3File::lnfile_PLVertex* v = source.PLineVertex(sl, sp);
  for (std::uint16_t k = 0; k < source.PLineVCount(sl, sp); ++k)
    pline.vertices.push_back(qjfile_PLVertex{v[k].nez, BulgeOf(v[k]), vertexFlags ? v[k].flags : std::uint16_t(0), {}});
  return pline;
}

} // namespace

int CQJ3File::CopyPT3Points(CPointFile& source, CProgressCtrl* progress)
{
  Lock lock(*this);
  const PointFilePoints points(source);
  const std::uint64_t total = source.TotalNumberOfPoints();
  std::uint64_t done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    // A source layer without points makes no layer here; CopyEmptyLayers is the call that brings
    // those over.
    if (source.NumberOfPoints(sl, 1) == 0)
      continue;
    bool created = false;
    const std::uint16_t target = CopyLayerOf(points, sl, created);
    if (target == qjfile_None16)
      continue;
    for (std::uint32_t sp = 0; sp < source.NumberOfPoints(sl, 1); ++sp) {
      CopyPointOf(points, sl, sp, target, points.NewPoint(sl, sp), points.PointName(sl, sp), false);
      SetProgress(progress, done++, total);
    }
  }
  RebuildSortedPointList(1);
  m_modified = 1;
  return 1;
}

int CQJ3File::CopySelectedPoints(CPointFile& source, CProgressCtrl*)
{
  return CopySelectedPointsOf(PointFilePoints(source));
}

void CQJ3File::CopyEmptyLayers(CQJ3File& source)
{
  CopyEmptyLayersOf(ProjectPoints(source));
}

void CQJ3File::CopyEmptyLayers(CPointFile& source)
{
  CopyEmptyLayersOf(PointFilePoints(source));
}

// --- Polylines ---

int CQJ3File::CopyLN3Linework(CLN3File& source, CProgressCtrl* progress)
{
  Lock lock(*this);
  const std::uint64_t total = source.TotalNumberOfPLines();
  std::uint64_t done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if (source.NumberOfPLines(sl) == 0)
      continue;
    bool created = false;
    // A layer made for linework starts its point numbering at 1. In a layer that already exists
    // this argument has no effect.
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created, L"1");
    if (target == qjfile_None16)
      continue;
    for (std::uint16_t sp = 0; sp < source.NumberOfPLines(sl); ++sp) {
      if (source.PLineFlags(sl, sp) & lnfile_PLDeleted)
        continue;
      // A whole-file copy keeps the vertex flags, whereas the copy of selected polylines sets them
      // to 0. Both measure each polyline as it goes in.
      AppendCopiedPLine(target, PLineFrom(source, sl, sp, true), true);
      SetProgress(progress, done++, total);
    }
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::CopySelectedPLines(CLN3File& source, CProgressCtrl*)
{
  Lock lock(*this);
  const lnfile_Selection& selection = source.Selection();
  for (INT_PTR i = 0; i < selection.plines.GetSize(); ++i) {
    const std::uint16_t sl = selection.plineLayers[i], sp = selection.plines[i];
    bool created = false;
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created);
    if (target == qjfile_None16)
      continue;
    AppendCopiedPLine(target, PLineFrom(source, sl, sp, false), true);
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::CopyPolylines(CQJ3File& source, CProgressCtrl* progress, std::uint16_t layer, std::uint16_t sourceLayer)
{
  Lock lock(*this);
  const std::uint64_t total = source.NumberOfPLines(qjfile_AllLayers, 0);
  std::uint64_t done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if ((sourceLayer != qjfile_AllLayers && sourceLayer != sl) || source.NumberOfPLines(sl, 0) == 0)
      continue;
    bool created = false;
    // A given layer takes everything; otherwise the source layer's name decides. In the first case
    // nothing is looked up or made, and created stays false.
    const std::uint16_t target =
        layer == qjfile_AllLayers ? CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created) : layer;
    if (target == qjfile_None16)
      continue;
    for (const qjfile_PLine& pline : source.LayerRecord(sl).plines) {
      if (pline.flags & qjfile_PLDeleted)
        continue;
      // Copied first and then moved in, so the source record stays whole. It goes in unmeasured,
      // as the call after this loop settles the layer once instead of once per polyline.
      AppendCopiedPLine(target, qjfile_PLine(pline), false);
      SetProgress(progress, done++, total);
    }
    RecomputePLineExtents(target);
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::CopyPolylinesByLayer(CQJ3File& source, std::uint16_t sourceLayer, CProgressCtrl* progress,
                                   std::uint16_t layer)
{
  Lock lock(*this);
  // Returns 0 for a layer that does not exist or has no polylines, leaving the destination
  // unchanged.
  if (sourceLayer >= source.NumberOfLayers() || source.NumberOfPLines(sourceLayer, 0) == 0)
    return 0;
  // Here qjfile_None16 means matching by name, so it is turned into qjfile_AllLayers; passed on as
  // it is, CopyPolylines would skip every layer. Note that the two methods take their layer
  // arguments in opposite order.
  return CopyPolylines(source, progress, layer == qjfile_None16 ? qjfile_AllLayers : layer, sourceLayer);
}

int CQJ3File::CopySelectedPLines(CQJ3File& source, CProgressCtrl*)
{
  Lock lock(*this);
  const CQJ3SelectionSet& selection = *source.Selection(qjfile_MainSelection);
  for (INT_PTR i = 0; i < selection.plines.GetSize(); ++i) {
    const std::uint16_t sl = selection.plineLayers[i], sp = selection.plines[i];
    bool created = false;
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created);
    if (target == qjfile_None16)
      continue;
    qjfile_PLine pline = source.PL(sl, sp);
    // Clears the bits 0x0008 and 0x0010 and keeps the rest, so 0x0019 becomes 0x0001. The mask
    // acts on the copy; the source polyline keeps its flags.
    pline.flags &= 0xFFE7;
    // Measured one at a time, since consecutive selected polylines may belong to different layers.
    AppendCopiedPLine(target, std::move(pline), true);
  }
  m_modified = 1;
  return 1;
}

// --- Labels ---

int CQJ3File::CopyLabels(CQJ3File& source, CProgressCtrl* progress)
{
  Lock lock(*this);
  const std::uint64_t total = source.NumberOfLabels(qjfile_AllLayers);
  std::uint64_t done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if (source.NumberOfLabels(sl) == 0)
      continue;
    bool created = false;
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created);
    if (target == qjfile_None16)
      continue;
    for (std::uint16_t si = 0; si < source.NumberOfLabels(sl); ++si) {
      qjfile_Label& label = source.Lb(sl, si);
      if (label.flags & qjfile_LbDeleted)
        continue;
      label.flags &= ~qjfile_LbSelected;
      AddLabel(label.Text(), target, label.anchor, label.height, label.rotation, label.flags, label.colorIndex);
      SetProgress(progress, done++, total);
    }
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::CopySelectedLabels(CQJ3File& source, CProgressCtrl*)
{
  Lock lock(*this);
  const CQJ3SelectionSet& selection = *source.Selection(qjfile_MainSelection);
  for (INT_PTR i = 0; i < selection.labels.GetSize(); ++i) {
    const std::uint16_t sl = selection.labelLayers[i], si = selection.labels[i];
    bool created = false;
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created);
    if (target == qjfile_None16)
      continue;
    // The copy is not marked selected; the source's label stays selected, as its selection lists it.
    const qjfile_Label& label = source.Lb(sl, si);
    // The text itself is handed over, not a reference into the source's tables. The cast is needed
    // because the complement widens the flags to int.
    AddLabel(label.Text(), target, label.anchor, label.height, label.rotation,
             static_cast<std::uint16_t>(label.flags & ~qjfile_LbSelected), label.colorIndex);
  }
  m_modified = 1;
  return 1;
}

int CQJ3File::CopyLN3Labels(CLN3File& source, CProgressCtrl* progress)
{
  Lock lock(*this);
  const std::uint64_t total = source.TotalNumberOfLabels();
  std::uint64_t done = 0;
  for (std::uint16_t sl = 0; sl < source.NumberOfLayers(); ++sl) {
    if (source.NumberOfLabels(sl) == 0)
      continue;
    bool created = false;
    const std::uint16_t target = CopyTargetLayer(source.LayerName(sl), source.LayerColorIdx(sl), created);
    if (target == qjfile_None16)
      continue;
    for (std::uint16_t si = 0; si < source.NumberOfLabels(sl); ++si) {
      // Linework label flags are tested with the project's constant, which relies on the deleted
      // bit being the same in both.
      if (source.LabelFlags(sl, si) & qjfile_LbDeleted)
        continue;
      // Of the label's flags only the own-colour one is carried over, built anew from
      // LabelIsColorSet.
      AddLabel(source.LabelText(sl, si), target, source.LabelNEZ(sl, si), source.LabelHeight(sl, si),
               source.LabelRotation(sl, si), source.LabelIsColorSet(sl, si) ? qjfile_LbColorSet : 0,
               source.LabelColorIdx(sl, si));
      SetProgress(progress, done++, total);
    }
  }
  m_modified = 1;
  return 1;
}

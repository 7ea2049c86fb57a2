// Copying linework and labels into a CLN3File from another linework file or from a project.
// Layers are matched by name; a missing one is made with the source layer's name and colour,
// and when 400 layers already exist the content meant for it is skipped. A project's straight
// segments (radius 2e100 there) become this file's straight segments (radius 1e30).
#include "project/LN3File.h"
#include "project/QJ3File.h"

#include <cmath>

namespace {

// Selection marks have no meaning in the destination (they live in its selection lists), so a
// copied polyline or vertex never carries them. The in-view mark is copied on its own.
constexpr std::uint16_t kCopiedPLineFlags = lnfile_PLClosed | 0x04;
constexpr std::uint16_t kCopiedVertexFlags = lnfile_VxMark2 | lnfile_VxMark4 | lnfile_VxMark8;

} // namespace

// Looks the name up first, so `colorIndex` matters only when a layer has to be created; an
// existing layer of that name keeps its own colour. Callers must test the result for lnfile_None
// before they index `m_layers` with it.
std::uint16_t CLN3File::LayerFor(const wchar_t* name, std::uint8_t colorIndex)
{
  const std::uint16_t l = NamedLayerIndex(name);
  return l != lnfile_None ? l : CreateNewLayer(name, colorIndex);
}

int CLN3File::CopySelectedPLines(CLN3File& other, CProgressCtrl*)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CLN3File> theirs(other);
  const lnfile_Selection& selection = other.m_selection;
  // `plineLayers` and `plines` run in parallel: entry i of both together names one selected
  // polyline.
  for (INT_PTR i = 0; i < selection.plines.GetSize(); ++i) {
    const std::uint16_t sl = selection.plineLayers[i], sp = selection.plines[i];
    const std::uint16_t target = LayerFor(other.m_layers[sl].name, other.m_layers[sl].colorIndex);
    if (target == lnfile_None)
      continue;
    // The source polyline is copied before it is appended: it may live in this very file.
    const PLine source = other.PL(sl, sp);
    // On success the copy is the last polyline of the target layer, which is what the `back()`
    // below relies on.
    if (!AppendCopy(source, target))
      continue;
    for (lnfile_PLVertex& v : m_layers[target].plines.back().vertices)
      v.segInView.Set(255);
  }
  // The file is marked modified and 1 is returned even when the selection is empty or polylines
  // were skipped, so the result doesn't tell how much was copied.
  m_modified = 1;
  return 1;
}

// Appends one project polyline to layer `target`, which the caller must already have checked to be
// a valid index. False means only that the layer is full, and then nothing has changed. On success
// the new polyline is last in the layer, so callers finish it through `plines.back()`. The vertex
// flags and the polyline's in-view mark are left to them.
bool CLN3File::CopyProjectPLine(CQJ3File& project, std::uint16_t sl, std::uint16_t sp, std::uint16_t target,
                                std::uint16_t flags)
{
  if (m_layers[target].plines.size() >= lnfile_MaxRecords16)
    return false;
  PLine copy;
  copy.flags = flags;
  // The colour comes across only when the project polyline has one of its own; otherwise
  // `colorIndex` stays as a new PLine has it.
  if (project.PLineIsColorSet(sl, sp)) {
    copy.flags |= lnfile_PLColorSet;
    copy.colorIndex = project.PLineColorIdx(sl, sp);
  }
  const std::uint16_t n = project.PLineVCount(sl, sp);
  copy.vertices.resize(n);
  for (std::uint16_t v = 0; v < n; ++v) {
    lnfile_PLVertex& out = copy.vertices[v];
    out.nez = project.PLineNEZ(sl, sp, v);
    const double radius = project.PLineBulgeRadius(sl, sp, v);
    // The project's straight radius, 2e100, lies beyond the range of a float (about 3.4e38), so it
    // has to be caught before the cast in the other branch. A zero bulge counts as straight
    // whatever radius comes with it.
    if (radius == qjfile_StraightRadius || project.PLineBulge(sl, sp, v) == 0.0) {
      out.radius = lnfile_StraightRadius;
      out.angle = 0.0;
      out.direction = 1;
    } else {
      out.radius = static_cast<float>(radius);
      out.angle = static_cast<float>(project.PLineBulgeAngle(sl, sp, v));
      out.direction = project.PLineBulgeDirection(sl, sp, v);
    }
    out.segInView.Set(255);
    // The layer's limits must take in each new vertex, because the writer derives the layer centre
    // from them.
    Widen(m_layers[target], out.nez);
  }
  m_layers[target].plines.push_back(std::move(copy));
  return true;
}

int CLN3File::CopySelectedPLines(CQJ3File& project, CProgressCtrl*)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CQJ3File> theirs(project);
  const CQJ3SelectionSet& selection = *project.Selection(qjfile_MainSelection);
  for (INT_PTR i = 0; i < selection.plines.GetSize(); ++i) {
    const std::uint16_t sl = selection.plineLayers[i], sp = selection.plines[i];
    const std::uint16_t target = LayerFor(project.LayerName(sl), project.LayerColorIdx(sl));
    if (target == lnfile_None)
      continue;
    // Of the polyline's flags only the closed mark is taken here, whereas CopyQJ3PLines passes the
    // wider kCopiedPLineFlags.
    if (!CopyProjectPLine(project, sl, sp, target, project.PLineFlags(sl, sp) & lnfile_PLClosed))
      continue;
    std::vector<lnfile_PLVertex>& vertices = m_layers[target].plines.back().vertices;
    // CopyProjectPLine keeps the vertex order, so index v names the same vertex on both sides.
    for (std::uint16_t v = 0; v < vertices.size(); ++v)
      vertices[v].flags = project.PLineVertexFlags(sl, sp, v) & kCopiedVertexFlags;
  }
  m_modified = 1;
  return 1;
}

// With `targetLayer` lnfile_None each source layer goes to the layer of its own name; otherwise
// everything lands in that one layer. `sourceLayer` limits the copy to one layer unless it is
// lnfile_AllLayers.
int CLN3File::CopyQJ3PLines(CQJ3File& project, CProgressCtrl*, std::uint16_t targetLayer, std::uint16_t sourceLayer)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CQJ3File> theirs(project);
  for (std::uint16_t sl = 0; sl < project.NumberOfLayers(); ++sl) {
    // This test stands before LayerFor so that a layer with nothing to copy does not create an
    // empty one here.
    if (project.NumberOfPLines(sl, 0) == 0 || (sourceLayer != lnfile_AllLayers && sourceLayer != sl))
      continue;
    const std::uint16_t target =
        targetLayer != lnfile_None ? targetLayer : LayerFor(project.LayerName(sl), project.LayerColorIdx(sl));
    // A target given by the caller has not been through LayerFor, so its range is checked as well.
    if (target == lnfile_None || target >= m_numberOfLayers)
      continue;
    // Only the live polylines: the deleted ones stay behind.
    const std::uint16_t all = project.NumberOfPLines(sl, 1);
    // Project indices count deleted polylines too, so the loop must run over the full number and
    // pass over the deleted ones one by one.
    for (std::uint16_t sp = 0; sp < all; ++sp) {
      const std::uint16_t flags = project.PLineFlags(sl, sp);
      if (flags & qjfile_PLDeleted)
        continue;
      if (!CopyProjectPLine(project, sl, sp, target, flags & kCopiedPLineFlags))
        break; // the layer is full
      m_layers[target].plines.back().inView.Set(project.PLineInView(sl, sp) ? 1 : 0);
    }
  }
  m_modified = 1;
  return 1;
}

// A full layer drops the label without telling the caller. Unlike a polyline, a label does not
// widen the layer's limits; the writer looks at the anchors itself when a layer holds labels
// alone.
void CLN3File::CopyProjectLabel(CQJ3File& project, std::uint16_t sl, std::uint16_t si, std::uint16_t target)
{
  if (m_layers[target].labels.size() >= lnfile_MaxRecords16)
    return;
  Label label;
  const wchar_t* text = project.LabelText(sl, si);
  for (std::size_t i = 0; i < lnfile_LabelChars && text[i]; ++i)
    label.text[i] = text[i];
  label.rotation = static_cast<float>(project.LabelRotation(sl, si));
  label.height = static_cast<float>(project.LabelHeight(sl, si));
  label.anchor = project.LabelNEZ(sl, si);
  label.inView.Set(255);
  if (project.LabelIsColorSet(sl, si)) {
    // Assigned, not combined: the colour mark is the only flag a copied label gets.
    label.flags = lnfile_LbColorSet;
    label.colorIndex = project.LabelColorIdx(sl, si);
  }
  const textlabel_Segment* segments = project.LabelSegments(sl, si);
  // The strokes are taken over ready-made from the project; a null pointer leaves the copy's own
  // list as it is.
  if (segments)
    label.segments.assign(segments, segments + project.LabelSegmentCount(sl, si));
  m_layers[target].labels.push_back(std::move(label));
}

int CLN3File::CopySelectedLabels(CQJ3File& project, CProgressCtrl*)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CQJ3File> theirs(project);
  const CQJ3SelectionSet& selection = *project.Selection(qjfile_MainSelection);
  for (INT_PTR i = 0; i < selection.labels.GetSize(); ++i) {
    const std::uint16_t sl = selection.labelLayers[i], si = selection.labels[i];
    const std::uint16_t target = LayerFor(project.LayerName(sl), project.LayerColorIdx(sl));
    if (target != lnfile_None)
      CopyProjectLabel(project, sl, si, target);
  }
  m_modified = 1;
  return 1;
}

int CLN3File::CopyQJ3Labels(CQJ3File& project, CProgressCtrl*, std::uint16_t targetLayer, std::uint16_t sourceLayer)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CQJ3File> theirs(project);
  for (std::uint16_t sl = 0; sl < project.NumberOfLayers(); ++sl) {
    if (project.NumberOfLabels(sl) == 0 || (sourceLayer != lnfile_AllLayers && sourceLayer != sl))
      continue;
    const std::uint16_t target =
        targetLayer != lnfile_None ? targetLayer : LayerFor(project.LayerName(sl), project.LayerColorIdx(sl));
    if (target == lnfile_None || target >= m_numberOfLayers)
      continue;
    // A full target does not end this loop; CopyProjectLabel simply returns for each remaining
    // label.
    for (std::uint16_t si = 0; si < project.NumberOfLabels(sl); ++si)
      if (!(project.LabelFlags(sl, si) & qjfile_LbDeleted))
        CopyProjectLabel(project, sl, si, target);
  }
  m_modified = 1;
  return 1;
}

// Creates a layer for every project layer whose name is missing here, whether or not the project
// layer has content, and copies none of that content. Layers already present are left alone,
// colour included. A name that occurs twice in the project is created once, since the second
// lookup finds the first.
int CLN3File::CopyEmptyLayers(CQJ3File& project)
{
  AtomicQuery<CLN3File> mine(*this);
  AtomicQuery<CQJ3File> theirs(project);
  for (std::uint16_t sl = 0; sl < project.NumberOfLayers(); ++sl)
    if (NamedLayerIndex(project.LayerName(sl)) == lnfile_None)
      CreateNewLayer(project.LayerName(sl), project.LayerColorIdx(sl));
  m_modified = 1;
  return 1;
}

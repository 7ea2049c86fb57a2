/*
 * Edits, joins, imports and exports linework held in a project, working from the project's main
 * selection. The enabling tests and the edits share a few private helpers, so a command's test and
 * its edit can apply the same condition. Those helpers turn the selection into a layer index and a
 * polyline index, which are then passed to the project's own editing calls. Edits that make a new
 * polyline leave it selected, so a following command acts on the result. Transfers go through an
 * LN3 object or a second project, and report failure through their return value.
 */
#include "velmora/commands/LineworkCommands.h"

#include "project/LN3File.h"
#include "project/QJ3File.h"
#include "zentha/Geodesy.h"

#include <vector>

namespace velmora::commands {

namespace {

// Hands back a reference into the project, not a snapshot, so a later change to the selection
// shows through it.
const CQJ3SelectionSet& MainSelection(const CQJ3File& project)
{
  return *project.Selection(qjfile_MainSelection);
}

// The first selected polyline, when there is one that the project holds.
bool FirstSelected(const CQJ3File& project, std::uint16_t& layer, std::uint16_t& pline)
{
  // The selection stores a polyline as two parallel entries: `plineLayers[i]` is the layer of
  // `plines[i]`. The stored pair is checked against the project's present counts before use, since
  // an index past the end must not reach the vertex or edit calls. With an empty selection `layer`
  // and `pline` are left unassigned, so callers may read them after a true result only.
  const CQJ3SelectionSet& s = MainSelection(project);
  if (s.plines.GetSize() == 0)
    return false;
  layer = s.plineLayers[0];
  pline = s.plines[0];
  return layer < project.NumberOfLayers() && pline < project.NumberOfPLines(layer, 1);
}

bool OneSelected(const CQJ3File& project, std::uint16_t& layer, std::uint16_t& pline)
{
  // The count is tested first: with two polylines selected the outputs are never filled in.
  return project.TotalNumberSelectedPLines() == 1 && FirstSelected(project, layer, pline);
}

// Whether two vertices next to each other (a closed polyline's last and first included) lie at
// different places, as the explode tells a piece from none.
bool HasASegment(const CQJ3File& project, std::uint16_t layer, std::uint16_t pline)
{
  // An open polyline of 3 vertices has 2 pairs, 0-1 and 1-2; a closed one has 3, the last being
  // 2-0 through the modulo. With no vertices `pairs` is 0 either way, which keeps the `n - 1` from
  // going below zero and the modulo from dividing by zero. A closed polyline of one vertex
  // compares that vertex with itself and so has no segment.
  const std::uint16_t n = project.PLineVCount(layer, pline);
  const std::uint16_t pairs = project.PLineClosed(layer, pline) ? n : (n == 0 ? 0 : n - 1);
  for (std::uint16_t v = 0; v < pairs; ++v) {
    qjfile_PLVertex from, to;
    if (project.GetPLineVertex(layer, pline, v, from) &&
        project.GetPLineVertex(layer, pline, static_cast<std::uint16_t>((v + 1) % n), to) &&
        !nee_equal(from.nez, to.nez))
      return true;
  }
  return false;
}

// The one selected polyline, when it has a segment: one vertex alone, or vertices all on one
// spot, would explode into nothing (the polyline gone) and offset into a copy where it is.
bool OneSelectedWithASegment(const CQJ3File& project, std::uint16_t& layer, std::uint16_t& pline)
{
  return OneSelected(project, layer, pline) && HasASegment(project, layer, pline);
}

} // namespace

bool HasSelectedPolyline(const CQJ3File& project)
{
  return project.TotalNumberSelectedPLines() > 0;
}

bool HasOneSelectedPolyline(const CQJ3File& project)
{
  return project.TotalNumberSelectedPLines() == 1;
}

bool CanExplodeOrOffsetPolyline(const CQJ3File& project)
{
  std::uint16_t layer, pline;
  return OneSelectedWithASegment(project, layer, pline);
}

bool CanJoinPolylines(const CQJ3File& project)
{
  return project.TotalNumberSelectedPLines() > 1;
}

bool CanClosePolyline(const CQJ3File& project)
{
  std::uint16_t layer, pline;
  return OneSelected(project, layer, pline) && !project.PLineClosed(layer, pline);
}

bool CanUnclosePolyline(const CQJ3File& project)
{
  std::uint16_t layer, pline;
  return OneSelected(project, layer, pline) && project.PLineClosed(layer, pline);
}

bool CanExportLineworkToDrawing(const CQJ3File& project)
{
  return project.TotalNumberSelectedPLines() > 0 || project.TotalNumberSelectedLabels() > 0;
}

bool ExplodeSelectedPolyline(CQJ3File& project)
{
  std::uint16_t layer, pline;
  if (!OneSelectedWithASegment(project, layer, pline))
    return false;
  // The indexes are not used again after this call, because the polyline they named has been
  // replaced.
  project.ExplodePLine(layer, pline);
  return true;
}

bool OffsetSelectedPolyline(CQJ3File& project, double horizontal, double vertical)
{
  std::uint16_t layer, pline;
  if (!OneSelectedWithASegment(project, layer, pline))
    return false;
  // The selection is cleared first, so that the copy does not carry the source's selected mark.
  project.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  // `layer` and `pline` are local copies, so they still name the source after the selection has
  // been cleared.
  const std::uint16_t copy = project.CopyPLine(layer, pline, layer);
  if (copy == qjfile_None16)
    return false;
  // The copy is moved, not the source, which stays where it was.
  project.OffsetPLine(layer, copy, horizontal, vertical);
  project.SelectPLine(layer, copy);
  return true;
}

PolylineJoin JoinSelectedPolylines(CQJ3File& project)
{
  // Fewer than two polylines, or a mix of layers, returns before anything in the project is
  // changed.
  const CQJ3SelectionSet& s = MainSelection(project);
  if (s.plines.GetSize() < 2)
    return PolylineJoin::TooFew;
  const std::uint16_t layer = s.plineLayers[0];
  // The indexes are gathered into a vector of their own, in selection order, because `s` refers to
  // the live selection. A selection on layers 2, 2, 5 stops at the third entry with `OtherLayers`.
  std::vector<std::uint16_t> plines;
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i) {
    if (s.plineLayers[i] != layer)
      return PolylineJoin::OtherLayers;
    plines.push_back(s.plines[i]);
  }
  const std::uint16_t joined = project.MergePLines(layer, plines, kJoinTolerance);
  if (joined == qjfile_None16)
    return PolylineJoin::NotContiguous;
  // The selection is replaced only after a successful merge; its old entries name polylines that
  // the merge has deleted.
  project.ClearPolylineSelection(qjfile_AllLayers, qjfile_MainSelection);
  project.SelectPLine(layer, joined);
  return PolylineJoin::Joined;
}

bool CloseSelectedPolyline(CQJ3File& project)
{
  std::uint16_t layer, pline;
  // Less strict than `CanClosePolyline`: with several polylines selected this acts on the first,
  // and it does not ask whether that one is closed already.
  if (!FirstSelected(project, layer, pline))
    return false;
  project.ClosePLine(layer, pline);
  return true;
}

bool UncloseSelectedPolyline(CQJ3File& project)
{
  std::uint16_t layer, pline;
  // Takes the first selected polyline on the same terms as `CloseSelectedPolyline`.
  if (!FirstSelected(project, layer, pline))
    return false;
  project.UnclosePLine(layer, pline);
  return true;
}

void CopyLN3Content(CQJ3File& project, CLN3File& work, CProgressCtrl* progress)
{
  project.CopyLN3Linework(work, progress);
  project.CopyLN3Labels(work, progress);
  // Both copies read from `work`, so it is emptied last.
  work.Reset();
}

bool ImportLineworkFromDrawing(CQJ3File& project, CQJ3File& drawing)
{
  // The search ends at the first layer holding a polyline or a label. It runs before any copying,
  // so an empty drawing leaves the project untouched.
  bool any = false;
  for (std::uint16_t layer = 0; layer < drawing.NumberOfLayers() && !any; ++layer)
    any = drawing.NumberOfPLines(layer, 0) > 0 || drawing.NumberOfLabels(layer) > 0;
  if (!any)
    return false;
  project.CopyPolylines(drawing, nullptr, qjfile_AllLayers, qjfile_AllLayers);
  project.CopyLabels(drawing, nullptr);
  return true;
}

bool ExportSelectedLineworkLN3(CQJ3File& project, const wchar_t* path, const CString& title, lnfile_Error* error,
                               CProgressCtrl* progress)
{
  CLN3File file;
  // The LN3 object lives just for this call; the title goes in with the content, before the write.
  CopySelectedLineworkToFile(project, file, title, progress);
  return file.Write(path, error) != 0;
}

void CopySelectedLineworkToFile(CQJ3File& project, CLN3File& file, const CString& name, CProgressCtrl* progress)
{
  // Fills `file` without writing it, so a caller can use the content in another way than
  // `ExportSelectedLineworkLN3` does.
  file.SetName(name);
  file.CopySelectedPLines(project, progress);
  file.CopySelectedLabels(project, progress);
}

} // namespace velmora::commands

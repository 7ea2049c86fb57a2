/*
 * Takes the content of a finished import into the open project, one merge per kind of object, and
 * supplies the texts for the reader's codes. Points and linework are matched to project layers by
 * name, while TINs and alignments are copied and appended with no layer. A merge returns the view
 * hint and undo texts for its caller to apply, or nothing when points or linework were asked for
 * and none were found. The import project remains the owner of its own objects.
 */
#include "velmora/commands/ImportMerges.h"

#include "morvath/StdTransform.h"
#include "platform/gui/MessageBox.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ProjectLinkResource.h"

#include <memory>

namespace {

constexpr std::uint8_t kImportColor = 6;
constexpr std::uint16_t kNoLayer = 0xFFFF;
constexpr std::uint16_t kVisible = 0x100;
constexpr std::uint32_t kHorizontalVerticalUse = CALPT_HORIZONTAL | CALPT_VERTICAL;

// The project layer named like the import file's layer, created when missing; 0xFFFF when it
// cannot be made.
std::uint16_t TargetLayer(CQJ3File& project, const CQJ3File& imported, std::uint16_t layer)
{
  const wchar_t* name = imported.LayerName(layer);
  const std::uint16_t found = project.NamedLayerIndex(name);
  // A layer already in the project is used as it is; the import colour goes only to layers created
  // here.
  if (found != qjfile_None16)
    return found;
  return project.CreateNewLayer(CString(name ? name : L""), kImportColor, nullptr, nullptr);
}

bool HasPolylines(const CQJ3File& file)
{
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer)
    if (file.NumberOfPLines(layer, 0) > 0)
      return true;
  return false;
}

void ClearUseFlags(CRedUruvoformation& transformation)
{
  for (int i = 0; i < transformation.NumberOfPoints(); ++i) {
    morvath_CalibrationPoint point{};
    // The point is fetched as a copy, so the changed flags take effect only through SetNthPoint.
    // Points that cannot be fetched are left alone.
    if (!transformation.GetNthPoint(i, &point))
      continue;
    // Only the two use bits are cleared; the point and its other flags remain.
    point.flags &= ~kHorizontalVerticalUse;
    morvath_Error error{};
    transformation.SetNthPoint(i, &point, &error);
  }
}

// An import that found nothing of its kind says so rather than ending without a word.
std::nullopt_t SayNothingImported(const ImportQuestion& ask)
{
  // The question is optional for these merges, and calling an empty std::function would throw.
  if (ask)
    ask(IDS_IMPORT_NO_OBJECTS_IMPORTED, MB_OK | MB_ICONEXCLAMATION);
  return std::nullopt;
}

} // namespace

std::optional<ImportChange> MergeImportedPoints(CQJ3File& project, CQJ3File& imported,
                                                const ImportQuestion& ask)
{
  if (imported.NumberOfPoints(qjfile_AllLayers, 0) == 0)
    return SayNothingImported(ask);
  for (std::uint16_t layer = 0; layer < imported.NumberOfLayers(); ++layer) {
    // The size of the raw record bounds the index, because deleted points still occupy a position
    // in it. A bound taken from the filtered count could stop before the last live points.
    const std::uint32_t count = static_cast<std::uint32_t>(imported.LayerRecord(layer).points.size());
    // Checked before the target layer is looked up, so an import layer with nothing to give does
    // not create an empty layer in the project.
    if (imported.NumberOfPoints(layer, 0) == 0)
      continue;
    const std::uint16_t target = TargetLayer(project, imported, layer);
    if (target == qjfile_None16)
      continue;
    for (std::uint32_t i = 0; i < count; ++i) {
      CString name, description;
      CGeoPoint position;
      std::uint32_t flags = 0;
      std::uint64_t time = 0;
      if (!imported.GetPoint(layer, i, name, description, position, flags, time, nullptr, nullptr, nullptr) ||
          (flags & qjfile_PtDeleted))
        continue;
      project.AddPointBasic(name, description, position, target, flags, 0, kImportColor);
    }
  }
  // The merged points come without cuts; they take theirs from where they are.
  project.RecalcPointSurfaceCuts(nullptr);
  return ImportChange{0x7F, IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS};
}

std::optional<ImportChange> MergeImportedLinework(CQJ3File& project, CQJ3File& imported,
                                                  const ImportQuestion& ask)
{
  if (!HasPolylines(imported))
    return SayNothingImported(ask);
  for (std::uint16_t layer = 0; layer < imported.NumberOfLayers(); ++layer) {
    // This count bounds the polyline index and the loop skips deleted ones itself; the count with
    // 0 only decides whether the layer has anything to import.
    const std::uint16_t count = imported.NumberOfPLines(layer, 1);
    if (imported.NumberOfPLines(layer, 0) == 0)
      continue;
    const std::uint16_t target = TargetLayer(project, imported, layer);
    if (target == qjfile_None16)
      continue;
    for (std::uint16_t p = 0; p < count; ++p) {
      const std::uint16_t flags = imported.PLineFlags(layer, p);
      if (flags & qjfile_PLDeleted)
        continue;
      // The line index returned here belongs to the project's layer and can differ from `p`, so
      // the vertices must be added under `line`.
      const std::uint16_t line = project.CreateNewPLine(target, 0, flags, 0);
      if (line == qjfile_None16)
        continue;
      for (std::uint16_t v = 0; v < imported.PLineVCount(layer, p); ++v) {
        qjfile_PLVertex vertex;
        if (imported.GetPLineVertex(layer, p, v, vertex))
          project.AddPLineVertex(target, line, vertex.nez, vertex.bulge);
      }
    }
  }
  return ImportChange{0x7F, IDS_UNDO_ADD_LINEWORK, IDS_REDO_ADD_LINEWORK};
}

std::optional<ImportChange> MergeImportedTins(CQJ3File& project, CQJ3File& imported)
{
  // TINs are appended, so the count before the merge is also the index of the first imported one:
  // with two TINs present, the first new one is number 2.
  const std::uint16_t before = project.NumberOfTins();
  for (std::uint16_t i = 0; i < imported.NumberOfTins(); ++i)
    if (const CGeoTIN* tin = imported.Tin(i))
      project.AddTin(new CGeoTIN(*tin), kNoLayer, kVisible, 0, 0);
  // The plan draws only the current surface and the TIN commands work on it: a project without
  // one takes the first imported TIN, a project that has one keeps it.
  if (!project.CurrentTin() && project.NumberOfTins() > before) {
    // The cuts are worked out again only on this path, where the current surface changes.
    project.SetCurrentTinIndex(before);
    project.RecalcPointSurfaceCuts(nullptr);
  }
  return ImportChange{0x7C07F, IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES};
}

std::optional<ImportChange> MergeImportedAlignments(CQJ3File& project, CQJ3File& imported, bool& replace,
                                                    bool& replaceAgain, const ImportQuestion& ask,
                                                    const std::function<void()>& showLog)
{
  const ImportChange change{0x7C07F, IDS_UNDO_IMPORT_ALIGNMENT, IDS_REDO_IMPORT_ALIGNMENT};
  // With nothing to merge the project is left alone and both replace flags keep their values, yet
  // the change is still returned. `ask` is called directly, so the caller must supply one, while
  // `showLog` may be empty.
  if (imported.NumberOfAlignments() == 0) {
    if (ask(IDS_NO_ALIGNMENTS_VIEW_LOG, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK && showLog)
      showLog();
    return change;
  }
  std::optional<std::uint16_t> restore;
  if ((replace || replaceAgain) && project.CurrentAlignment()) {
    const std::uint16_t current = project.CurrentAlignmentIndex();
    // Where the first imported alignment will land once the current one is gone. With three
    // alignments, removing one leaves indices 0 and 1, so the first import arrives at 2, which is
    // 3 - 1.
    restore = static_cast<std::uint16_t>(project.NumberOfAlignments() - 1);
    // A single import takes over the name of the alignment it replaces, so this has to happen
    // before the removal. Several imports keep their own names.
    if (imported.NumberOfAlignments() == 1)
      imported.Alignment(0)->SetName(project.Alignment(current)->Name());
    project.RemoveAlignment(current);
    // One flag is used up per merge. With both set, this import and the next each replace an
    // alignment, and a third is simply added.
    if (replace)
      replace = false;
    else
      replaceAgain = false;
  }
  for (std::uint16_t i = 0; i < imported.NumberOfAlignments(); ++i) {
    auto copy = std::make_unique<CGeoRoad>();
    *copy = *imported.Alignment(i);
    project.AddAlignment(copy.release(), kNoLayer, kVisible, 0, 0);
  }
  for (std::uint16_t i = 0; i < imported.NumberOfTins(); ++i)
    project.AddTin(new CGeoTIN(*imported.Tin(i)), kNoLayer, kVisible, 0, 0);
  // After a replacement the first imported alignment becomes current; without one, the last
  // imported does.
  project.SetCurrentAlignmentIndex(restore ? *restore
                                           : static_cast<std::uint16_t>(project.NumberOfAlignments() - 1));
  if (project.NumberOfTins() > 0)
    project.SetCurrentTinIndex(static_cast<std::uint16_t>(project.NumberOfTins() - 1));
  // Done last, when the alignments, the TINs and the current ones are settled, so the cuts match
  // the final state.
  project.RecalcPointSurfaceCuts(nullptr);
  return change;
}

std::optional<ImportChange> MergeImportedControlPoints(CQJ3File& project, CQJ3File& imported,
                                                       const ImportQuestion& ask)
{
  jp_Calvoro::CStdTransform& own = project.Transformation();
  jp_Calvoro::CStdTransform& taken = imported.Transformation();
  // A projection in use is a localization to override even while its points give no solution.
  auto localized = [](jp_Calvoro::CStdTransform& t) { return t.IsCalibrated() || t.IsProjectionUsed(); };
  // The question arises only when both sides are localized; otherwise the imported points are
  // added with their flags unchanged.
  if (localized(own) && localized(taken)) {
    if (ask(IDS_OVERRIDE_LOCALISATION, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      if (own.IsGeoidSet())
        own.SetGeoidFile(CString(), 1);
      if (own.IsProjectionUsed())
        own.SetUseProjection(0);
      // This must come before the imported points are added below, or they would lose their use as
      // well.
      ClearUseFlags(own);
    } else {
      // Answering no changes the import project itself, so its points arrive already without
      // horizontal and vertical use.
      ClearUseFlags(taken);
    }
  }
  for (int i = 0; i < taken.NumberOfPoints(); ++i) {
    morvath_Error error{};
    own.AddPoint(taken.NthPoint(i), &error);
  }
  return ImportChange{1, IDS_UNDO_ADD_CONTROL_POINTS, IDS_REDO_ADD_CONTROL_POINTS};
}

// Several codes may share a text, as 5 and 9 do. Callers have to treat 0 as no text rather than
// look it up.
unsigned ImportStatusTextId(std::uint32_t code)
{
  switch (code) {
  case 0:
    return IDS_IMPORT_COMPLETED;
  case 5:
  case 9:
    return IDS_IMPORT_NO_MEMORY;
  case 14:
    return IDS_IMPORT_FILE_OPEN_FAILED;
  case 40:
    return IDS_IMPORTING_LAYERS;
  case 41:
    return IDS_IMPORTING;
  case 42:
    return IDS_IMPORTING_POINTS;
  case 43:
    return IDS_IMPORTING_LINES;
  case 49:
    return IDS_IMPORT_STATUS_INCOMPLETE;
  case 51:
    return IDS_IMPORT_READING_FILE;
  default:
    return 0;
  }
}

CString ImportFailureText(const std::vector<std::uint32_t>& codes)
{
  // 55 (the parser plug-in did not load) is listed too, so that failure is named.
  static const std::uint32_t listed[] = {2,  3,  5,  9,  11, 13, 14, 16, 18, 20, 22,
                                         24, 26, 28, 30, 32, 33, 35, 36, 47, 48, 55};
  // The loops do not stop at a match, so a later listed code replaces an earlier one: for 3, 14,
  // 99 the text is that of 14, as 99 is not listed.
  unsigned id = IDS_IMPORT_COMPLETED;
  for (const std::uint32_t code : codes)
    for (const std::uint32_t l : listed)
      if (code == l)
        id = IDS_IMPORT_COMPLETED + code;
  return velmora::ResourceString(id);
}

CString LandXmlLogCommandLine(const CString& editor, const CString& tempFolder)
{
  CString line;
  // The resource string must hold two string placeholders, the editor first and the log path
  // second. The folder and file name are joined as they are, with no separator added.
  line.Format(velmora::ResourceString(IDS_LANDXML_LOG_COMMAND), static_cast<LPCWSTR>(editor),
              static_cast<LPCWSTR>(tempFolder + velmora::ResourceString(IDS_LANDXML_LOG_NAME)));
  return line;
}

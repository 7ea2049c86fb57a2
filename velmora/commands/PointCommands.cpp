/*
 * Carries points between the dialog's entry, the project and PT3 files. Editing starts by reading
 * the first selected point into an entry along with its layer and index, and the same layer and
 * index are passed back with the changed entry to store it. Adding a point and moving one to
 * another layer share one path, so both get the command flags and colour. Surface cuts are
 * recalculated once a point is stored, because they depend on its position.
 */
#include "velmora/commands/PointCommands.h"

#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"

namespace velmora::commands {

namespace {

// Both loops that fill an entry's codes run to this count, so the entries made here have the same
// number of codes.
constexpr std::uint16_t kExtendedCodes = 4;

// Copies the entry's codes into the caller's vector, because the entry is const and the result is
// a pointer to modifiable strings. The pointer refers to `codes`, which must therefore outlive the
// project call it is passed to. An entry without codes gives null instead of a pointer to an empty
// vector.
std::vector<CString>* CodesOrNone(const PointEntry& entry, std::vector<CString>& codes)
{
  codes = entry.codes;
  return codes.empty() ? nullptr : &codes;
}

} // namespace

PointEntry NewPointEntry(const CQJ3File& project)
{
  PointEntry entry;
  for (std::uint16_t i = 0; i < kExtendedCodes; ++i)
    entry.codes.push_back(project.LastPtExtendedCode(i));
  return entry;
}

bool AddCommandPoint(CQJ3File& project, const PointEntry& entry)
{
  CGeoPoint position(entry.position);
  std::vector<CString> codes;
  if (project.AddPoint(entry.name.GetString(), entry.description.GetString(), position, entry.layer,
                       kCommandPointFlags, 0, kCommandPointColor, L"", CodesOrNone(entry, codes)) == 0)
    return false;
  // The new point's cut is the one from where it is, as an edited point's.
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

bool FirstSelectedPoint(CQJ3File& project, std::uint16_t& layer, std::uint32_t& point, PointEntry& entry)
{
  // `layer` and `point` are written before they are checked against the project, so they mean
  // something only when the result is true. `entry` is not touched until the checks have passed.
  const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
  if (!selection || selection->points.GetSize() == 0 || selection->pointLayers.GetSize() == 0)
    return false;
  layer = selection->pointLayers[0];
  point = selection->points[0];
  if (layer >= project.NumberOfLayers() || point >= project.NumberOfPoints(layer, 1))
    return false;
  entry.name = project.PointName(layer, point);
  entry.description = project.PointDescription(layer, point);
  entry.position = project.PointNEZ(layer, point);
  entry.layer = layer;
  // Emptied first, so an entry used a second time holds four codes and not eight.
  entry.codes.clear();
  for (std::uint16_t i = 0; i < kExtendedCodes; ++i)
    entry.codes.push_back(project.PointExtendedCode(layer, point, i));
  return true;
}

bool ApplyPointEdit(CQJ3File& project, std::uint16_t layer, std::uint32_t point, const PointEntry& entry)
{
  // The indexes come from an earlier read of the selection, so they are checked again before
  // anything is changed.
  if (layer >= project.NumberOfLayers() || point >= project.NumberOfPoints(layer, 1))
    return false;
  bool stored = false;
  if (entry.layer == layer) {
    CGeoPoint position(entry.position);
    std::vector<CString> codes;
    // The point keeps its own colour, as it keeps its flags: the dialog does not show it.
    stored = project.SetPoint(layer, point, entry.name.GetString(), entry.description.GetString(), position,
                              project.PointFlags(layer, point), 0, project.PointColorIdx(layer, point), L"",
                              CodesOrNone(entry, codes)) != 0;
  } else {
    // A point belongs to one layer's list, so a change of layer is a delete followed by an add.
    // Afterwards `layer` and `point` no longer name the edited point, and a caller has to find it
    // again in its new layer.
    project.DeletePoint(layer, point);
    project.PurgeDeletedPoints(nullptr);
    stored = AddCommandPoint(project, entry);
  }
  // The point's cut is the one from where it now is.
  if (stored)
    project.RecalcPointSurfaceCuts(nullptr);
  return stored;
}

bool ImportPointFile(CQJ3File& project, CPointFile& work, const wchar_t* path, ptfile_Error* error,
                     CProgressCtrl* progress)
{
  // A failed read returns before the copy, and `work` is then not reset here.
  if (!work.Read(path, error))
    return false;
  project.CopyPT3Points(work, progress);
  work.Reset();
  return true;
}

bool ExportSelectedPointsToPointFile(CQJ3File& project, const wchar_t* path, const CString& title,
                                     ptfile_Error* error, CProgressCtrl* progress)
{
  CPointFile file;
  CopySelectedPointsToFile(project, file, title, progress);
  // `Write` reports success as a nonzero value, turned into a bool here; the failure code goes out
  // through `error`.
  return file.Write(path, error) != 0;
}

void CopySelectedPointsToFile(CQJ3File& project, CPointFile& file, const CString& name, CProgressCtrl* progress)
{
  // Fills the object without writing it, leaving the caller to decide what becomes of it.
  file.SetName(name);
  file.CopySelectedPoints(project, progress);
}

std::unique_ptr<CQJ3File> SelectedPointsScratchProject(CQJ3File& project, const CString& geoidFolder)
{
  // The caller owns the scratch project, and the selected points are copied into it, so work on it
  // does not alter the source project's points.
  auto scratch = std::make_unique<CQJ3File>();
  scratch->Transformation().SetGeoidFolder(geoidFolder);
  scratch->Transformation() = project.Transformation();
  scratch->SetName(project.Name());
  scratch->CopySelectedPoints(project, nullptr);
  return scratch;
}

} // namespace velmora::commands

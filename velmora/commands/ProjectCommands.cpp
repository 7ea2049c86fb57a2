#include "velmora/commands/ProjectCommands.h"

#include "morvath/StdTransform.h"
#include "platform/base/Path.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/ProjectLinkResource.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// A GC3 control-file object over its own working transformation, destroyed together.
class ControlFile {
public:
  explicit ControlFile(const CString& geoidFolder)
  {
    if (!geoidFolder.IsEmpty())
      m_transform.SetGeoidFolder(geoidFolder);
    m_project = CProject::LocalInstance(&m_transform);
  }
  explicit ControlFile(const jp_Calvoro::CStdTransform& copyOf) : m_transform(copyOf)
  {
    m_project = CProject::LocalInstance(&m_transform);
  }
  ~ControlFile() { CProject::DestroyLocalInstance(m_project); }
  ControlFile(const ControlFile&) = delete;
  ControlFile& operator=(const ControlFile&) = delete;

  CProject& Project() { return *m_project; }
  jp_Calvoro::CStdTransform& Transform() { return m_transform; }

private:
  jp_Calvoro::CStdTransform m_transform;
  CProject* m_project = nullptr;
};

// A wide path as a file-system path, through UTF-8: the wide forms of std::filesystem::path
// convert in the plain locale, which takes no letter beyond ASCII and throws on one.
std::filesystem::path FilePath(const CString& path)
{
  return std::filesystem::path(platform::PathToUtf8(path.GetString()));
}

CString WidePath(const std::filesystem::path& path)
{
  return CString(platform::PathFromUtf8(path.string()).c_str());
}

// The file name of a path without folder and extension.
CString FileTitle(const CString& path)
{
  return WidePath(FilePath(path).stem());
}

CString Extension(const CString& path)
{
  CString extension = WidePath(FilePath(path).extension());
  extension.Remove(L'.');
  return extension;
}

const ImportChange kAddControlPoints{1, IDS_UNDO_ADD_CONTROL_POINTS, IDS_REDO_ADD_CONTROL_POINTS};

} // namespace

std::optional<ImportChange> ImportControlPointsFromGC3(CQJ3File& project, const CString& path,
                                                       const CString& geoidFolder,
                                                       const std::function<ControlPointReplace()>& question,
                                                       project_Error* error)
{
  ControlFile control(geoidFolder);
  project_Error read = project_NoError;
  const bool readable = control.Project().Read(path, &read) != 0;
  // A header that fails carries no code of its own: it is a read error all the same.
  if (!readable && read == project_NoError)
    read = project_ReadError;
  if (error)
    *error = readable ? project_NoError : read;
  if (!readable)
    return std::nullopt;
  switch (question()) {
  case ControlPointReplace::Yes:
    project.Transformation() = control.Transform();
    // The selected control points are held by number: the file's points now stand at those numbers.
    project.ClearControlPointSelection();
    project.SetSorvikStationData(control.Project().SorvikStationData());
    break;
  case ControlPointReplace::No: {
    const int before = project.Transformation().NumberOfPoints();
    for (int i = 0; i < control.Transform().NumberOfPoints(); ++i) {
      morvath_CalibrationPoint point = *control.Transform().NthPoint(i);
      point.flags &= ~(CALPT_HORIZONTAL | CALPT_VERTICAL);
      morvath_Error pointError{};
      project.Transformation().AddPoint(&point, &pointError);
    }
    // A file without control points appends nothing: no checkpoint, as for Cancel.
    if (project.Transformation().NumberOfPoints() == before)
      return std::nullopt;
    break;
  }
  case ControlPointReplace::Cancel:
    // Nothing taken: a checkpoint would undo nothing, mark the project changed and drop Redo.
    return std::nullopt;
  }
  return kAddControlPoints;
}

bool ExportControlPointsToGC3(CQJ3File& project, const CString& path, project_Error* error)
{
  ControlFile control(project.Transformation());
  control.Project().SetName(FileTitle(path));
  control.Project().SetSorvikStationData(project.SorvikStationData());
  project_Error written = project_NoError;
  const bool ok = control.Project().Write(path, &written) != 0;
  if (error)
    *error = ok ? project_NoError : written;
  return ok;
}

ImportChange AppendControlPoints(CQJ3File& project, const jp_Calvoro::CStdTransform& from, int first)
{
  for (int i = first; i < from.NumberOfPoints(); ++i) {
    morvath_Error error{};
    project.Transformation().AddPoint(from.NthPoint(i), &error);
  }
  return ImportChange{0, IDS_UNDO_ADD_CONTROL_POINTS, IDS_REDO_ADD_CONTROL_POINTS};
}

ImportChange TakeControlPointEdits(CQJ3File& project, const jp_Calvoro::CStdTransform& working,
                                   CString& lastGeoidPath)
{
  project.Transformation() = working;
  jp_Calvoro::CStdTransform& own = project.Transformation();
  // The project lists its selected control points by number, and the sheet may have deleted
  // points before them: the list is made again from the points still marked selected.
  std::vector<int> selected;
  for (int i = 0; i < own.NumberOfPoints(); ++i)
    if (const morvath_CalibrationPoint* p = own.NthPoint(i); p && (p->flags & CALPT_SELECTED))
      selected.push_back(i);
  project.ClearControlPointSelection();
  for (const int i : selected)
    project.SelectControlPoint(i);
  const CString folder = const_cast<jp_Calvoro::CStdTransform&>(working).GetGeoidFolder();
  own.SetGeoidFolder(folder);
  lastGeoidPath = folder;
  return ImportChange{1, IDS_UNDO_EDIT_CONTROL_POINTS, IDS_REDO_EDIT_CONTROL_POINTS};
}

ImportChange TakeRegionEdits(CQJ3File& project, const std::vector<CQJ3Region>& regions)
{
  project.SetRegions(regions);
  return ImportChange{0x4000, IDS_UNDO_EDIT_REGIONS, IDS_REDO_EDIT_REGIONS};
}

std::optional<ImportChange> TakeLayerEdits(CQJ3File& project, bool changed)
{
  project.RebuildSortedPointList(1);
  if (!changed)
    return std::nullopt;
  return ImportChange{0, IDS_UNDO_EDIT_LAYERS, IDS_REDO_EDIT_LAYERS};
}

bool CanExportControlPoints(CQJ3File& project)
{
  return project.Transformation().NumberOfPoints() > 0;
}

bool CanViewProfile(const CQJ3File& project)
{
  const CGeoRoad* road = project.CurrentAlignment();
  return road && road->NumberVerticalElements() > 0;
}

bool SaveAsMovesSiteSettings(const CString& oldPath, const CString& newPath)
{
  return oldPath.CompareNoCase(newPath) != 0 && Extension(newPath).CompareNoCase(L"QJ3") == 0;
}

/*
 * Moves points and TINs between drawing files and the project, with a CAutocadFile as the
 * go-between that lives for one call. An import reads just the kind of entity it needs, checks
 * that some were found and only then touches the project. Read and write errors come back as the
 * text of the drawing object.
 */
#include "velmora/commands/DrawingCommands.h"

#include "project/AutocadFile.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

namespace velmora::commands {

bool ImportDrawingPoints(CQJ3File& project, const wchar_t* path, double metresPerUnit, CString& failure)
{
  CAutocadFile drawing(metresPerUnit);
  if (!drawing.Read(path, autocad_ReadPoints)) {
    failure = drawing.LastErrorText();
    return false;
  }
  if (drawing.NumberOfPoints(qjfile_AllLayers, 0) == 0) {
    failure = velmora::ResourceString(IDS_DRAWING_NO_POINTS);
    return false;
  }
  project.CopyPoints(drawing, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers);
  // The drawing's points come without cuts; they take theirs from where they are.
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

DrawingTinImport ImportDrawingTinFile(CQJ3File& project, const wchar_t* path, double metresPerUnit,
                                      const TinReplaceQuestion& replace, CString& failure)
{
  CAutocadFile drawing(metresPerUnit);
  if (!drawing.Read(path, autocad_ReadFaces)) {
    failure = drawing.LastErrorText();
    return DrawingTinImport::Unreadable;
  }
  // A readable drawing without faces is told apart by the result alone; `failure` is left as the
  // caller passed it.
  if (drawing.NumberOfTins() == 0)
    return DrawingTinImport::NoFaces;
  ImportDrawingTins(project, drawing, replace);
  return DrawingTinImport::Imported;
}

CString DrawingExportPath(const CString& path, int filterIndex)
{
  // A path shorter than four characters has no ending to compare and gets an extension. "plan.DWG"
  // stays as it is, while "site.v2" with filter 2 becomes "site.v2.dxf".
  const CString ending = path.GetLength() >= 4 ? path.Right(4) : CString();
  if (ending.CompareNoCase(L".dwg") == 0 || ending.CompareNoCase(L".dxf") == 0)
    return path;
  return path + (filterIndex == 1 ? L".dwg" : L".dxf");
}

bool ExportDrawing(CQJ3File& project, const CString& path, int filterIndex, int writeType, double metresPerUnit,
                   CString& failure)
{
  CAutocadFile drawing(metresPerUnit);
  qjfile_Error error = qjfile_NoError;
  if (drawing.Write(DrawingExportPath(path, filterIndex).GetString(), &error, &project, writeType))
    return true;
  failure = drawing.LastErrorText();
  return false;
}

} // namespace velmora::commands

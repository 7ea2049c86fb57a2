// The project document's TIN, plane and grid commands whose work needs only file dialogs and
// message boxes. The work itself is in commands/ (TinCommands, PlaneCommands, GridCommands).
#include "velmora/QJ3Doc.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "velmora/ExportFailure.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/DrawingCommands.h"
#include "velmora/commands/GridCommands.h"
#include "velmora/commands/PlaneCommands.h"
#include "velmora/commands/TinCommands.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"

using namespace velmora::commands;

namespace {

// The file dialogs of the commands: no read-only box, prompt before overwriting, sizable.
constexpr DWORD kFileDialogFlags = 0x800006;
// The same with several files chosen at once.
constexpr DWORD kMultiFileDialogFlags = 0x80206;

// Hints of the views.
constexpr LPARAM kTinsChanged = 0x10000;
constexpr LPARAM kTinsImported = 0x10004;
constexpr LPARAM kPlanesChanged = 0x20000;
constexpr LPARAM kPlanesImported = 0x20002;
constexpr LPARAM kGridsChanged = 0x40000;
constexpr LPARAM kGridsImported = 0x40010;

const CString& Text(UINT id)
{
  return velmora::ResourceString(id);
}

// The answer to "A TIN surface with name ... already exists! Overwrite?".
NameClashAnswer AskOverwriteTin(const CString& name)
{
  CString question;
  question.Format(Text(IDS_TIN_NAME_EXISTS), name.GetString());
  switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
  case IDYES:
    return NameClashAnswer::Overwrite;
  case IDNO:
    return NameClashAnswer::Skip;
  default:
    return NameClashAnswer::Stop;
  }
}

// The current grid, or null after telling the user there is none.
CGeoZGrid* CurrentGridOrSay(CQJ3File& project)
{
  CGeoZGrid* grid = project.CurrentGrid();
  if (!grid)
    AfxMessageBox(Text(IDS_GRID_NONE_CURRENT), MB_OK);
  return grid;
}

// Whether to replace the project's TIN by the drawing's TIN of the same name.
bool AskReplaceTin(const TinReplacement& r)
{
  CString question;
  question.Format(Text(IDS_TIN_REPLACE_QUESTION), r.name.GetString(), static_cast<int>(r.existingTriangles),
                  static_cast<int>(r.existingPoints), r.name.GetString(), static_cast<int>(r.importedTriangles),
                  static_cast<int>(r.importedPoints));
  return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// A TIN the document generated: named with the local date and time, added and made current,
// with the points' cuts, the as-built design surface, the views and the undo step following.
void AddGeneratedTin(CQJ3Doc& doc, std::unique_ptr<CGeoTIN> tin)
{
  CQJ3File& project = *doc.Project();
  tin->SetName(LocalTimeSurfaceName(*doc.Units()));
  AddCurrentTin(project, tin.release());
  project.RecalcPointSurfaceCuts(nullptr);
  doc.UpdateAsBuiltDesignSurface();
  doc.UpdateAllViews(nullptr, kTinsChanged);
  doc.PushUndoState(IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
}

} // namespace

// ----- TIN ---------------------------------------------------------------------------------------

void CQJ3Doc::OnTinImportTn3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kMultiFileDialogFlags, Text(IDS_TN3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  std::vector<CString> paths;
  for (POSITION pos = dialog.GetStartPosition(); pos;)
    paths.push_back(dialog.GetNextPathName(pos));
  geotin_Error error = geotin_NoError;
  const int taken = ImportTinFiles(
      *m_pQJ3File, paths, &error, &AskOverwriteTin,
      [](const CString& path, geotin_Error code) { velmora::SayImportFailed(path, L"TN3", code); });
  m_nTN3Error = error;
  if (taken == 0)
    return; // the project is as it was: no undo step
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsImported);
  PushUndoState(IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES);
}

void CQJ3Doc::OnTinExportTn3()
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  CFileDialog dialog(FALSE, L"TN3", SnapshotSafeName(tin->Name()), kFileDialogFlags, Text(IDS_TN3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  geotin_Error error = geotin_NoError;
  if (!ExportTinToFile(*tin, dialog.GetPathName(), dialog.GetFileTitle(), &error))
    velmora::SayExportFailed(dialog.GetPathName(), L"TN3", error);
  m_nTN3Error = error;
}

void CQJ3Doc::OnTinImportDwg()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, Text(IDS_DRAWING_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  CString failure;
  switch (ImportDrawingTinFile(*m_pQJ3File, dialog.GetPathName(), m_pUnits->HDistanceToMetres(1.0), &AskReplaceTin,
                               failure)) {
  case DrawingTinImport::Unreadable:
    if (!failure.IsEmpty())
      AfxMessageBox(failure, MB_ICONEXCLAMATION);
    return;
  case DrawingTinImport::NoFaces:
    AfxMessageBox(Text(IDS_DRAWING_NO_FACES), MB_ICONEXCLAMATION);
    return;
  case DrawingTinImport::Imported:
    break;
  }
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, 0x1007F);
  PushUndoState(IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES);
}

void CQJ3Doc::OnTinImportReb()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, Text(IDS_REB_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CProgressBar bar(Text(IDS_ADDING_TRIANGLES_TO_TIN), 50, 100);
  bar.SetPos(5);
  CWaitCursor wait;
  geotin_Error error = geotin_NoError;
  RebReadReport report;
  std::unique_ptr<CGeoTIN> tin = ReadRebTinFile(
      dialog.GetPathName(), dialog.GetFileTitle(), [&bar](int percent) { bar.SetPos(percent); }, &error,
      &report);
  if (report.endedEarly)
    AfxMessageBox(Text(IDS_REB_ENDED_EARLY), MB_ICONEXCLAMATION);
  if (report.dropped > 0) {
    CString text;
    text.Format(Text(IDS_REB_RECORDS_DROPPED), static_cast<int>(report.dropped));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
  }
  if (!tin) {
    if (report.opened)
      AfxMessageBox(Text(IDS_REB_NO_TRIANGLES), MB_ICONEXCLAMATION);
    return;
  }
  AddCurrentTin(*m_pQJ3File, tin.release());
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsImported);
  PushUndoState(IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES);
}

void CQJ3Doc::OnTinExportDwg()
{
  ExportToDwg(kDrawCurrentTin);
}

void CQJ3Doc::OnTinGenerate()
{
  CWaitCursor wait;
  geotin_Error error = geotin_NoError;
  std::unique_ptr<CGeoTIN> tin =
      TinFromSelectedPointsAndLinework(*m_pQJ3File, m_nTinFlags, m_dTinMinAngle, m_dTinMaxArea, &error);
  if (!tin) {
    m_nTN3Error = error;
    AfxMessageBox(Text(IDS_TIN_REGENERATE_FAILED), MB_ICONEXCLAMATION);
    return;
  }
  AddGeneratedTin(*this, std::move(tin));
}

void CQJ3Doc::OnTinFromSelectedTriangles()
{
  CGeoTIN* source = m_pQJ3File->CurrentTin();
  if (!source)
    return;
  CWaitCursor wait;
  geotin_Error error = geotin_NoError;
  std::unique_ptr<CGeoTIN> tin = TinFromSelectedTriangles(*source, &error);
  if (!tin)
    return;
  source->ClearSelection();
  AddGeneratedTin(*this, std::move(tin));
}

void CQJ3Doc::OnTinDeleteSelectedTriangles()
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  CWaitCursor wait;
  tin->DeleteSelectedTriangles();
  // A point over a deleted triangle has no cut to the TIN any more.
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  PushUndoState(IDS_UNDO_DELETE_TRIANGLES, IDS_REDO_DELETE_TRIANGLES);
}

void CQJ3Doc::OnUpdateTinHasSelectedTriangles(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CurrentTinHasSelectedTriangles(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateTinGenerate(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(HasSelectedPointsOrLinework(*m_pQJ3File));
}

// ----- Planes ------------------------------------------------------------------------------------

void CQJ3Doc::OnPlaneBestFit()
{
  CWaitCursor wait;
  std::unique_ptr<CGeoPlane> plane = BestFitPlaneThroughSelectedPoints(*m_pQJ3File, LocalTimeSurfaceName(*m_pUnits));
  if (!plane) {
    AfxMessageBox(Text(IDS_PLANE_FIT_FAILED), MB_ICONEXCLAMATION);
    return;
  }
  AddCurrentPlane(*m_pQJ3File, plane.release());
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAllViews(nullptr, kPlanesChanged);
  PushUndoState(IDS_UNDO_CALCULATE_PLANE, IDS_REDO_CALCULATE_PLANE);
}

void CQJ3Doc::OnPlaneImportPl3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, Text(IDS_PL3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  geoplane_Error error = geoplane_NoError;
  const bool read = ImportPlaneFile(*m_pQJ3File, dialog.GetPathName(), &error);
  m_nPL3Error = error;
  if (!read) {
    velmora::SayImportFailed(dialog.GetPathName(), L"PL3", error);
    return;
  }
  UpdateAllViews(nullptr, kPlanesImported);
  PushUndoState(IDS_UNDO_IMPORT_PLANE, IDS_REDO_IMPORT_PLANE);
}

void CQJ3Doc::OnPlaneExportPl3()
{
  CGeoPlane* plane = m_pQJ3File->CurrentPlane();
  if (!plane)
    return;
  CFileDialog dialog(FALSE, L"PL3", plane->Name(), kFileDialogFlags, Text(IDS_PL3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  geoplane_Error error = geoplane_NoError;
  if (!ExportPlaneToFile(*plane, dialog.GetPathName(), dialog.GetFileTitle(), &error))
    velmora::SayExportFailed(dialog.GetPathName(), L"PL3", error);
  m_nPL3Error = error;
}

void CQJ3Doc::OnUpdatePlaneBestFit(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanFitPlane(*m_pQJ3File));
}

void CQJ3Doc::OnUpdatePlaneExport(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CurrentPlaneIsUseful(*m_pQJ3File));
}

// ----- Grids -------------------------------------------------------------------------------------

void CQJ3Doc::OnGridRemoveAll()
{
  CGeoZGrid* grid = m_pQJ3File->CurrentGrid();
  if (!grid || AfxMessageBox(Text(IDS_GRID_CONFIRM_REMOVE_ALL), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  grid->Empty();
  UpdateAllViews(nullptr, kGridsChanged);
  PushUndoState(IDS_UNDO_LOAD_GRID, IDS_REDO_LOAD_GRID);
}

void CQJ3Doc::OnGridImportGd3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, Text(IDS_GD3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  if (!ImportGridFile(*m_pQJ3File, dialog.GetPathName())) {
    velmora::SayImportFailed(dialog.GetPathName(), L"GD3", 0); // the grid reader gives no code
    return;
  }
  UpdateAllViews(nullptr, kGridsImported);
  PushUndoState(IDS_UNDO_IMPORT_GRID, IDS_REDO_IMPORT_GRID);
}

void CQJ3Doc::OnGridExportGd3()
{
  CGeoZGrid* grid = CurrentGridOrSay(*m_pQJ3File);
  if (!grid)
    return;
  CFileDialog dialog(FALSE, L"GD3", grid->Name(), kFileDialogFlags, Text(IDS_GD3_SAVE_FILTER));
  if (dialog.DoModal() == IDOK && !ExportGridToFile(*grid, dialog.GetPathName(), dialog.GetFileTitle()))
    velmora::SayExportFailed(dialog.GetPathName(), L"GD3", 0); // the grid writer gives no code
}

void CQJ3Doc::OnGridExportPt3()
{
  CGeoZGrid* grid = CurrentGridOrSay(*m_pQJ3File);
  if (!grid)
    return;
  CFileDialog dialog(FALSE, L"PT3", grid->Name(), kFileDialogFlags, Text(IDS_PT3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  ptfile_Error error{};
  if (!ExportGridToPointFile(*grid, dialog.GetPathName(), dialog.GetFileTitle(), &error))
    velmora::SayExportFailed(dialog.GetPathName(), L"PT3", error);
}

void CQJ3Doc::OnGridExportText()
{
  CGeoZGrid* grid = CurrentGridOrSay(*m_pQJ3File);
  if (!grid)
    return;
  CFileDialog dialog(FALSE, L"txt", grid->Name(), kFileDialogFlags, Text(IDS_TEXT_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CProgressBar bar(Text(IDS_GENERATING_GRID_POINTS), 50, static_cast<int>(grid->DataCount()));
  if (!WriteTextLines(dialog.GetPathName(), GridTextLines(*grid, *m_pUnits, &bar)))
    AfxMessageBox(Text(IDS_GRID_TEXT_CREATE_FAILED), MB_OK);
}

void CQJ3Doc::OnGridExportZValues()
{
  CGeoZGrid* grid = CurrentGridOrSay(*m_pQJ3File);
  if (!grid)
    return;
  CWaitCursor wait;
  CFileDialog dialog(FALSE, L"txt", grid->Name(), kFileDialogFlags, Text(IDS_TEXT_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CProgressBar bar(Text(IDS_GENERATING_GRID_POINTS), 50, grid->NCols() * grid->NRows());
  if (!WriteTextLines(dialog.GetPathName(), GridZValueLines(*grid, *m_pUnits, &bar)))
    AfxMessageBox(Text(IDS_GRID_TEXT_CREATE_FAILED), MB_OK);
}

void CQJ3Doc::OnUpdateHasCurrentGrid(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(HasCurrentGrid(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateGridHasData(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CurrentGridHasData(*m_pQJ3File));
}

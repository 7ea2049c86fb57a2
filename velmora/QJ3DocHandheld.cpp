// The project document's handheld commands.
#include "velmora/QJ3Doc.h"

#include "morvath/StdTransform.h"
#include "platform/mfc/WaitCursor.h"
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/ExportFailure.h"
#include "velmora/HandheldCommands.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/LineworkCommands.h"
#include "velmora/commands/PlaneCommands.h"
#include "velmora/commands/PointCommands.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/commands/TinCommands.h"
#include "velmora/dialogs/FrellonFilesDlg.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

#include <memory>
#include <optional>

void CQJ3Doc::OnImportAlignmentFromFrellon()
{
  CLinkCE link;
  bool added = false;
  const bool copied =
      velmora::ReadFromHandheld(link, L"RD3", AfxGetMainWnd(), [this, &added](const CString& local) {
        CWaitCursor wait;
        auto road = std::make_unique<CGeoRoad>();
        georoad_Error error{};
        if (!road->Read(local, &error)) {
          m_nRD3Error = error;
          velmora::SayImportFailed(local, L"RD3", error);
          return;
        }
        added = m_pQJ3File->AddAlignment(road.get(), 0xFFFF, 0x100, 0, 0);
        if (added) {
          road.release(); // the project owns it now
          m_pQJ3File->SetCurrentAlignmentIndex(
              static_cast<std::uint16_t>(m_pQJ3File->NumberOfAlignments() - 1));
          m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
        }
      });
  if (copied)
    UpdateAllViews(nullptr, 0x8008);
  // As the file import: see the TIN import below for why an addition needs its undo step.
  if (added)
    PushUndoState(IDS_UNDO_IMPORT_ALIGNMENT, IDS_REDO_IMPORT_ALIGNMENT);
}

void CQJ3Doc::OnImportControlPointsHandheld()
{
  CLinkCE link;
  std::optional<ImportChange> change;
  velmora::ReadFromHandheld(link, L"GC3", AfxGetMainWnd(), [this, &change](const CString& local) {
    if (CanExportControlPoints(*m_pQJ3File) &&
        AfxMessageBox(velmora::ResourceString(IDS_HF_OVERWRITE_CONTROL_POINTS),
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    CMyVelmoraApp* app = GetTheApp();
    const CString geoidFolder = app && app->Settings() ? app->Settings()->lastGeoidPath : CString();
    CWaitCursor wait;
    // The handheld's control file replaces the project's, as a Yes to the file import's question.
    project_Error error = project_NoError;
    change = ImportControlPointsFromGC3(
        *m_pQJ3File, local, geoidFolder, [] { return ControlPointReplace::Yes; }, &error);
    if (error != project_NoError) {
      m_nGC3Error = error;
      velmora::SayImportFailed(local, L"GC3", error);
    }
  });
  if (!change)
    return; // the file did not read: nothing changed, so no undo step either
  UpdateAllViews(nullptr, 0);
  PushUndoState(change->undoTextId, change->redoTextId);
}

void CQJ3Doc::OnExportControlPointsHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  // A control file over a copy of the localisation, named as the project, with its transmitters.
  jp_Calvoro::CStdTransform transform(m_pQJ3File->Transformation());
  CProject* control = CProject::LocalInstance(&transform);
  if (!control)
    return;
  control->SetName(m_pQJ3File->Name());
  control->SetSorvikStationData(m_pQJ3File->SorvikStationData());
  CFrellonFilesDlg dialog(&link, control);
  dialog.DoModal();
  CProject::DestroyLocalInstance(control);
}

void CQJ3Doc::OnExportAlignmentToFrellon()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  const CGeoRoad* current = m_pQJ3File->CurrentAlignment();
  if (!current)
    return;
  // The dialog names what it saves after the name typed: the project's alignment keeps its own.
  CGeoRoad copy;
  copy = *current;
  CFrellonFilesDlg dialog(&link, &copy);
  dialog.DoModal();
}

// ----- Design objects to and from the handheld --------------------------------------------------

void CQJ3Doc::OnPointsImportHandheld()
{
  CLinkCE link;
  bool read = false;
  velmora::ReadFromHandheld(link, L"PT3", AfxGetMainWnd(), [this, &read](const CString& local) {
    CWaitCursor wait;
    CProgressBar bar(velmora::ResourceString(IDS_ADDING_POINTS), 50, 100);
    ptfile_Error error{};
    read = velmora::commands::ImportPointFile(*m_pQJ3File, *m_pPointFile, local, &error, &bar);
    m_nPT3Error = error;
    if (!read)
      velmora::SayImportFailed(local, L"PT3", error);
  });
  if (!read)
    return;
  UpdateAllViews(nullptr, 0x60);
  PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}

void CQJ3Doc::OnPointsExportHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CPointFile points;
  velmora::commands::CopySelectedPointsToFile(*m_pQJ3File, points, m_pQJ3File->Name(), nullptr);
  CFrellonFilesDlg dialog(&link, &points);
  dialog.DoModal();
}

// A TIN or plane from the handheld changes the project as its file import does, so it takes the
// same undo step: without one the project would not count as modified and closing it would drop
// the surface without asking, and the next command's undo would take it away with that command.
void CQJ3Doc::OnTinImportHandheld()
{
  CLinkCE link;
  bool read = false;
  velmora::ReadFromHandheld(link, L"TN3", AfxGetMainWnd(), [this, &read](const CString& local) {
    CWaitCursor wait;
    geotin_Error error = geotin_NoError;
    read = velmora::commands::ImportTinFile(*m_pQJ3File, local, &error);
    m_nTN3Error = error;
    if (!read)
      velmora::SayImportFailed(local, L"TN3", error);
  });
  if (!read)
    return;
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, 0x10004);
  PushUndoState(IDS_UNDO_IMPORT_TRIANGLES, IDS_REDO_IMPORT_TRIANGLES);
}

void CQJ3Doc::OnTinExportHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  const CGeoTIN* current = m_pQJ3File->CurrentTin();
  if (!current)
    return;
  // The dialog names what it saves after the name typed: the project's TIN keeps its own.
  CGeoTIN copy(*current);
  CFrellonFilesDlg dialog(&link, &copy);
  dialog.DoModal();
}

void CQJ3Doc::OnPlaneImportHandheld()
{
  CLinkCE link;
  bool read = false;
  velmora::ReadFromHandheld(link, L"PL3", AfxGetMainWnd(), [this, &read](const CString& local) {
    CWaitCursor wait;
    geoplane_Error error = geoplane_NoError;
    read = velmora::commands::ImportPlaneFile(*m_pQJ3File, local, &error);
    m_nPL3Error = error;
    if (!read)
      velmora::SayImportFailed(local, L"PL3", error);
  });
  if (!read)
    return;
  UpdateAllViews(nullptr, 0x20002);
  PushUndoState(IDS_UNDO_IMPORT_PLANE, IDS_REDO_IMPORT_PLANE);
}

void CQJ3Doc::OnPlaneExportHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  const CGeoPlane* current = m_pQJ3File->CurrentPlane();
  if (!current)
    return;
  CGeoPlane copy(*current);
  CFrellonFilesDlg dialog(&link, &copy);
  dialog.DoModal();
}

void CQJ3Doc::OnImportLineworkFromFrellon()
{
  CLinkCE link;
  // The file import's own way: read into the work object, the linework added as one undo step.
  velmora::ReadFromHandheld(link, L"LN3", AfxGetMainWnd(), [this](const CString& local) {
    if (!ImportLineworkLN3(local))
      velmora::SayImportFailed(local, L"LN3", m_nLN3Error);
  });
}

void CQJ3Doc::OnExportLineworkToFrellon()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CLN3File linework;
  velmora::commands::CopySelectedLineworkToFile(*m_pQJ3File, linework, m_pQJ3File->Name(), nullptr);
  CFrellonFilesDlg dialog(&link, &linework);
  dialog.DoModal();
}

// The project document's handheld commands.
#include "velmora/QJ3Doc.h"

#include "morvath/StdTransform.h"
#include "platform/mfc/WaitCursor.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/HandheldCommands.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/dialogs/FrellonFilesDlg.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

void CQJ3Doc::OnImportAlignmentFromFrellon()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CString local;
  if (!velmora::CopyFromHandheld(link, velmora::ResourceString(IDS_HANDHELD_PATTERN) + L"RD3", AfxGetMainWnd(),
                                 local))
    return;
  {
    CWaitCursor wait;
    auto road = std::make_unique<CGeoRoad>();
    georoad_Error error{};
    if (road->Read(local, &error)) {
      if (m_pQJ3File->AddAlignment(road.get(), 0xFFFF, 0x100, 0, 0)) {
        road.release(); // the project owns it now
        m_pQJ3File->SetCurrentAlignmentIndex(static_cast<std::uint16_t>(m_pQJ3File->NumberOfAlignments() - 1));
        m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
      }
    } else {
      m_nRD3Error = error;
    }
  }
  // The copy was only the way in.
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(local.GetString()), ignored);
  UpdateAllViews(nullptr, 0x8008);
}

void CQJ3Doc::OnImportControlPointsHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CString local;
  if (!velmora::CopyFromHandheld(link, velmora::ResourceString(IDS_HANDHELD_PATTERN) + L"GC3", AfxGetMainWnd(),
                                 local))
    return;
  const auto removeCopy = [&local] {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(local.GetString()), ignored);
  };
  if (CanExportControlPoints(*m_pQJ3File) &&
      AfxMessageBox(velmora::ResourceString(IDS_HF_OVERWRITE_CONTROL_POINTS), MB_OKCANCEL | MB_ICONQUESTION) !=
          IDOK) {
    removeCopy();
    return;
  }
  CMyVelmoraApp* app = GetTheApp();
  const CString geoidFolder = app && app->Settings() ? app->Settings()->lastGeoidPath : CString();
  std::optional<ImportChange> change;
  {
    CWaitCursor wait;
    // The handheld's control file replaces the project's, as a Yes to the file import's question.
    change = ImportControlPointsFromGC3(*m_pQJ3File, local, geoidFolder,
                                                           [] { return ControlPointReplace::Yes; });
  }
  removeCopy();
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

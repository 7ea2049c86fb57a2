// The project document's point commands whose work needs only file dialogs: select all, PT3
// and drawing import and export, and the drawing export the TIN and linework families share.
// The work itself is in commands/PointCommands and commands/DrawingCommands.
#include "velmora/QJ3Doc.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "velmora/ExportFailure.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/DrawingCommands.h"
#include "velmora/commands/PointCommands.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"

using namespace velmora::commands;

namespace {

// The file dialogs of the commands: no read-only box, prompt before overwriting, sizable.
constexpr DWORD kFileDialogFlags = 0x800006;

// Tells the user why a drawing was refused, when the drawing library said.
void SayDrawingFailure(const CString& failure)
{
  if (!failure.IsEmpty())
    AfxMessageBox(failure, MB_ICONEXCLAMATION);
}

} // namespace

void CQJ3Doc::OnPointsSelectAll()
{
  m_pQJ3File->SelectAllVisiblePoints(nullptr);
  UpdateAllViews(nullptr, 0);
}

void CQJ3Doc::OnPointsImportPt3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_PT3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  CProgressBar bar(velmora::ResourceString(IDS_ADDING_POINTS), 50, 100);
  ptfile_Error error{};
  const bool read = ImportPointFile(*m_pQJ3File, *m_pPointFile, dialog.GetPathName(), &error, &bar);
  m_nPT3Error = error;
  if (!read) {
    velmora::SayImportFailed(dialog.GetPathName(), L"PT3", error);
    return;
  }
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}

void CQJ3Doc::OnPointsExportPt3()
{
  CFileDialog dialog(FALSE, L"PT3", m_pQJ3File->Name(), kFileDialogFlags, velmora::ResourceString(IDS_PT3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  ptfile_Error error{};
  bool written = false;
  {
    CProgressBar bar(velmora::ResourceString(IDS_SAVING_POINTS), 50, 100);
    written = ExportSelectedPointsToPointFile(*m_pQJ3File, dialog.GetPathName(), dialog.GetFileTitle(),
                                              &error, &bar);
  }
  if (!written)
    velmora::SayExportFailed(dialog.GetPathName(), L"PT3", error);
}

void CQJ3Doc::OnUpdatePointExport(CCmdUI* pCmdUI)
{
  const CQJ3SelectionSet* selection = m_pQJ3File->Selection(qjfile_MainSelection);
  pCmdUI->Enable(selection && selection->points.GetSize() != 0);
}

void CQJ3Doc::OnPointsImportDwg()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_DRAWING_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  CString failure;
  if (!ImportDrawingPoints(*m_pQJ3File, dialog.GetPathName(), m_pUnits->HDistanceToMetres(1.0), failure)) {
    SayDrawingFailure(failure);
    return; // the project is as it was: no undo step
  }
  UpdateAllViews(nullptr, 0x7F);
  PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}

void CQJ3Doc::OnPointsExportDwg()
{
  ExportToDwg(kDrawSelectedPoints);
}

void CQJ3Doc::ExportToDwg(int writeType)
{
  CFileDialog dialog(FALSE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_DRAWING_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  CString failure;
  if (!ExportDrawing(*m_pQJ3File, dialog.GetPathName(), static_cast<int>(dialog.m_ofn.nFilterIndex), writeType,
                     m_pUnits->HDistanceToMetres(1.0), failure))
    SayDrawingFailure(failure);
}

void CQJ3Doc::OnUpdateHasSelectedPoints(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_pQJ3File->TotalNumberSelectedPoints() != 0);
}

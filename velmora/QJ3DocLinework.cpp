// The project document's linework commands that need no dialog of their own: explode, join,
// close and unclose the selected polylines, select all linework, and the linework of LN3 files
// and drawings in and out.
#include "velmora/QJ3Doc.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/AutocadFile.h"
#include "project/LN3File.h"
#include "project/QJ3File.h"
#include "velmora/DrawingProgress.h"
#include "velmora/ExportFailure.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/LineworkCommands.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"

namespace {

// The file dialogs' flags: sizable, no read-only box, asking before overwriting.
constexpr DWORD kFileDialogFlags = 0x800006;
// The drawing's linework (4) and labels (8).
constexpr int kDrawingLineworkAndLabels = 12;

} // namespace

void CQJ3Doc::OnExplodePolyline()
{
  CWaitCursor wait;
  if (!velmora::commands::ExplodeSelectedPolyline(*m_pQJ3File))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_EXPLODE_POLYLINE, IDS_REDO_EXPLODE_POLYLINE);
}

void CQJ3Doc::OnJoinPolylines()
{
  CWaitCursor wait;
  switch (velmora::commands::JoinSelectedPolylines(*m_pQJ3File)) {
  case velmora::commands::PolylineJoin::Joined:
    UpdateAllViews(nullptr, 0);
    PushUndoState(IDS_UNDO_JOIN_POLYLINE, IDS_REDO_JOIN_POLYLINE);
    break;
  case velmora::commands::PolylineJoin::OtherLayers:
    AfxMessageBox(velmora::ResourceString(IDS_POLYLINES_OTHER_LAYERS), MB_ICONERROR);
    break;
  case velmora::commands::PolylineJoin::NotContiguous:
    AfxMessageBox(velmora::ResourceString(IDS_POLYLINES_NOT_CONTIGUOUS), MB_ICONERROR);
    break;
  case velmora::commands::PolylineJoin::TooFew:
    break;
  }
}

void CQJ3Doc::OnClosePolyline()
{
  if (!velmora::commands::CloseSelectedPolyline(*m_pQJ3File))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_CLOSE_POLYLINE, IDS_REDO_CLOSE_POLYLINE);
}

void CQJ3Doc::OnUnclosePolyline()
{
  if (!velmora::commands::UncloseSelectedPolyline(*m_pQJ3File))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_UNCLOSE_POLYLINE, IDS_REDO_UNCLOSE_POLYLINE);
}

void CQJ3Doc::OnSelectAllLinework()
{
  m_pQJ3File->SelectAllVisiblePLines(nullptr);
  UpdateAllViews(nullptr, 0);
}

void CQJ3Doc::OnImportLineworkLN3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_LN3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  if (!ImportLineworkLN3(dialog.GetPathName()))
    velmora::SayImportFailed(dialog.GetPathName(), L"LN3", m_nLN3Error);
}

bool CQJ3Doc::ImportLineworkLN3(const CString& path)
{
  CWaitCursor wait;
  lnfile_Error error = lnfile_eNoError;
  if (!m_pLN3File->Read(path, &error)) {
    m_nLN3Error = static_cast<std::int32_t>(error);
    return false;
  }
  CProgressBar bar(velmora::ResourceString(IDS_ADDING_LINEWORK), 50, 100);
  velmora::commands::CopyLN3Content(*m_pQJ3File, *m_pLN3File, &bar);
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_ADD_LINEWORK, IDS_REDO_ADD_LINEWORK);
  return true;
}

void CQJ3Doc::OnImportLineworkDwg()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_DRAWING_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  ImportLineworkDrawing(dialog.GetPathName());
}

void CQJ3Doc::ImportLineworkDrawing(const CString& path)
{
  CAutocadFile drawing(m_pUnits ? m_pUnits->HDistanceToMetres(1.0) : 1.0);
  CProgressBar bar(L"", 50, 100);
  drawing.SetProgressCallback(&velmora::DrawingProgressCallback, &bar);
  bool read;
  bool found = false;
  {
    CWaitCursor wait;
    read = drawing.Read(path, kDrawingLineworkAndLabels) != 0;
    if (read)
      found = velmora::commands::ImportLineworkFromDrawing(*m_pQJ3File, drawing);
  }
  if (read && !found)
    AfxMessageBox(velmora::ResourceString(IDS_DRAWING_NO_LINEWORK), MB_ICONEXCLAMATION);
  // A drawing the library does not read at all (DWG, binary DXF) is said so; other failures
  // leave the project as it was without a word.
  const farthen::DxfStatus status = drawing.LastStatus();
  if (!read && (status == farthen::DxfStatus::DwgNotSupported || status == farthen::DxfStatus::BinaryDxf))
    AfxMessageBox(drawing.LastErrorText(), MB_ICONEXCLAMATION);
  if (!found)
    return; // the project is as it was: no undo step
  UpdateAllViews(nullptr, 127);
  PushUndoState(IDS_UNDO_ADD_LINEWORK, IDS_REDO_ADD_LINEWORK);
}

void CQJ3Doc::OnExportLineworkLN3()
{
  CFileDialog dialog(FALSE, L"LN3", m_pQJ3File->Name(), kFileDialogFlags, velmora::ResourceString(IDS_LN3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  ExportLineworkLN3(dialog.GetPathName(), dialog.GetFileTitle());
}

void CQJ3Doc::ExportLineworkLN3(const CString& path, const CString& title)
{
  CString label;
  label.Format(velmora::ResourceString(IDS_EXPORTING_LINEWORK), path.GetString());
  lnfile_Error error = lnfile_eNoError;
  bool written = false;
  {
    CProgressBar bar(label, 50, 100);
    written = velmora::commands::ExportSelectedLineworkLN3(*m_pQJ3File, path, title, &error, &bar);
  }
  if (!written)
    velmora::SayExportFailed(path, L"LN3", error);
}

void CQJ3Doc::OnExportLineworkDwg()
{
  ExportToDwg(autocad_WriteSelectedLinework);
}

void CQJ3Doc::OnUpdateExportLineworkDwg(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanExportLineworkToDrawing(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateNeedsSelectedPolyline(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::HasSelectedPolyline(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateNeedsOnePolyline(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanExplodeOrOffsetPolyline(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateJoinPolylines(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanJoinPolylines(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateClosePolyline(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanClosePolyline(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateUnclosePolyline(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanUnclosePolyline(*m_pQJ3File));
}

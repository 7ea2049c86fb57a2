// The project document's alignment commands that need no dialog of their own: reversing the
// stationing of the current alignment and writing it to an RD3 file, with the enabling of the
// alignment items.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/DocTemplates.h"
#include "velmora/ExportFailure.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/resources/VelmoraResource.h"

namespace {

// The file dialogs' flags: sizable, no read-only box, asking before overwriting.
constexpr DWORD kFileDialogFlags = 0x800006;

} // namespace

void CQJ3Doc::OnReverseStationing()
{
  if (AfxMessageBox(velmora::ResourceString(IDS_CONFIRM_STATIONING_REVERSAL), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  if (!velmora::commands::ReverseAlignmentStationing(*m_pQJ3File))
    return;
  UpdateAllViews(nullptr, 0x8000);
  PushUndoState(IDS_UNDO_STATIONING_REVERSAL, IDS_REDO_STATIONING_REVERSAL);
}

void CQJ3Doc::OnExportAlignmentRD3()
{
  CGeoRoad* road = m_pQJ3File->CurrentAlignment();
  if (!road)
    return;
  const CString name = road->Name();
  CFileDialog dialog(FALSE, L"RD3", name, kFileDialogFlags, velmora::ResourceString(IDS_RD3_SAVE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  ExportAlignmentRD3(dialog.GetPathName(), dialog.GetFileTitle());
}

void CQJ3Doc::ExportAlignmentRD3(const CString& path, const CString& title)
{
  georoad_Error error{};
  if (!velmora::commands::ExportCurrentAlignmentRD3(*m_pQJ3File, path, title, &error)) {
    m_nRD3Error = error;
    velmora::SayExportFailed(path, L"RD3", error);
  }
}

void CQJ3Doc::OnUpdateNeedsCurrentAlignment(CCmdUI* pCmdUI)
{
  // The alignment and profile tables open from their template rows, which are registered only
  // once those views are part of the program: until then the commands stay disabled.
  const int row = pCmdUI->m_nID == ID_VIEW_ALIGNMENT_TABLE ? 12 : 13;
  pCmdUI->Enable(velmora::commands::HasCurrentAlignment(*m_pQJ3File) && FindDocTemplateOfRow(row) != nullptr);
}

void CQJ3Doc::OnUpdateNeedsAlignment(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_pQJ3File->CurrentAlignment() != nullptr);
}

void CQJ3Doc::OnUpdateNeedsCenterline(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CurrentAlignmentHasCenterline(*m_pQJ3File));
}

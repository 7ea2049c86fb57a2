// Alignment > Import alignment: the commands that bring road alignments into the project.
// The work beneath the dialogs is in velmora/commands/AlignmentImportCommands.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/ExportFailure.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentImportCommands.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <vector>

namespace {

// The open dialog's flags (no read-only box, prompt before overwriting, sizable) with several
// files allowed, and its name buffer's size in characters.
constexpr DWORD kOpenSeveralFlags = 0x800006 | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
constexpr std::size_t kSeveralFilesChars = 10501;

} // namespace

// From 3D alignment file (*.RD3): every chosen file in order becomes an alignment, a name the
// project has already asking whether to overwrite it; the last alignment added (or, with none
// added, the one last overwritten) becomes current.
void CQJ3Doc::OnImportAlignmentRD3()
{
  std::vector<wchar_t> names(kSeveralFilesChars, L'\0');
  CFileDialog dialog(TRUE, nullptr, nullptr, kOpenSeveralFlags, velmora::ResourceString(IDS_FILTER_RD3));
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  const std::vector<CString> paths =
      velmora::commands::SelectedPaths(names.data(), names.size(), CString(L"\\"));
  const auto ask = [](const CString& name) {
    CString text;
    text.Format(velmora::ResourceString(IDS_ASK_OVERWRITE_ROAD).GetString(), name.GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return velmora::commands::NameClashAnswer::Overwrite;
    case IDCANCEL:
      return velmora::commands::NameClashAnswer::Stop;
    default:
      return velmora::commands::NameClashAnswer::Skip;
    }
  };
  const velmora::commands::Rd3ImportResult result =
      velmora::commands::ImportRD3Files(*m_pQJ3File, paths, ask);
  if (result.lastError)
    m_nRD3Error = result.lastError;
  if (!result.unreadable.IsEmpty())
    velmora::SayImportFailed(result.unreadable, L"RD3", result.lastError);
  // An import that took nothing is no step: it would undo nothing and drop the Redo list.
  if (result.added + result.replaced == 0)
    return;
  UpdateAllViews(nullptr, 0x8008);
  PushUndoState(IDS_UNDO_IMPORT_ALIGNMENT, IDS_REDO_IMPORT_ALIGNMENT);
}

/*
 * Gets a path from either an open-file dialog or the recent-file list, and writes the caller's
 * string only on success, so a cancelled or empty choice leaves the earlier path standing.
 */
#include "velmora/site/VeskSelectFileAttachment.h"

INT_PTR RunAttachmentDialogModal(CFileDialog& dialog)
{
  return dialog.DoModal();
}

bool SelectAttachmentFile(CString& path, const AttachmentDialogRunner& run)
{
  CString filter;
  if (!filter.LoadString(IDS_ATTACHMENT_FILTER))
    filter = L"QJ3 Files (*.qj3)|*.qj3|All files (*.*)|*.*||";
  CFileDialog dialog(TRUE, L"qj3", nullptr, OFN_FILEMUSTEXIST, filter, nullptr);
  if (run(dialog) != IDOK)
    return false;
  path = dialog.GetPathName();
  return true;
}

void RecentFileEntry(int index, CString& path)
{
  CWinApp* app = AfxGetApp();
  CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
  // Tested before the access, since the list's index operator accepts only positions below its
  // size.
  if (!list || index < 0 || index >= list->GetSize())
    return;
  // Entries are kept from the first on; an empty slot is beyond the list's entries.
  const CString& entry = (*list)[index];
  if (!entry.IsEmpty())
    path = entry;
}

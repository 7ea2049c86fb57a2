// VeskSelectFileAttachment<Base>: lets a window choose a file to attach, with an open-file
// dialog ("Select File...", 33119) or from the first five entries of the program's recent-file
// list (33120-33124), and hands it to the derived class through AttachmentChosen, which sends it
// to site clients. Used over the connections list and over the chat pane's dialog.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/resources/SiteConnectionsResource.h"

#include <functional>

// Runs an open-file dialog: IDOK when a file was chosen.
using AttachmentDialogRunner = std::function<INT_PTR(CFileDialog&)>;
INT_PTR RunAttachmentDialogModal(CFileDialog& dialog);

// Asks for a file to attach ("qj3" default extension, the file must exist, QJ3 and all files, no
// parent). On OK the chosen full path goes into `path` and the result is true; else `path` is
// unchanged and the result false.
bool SelectAttachmentFile(CString& path, const AttachmentDialogRunner& run = RunAttachmentDialogModal);
// The application's recent-file entry `index` into `path`, when the list has a filled entry
// there; otherwise `path` is unchanged.
void RecentFileEntry(int index, CString& path);

template <class Base> class VeskSelectFileAttachment : public Base {
public:
  // Handed the chosen file in attachmentPath; true when it was used.
  virtual bool AttachmentChosen() = 0;

  // Select file: the dialog's choice, then AttachmentChosen; false on Cancel.
  bool SelectFile()
  {
    if (!SelectAttachmentFile(attachmentPath, [this](CFileDialog& d) { return RunAttachmentDialog(d); }))
      return false;
    return AttachmentChosen();
  }
  // Recent file k: AttachmentChosen also when the list has no entry k (the previous path is used).
  bool RecentFile(int index)
  {
    RecentFileEntry(index, attachmentPath);
    return AttachmentChosen();
  }

  CString attachmentPath;

protected:
  // The dialog's run (a seam for the tests).
  virtual INT_PTR RunAttachmentDialog(CFileDialog& dialog) { return RunAttachmentDialogModal(dialog); }
  afx_msg void OnSelectFile() { SelectFile(); }
  afx_msg void OnRecentFile(UINT id) { RecentFile(static_cast<int>(id - ID_ATTACH_RECENT_FILE1)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_TEMPLATE_MESSAGE_MAP(VeskSelectFileAttachment, Base, Base)
ON_COMMAND(ID_ATTACH_SELECT_FILE, &VeskSelectFileAttachment::OnSelectFile)
ON_COMMAND_RANGE(ID_ATTACH_RECENT_FILE1, ID_ATTACH_RECENT_FILE5, &VeskSelectFileAttachment::OnRecentFile)
END_MESSAGE_MAP()

// The in-box: the project files other site clients sent, listed with who sent them, when, their
// description and contents; the selected one previewed in a plan window and merged, all or in
// part, into the active project (each merge one undo step), opened as a document of its own,
// saved elsewhere or deleted.
#pragma once

#include "pemrin/ListCtrl.h"
#include "pemrin/ProgressCtrl.h"
#include "platform/mfc/Afx.h"
#include "velmora/site/InboxEntries.h"

#include <memory>
#include <vector>

class CQJ3Doc;
class CQJ3File;
class CQJ3WndB;

class CTarvelloInboxDlg : public CDialog {
public:
  // `inboxFolder`: the folder listed (the data folder's "Inbox" when empty); `document`: the
  // active project document merges go into (none: merges stay off).
  CTarvelloInboxDlg(CQJ3Doc* document, const CString& inboxFolder = CString(), CWnd* parent = nullptr);
  ~CTarvelloInboxDlg() override;

  const std::vector<InboxEntry>& Entries() const { return m_entries; }
  int Selected() const { return m_selected; }
  CQJ3File* Preview() const { return m_preview.get(); }
  CQJ3WndB* PreviewWindow() const { return m_previewWnd.get(); }
  // The data folder's in-box.
  static CString DefaultFolder();

protected:
  BOOL OnInitDialog() override;
  // Questions before a merge, an open or a delete: the message box's answer.
  virtual int Ask(const CString& text);
  void PostNcDestroy() override;
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnComboChoices(WPARAM column, LPARAM list);
  afx_msg LRESULT OnComboEndEdit(WPARAM, LPARAM info);
  afx_msg void OnOpen();
  afx_msg void OnSaveAs();
  afx_msg void OnDelete();
  afx_msg void OnImportAll() { Merge(InboxMerge::All); }
  afx_msg void OnPointsOnly() { Merge(InboxMerge::PointsOnly); }
  afx_msg void OnLinesOnly() { Merge(InboxMerge::LinesOnly); }
  afx_msg void OnSurfaceOnly() { Merge(InboxMerge::SurfaceOnly); }
  afx_msg void OnControlOnly() { Merge(InboxMerge::ControlOnly); }
  DECLARE_MESSAGE_MAP()

private:
  static CString SortText(const void* data, int item, int column);
  static int CompareTexts(int column, const CString* a, const CString* b);
  void LoadEntries();
  void SelectRow(int row);
  int EntryOfRow(int row) const;
  int RowOfEntry(int entry) const;
  void ShowEntry();
  void UpdatePreview();
  void Merge(InboxMerge merge);
  const InboxEntry* SelectedEntry() const;
  // The entry shown, while its row is highlighted; none once the user has left it highlighted no
  // more (a Ctrl click on it, a right click below the rows), though the preview still shows it.
  // Open, Save As, Delete and the merges act on this one.
  const InboxEntry* HighlightedEntry() const;
  void ShowLayers();

  CQJ3Doc* m_document;
  CString m_folder;
  std::vector<InboxEntry> m_entries;
  std::unique_ptr<CQJ3File> m_preview;
  // The file the preview holds, empty when it holds none (a listed file that no longer reads).
  CString m_previewPath;
  std::unique_ptr<CQJ3WndB> m_previewWnd;
  CRect m_previewRect;
  int m_selected = -1;
  double m_centreEast = 0.0, m_centreNorth = 0.0, m_scale = 0.0;
  VU21ListCtrl m_list;
  VU21ProgressCtrl m_progress;
};

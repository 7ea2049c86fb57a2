// CDocument: the data of one open file, shown by one or more views, created and opened by
// a document template.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/mfc/CmdTarget.h"

class CView;
class CFrameWnd;
class CDocTemplate;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the file name; the title becomes the file's name and, with bAddToMRU, the file goes
  // to the head of the application's recent-file list.
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
  void ClearPathName();
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // Views
  virtual POSITION GetFirstViewPosition() const;
  virtual CView* GetNextView(POSITION& rPosition) const;
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  int GetViewCount() const { return static_cast<int>(m_views.size()); }
  // Calls OnUpdate of every view but `pSender`.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);
  virtual void OnChangedViewList();

  // Life cycle. The default OnOpenDocument only checks that the file can be read; documents
  // read their data by overriding it (and OnSaveDocument to write).
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
  // Destroys the document's frames (with their views) and deletes the document when
  // m_bAutoDelete.
  virtual void OnCloseDocument();
  // Asks "Save changes to <title>?" for a modified document: Yes saves (FALSE if that fails),
  // No discards, Cancel answers FALSE.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  virtual void PreCloseFrame(CFrameWnd*) {}
  virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
  virtual BOOL DoFileSave();
  virtual void ReportSaveLoadException(LPCTSTR lpszPathName, UINT nIDPDefault);
  virtual HMENU GetDefaultMenu() { return nullptr; }
  virtual HACCEL GetDefaultAccelerator() { return nullptr; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();

protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_views;
  friend class CDocTemplate;
  friend class CMultiDocTemplate;
  friend class CSingleDocTemplate;

  DECLARE_MESSAGE_MAP()
};
